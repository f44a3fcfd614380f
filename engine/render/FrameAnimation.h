#pragma once

#include <vector>

#include "engine/base/RefVector.h"
#include "engine/render/SpriteFrame.h"
#include "engine/time/Action.h"

namespace engine {

// Frames shown one after another, each for the same time.
class FrameAnimation : public Ref {
 public:
  // Null frames are skipped (logged); a negative delay counts as 0.
  static FrameAnimation* create(const std::vector<SpriteFrame*>& frames, float delayPerFrame);
  static FrameAnimation* create(const RefVector<SpriteFrame>& frames, float delayPerFrame);

  const RefVector<SpriteFrame>& getFrames() const { return frames_; }
  float getDelayPerFrame() const { return delay_; }
  // Frame count x delay.
  float getDuration() const { return delay_ * static_cast<float>(frames_.size()); }

 private:
  FrameAnimation() = default;

  RefVector<SpriteFrame> frames_;
  float delay_ = 0;
};

// Plays an animation on a sprite: at progress t it shows frame
// min(floor(t x n), n - 1), so the last frame stays when it ends. On a
// target that is not a sprite it only takes its time.
class PlayFrames : public IntervalAction {
 public:
  static PlayFrames* create(FrameAnimation* animation);
  ~PlayFrames() override;

  void startWithTarget(Node* target) override;
  void update(float t) override;

  // For an animation of n frames at progress t.
  static int frameIndexAt(float t, int frameCount);

 private:
  explicit PlayFrames(FrameAnimation* animation);

  FrameAnimation* animation_;  // retained
  int shown_ = -1;
};

}  // namespace engine
