// The classic instrument's techniques, which run only while the technique
// setting is on: the tremolo under a rubbing finger, the glide of a pressing
// finger, several fingers resting on one string, and the puffs.
#include <cmath>

#include "app/TanvelAudioEngine.h"
#include "engine/base/Random.h"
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

// A rub: a move along the pluck side this far across and this close in height.
constexpr float kRubMinDx = 10;
constexpr float kRubMaxDy = 20;
// A glide step: a press-side move this far across and this level.
constexpr float kGlideMinDx = 4;
constexpr float kGlideMaxDy = 1;

constexpr float kTremoloLabelIn = 0.2f;
constexpr float kTremoloLabelOut = 0.1f;
constexpr uint8_t kTremoloLabelFadedOpacity = 120;
// Marks the label's fade-out, so that later stops leave a fading label alone.
constexpr int kLabelFadeOutTag = 1;

constexpr int kPuffSpread = 4;

}  // namespace

// ---- fingers on the pluck sides

void ClassicInstrument::xuanxianWithEvent() {
  isSelected.fill(false);
  touchCount.fill(0);
  const ClassicXianTable& table = ClassicXianTable::shared();
  for (const Vec2& point : recordedPoints()) {
    const int s = whichXianToTap(point);
    if (!isXian(s)) continue;
    const size_t i = static_cast<size_t>(s);
    if (touchCount[i] >= 1) isMultiTouched[i] = true;
    ++touchCount[i];
    isSelected[i] = true;
    pitchRatio[i] = table.openRatio(s);
  }
}

void ClassicInstrument::howManyXianIsOn() {
  isOn.fill(false);
  for (const Vec2& point : recordedPoints()) {
    const int s = whichXianToTap(point);
    if (isXian(s)) isOn[static_cast<size_t>(s)] = true;
  }
}

// ---- the tremolo

bool ClassicInstrument::isHuazhiWithTouch(const engine::Touch* touch) const {
  const Vec2 cur = touch->getLocationInView();
  const Vec2 prev = touch->getPreviousLocationInView();
  const int p = whichXianToTap(prev);
  const int c = whichXianToTap(cur);
  if (!isXian(p) || c != p) return false;
  if (std::fabs(cur.x - prev.x) > kRubMinDx && std::fabs(cur.y - prev.y) < kRubMaxDy) return true;
  return isLunzhi[static_cast<size_t>(p)];
}

void ClassicInstrument::lunzhiWithIndex(int xian) {
  if (!isXian(xian)) return;
  const size_t i = static_cast<size_t>(xian);
  if (isLunzhi[i]) return;
  const ClassicXianTable& table = ClassicXianTable::shared();
  pitchRatio[i] = isPressed[i] ? table.pressedRatio(xian) : table.openRatio(xian);
  yinjieLunAction(isPressed[i] ? kTanvelStringCount + xian : xian);
  TanvelAudioEngine::getInstance()->playTanvelNote(xian, pitchRatio[i], 1.0f, 0.0f, 0,
                                                   TanvelAudioEngine::kPlayTremolo);
  isLunzhi[i] = true;
  startXianLunActionWithIndex(xian);
}

void ClassicInstrument::yinjieLunAction(int labelIndex) {
  const std::string& name = getFlashLabel(labelIndex);
  if (name.empty()) return;
  const int xian = labelIndex % kTanvelStringCount;
  baseLayer_->removeChildByTag(kTagTremoloLabel + xian);
  engine::Sprite* label =
      placePicture(engine::Sprite::create(name), kTagTremoloLabel + xian, kZLabel, bridgePosition(xian), Vec2::ANCHOR_MIDDLE);
  if (label) label->runAction(engine::FadeTo::create(kTremoloLabelIn, 255));
}

void ClassicInstrument::startXianLunActionWithIndex(int xian) {
  if (!isXian(xian)) return;
  if (engine::Node* half = child(kTagRightHalf + xian)) {
    half->stopAllActions();
    engine::Action* wobble = stringWobble(half->getPosition(), 0);
    wobble->setTag(kWobbleActionTag);
    half->runAction(wobble);
  }
  isHeld[static_cast<size_t>(xian)] = false;
}

void ClassicInstrument::stopLunZhiWithIndex(int xian) {
  if (!isXian(xian) || !isLunzhi[static_cast<size_t>(xian)]) return;
  TanvelAudioEngine::getInstance()->fadeOutTanvelNote(xian);
  isLunzhi[static_cast<size_t>(xian)] = false;
  if (engine::Node* half = child(kTagRightHalf + xian)) {
    half->stopActionByTag(kWobbleActionTag);
    settleHalf(half);
  }
}

void ClassicInstrument::stopYinjieLun(int xian) {
  if (!isXian(xian)) return;
  engine::Node* label = child(kTagTremoloLabel + xian);
  if (!label || label->getActionByTag(kLabelFadeOutTag)) return;
  engine::Action* fade = engine::Sequence::create(
      {engine::FadeTo::create(kTremoloLabelOut, kTremoloLabelFadedOpacity), engine::RemoveFromParent::create()});
  fade->setTag(kLabelFadeOutTag);
  label->runAction(fade);
}

void ClassicInstrument::stopTremolosAfterMove() {
  howManyXianIsOn();
  for (int s = 0; s < kTanvelStringCount; ++s) {
    const size_t i = static_cast<size_t>(s);
    if (isOn[i] || !isLunzhi[i]) continue;
    stopLunZhiWithIndex(s);
    setXianWithTag(kTagRightHalf + s, false);
    isLunzhi[i] = false;
    stopYinjieLun(s);
  }
}

void ClassicInstrument::stopTremolosAfterRelease() {
  howManyXianIsOn();
  for (int s = 0; s < kTanvelStringCount; ++s) {
    const size_t i = static_cast<size_t>(s);
    if (isOn[i]) continue;
    stopLunZhiWithIndex(s);
    isLunzhi[i] = false;
    stopYinjieLun(s);
  }
}

// ---- several fingers on one string

void ClassicInstrument::stopBendingWithIndex(int xian) {
  if (!isXian(xian) || isSelected[static_cast<size_t>(xian)]) return;
  isHeld[static_cast<size_t>(xian)] = false;
  if (engine::Node* half = child(kTagRightHalf + xian)) {
    half->stopActionByTag(kWobbleActionTag);
    settleHalf(half);
  }
}

// The last finger has left the screen: every string that several fingers
// had rested on stops its tremolo and wobble (its voice decays by itself).
void ClassicInstrument::stopHeldStrings() {
  for (int s = 0; s < kTanvelStringCount; ++s) {
    const size_t i = static_cast<size_t>(s);
    if (!isMultiTouched[i]) continue;
    isMultiTouched[i] = false;
    if (isHeld[i] || isLunzhi[i]) {
      stopLunZhiWithIndex(s);
      stopBendingWithIndex(s);
    }
  }
}

// ---- the glide

void ClassicInstrument::checkHuaYin(const std::vector<engine::Touch*>& touches) {
  for (const engine::Touch* touch : touches) {
    const Vec2 cur = touch->getLocationInView();
    const Vec2 prev = touch->getPreviousLocationInView();
    const int s = whichXianIsOn(cur);
    if (s < 0 || whichXianIsOn(prev) != s) continue;
    if (!(cur.x < ClassicXianTable::shared().xianSpan[static_cast<size_t>(s)].bridgeX)) continue;
    if (!(std::fabs(cur.x - prev.x) > kGlideMinDx && std::fabs(cur.y - prev.y) < kGlideMaxDy)) continue;
    const size_t i = static_cast<size_t>(s);
    glideRatio[i] = classicGlideAfterStep(s, glideRatio[i], cur.x > prev.x);
    if (glideRatio[i] == lastGlideRatio[i]) continue;
    if (noviceOn) baseLayer_->removeChildByTag(kTagPressTip + s);
    // The factor itself becomes the voice's pitch ratio, whatever the string
    // was plucked at.
    TanvelAudioEngine::getInstance()->setPitchForXianInt(s, glideRatio[i]);
    lastGlideRatio[i] = glideRatio[i];
  }
}

// ---- the puffs

void ClassicInstrument::XianLunAction(const std::vector<engine::Touch*>& touches) {
  for (const engine::Touch* touch : touches) {
    const Vec2 cur = touch->getLocationInView();
    const int c = whichXianToTap(cur);
    const int p = whichXianToTap(touch->getPreviousLocationInView());
    if (!isXian(c)) continue;
    if (isLunzhi[static_cast<size_t>(c)]) {
      // A trembling finger puffs at its own place, a little above or below.
      engine::Random& random = engine::Random::instance();
      const int spread = random.nextInt(0, kPuffSpread);
      const int sign = random.nextInt(0, 1) == 0 ? 1 : -1;
      puffAt(cur.x, std::trunc(designHeight - cur.y + static_cast<float>(spread * sign)));
    } else if (c != p) {
      puffAt(cur.x, ClassicXianTable::shared().lineY(c, designHeight));
    }
  }
}

void ClassicInstrument::puffAt(float x, float y) { addRubMark(home_, {x, y}, kZPuff); }
