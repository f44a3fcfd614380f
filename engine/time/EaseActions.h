#pragma once

#include "engine/time/Action.h"

namespace engine {

// The ease curves as pure functions of progress t in [0, 1]; each gives 1 at 1.
float easeIn(float t, float rate);     // t^r
float easeOut(float t, float rate);    // t^(1/r)
float easeInOut(float t, float rate);  // 0.5 (2t)^r, then 1 - 0.5 (2 - 2t)^r

// Wraps an interval action and feeds it eased progress.
class EaseAction : public IntervalAction {
 public:
  void startWithTarget(Node* target) override;
  void update(float t) override;
  void stop() override;
  ~EaseAction() override;
  IntervalAction* getInnerAction() const { return inner_; }

 protected:
  EaseAction(IntervalAction* inner, float rate);
  virtual float ease(float t) const = 0;
  IntervalAction* inner_;
  float rate_;
};

class EaseIn : public EaseAction {
 public:
  static EaseIn* create(IntervalAction* action, float rate);

 private:
  using EaseAction::EaseAction;
  float ease(float t) const override { return easeIn(t, rate_); }
};

class EaseOut : public EaseAction {
 public:
  static EaseOut* create(IntervalAction* action, float rate);

 private:
  using EaseAction::EaseAction;
  float ease(float t) const override { return easeOut(t, rate_); }
};

class EaseInOut : public EaseAction {
 public:
  static EaseInOut* create(IntervalAction* action, float rate);

 private:
  using EaseAction::EaseAction;
  float ease(float t) const override { return easeInOut(t, rate_); }
};

}  // namespace engine
