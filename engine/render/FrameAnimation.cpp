/*
 * Builds frame lists with one delay for all frames and plays them on sprites as a timed action.
 * PlayFrames takes its duration from the animation at construction, then turns progress into a
 * frame index and sets the sprite's frame only when that index changes.
 */
#include "engine/render/FrameAnimation.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/render/Sprite.h"

namespace engine {

FrameAnimation* FrameAnimation::create(const std::vector<SpriteFrame*>& frames, float delayPerFrame) {
  auto* animation = new FrameAnimation;
  for (SpriteFrame* frame : frames) {
    if (!frame) {
      log("FrameAnimation: null frame skipped");
      continue;
    }
    animation->frames_.pushBack(frame);
  }
  animation->delay_ = std::max(0.0f, delayPerFrame);
  return autoreleased(animation);
}

FrameAnimation* FrameAnimation::create(const RefVector<SpriteFrame>& frames, float delayPerFrame) {
  return create(frames.raw(), delayPerFrame);
}

PlayFrames* PlayFrames::create(FrameAnimation* animation) {
  if (!animation) {
    log("PlayFrames: null animation");
    return nullptr;
  }
  return autoreleased(new PlayFrames(animation));
}

PlayFrames::PlayFrames(FrameAnimation* animation)
    : IntervalAction(animation->getDuration()), animation_(animation) {
  animation_->retain();
}

PlayFrames::~PlayFrames() { animation_->release(); }

// With 4 frames, t = 0.5 gives index 2, and t = 1 gives 4, which the clamp brings back to 3.
// Without frames the result is -1, which update() takes as nothing to show.
int PlayFrames::frameIndexAt(float t, int frameCount) {
  if (frameCount <= 0) return -1;
  const int index = static_cast<int>(std::floor(t * static_cast<float>(frameCount)));
  return std::clamp(index, 0, frameCount - 1);
}

void PlayFrames::startWithTarget(Node* target) {
  IntervalAction::startWithTarget(target);
  // Forgetting the last index makes a replay set its frame again, even if that index was the last
  // one shown.
  shown_ = -1;
  if (target && !dynamic_cast<Sprite*>(target)) log("PlayFrames: the target is not a sprite; nothing is shown");
}

void PlayFrames::update(float t) {
  auto* sprite = dynamic_cast<Sprite*>(target_);
  const int index = frameIndexAt(t, static_cast<int>(animation_->getFrames().size()));
  if (!sprite || index < 0 || index == shown_) return;
  shown_ = index;
  sprite->setSpriteFrame(animation_->getFrames().at(index));
}

}  // namespace engine
