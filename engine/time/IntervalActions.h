#pragma once

#include <cstdint>

#include "engine/base/Geometry.h"
#include "engine/time/Action.h"

namespace engine {

// Intermediate opacity: from + (to - from) * t, rounded to the nearest byte.
uint8_t interpolateOpacity(uint8_t from, uint8_t to, float t);

// Linear from the start position to a target; ends exactly on it.
class MoveTo : public IntervalAction {
 public:
  static MoveTo* create(float duration, const Vec2& position);
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  MoveTo(float duration, const Vec2& position) : IntervalAction(duration), end_(position) {}
  Vec2 start_;
  Vec2 end_;
};

// Linear from the start position to start + delta; ends exactly there.
class MoveBy : public MoveTo {
 public:
  static MoveBy* create(float duration, const Vec2& delta);
  void startWithTarget(Node* target) override;

 private:
  MoveBy(float duration, const Vec2& delta) : MoveTo(duration, delta), delta_(delta) {}
  Vec2 delta_;
};

class ScaleTo : public IntervalAction {
 public:
  static ScaleTo* create(float duration, float scale);
  static ScaleTo* create(float duration, float scaleX, float scaleY);
  void startWithTarget(Node* target) override;
  void update(float t) override;

 private:
  ScaleTo(float duration, float scaleX, float scaleY) : IntervalAction(duration), endX_(scaleX), endY_(scaleY) {}
  float startX_ = 1, startY_ = 1;
  float endX_, endY_;
};

class FadeTo : public IntervalAction {
 public:
  static FadeTo* create(float duration, uint8_t opacity);
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  FadeTo(float duration, uint8_t opacity) : IntervalAction(duration), to_(opacity) {}
  uint8_t from_ = 255;
  uint8_t to_;
};

// To 255 from the current opacity.
class FadeIn : public FadeTo {
 public:
  static FadeIn* create(float duration);

 private:
  explicit FadeIn(float duration) : FadeTo(duration, 255) {}
};

// To 0 from the current opacity.
class FadeOut : public FadeTo {
 public:
  static FadeOut* create(float duration);

 private:
  explicit FadeOut(float duration) : FadeTo(duration, 0) {}
};

// Nothing, for a while.
class Delay : public IntervalAction {
 public:
  static Delay* create(float duration);
  void update(float) override {}

 private:
  explicit Delay(float duration) : IntervalAction(duration) {}
};

}  // namespace engine
