/*
 * Keeps how much of a wrapped sprite is shown, as a percentage, and animates it over time.
 * Initialisation takes a reference to the sprite, which the destructor gives back, and copies its
 * content size once. The action reads the percentage when it starts and writes each step through
 * setPercentage, so its values are clamped too.
 */
#include "engine/render/ProgressSprite.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/render/Sprite.h"

namespace engine {

ProgressSprite::ProgressSprite() { setAnchorPoint(Vec2::ANCHOR_MIDDLE); }

ProgressSprite::~ProgressSprite() {
  if (sprite_) sprite_->release();
}

ProgressSprite* ProgressSprite::create(Sprite* sprite) {
  return twoPhaseCreate(new ProgressSprite, [&](ProgressSprite* progress) { return progress->initWithSprite(sprite); });
}

bool ProgressSprite::initWithSprite(Sprite* sprite) {
  if (!sprite) {
    log("ProgressSprite: null sprite");
    return false;
  }
  if (!init()) return false;
  sprite->retain();
  sprite_ = sprite;
  setContentSize(sprite->getContentSize());
  return true;
}

void ProgressSprite::setPercentage(float percentage) {
  // NaN would pass every comparison; it means nothing shown.
  percentage_ = std::isnan(percentage) ? 0.0f : std::clamp(percentage, 0.0f, 100.0f);
}

ProgressTo* ProgressTo::create(float duration, float percentage) {
  return autoreleased(new ProgressTo(duration, percentage));
}

void ProgressTo::startWithTarget(Node* target) {
  IntervalAction::startWithTarget(target);
  if (auto* progress = dynamic_cast<ProgressSprite*>(target)) {
    from_ = progress->getPercentage();
  } else if (target) {
    log("ProgressTo: the target is not a progress sprite; it only waits");
  }
}

void ProgressTo::update(float t) {
  auto* progress = dynamic_cast<ProgressSprite*>(target_);
  if (!progress) return;
  // From 20 to 80, t = 0.5 gives 50. The last step assigns to_ itself, so float rounding cannot
  // leave the value beside it.
  progress->setPercentage(t >= 1 ? to_ : from_ + (to_ - from_) * t);
}

}  // namespace engine
