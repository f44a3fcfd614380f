/*
 * Builds larger actions out of smaller ones by passing time down and left-over time back up. A
 * composite starts and steps its children itself, so the runner knows only the outermost action.
 * What a finished child hands back goes on to the next child, the next pass or the caller.
 * Stopping is passed down to the children, and a composite checks its own stopped flag after
 * stepping a child, since that child may have run code that stopped it.
 */
#include "engine/time/CompositeActions.h"

#include <algorithm>
#include <limits>

#include "engine/base/Create.h"
#include "engine/base/Log.h"

namespace engine {

// Sequence ------------------------------------------------------------------

Sequence* Sequence::create(std::initializer_list<Action*> actions) {
  // Filled in place: one allocation for the list, not one per growth and a copy.
  auto* sequence = autoreleased(new Sequence);
  sequence->children_.reserve(static_cast<long>(actions.size()));
  // The objects themselves are used, not clones. Start values and progress live in them, so one
  // action must not run in two composites at once.
  for (Action* action : actions) sequence->children_.pushBack(action);
  return sequence;
}

Sequence* Sequence::create(const RefVector<Action>& actions) {
  auto* sequence = autoreleased(new Sequence);
  sequence->children_ = actions;
  return sequence;
}

float Sequence::getDuration() const {
  float total = 0;
  for (Action* child : children_) total += child->getDuration();
  return total;
}

void Sequence::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  index_ = 0;
  // Only the first child starts here; later ones start when reached, so a move by an offset begins
  // where the previous move ended.
  if (!children_.empty()) children_.at(0)->startWithTarget(target);
}

double Sequence::step(double dt) {
  if (done_ || stopped_) return 0;
  double remaining = dt;
  while (index_ < children_.size()) {
    Action* child = children_.at(index_);
    // With children of 0.1 and 0.3 seconds and a step of 0.25, the first hands back 0.15 and the
    // second gets half-way in the same step. An empty sequence skips the loop and hands back the
    // whole dt.
    remaining = child->step(remaining);
    // A call inside the child may have stopped this sequence.
    if (stopped_) return 0;
    if (!child->isDone()) return 0;
    if (++index_ < children_.size()) children_.at(index_)->startWithTarget(target_);
  }
  done_ = true;
  return remaining;
}

void Sequence::stop() {
  Action::stop();
  // A child not yet reached would clear this flag on starting, but step() returns before it starts
  // another.
  for (Action* child : children_) child->stop();
}

// Parallel ------------------------------------------------------------------

Parallel* Parallel::create(std::initializer_list<Action*> actions) {
  auto* parallel = autoreleased(new Parallel);
  parallel->children_.reserve(static_cast<long>(actions.size()));
  for (Action* action : actions) parallel->children_.pushBack(action);
  return parallel;
}

Parallel* Parallel::create(const RefVector<Action>& actions) {
  auto* parallel = autoreleased(new Parallel);
  parallel->children_ = actions;
  return parallel;
}

float Parallel::getDuration() const {
  float longest = 0;
  for (Action* child : children_) longest = std::max(longest, child->getDuration());
  return longest;
}

void Parallel::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  for (Action* child : children_) child->startWithTarget(target);
}

double Parallel::step(double dt) {
  if (done_ || stopped_) return 0;
  bool allDone = true;
  // The longest child ends last and so has the least time left over.
  double leftover = dt;
  for (Action* child : children_) {
    // A child that ended in an earlier step must not be stepped again: its 0 would be taken for
    // left-over time.
    if (child->isDone()) continue;
    const double left = child->step(dt);
    if (stopped_) return 0;
    if (child->isDone()) {
      // Children of 0.2 and 0.5 seconds given 0.6 at once leave 0.4 and 0.1, so 0.1 is handed on.
      leftover = std::min(leftover, left);
    } else {
      allDone = false;
    }
  }
  if (!allDone) return 0;
  done_ = true;
  return leftover;
}

void Parallel::stop() {
  Action::stop();
  for (Action* child : children_) child->stop();
}

// Repeat --------------------------------------------------------------------

Repeat* Repeat::create(Action* action, int times) {
  if (!action) {
    log("Repeat::create: null action");
    return nullptr;
  }
  return autoreleased(new Repeat(action, times));
}

Repeat::Repeat(Action* action, int times) : inner_(action), times_(times) { inner_->retain(); }

Repeat::~Repeat() { inner_->release(); }

float Repeat::getDuration() const { return times_ <= 0 ? 0 : inner_->getDuration() * static_cast<float>(times_); }

void Repeat::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  count_ = 0;
  if (times_ > 0) inner_->startWithTarget(target);
}

double Repeat::step(double dt) {
  if (done_ || stopped_) return 0;
  if (times_ <= 0) {
    done_ = true;
    return dt;
  }
  double remaining = dt;
  for (;;) {
    remaining = inner_->step(remaining);
    if (stopped_) return 0;
    if (!inner_->isDone()) return 0;
    // Counted before the restart, so the inner action is not started again after its last pass.
    // Three passes of 0.2 given 0.5 leave 0.3, then 0.1, which takes the third pass half-way.
    if (++count_ >= times_) {
      done_ = true;
      return remaining;
    }
    inner_->startWithTarget(target_);
  }
}

void Repeat::stop() {
  Action::stop();
  inner_->stop();
}

// RepeatForever -------------------------------------------------------------

RepeatForever* RepeatForever::create(Action* action) {
  if (!action) {
    log("RepeatForever::create: null action");
    return nullptr;
  }
  return autoreleased(new RepeatForever(action));
}

RepeatForever::RepeatForever(Action* action) : inner_(action) { inner_->retain(); }

RepeatForever::~RepeatForever() { inner_->release(); }

// A sequence or parallel that contains this one reports an infinite duration too.
float RepeatForever::getDuration() const { return std::numeric_limits<float>::infinity(); }

void RepeatForever::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  inner_->startWithTarget(target);
}

double RepeatForever::step(double dt) {
  // done_ is never set here, so the runner keeps this action until it is removed, and a sequence
  // never gets past it.
  if (stopped_) return 0;
  double remaining = dt;
  for (;;) {
    remaining = inner_->step(remaining);
    if (stopped_) return 0;
    if (!inner_->isDone()) return 0;
    // Restarted before the way out below, so the next step finds the inner action ready to run.
    inner_->startWithTarget(target_);
    // A pass that takes no time would loop for ever: once per step is enough.
    if (inner_->getDuration() <= 0 || remaining <= 0) return 0;
  }
}

void RepeatForever::stop() {
  Action::stop();
  inner_->stop();
}

}  // namespace engine
