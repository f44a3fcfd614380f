#pragma once

#include "engine/base/Ref.h"

namespace engine {

class Node;

// Something that changes a node over time, stepped by the action runner.
// An action object runs once, on one node.
class Action : public Ref {
 public:
  static constexpr int INVALID_TAG = -1;

  int getTag() const { return tag_; }
  // -1 means none; 0 is a real tag.
  void setTag(int tag) { tag_ = tag; }
  Node* getTarget() const { return target_; }
  virtual float getDuration() const { return 0; }
  bool isDone() const { return done_; }

  // Takes the start values from the target (when run, or when a sequence or
  // repeat reaches this action).
  virtual void startWithTarget(Node* target);
  // Advances by dt seconds; returns the time left over once the action has
  // ended in this step (0 while it still runs), so sequences carry it on.
  virtual double step(double dt) = 0;
  // Ends the action early: it has no further effect, even inside a step.
  virtual void stop() { stopped_ = true; }
  bool isStopped() const { return stopped_; }

  // Set by the runner the first time the action runs.
  bool hasRun() const { return hasRun_; }
  void markRun() { hasRun_ = true; }

 protected:
  Action() = default;

  Node* target_ = nullptr;
  bool done_ = false;
  bool stopped_ = false;

 private:
  int tag_ = INVALID_TAG;
  bool hasRun_ = false;
};

// An action of a set duration that applies a progress t in [0, 1].
class IntervalAction : public Action {
 public:
  float getDuration() const override { return static_cast<float>(duration_); }
  void startWithTarget(Node* target) override;
  double step(double dt) override;
  // Applies progress t; the last step applies t = 1.
  virtual void update(float t) = 0;
  double getElapsed() const { return elapsed_; }

 protected:
  // Negative durations count as 0: such an action ends on its first step.
  explicit IntervalAction(float duration);

  double duration_;
  double elapsed_ = 0;
};

// An action that does its work once, in the step that reaches it.
class InstantAction : public Action {
 public:
  double step(double dt) override;

 protected:
  InstantAction() = default;
  virtual void execute() = 0;
};

}  // namespace engine
