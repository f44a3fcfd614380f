/*
 * Shows a timed count as digit pictures on one reused sprite. createLayer stores the owner and the
 * time and prepares a hidden sprite; startCountDown then schedules update, which does the rest
 * frame by frame. Each update lowers secondsLeft, asks digitCrossed whether a digit is due, and
 * finally checks for the end.
 */
#include "challenge/ChallengeCountDownLayer.h"

#include <cmath>
#include <string>

#include "challenge/SwallowAllTouches.h"
#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/time/CompositeActions.h"
#include "engine/time/IntervalActions.h"

namespace {

constexpr const char* kFirstDigitPicture = "pic_countdown_3.png";

std::string digitPicture(int digit) { return "pic_countdown_" + std::to_string(digit) + ".png"; }

}  // namespace

ChallengeCountDownLayer* ChallengeCountDownLayer::create() {
  return engine::twoPhaseCreate(new ChallengeCountDownLayer,
                                [](ChallengeCountDownLayer* layer) { return layer->init(); });
}

ChallengeCountDownLayer* ChallengeCountDownLayer::createLayer(ChallengeCountDownLayerDelegate* delegate, float seconds,
                                                              int tag) {
  ChallengeCountDownLayer* layer = create();
  // A failed init gives null here, so callers have to check before starting the count.
  if (!layer) return nullptr;
  layer->delegate = delegate;
  layer->countDownTag = tag;
  layer->secondsLeft = seconds;
  layer->initBaseUI();
  return layer;
}

// A digit appears as the remainder drops below it: 3.0 to 2.98 gives 3, 2.01 to 1.99 gives 2, and
// 2.9 to 2.5 gives 0. Landing exactly on 1.0 gives 0, and the next frame gives the 1.
int ChallengeCountDownLayer::digitCrossed(float before, float after) {
  // Whole parts as floats: no integer conversion of an out-of-range remainder.
  const float digit = std::trunc(before);
  if (digit != 1 && digit != 2 && digit != 3) return 0;
  return std::trunc(after) < digit ? static_cast<int>(digit) : 0;
}

bool ChallengeCountDownLayer::init() {
  if (!engine::Layer::init()) return false;
  visibleSize = engine::Director::instance().getVisibleSize();
  swallowAllTouches(this, [this](engine::Touch* touch, engine::Event* event) { return onTouchBegan(touch, event); });
  return true;
}

void ChallengeCountDownLayer::initBaseUI() {
  visibleSize = engine::Director::instance().getVisibleSize();
  digitSprite = engine::Sprite::create(kFirstDigitPicture);
  if (!digitSprite) {
    engine::log("ChallengeCountDownLayer: no picture %s, the count runs without digits", kFirstDigitPicture);
    return;
  }
  digitSprite->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  digitSprite->setPosition(visibleSize.width / 2, visibleSize.height / 2);
  // Hidden and slightly enlarged, the state from which each digit's sequence starts.
  digitSprite->setScale(kWaitingScale);
  digitSprite->setOpacity(0);
  addChild(digitSprite);
}

void ChallengeCountDownLayer::startCountDown() { scheduleUpdate(); }

void ChallengeCountDownLayer::update(float dt) {
  const float before = secondsLeft;
  secondsLeft = before - dt;

  const int digit = digitCrossed(before, secondsLeft);
  if (digit != 0 && digitSprite) {
    digitSprite->setTextureByName(digitPicture(digit));
    // The steps add up to 0.64 seconds, less than the second between digits. At ordinary frame
    // rates the sequence has therefore ended, with the sprite transparent and back at the waiting
    // scale, before the next digit starts.
    digitSprite->runAction(engine::Sequence::create({
        engine::FadeIn::create(kFadeInSeconds),
        engine::ScaleTo::create(kShrinkSeconds, 1.0f),
        engine::Delay::create(kHoldSeconds),
        engine::FadeOut::create(kFadeOutSeconds),
        engine::ScaleTo::create(kGrowSeconds, kWaitingScale),
    }));
  }

  // After the digit: a frame that crosses 1.0 and lands below the end both
  // starts the 1 and ends the count.
  if (secondsLeft < kEndSeconds) {
    if (delegate) delegate->onCountDownOver(countDownTag);
    unscheduleUpdate();
    // Comes last because leaving the parent may drop the final reference to this layer; no member
    // may be used after it.
    removeFromParentAndCleanup(true);
  }
}

bool ChallengeCountDownLayer::onTouchBegan(engine::Touch*, engine::Event*) { return true; }
