// The classic instrument played with the fingers: the touch record, the hit
// tests, the press, the pluck on release, the glissando and their looks.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/TanvelAudioEngine.h"
#include "engine/base/RefDictionary.h"
#include "engine/base/RefString.h"
#include "engine/events/Touch.h"
#include "engine/render/Sprite.h"
#include "engine/time/CompositeActions.h"
#include "engine/time/InstantActions.h"
#include "engine/time/IntervalActions.h"
#include "home/ClassicInstrument.h"
#include "home/ClassicTuning.h"
#include "home/ClassicXianTable.h"
#include "music/StringWobble.h"

namespace {

using engine::Vec2;

// Laid over the drawn string half while a finger touches it; setXianWithTag puts WHITE back
// afterwards.
const engine::Color3B kTouchedGrey{155, 155, 155};

constexpr int kPluckWobbles = 10;

// A flash takes 0.2 + 0.2 + 0.1 = 0.5 in all and is removed while still at opacity 120, so it ends
// with a cut and not a full fade.
constexpr float kFlashIn = 0.2f;
constexpr float kFlashHold = 0.2f;
constexpr float kFlashOut = 0.1f;
constexpr uint8_t kFlashFadedOpacity = 120;

// The touch id stays the same from press to lift, so a move overwrites the finger's own entry and
// the lift finds it again.
std::string touchKey(const engine::Touch* touch) { return std::to_string(touch->getId()); }

}  // namespace

// ---- handlers

void ClassicInstrument::onTouchesBegan(const std::vector<engine::Touch*>& touches) {
  // While the hook answers true the whole event is dropped: the finger enters no record and
  // presses nothing. The hooks are optional, hence the test before each call.
  if (hooks_.hideMainPop && hooks_.hideMainPop()) return;
  // The record comes first, because anxianWithEvent ends by greying the string under every
  // recorded point.
  recordTouches(touches);
  anxianWithEvent(touches, TouchStateBegan);
  if (skillOn) howManyXianIsOn();
  if (hooks_.hideMenusOnTouch) hooks_.hideMenusOnTouch();
}

void ClassicInstrument::onTouchesMoved(const std::vector<engine::Touch*>& touches) {
  if (hooks_.hideMainPop && hooks_.hideMainPop()) return;
  recordTouches(touches);
  anxianWithEvent(touches, TouchStateMoved);
  if (skillOn) {
    xuanxianWithEvent();
    for (engine::Touch* touch : touches) {
      const int xian = whichXianToTap(touch->getLocationInView());
      if (isHuazhiWithTouch(touch)) lunzhiWithIndex(xian);
    }
  }
  // glissando reads isLunzhi, so it runs after the skill calls above and passes over the strings
  // flagged there.
  for (engine::Touch* touch : touches) glissando(touch);
  if (skillOn) {
    XianLunAction(touches);
    checkHuaYin(touches);
    stopTremolosAfterMove();
  }
  if (hooks_.hideMenusOnTouch) hooks_.hideMenusOnTouch();
}

void ClassicInstrument::onTouchesEnded(const std::vector<engine::Touch*>& touches) {
  // A lift that only hides the bubble plucks nothing, but the finger still
  // ends its own press and tremolo: otherwise a looping tremolo would play
  // on, and a pressed string would sound raised at its next pluck.
  const bool played = !(hooks_.hideMainPop && hooks_.hideMainPop());
  // With played false the presses, the record and the glide are still cleared; just the pluck and
  // XianLunAction are left out.
  endTouches(touches, played);
}

// A cancelled touch plucks just as a lift does, and the hideMainPop hook is not asked.
void ClassicInstrument::onTouchesCancelled(const std::vector<engine::Touch*>& touches) { endTouches(touches, true); }

// The order matters. The fingers leave the record first, or anxianWithEvent would grey their
// strings again and the count at the end would not reach 0. The press is updated before the pluck,
// because playSoundOfXian picks the open or pressed note from isPressed.
void ClassicInstrument::endTouches(const std::vector<engine::Touch*>& touches, bool played) {
  // No finger that has left may stay in the record.
  forgetTouches(touches);
  anxianWithEvent(touches, TouchStateEnded);
  if (skillOn) xuanxianWithEvent();
  if (played) {
    for (engine::Touch* touch : touches) releaseOnPluckSide(touch);
  }
  // 1 is the neutral factor. Any lift resets the glide of all strings, including those that other
  // fingers still press.
  glideRatio.fill(1.0f);
  lastGlideRatio.fill(1.0f);
  if (skillOn) {
    stopTremolosAfterRelease();
    if (played) XianLunAction(touches);
  }
  if (touchPoints->count() == 0) afterLastFinger();
}

// ---- the touch record

void ClassicInstrument::recordTouches(const std::vector<engine::Touch*>& touches) {
  for (const engine::Touch* touch : touches) {
    // Room for the longest pair of finite floats: sign, 39 digits, point and 6 decimals make 47
    // characters, twice that plus the comma is 95, and the terminator fills the 96th.
    char text[96];
    std::snprintf(text, sizeof text, "%f,%f", static_cast<double>(touch->getLocationInView().x),
                  static_cast<double>(touch->getLocationInView().y));
    touchPoints->setObject(engine::RefString::create(text), touchKey(touch));
  }
}

void ClassicInstrument::forgetTouches(const std::vector<engine::Touch*>& touches) {
  for (const engine::Touch* touch : touches) touchPoints->removeObjectForKey(touchKey(touch));
}

// Reads back the texts of recordTouches: "120.500000,88.000000" gives {120.5, 88}. strtof stops at
// the comma and leaves rest on it; without a comma y becomes 0. The cast holds only as long as
// nothing but RefString objects goes into touchPoints.
std::vector<Vec2> ClassicInstrument::recordedPoints() const {
  std::vector<Vec2> points;
  for (const auto& entry : *touchPoints) {
    const auto* text = static_cast<const engine::RefString*>(entry.object);
    char* rest = nullptr;
    const float x = std::strtof(text->getCString(), &rest);
    const float y = *rest == ',' ? std::strtof(rest + 1, nullptr) : 0.0f;
    points.push_back({x, y});
  }
  return points;
}

long ClassicInstrument::getTouchPointCount() const { return touchPoints->count(); }

// ---- hit tests

int ClassicInstrument::whichXianToTap(const Vec2& point) const {
  return ClassicXianTable::shared().whichXianToTap(point, screenWidth, designHeight);
}

int ClassicInstrument::whichXianIsOn(const Vec2& point) const {
  return ClassicXianTable::shared().whichXianIsOn(point, designHeight);
}

// Besides -1 this can answer 21 for a point at or below the bottom edge, so a result must pass
// isXian before it indexes a table or is added to a tag.
int ClassicInstrument::whichXianContainPoint(const Vec2& point) const {
  return ClassicXianTable::shared().whichXianContainPoint(point, screenWidth, designHeight);
}

// ---- the press

void ClassicInstrument::anxianWithEvent(const std::vector<engine::Touch*>& touches, TouchState state) {
  for (const engine::Touch* touch : touches) {
    const Vec2 cur = touch->getLocationInView();
    const Vec2 prev = touch->getPreviousLocationInView();
    const int onC = whichXianIsOn(cur);
    const int inC = whichXianContainPoint(cur);
    const int onP = whichXianIsOn(prev);
    const int inP = whichXianContainPoint(prev);
    // Indexes the table unchecked, so each use tests isXian first in the same condition.
    const auto leftOfBridge = [&](int xian) {
      return cur.x < ClassicXianTable::shared().xianSpan[static_cast<size_t>(xian)].bridgeX;
    };
    switch (state) {
      case TouchStateBegan:
        if (noviceOn && isXian(inC) && leftOfBridge(inC)) initNoviceTipsAnYin(inC);
        press(onC, cur.x);
        markTouched(inC, cur.x, true);
        break;
      case TouchStateMoved:
        // The tip follows the finger: it is swapped only when the string changes, not at every
        // move.
        if (inP != inC && noviceOn) {
          if (isXian(inP)) baseLayer_->removeChildByTag(kTagPressTip + inP);
          if (isXian(inC) && leftOfBridge(inC)) initNoviceTipsAnYin(inC);
        }
        // Also runs when the finger leaves the press side, where onC is -1. Sliding over the
        // bridge along string 5 keeps inP equal to inC, so the next line does nothing and it is
        // this release that clears the left half.
        if (onC != onP && onP >= 0) releasePress(onP);
        if (inP != inC) markTouched(inP, cur.x, false);
        // Repeated at each move even on the same string, which keeps the spark under the finger;
        // press ignores -1.
        press(onC, cur.x);
        markTouched(inC, cur.x, true);
        break;
      case TouchStateEnded:
        if (noviceOn && isXian(inC)) baseLayer_->removeChildByTag(kTagPressTip + inC);
        if (onC >= 0) releasePress(onC);
        markTouched(inC, cur.x, false);
        break;
    }
  }
  // Every finger still down keeps its string half grey, whatever the
  // fingers that moved or left did to it.
  for (const Vec2& point : recordedPoints()) markTouched(whichXianContainPoint(point), point.x, true);
}

void ClassicInstrument::releasePress(int xian) {
  if (!isXian(xian)) return;
  // The ratio comes from the table and is not worked back from the pressed one, so repeated
  // releases cannot drift.
  pitchRatio[static_cast<size_t>(xian)] = ClassicXianTable::shared().openRatio(xian);
  isPressed[static_cast<size_t>(xian)] = false;
  setXianWithTag(kTagLeftHalf + xian, false);
  if (engine::Node* spark = child(kTagSpark + xian)) spark->setVisible(false);
}

void ClassicInstrument::press(int xian, float x) {
  if (!isXian(xian)) return;
  isPressed[static_cast<size_t>(xian)] = true;
  // Assigned, not multiplied, so pressing at every move does not raise the string further. In
  // tuning 0, string 4 goes from entry 12 to 14, a ratio of about 1.12.
  pitchRatio[static_cast<size_t>(xian)] = ClassicXianTable::shared().pressedRatio(xian);
  if (engine::Node* spark = child(kTagSpark + xian)) {
    spark->setVisible(true);
    spark->setPositionX(x);
  }
}

// The half of the string on the finger's side of the bridge.
void ClassicInstrument::markTouched(int xian, float x, bool touched) {
  if (!isXian(xian)) return;
  // A finger exactly on the bridge counts as right, although neither whichXianIsOn nor
  // whichXianToTap claims that x.
  const bool left = x < ClassicXianTable::shared().xianSpan[static_cast<size_t>(xian)].bridgeX;
  setXianWithTag((left ? kTagLeftHalf : kTagRightHalf) + xian, touched);
}

void ClassicInstrument::setXianWithTag(int tag, bool on) {
  // Only the two ranges of 21 tags pass, so no other kind of child can be tinted through here.
  const bool isHalf = (tag >= kTagLeftHalf && tag < kTagLeftHalf + kTanvelStringCount) ||
                      (tag >= kTagRightHalf && tag < kTagRightHalf + kTanvelStringCount);
  if (!isHalf) return;
  if (engine::Node* half = child(tag)) half->setColor(on ? kTouchedGrey : engine::Color3B::WHITE);
}

void ClassicInstrument::initNoviceTipsAnYin(int xian) {
  if (!isXian(xian)) return;
  // Removing the old tip first keeps one tip per string however often the finger returns. The
  // label index has the same offset of 21 that playSoundOfXian uses for pressed notes.
  baseLayer_->removeChildByTag(kTagPressTip + xian);
  placePicture(engine::Sprite::create(getTipLabel(kTanvelStringCount + xian)), kTagPressTip + xian, kZPressTip,
               bridgePosition(xian), Vec2::ANCHOR_MIDDLE);
}

// ---- the pluck

// Every string the finger crossed sounds, the one it has just reached not
// yet: that one sounds when the finger leaves it.
void ClassicInstrument::glissando(const engine::Touch* touch) {
  const int c = whichXianToTap(touch->getLocationInView());
  const int p = whichXianToTap(touch->getPreviousLocationInView());
  // Both points must lie on the pluck side, so a finger sliding in over the bridge plucks nothing
  // by that move.
  if (!isXian(c) || !isXian(p) || c == p) return;
  const int step = c > p ? 1 : -1;
  // From string 3 to 6 this plucks 3, 4 and 5; from 6 to 3 it plucks 6, 5 and 4. Both ends are
  // valid strings, so s needs no check of its own.
  for (int s = p; s != c; s += step) {
    if (isLunzhi[static_cast<size_t>(s)]) continue;
    bendAction(child(kTagRightHalf + s));
    playSoundOfXian(s);
  }
}

// Trace for fingers A and B on string 7 with isMultiTouched set: A lifts while isSelected is still
// set, so the string is plucked and playSoundOfXian marks it held. B lifts with isSelected
// cleared, so the first branch stops the held sound and returns without a second pluck.
void ClassicInstrument::releaseOnPluckSide(const engine::Touch* touch) {
  const int s = whichXianToTap(touch->getLocationInView());
  if (!isXian(s)) return;
  const size_t i = static_cast<size_t>(s);
  if (!isSelected[i] && isMultiTouched[i]) {
    // The last of several fingers leaves the string: it was plucked when the
    // first one left, and is not plucked again.
    isMultiTouched[i] = false;
    if (isHeld[i] || isLunzhi[i]) {
      stopLunZhiWithIndex(s);
      stopBendingWithIndex(s);
    }
    return;
  }
  if (isLunzhi[i]) return;
  // Cleared before the pluck, because playSoundOfXian sets it again when another finger still
  // rests on the string.
  isHeld[i] = false;
  bendAction(child(kTagRightHalf + s));
  playSoundOfXian(s);
}

void ClassicInstrument::playSoundOfXian(int xian) {
  if (!isXian(xian)) return;
  const size_t i = static_cast<size_t>(xian);
  const ClassicXianTable& table = ClassicXianTable::shared();
  if (isSelected[i]) {
    // Another finger still rests on the string: it rings on as the open
    // string until the last finger leaves.
    isHeld[i] = true;
    yinjieAction(xian);
  } else if (isPressed[i]) {
    // Taken afresh from the table, so whatever pitchRatio held before does not reach this note.
    pitchRatio[i] = table.pressedRatio(xian);
    yinjieAction(kTanvelStringCount + xian);
  } else {
    pitchRatio[i] = table.openRatio(xian);
    yinjieAction(xian);
  }
  TanvelAudioEngine::getInstance()->playTanvelNote(xian, pitchRatio[i], 1.0f, 0.0f, 0, TanvelAudioEngine::kPlayPluck);
}

// Indices 0 to 20 name the open notes and 21 to 41 the pressed ones; the remainder by 21 finds the
// string, so 25 flashes at the bridge of string 4. A label without a name or picture is left out
// and the note still sounds.
void ClassicInstrument::yinjieAction(int labelIndex) {
  const std::string& name = getFlashLabel(labelIndex);
  if (name.empty()) return;
  engine::Sprite* label = placePicture(engine::Sprite::create(name), -1, kZLabel,
                                       bridgePosition(labelIndex % kTanvelStringCount), Vec2::ANCHOR_MIDDLE);
  if (!label) return;
  label->runAction(engine::Sequence::create({engine::FadeTo::create(kFlashIn, 255), engine::Delay::create(kFlashHold),
                                             engine::FadeTo::create(kFlashOut, kFlashFadedOpacity),
                                             engine::RemoveFromParent::create()}));
}

// ---- the wobble

void ClassicInstrument::bendAction(engine::Node* half) {
  if (!half) return;
  // Ends a wobble still in progress, so two never move the half at once. The new one then starts
  // from wherever the half was caught.
  half->stopAllActions();
  const Vec2 from = half->getPosition();
  // The rest line comes from the table and not from the current position, which may be mid-swing;
  // otherwise quick plucks would walk the string off its line.
  const float restY = restYOf(half);
  // The end call holds only the half and its rest line, so it stays sound
  // whatever becomes of the instrument meanwhile.
  engine::Action* wobble = engine::Sequence::create(
      {stringWobble(from, kPluckWobbles),
       engine::CallWithNode::create([restY](engine::Node* node) { finishedActiong(node, restY); })});
  wobble->setTag(kWobbleActionTag);
  half->runAction(wobble);
}

// Called from a lambda that captures no instrument, so it has to stay static. Only y is restored.
void ClassicInstrument::finishedActiong(engine::Node* half, float restY) {
  if (!half) return;
  half->stopActionByTag(kWobbleActionTag);
  half->setPositionY(restY);
}

// The string line of a half, which rests there with its x kept.
float ClassicInstrument::restYOf(const engine::Node* half) const {
  // Valid for tags of halves only, and it needs the right-half tags to lie above all the left-half
  // ones.
  const int tag = half->getTag();
  const int xian = tag >= kTagRightHalf ? tag - kTagRightHalf : tag - kTagLeftHalf;
  return ClassicXianTable::shared().lineY(xian, designHeight);
}

void ClassicInstrument::settleHalf(engine::Node* half) {
  // Stops no action: a wobble still running would move the half again.
  if (half) half->setPositionY(restYOf(half));
}

// ---- the last finger

void ClassicInstrument::afterLastFinger() {
  stopHeldStrings();
  const ClassicXianTable& table = ClassicXianTable::shared();
  // The ended event releases only the string under each finger's last point. This sweep returns
  // all 21 to their open ratio, so a press left behind elsewhere cannot raise a later pluck.
  for (int s = 0; s < kTanvelStringCount; ++s) {
    pitchRatio[static_cast<size_t>(s)] = table.openRatio(s);
    isPressed[static_cast<size_t>(s)] = false;
    setXianWithTag(kTagLeftHalf + s, false);
    if (engine::Node* spark = child(kTagSpark + s)) spark->setVisible(false);
  }
}
