/*
 * Bends the progress of an interval action without changing its length. The wrapper counts the
 * time itself and calls only the inner action's update(), never its step(), so the inner elapsed
 * time and done flag do not advance. Starting and stopping are passed on.
 */
#include "engine/time/EaseActions.h"

#include <cmath>

#include "engine/base/Log.h"

namespace engine {

float easeIn(float t, float rate) {
  if (t >= 1) return 1;
  return std::pow(t, rate);
}

float easeOut(float t, float rate) {
  if (t >= 1) return 1;
  return std::pow(t, 1.0f / rate);
}

// At rate 2, t = 0.25 gives 0.125 and t = 0.75 gives 0.875; the halves meet at 0.5.
float easeInOut(float t, float rate) {
  if (t >= 1) return 1;
  if (t < 0.5f) return 0.5f * std::pow(2 * t, rate);
  return 1.0f - 0.5f * std::pow(2 - 2 * t, rate);
}

namespace {

// A rate of 0 or below has no curve: such eases run linearly.
float checkedRate(float rate) {
  // NaN fails this comparison as well and becomes 1.
  if (rate > 0) return rate;
  log("Ease: rate %g is not positive, using 1", static_cast<double>(rate));
  return 1;
}

template <class T, class Make>
T* makeEase(IntervalAction* action, Make make) {
  // Tested before make() runs, because the constructor reads the duration through this pointer.
  if (!action) {
    log("Ease::create: null action");
    return nullptr;
  }
  T* ease = make();
  ease->autorelease();
  return ease;
}

}  // namespace

EaseAction::EaseAction(IntervalAction* inner, float rate)
    : IntervalAction(inner->getDuration()), inner_(inner), rate_(rate) {
  inner_->retain();
}

EaseAction::~EaseAction() { inner_->release(); }

void EaseAction::startWithTarget(Node* target) {
  IntervalAction::startWithTarget(target);
  inner_->startWithTarget(target);
}

// The end bypasses the curve, so the inner action gets exactly 1 and lands on its end value.
void EaseAction::update(float t) { inner_->update(t >= 1 ? 1.0f : ease(t)); }

void EaseAction::stop() {
  IntervalAction::stop();
  inner_->stop();
}

EaseIn* EaseIn::create(IntervalAction* action, float rate) {
  return makeEase<EaseIn>(action, [&] { return new EaseIn(action, checkedRate(rate)); });
}

EaseOut* EaseOut::create(IntervalAction* action, float rate) {
  return makeEase<EaseOut>(action, [&] { return new EaseOut(action, checkedRate(rate)); });
}

EaseInOut* EaseInOut::create(IntervalAction* action, float rate) {
  return makeEase<EaseInOut>(action, [&] { return new EaseInOut(action, checkedRate(rate)); });
}

}  // namespace engine
