// The practice strings' touch handling: which string a finger is on, plucks
// on lifting and sweeping, finger shakes and their marks, and taps left of
// the bridges.

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/TanvelAudioEngine.h"
#include "engine/base/Random.h"
#include "engine/base/RefString.h"
#include "engine/base/WallClock.h"
#include "engine/events/Touch.h"
#include "engine/time/CompositeActions.h"
#include "engine/time/InstantActions.h"
#include "music/StringWobble.h"
#include "music/TanvelStringsLayer.h"

namespace {

using engine::Vec2;

// Touches that begin this far left of the bridges (one string spacing more)
// are taps in the left area.
constexpr float kLeftAreaShare = 0.6666f;
constexpr float kLineHalfThickness = 4.0f;

// A move along one string is a rub when it goes further than this in x and
// stays closer than this in y.
constexpr float kShakeMinDx = 8.0f;
constexpr float kShakeMaxDy = 20.0f;
// A sustained shake stopped this soon after it started was a pluck.
constexpr int64_t kShakeAsPluckMs = 99;
constexpr int kPluckWobbles = 10;
constexpr int kRubMarkSpread = 4;

const engine::Color3B kTouchedGrey{155, 155, 155};

std::string touchKey(const engine::Touch* touch) {
  char key[16];
  std::snprintf(key, sizeof key, "%d", touch->getId());
  return key;
}

int64_t nowMs() { return engine::WallClock::instance().nowMillis(); }

}  // namespace

// ---- where the fingers are

int TanvelStringsLayer::xianAtPoint(const Vec2& point) const {
  const float w = visibleSize.width;
  const float left = w * kBridgeShare;
  const float right = left + (w - left);
  if (point.x < left || point.x > right) return -1;
  const int last = std::min(firstString + stringCount, kStringCount) - 1;
  for (int s = firstString; s <= last; ++s) {
    // The right part's box, its bottom lowered by half a spacing and its
    // height one spacing: the bands of neighbouring strings meet.
    const float bottom = stringLineY(s) - kLineHalfThickness - stringSpacing / 2;
    if (point.y >= bottom && point.y <= bottom + stringSpacing) return s;
  }
  return -1;
}

Vec2 TanvelStringsLayer::local(const Vec2& world) const { return convertToNodeSpace(world); }

void TanvelStringsLayer::storeTouch(const engine::Touch* touch) {
  const Vec2 p = local(touch->getLocation());
  char text[64];
  std::snprintf(text, sizeof text, "%f,%f", static_cast<double>(p.x), static_cast<double>(p.y));
  touchPositions.setObject(engine::RefString::create(text), touchKey(touch));
}

std::vector<Vec2> TanvelStringsLayer::storedPositions(const engine::RefDictionary& positions) const {
  std::vector<Vec2> out;
  for (const engine::RefDictionary::Entry& entry : positions) {
    const auto* text = dynamic_cast<const engine::RefString*>(entry.object);
    Vec2 p;
    if (text && std::sscanf(text->getCString(), "%f,%f", &p.x, &p.y) == 2) out.push_back(p);
  }
  return out;
}

void TanvelStringsLayer::setPartColor(int string, const engine::Color3B& color) {
  if (engine::Node* part = rightPart(string)) part->setColor(color);
}

void TanvelStringsLayer::pressStrWithEvent(const std::vector<engine::Touch*>& touches, TouchState state) {
  if (state == TouchStateBegan) {
    const float leftAreaEnd = getContentSize().width * kLeftAreaShare - stringSpacing;
    for (const engine::Touch* touch : touches) {
      const Vec2 p = local(touch->getLocation());
      if (p.x < leftAreaEnd && delegate) delegate->onTapLeftArea();
      const int s = xianAtPoint(p);
      if (s >= 0) setPartColor(s, kTouchedGrey);
    }
  } else if (state == TouchStateEnded) {
    for (const engine::Touch* touch : touches) {
      const int s = xianAtPoint(local(touch->getLocation()));
      if (s >= 0) setPartColor(s, engine::Color3B::WHITE);
    }
  }
  for (const Vec2& p : storedPositions(touchPositions)) {
    const int s = xianAtPoint(p);
    if (s >= 0) setPartColor(s, kTouchedGrey);
  }
}

void TanvelStringsLayer::howManyStrIsOn(const engine::RefDictionary& positions, TouchState /*state*/) {
  for (int s = firstString; s < kStringCount; ++s) touched[at(s)] = false;
  for (const Vec2& p : storedPositions(positions)) {
    const int s = xianAtPoint(p);
    if (s >= 0) touched[at(s)] = true;
  }
  // A tremolo whose finger has gone falls silent; the shake itself is ended
  // by the caller.
  for (int s = 0; s < kStringCount; ++s) {
    if (!touched[at(s)] && shaking[at(s)]) TanvelAudioEngine::getInstance()->stopXian(s);
  }
}

// ---- the touch callbacks

void TanvelStringsLayer::onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* /*event*/) {
  for (const engine::Touch* touch : touches) storeTouch(touch);
  pressStrWithEvent(touches, TouchStateBegan);
  howManyStrIsOn(touchPositions, TouchStateBegan);
}

void TanvelStringsLayer::onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* /*event*/) {
  for (const engine::Touch* touch : touches) storeTouch(touch);
  shakeFingerWithEvent(touches, TouchStateMoved);
  for (const engine::Touch* touch : touches) sweep(touch);
  strShakeAction(touches);
  howManyStrIsOn(touchPositions, TouchStateMoved);
  for (int s = 0; s < kStringCount; ++s) {
    if (touched[at(s)]) continue;
    setPartColor(s, engine::Color3B::WHITE);
    if (shaking[at(s)]) {
      stopShakeFingerWithIndex(s);
      shaking[at(s)] = false;
    }
  }
}

void TanvelStringsLayer::onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* /*event*/) {
  for (const engine::Touch* touch : touches) touchPositions.removeObjectForKey(touchKey(touch));
  pressStrWithEvent(touches, TouchStateEnded);
  // The normal pluck: a string sounds when the finger lifts from it.
  for (const engine::Touch* touch : touches) {
    const int s = xianAtPoint(local(touch->getLocation()));
    if (s >= 0 && !shaking[at(s)]) pluck(s);
  }
  howManyStrIsOn(touchPositions, TouchStateEnded);
  for (int s = 0; s < kStringCount; ++s) {
    if (shaking[at(s)] && !touched[at(s)]) {
      stopShakeFingerWithIndex(s);
      shaking[at(s)] = false;
    }
  }
  strShakeAction(touches);
}

void TanvelStringsLayer::onTouchesCancelled(const std::vector<engine::Touch*>& touches, engine::Event* /*event*/) {
  const std::array<bool, kStringCount> touchedBefore = touched;
  for (const engine::Touch* touch : touches) touchPositions.removeObjectForKey(touchKey(touch));
  pressStrWithEvent(touches, TouchStateEnded);
  for (const engine::Touch* touch : touches) {
    const int s = xianAtPoint(local(touch->getLocation()));
    if (s >= 0 && !shaking[at(s)]) pluck(s);
  }
  // Every string a finger rested on sounds as well, even the one just
  // plucked as the cancelled touch's own.
  for (int s = 0; s < kStringCount; ++s) {
    if (touchedBefore[at(s)] && !shaking[at(s)]) pluck(s);
  }
  howManyStrIsOn(touchPositions, TouchStateEnded);
  for (int s = 0; s < kStringCount; ++s) {
    if (touched[at(s)]) continue;
    stopShakeFingerWithIndex(s);
    shaking[at(s)] = false;
  }
  strShakeAction(touches);
}

// ---- plucks and sweeps

void TanvelStringsLayer::pluck(int string) {
  bendAction(rightPart(string));
  playSoundOfStr(string);
}

// Every string the finger left during the move sounds, lowest index first;
// the string it reached waits for the finger to leave or lift.
void TanvelStringsLayer::sweep(const engine::Touch* touch) {
  const int c = xianAtPoint(local(touch->getLocation()));
  const int p = xianAtPoint(local(touch->getPreviousLocation()));
  if (c < 0 || p < 0 || c == p) return;
  const int from = c > p ? p : c + 1;
  const int to = c > p ? c - 1 : p;
  for (int s = from; s <= to; ++s) {
    if (!shaking[at(s)]) pluck(s);
  }
}

void TanvelStringsLayer::bendAction(engine::Node* part) {
  if (!part) return;
  part->stopAllActions();
  const float restY = stringLineY(part->getTag() - kTagRightPart);
  engine::Action* wobble = engine::Sequence::create(
      {stringWobble(part->getPosition(), kPluckWobbles),
       engine::CallWithNode::create([restY](engine::Node* node) { finishedAction(node, restY); })});
  wobble->setTag(kWobbleActionTag);
  part->runAction(wobble);
}

// Not through the layer: the part may outlive a layer removed without
// clean-up, so its rest height travels with the action.
void TanvelStringsLayer::finishedAction(engine::Node* part, float restY) {
  part->stopActionByTag(kWobbleActionTag);
  part->setPosition(part->getPositionX(), restY);
}

void TanvelStringsLayer::playSoundOfStr(int string) {
  if (!isString(string)) return;
  slideWithPluck(string);
  TanvelAudioEngine::getInstance()->playTanvelNote(string, pitchRatio[at(string)], 1.0f, getSlideDuration(string),
                                                   getPressOffset(string), voiceTypeFor(getSlideDirection(string)));
  if (delegate) delegate->tapStr(string);
  if (engine::Sprite* picture = notePicture(string)) {
    picture->setTextureByName(noteIconStringWith(static_cast<char>(string), true));
  }
}

// ---- finger shakes

bool TanvelStringsLayer::isShakeFingerWithTouch(const engine::Touch* touch) const {
  const Vec2 current = local(touch->getLocation());
  const Vec2 previous = local(touch->getPreviousLocation());
  const int s = xianAtPoint(current);
  const int q = xianAtPoint(previous);
  if (q < 0 || q != s) return false;
  if (std::fabs(current.x - previous.x) > kShakeMinDx && std::fabs(current.y - previous.y) < kShakeMaxDy) {
    return true;
  }
  return shaking[at(s)];
}

void TanvelStringsLayer::shakeFingerWithEvent(const std::vector<engine::Touch*>& touches, TouchState /*state*/) {
  for (const engine::Touch* touch : touches) {
    const int s = xianAtPoint(local(touch->getLocation()));
    if (s >= 0 && isShakeFingerWithTouch(touch) && !shaking[at(s)]) startShake(s);
  }
}

void TanvelStringsLayer::startShake(int string) {
  const size_t s = at(string);
  shaking[s] = true;
  if (engine::Node* part = rightPart(string)) {
    part->stopAllActions();
    engine::Action* wobble = stringWobble(part->getPosition(), 0);
    wobble->setTag(kWobbleActionTag);
    part->runAction(wobble);
  }
  const float seconds = delegate ? delegate->stringShakeStart(string) : 0.0f;
  TanvelAudioEngine* voices = TanvelAudioEngine::getInstance();
  voices->playTanvelNote(string, pitchRatio[s], 1.0f, 0, getPressOffset(string), TanvelAudioEngine::kPlayTremolo);
  if (seconds > 0) {
    voices->fadeOutTanvelNote(string, seconds);
    // A timed shake never counts as a pluck: no start time of an earlier
    // sustained shake may linger for its stop to find.
    sharedShakeStartMs(string) = 0;
  } else {
    sharedShakeStartMs(string) = nowMs();
  }
}

void TanvelStringsLayer::stopShakeFingerWithIndex(int string) {
  if (!isString(string)) return;
  const size_t s = at(string);
  if (!shaking[s] || !delegate) {
    TanvelAudioEngine::getInstance()->stopXian(string);
    return;
  }
  shaking[s] = false;
  if (engine::Node* part = rightPart(string)) finishedAction(part, stringLineY(string));
  TanvelAudioEngine::getInstance()->stopXian(string);
  if (nowMs() - getShakeStartMs(string) <= kShakeAsPluckMs) pluck(string);
}

void TanvelStringsLayer::strShakeAction(const std::vector<engine::Touch*>& touches) {
  for (const engine::Touch* touch : touches) {
    const Vec2 current = local(touch->getLocation());
    const int c = xianAtPoint(current);
    const int p = xianAtPoint(local(touch->getPreviousLocation()));
    if (c >= firstString && shaking[at(c)]) {
      const int jitter = engine::Random::instance().nextInt(-kRubMarkSpread, kRubMarkSpread);
      addRubMark(this, {current.x, std::trunc(current.y + static_cast<float>(jitter))}, kZRubMark);
    } else if (c != p && p >= firstString) {
      addRubMark(this, {current.x, stringLineY(p)}, kZRubMark);
    }
  }
}
