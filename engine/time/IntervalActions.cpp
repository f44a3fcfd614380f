/*
 * Moves, scales and fades a node by blending from a start value to an end value. The start is read
 * from the node on each start, so a repeated action sets out from wherever the node is by then.
 * Each update works from that stored start, not from the node's present value, so rounding does
 * not pile up and outside changes to the same property are overwritten.
 */
#include "engine/time/IntervalActions.h"

#include <cmath>

#include "engine/base/Create.h"
#include "engine/scene/Node.h"

namespace engine {

uint8_t interpolateOpacity(uint8_t from, uint8_t to, float t) {
  if (t >= 1) return to;
  const float value = static_cast<float>(from) + (static_cast<float>(to) - static_cast<float>(from)) * t;
  // Halves round away from zero: 0 to 255 at t = 0.5 is 127.5 and gives 128.
  const long rounded = std::lround(value);
  return static_cast<uint8_t>(rounded < 0 ? 0 : rounded > 255 ? 255 : rounded);
}

MoveTo* MoveTo::create(float duration, const Vec2& position) { return autoreleased(new MoveTo(duration, position)); }

void MoveTo::startWithTarget(Node* target) {
  IntervalAction::startWithTarget(target);
  if (target) start_ = target->getPosition();
}

void MoveTo::update(float t) {
  if (!target_) return;
  // The end is set, not computed, so it compares equal to the target.
  if (t >= 1) {
    target_->setPosition(end_);
    return;
  }
  target_->setPosition(start_ + (end_ - start_) * t);
}

MoveBy* MoveBy::create(float duration, const Vec2& delta) { return autoreleased(new MoveBy(duration, delta)); }

void MoveBy::startWithTarget(Node* target) {
  MoveTo::startWithTarget(target);
  // Until now end_ held the bare delta. Repeating a delta of 10 from x = 100 ends at 110, then at
  // 120.
  end_ = start_ + delta_;
}

ScaleTo* ScaleTo::create(float duration, float scale) { return create(duration, scale, scale); }

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) { return autoreleased(new ScaleTo(duration, scaleX, scaleY)); }

void ScaleTo::startWithTarget(Node* target) {
  IntervalAction::startWithTarget(target);
  if (!target) return;
  startX_ = target->getScaleX();
  startY_ = target->getScaleY();
}

void ScaleTo::update(float t) {
  if (!target_) return;
  // Sets the exact end scales, free of the blend's rounding.
  if (t >= 1) {
    target_->setScaleX(endX_);
    target_->setScaleY(endY_);
    return;
  }
  target_->setScaleX(startX_ + (endX_ - startX_) * t);
  target_->setScaleY(startY_ + (endY_ - startY_) * t);
}

FadeTo* FadeTo::create(float duration, uint8_t opacity) { return autoreleased(new FadeTo(duration, opacity)); }

void FadeTo::startWithTarget(Node* target) {
  IntervalAction::startWithTarget(target);
  if (target) from_ = target->getOpacity();
}

void FadeTo::update(float t) {
  if (target_) target_->setOpacity(interpolateOpacity(from_, to_, t));
}

// Does not set the node to 0 first: one already at 255 shows no change.
FadeIn* FadeIn::create(float duration) { return autoreleased(new FadeIn(duration)); }

FadeOut* FadeOut::create(float duration) { return autoreleased(new FadeOut(duration)); }

// Its update is empty, so it only uses up time and hands the excess to the next action.
Delay* Delay::create(float duration) { return autoreleased(new Delay(duration)); }

}  // namespace engine
