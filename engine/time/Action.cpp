/*
 * Holds the start, finish and left-over-time rules that concrete actions build on; starting clears
 * the end flags, which lets a repeat run the same object again.
 */
#include "engine/time/Action.h"

#include <algorithm>

namespace engine {

void Action::startWithTarget(Node* target) {
  target_ = target;
  done_ = false;
  stopped_ = false;
}

IntervalAction::IntervalAction(float duration) : duration_(std::max(0.0, static_cast<double>(duration))) {}

void IntervalAction::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  elapsed_ = 0;
}

double IntervalAction::step(double dt) {
  if (done_ || stopped_) return 0;
  elapsed_ += dt;
  // A zero duration finishes at once with t = 1, never dividing by zero.
  const double t = duration_ <= 0 ? 1.0 : std::min(1.0, elapsed_ / duration_);
  update(static_cast<float>(t));
  if (elapsed_ < duration_) return 0;
  done_ = true;
  // With duration 0.5, elapsed 0.45 and dt 0.1, progress is capped at 1 and about 0.05 is handed
  // back.
  return elapsed_ - duration_;
}

double InstantAction::step(double dt) {
  if (done_ || stopped_) return 0;
  done_ = true;
  execute();
  return dt;
}

}  // namespace engine
