#pragma once

#include "engine/base/Geometry.h"
#include "engine/scene/Layer.h"

namespace engine {
class Event;
class Sprite;
class Touch;
}  // namespace engine

// The owner of a countdown: told once, with the tag it gave, when the time is up.
class ChallengeCountDownLayerDelegate {
 public:
  virtual void onCountDownOver(int tag) = 0;

 protected:
  ~ChallengeCountDownLayerDelegate() = default;
};

// The full-screen 3-2-1 shown before notes start to move. It swallows every
// touch while it runs, so nothing can be played before the owner is told;
// when the time is up it tells its owner and removes itself.
class ChallengeCountDownLayer : public engine::Layer {
 public:
  // What every opener passes, and the tags (also the z-orders) that name the
  // occasion; the tag comes back in onCountDownOver.
  static constexpr float kSeconds = 3;
  static constexpr int kStartTag = 3200;
  static constexpr int kReviveTag = 3300;
  static constexpr int kResumeTag = 3400;
  static constexpr int kHintTag = 3500;
  // Below this remainder the count is over.
  static constexpr float kEndSeconds = 0.1f;
  // The pop-in of each digit: fade in, shrink to full size, hold, fade out,
  // grow back to the waiting scale.
  static constexpr float kWaitingScale = 1.2f;
  static constexpr float kFadeInSeconds = 0.02f;
  static constexpr float kShrinkSeconds = 0.08f;
  static constexpr float kHoldSeconds = 0.5f;
  static constexpr float kFadeOutSeconds = 0.02f;
  static constexpr float kGrowSeconds = 0.02f;

  static ChallengeCountDownLayer* create();
  // Built but not counting: startCountDown starts it.
  static ChallengeCountDownLayer* createLayer(ChallengeCountDownLayerDelegate* delegate, float seconds, int tag);

  // The digit (1, 2 or 3) whose whole-second boundary a frame crosses when
  // the remainder goes from `before` to `after`; 0 for none. Only the whole
  // part of `before` counts, so one frame shows at most one digit.
  static int digitCrossed(float before, float after);

  bool init() override;
  void initBaseUI();
  void startCountDown();
  void update(float dt) override;
  bool onTouchBegan(engine::Touch* touch, engine::Event* event);

  float getSecondsLeft() const { return secondsLeft; }
  engine::Sprite* getDigitSprite() const { return digitSprite; }

 private:
  ChallengeCountDownLayer() = default;

  ChallengeCountDownLayerDelegate* delegate = nullptr;
  float secondsLeft = 0;
  engine::Size visibleSize;
  int countDownTag = 0;
  engine::Sprite* digitSprite = nullptr;  // a child; null when its picture is missing
};
