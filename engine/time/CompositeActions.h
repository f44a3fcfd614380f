#pragma once

#include <initializer_list>

#include "engine/base/RefVector.h"
#include "engine/time/Action.h"

namespace engine {

// Children back to back. Time left over when a child ends goes on into the
// next child in the same step; instant children run in the step that
// reaches them, several in one step if need be.
class Sequence : public Action {
 public:
  static Sequence* create(std::initializer_list<Action*> actions);
  static Sequence* create(const RefVector<Action>& actions);
  float getDuration() const override;
  void startWithTarget(Node* target) override;
  double step(double dt) override;
  void stop() override;

 private:
  Sequence() = default;
  RefVector<Action> children_;
  long index_ = 0;
};

// Children stepped together with the same dt; ends with the longest.
class Parallel : public Action {
 public:
  static Parallel* create(std::initializer_list<Action*> actions);
  static Parallel* create(const RefVector<Action>& actions);
  float getDuration() const override;
  void startWithTarget(Node* target) override;
  double step(double dt) override;
  void stop() override;

 private:
  Parallel() = default;
  RefVector<Action> children_;
};

// The inner action `times` times back to back, restarted (start values taken
// anew) with the carried time; times <= 0 ends at once.
class Repeat : public Action {
 public:
  static Repeat* create(Action* action, int times);
  float getDuration() const override;
  void startWithTarget(Node* target) override;
  double step(double dt) override;
  void stop() override;
  ~Repeat() override;

 private:
  Repeat(Action* action, int times);
  Action* inner_;
  int times_;
  int count_ = 0;
};

// Restarts the inner action for ever; one of zero duration runs at most once
// per step, so it never hangs the frame.
class RepeatForever : public Action {
 public:
  static RepeatForever* create(Action* action);
  float getDuration() const override;
  void startWithTarget(Node* target) override;
  double step(double dt) override;
  void stop() override;
  ~RepeatForever() override;

 private:
  explicit RepeatForever(Action* action);
  Action* inner_;
};

}  // namespace engine
