#pragma once

#include "engine/scene/Node.h"
#include "engine/time/Action.h"

namespace engine {

class Sprite;

// Shows part of a sprite: a bar that grows from a midpoint, or a radial
// sweep. Headless, only the state is kept.
class ProgressSprite : public Node {
 public:
  enum class Type { Radial, Bar };

  // Null for a null sprite. Content size = the sprite's.
  static ProgressSprite* create(Sprite* sprite);
  ~ProgressSprite() override;

  virtual bool initWithSprite(Sprite* sprite);

  void setType(Type type) { type_ = type; }
  Type getType() const { return type_; }
  // Where a bar starts, as fractions of the content size.
  void setMidpoint(const Vec2& midpoint) { midpoint_ = midpoint; }
  const Vec2& getMidpoint() const { return midpoint_; }
  // Which directions a bar grows in: (1, 0) horizontal only.
  void setBarChangeRate(const Vec2& rate) { barChangeRate_ = rate; }
  const Vec2& getBarChangeRate() const { return barChangeRate_; }
  // Clamped to 0..100.
  void setPercentage(float percentage);
  float getPercentage() const { return percentage_; }
  Sprite* getSprite() const { return sprite_; }

 protected:
  ProgressSprite();

 private:
  Sprite* sprite_ = nullptr;  // retained
  Type type_ = Type::Radial;
  Vec2 midpoint_{0.5f, 0.5f};
  Vec2 barChangeRate_{1, 1};
  float percentage_ = 0;
};

// A progress sprite's percentage, from its value when the action starts to
// the target, which it ends on exactly. On another node it only takes its time.
class ProgressTo : public IntervalAction {
 public:
  static ProgressTo* create(float duration, float percentage);

  void startWithTarget(Node* target) override;
  void update(float t) override;

 private:
  ProgressTo(float duration, float percentage) : IntervalAction(duration), to_(percentage) {}

  float from_ = 0;
  float to_;
};

}  // namespace engine
