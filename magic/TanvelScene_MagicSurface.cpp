// The magic home's free-play surface: the painted background and its ripple
// copy, the panning painting, the masks, the poem cycle, and what a touch
// does on the bands.
#include <algorithm>

#include "app/PlatformUtils.h"
#include "app/TanvelAudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/events/Touch.h"
#include "engine/render/GridNode.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/time/CompositeActions.h"
#include "engine/time/EaseActions.h"
#include "engine/time/InstantActions.h"
#include "engine/time/IntervalActions.h"
#include "magic/MagicDecorTables.h"
#include "magic/MagicTanvelLayer.h"
#include "magic/TanvelScene_Magic.h"

namespace {

using engine::Size;
using engine::Vec2;

const char* const kBackground = "magic_bg0_ipad.jpg";
const char* const kTopMask = "magic_bg_zhezhao1_ipad.png";
const char* const kBottomMask = "magic_bg_zhezhao2_ipad.png";
const char* const kParticlesOdd = "particle.plist";
const char* const kParticlesEven = "emitter.plist";

// The painting pans 0.02 s per unit of the side it travels along; every
// ripple brightens it by 15 up to 164, and it loses 1 of opacity a frame.
constexpr float kPanSecondsPerUnit = 0.02f;
constexpr uint8_t kBrightenBelow = 150;
constexpr uint8_t kBrightenStep = 15;

// A poem rises from 15% of the height over 5 s: in, on, out.
constexpr float kPoemStartShare = 0.15f;
constexpr float kPoemWidthShare = 0.9f;
constexpr float kPoemPictureWidth = 714.0f;
constexpr float kPoemFade = 1.0f;
constexpr float kPoemFadeRiseShare = 0.04f;
constexpr float kPoemHold = 3.0f;
constexpr float kPoemHoldRiseShare = 0.12f;

// Streaks flash 12 units left of the strike; a pressed one shivers twice.
constexpr float kStreakLeft = 12.0f;
constexpr uint8_t kStreakStartOpacity = 50;
constexpr uint8_t kStreakOpacity = 200;
constexpr float kPressedStreakIn = 0.3f;
constexpr float kShiver = 0.15f;
constexpr float kShiverTall = 1.25f;
constexpr float kShiverShort = 0.75f;
constexpr float kPressedStreakOut = 0.3f;
constexpr float kOpenStreakIn = 0.5f;
constexpr float kOpenStreakOut = 1.0f;

// Glows grow from a speck to about half size while they flare and fade.
constexpr float kGlowStartScale = 0.05f;
constexpr uint8_t kGlowStartOpacity = 10;
constexpr float kGlowGrow = 0.7f;
constexpr float kGlowGrowRate = 2.0f;

constexpr float kParticleSeconds = 0.3f;

// Ripples: 16 x 16 for 1 s; a slide's ripple is wider than a tap's.
constexpr float kRippleSeconds = 1.0f;
const Size kRippleGrid{16, 16};
constexpr float kRippleRateCap = 0.8f;

uint32_t draw() { return engine::Random::instance().next(); }

Size window() { return engine::Director::instance().getWinSize(); }

}  // namespace

// ---- building

void TanvelScene_Magic::addElements() {
  const Size w = window();
  const auto stretched = [&w](engine::Sprite* sprite) {
    sprite->setPosition(w.width / 2, w.height / 2);
    const Size size = sprite->getContentSize();
    if (size.width > 0) sprite->setScaleX(w.width / size.width);
    if (size.height > 0) sprite->setScaleY(w.height / size.height);
    return sprite;
  };

  if (engine::Sprite* background = engine::Sprite::create(kBackground)) {
    addChild(stretched(background), kTagBackground, kTagBackground);
    backgroundScaleX = background->getScaleX();
  } else {
    engine::log("TanvelScene_Magic: background %s missing", kBackground);
  }
  gridNode = engine::GridNode::create();
  gridNode->setPosition(0, 0);
  if (engine::Sprite* copy = engine::Sprite::create(kBackground)) gridNode->addChild(stretched(copy));
  addChild(gridNode, kTagGrid, kTagGrid);

  addGuoHuaRandomly();

  const auto mask = [&](const char* name, Vec2 anchor, Vec2 position, int tag) {
    engine::Sprite* sprite = engine::Sprite::create(name);
    if (!sprite) {
      engine::log("TanvelScene_Magic: mask %s missing", name);
      return;
    }
    sprite->setAnchorPoint(anchor);
    sprite->setPosition(position);
    sprite->setScaleX(backgroundScaleX);
    addChild(sprite, tag, tag);
  };
  mask(kTopMask, {0.5f, 1}, {w.width / 2, w.height}, kTagTopMask);
  mask(kBottomMask, {0.5f, 0}, {w.width / 2, 0}, kTagBottomMask);

  addMainMenu();
  poemAppearAndDisappear(nullptr);
}

void TanvelScene_Magic::addGuoHuaRandomly() {
  const std::string& name = magicPaintings[draw() % magicPaintings.size()];
  painting = engine::Sprite::create(name);
  if (!painting) {
    engine::log("TanvelScene_Magic: painting %s missing", name.c_str());
    return;
  }
  const Size w = window();
  painting->setOpacity(0);
  painting->setScale(magicPaintingScale(painting->getContentSize(), w));
  addChild(painting, kTagPainting, kTagPainting);

  // Round the window's corners, lower left first, for ever.
  const float pw = painting->getContentSize().width * painting->getScale();
  const float ph = painting->getContentSize().height * painting->getScale();
  const Vec2 p0{pw / 2, ph / 2};
  const Vec2 p1{pw / 2, w.height - ph / 2};
  const Vec2 p2{w.width - pw / 2, w.height - ph / 2};
  const Vec2 p3{w.width - pw / 2, ph / 2};
  painting->setPosition(p0);
  painting->runAction(engine::RepeatForever::create(engine::Sequence::create(
      {engine::MoveTo::create(kPanSecondsPerUnit * ph, p1), engine::MoveTo::create(kPanSecondsPerUnit * pw, p2),
       engine::MoveTo::create(kPanSecondsPerUnit * ph, p3), engine::MoveTo::create(kPanSecondsPerUnit * pw, p0)})));
  schedule(&TanvelScene_Magic::guoHuaFadeOutTick);
}

void TanvelScene_Magic::guoHuaFadeOutTick(float /*dt*/) {
  if (painting && painting->getOpacity() > 0) painting->setOpacity(static_cast<uint8_t>(painting->getOpacity() - 1));
}

void TanvelScene_Magic::poemAppearAndDisappear(engine::Ref* finished) {
  const auto* done = dynamic_cast<engine::Node*>(finished);
  showPoemAfter(done ? done->getTag() : -1);
}

void TanvelScene_Magic::showPoemAfter(int finishedTag) {
  if (poemPictures.empty()) return;
  const int count = static_cast<int>(poemPictures.size());
  const int index = finishedTag < 0 ? 0 : magicPoemIndexAfter(finishedTag, count);
  const int tag = index + kMagicPoemTagOffset;
  const Size w = window();

  engine::Sprite* poem = engine::Sprite::create(poemPictures[static_cast<size_t>(index)]);
  if (!poem) {
    // The cycle goes on after the time this poem would have shown.
    engine::log("TanvelScene_Magic: poem %s missing", poemPictures[static_cast<size_t>(index)].c_str());
    scheduleOnce([this, tag](float) { showPoemAfter(tag); }, 2 * kPoemFade + kPoemHold, "poem");
    return;
  }
  poem->setPosition(w.width * 0.5f, w.height * kPoemStartShare);
  poem->setOpacity(0);
  poem->setScale(w.width * kPoemWidthShare / kPoemPictureWidth);
  addChild(poem, kZPoem, tag);
  const Vec2 fadeRise{0, w.height * kPoemFadeRiseShare};
  poem->runAction(engine::Sequence::create(
      {engine::Parallel::create({engine::FadeIn::create(kPoemFade), engine::MoveBy::create(kPoemFade, fadeRise)}),
       engine::MoveBy::create(kPoemHold, {0, w.height * kPoemHoldRiseShare}),
       engine::Parallel::create({engine::FadeOut::create(kPoemFade), engine::MoveBy::create(kPoemFade, fadeRise)}),
       engine::CallWithNode::create([this](engine::Node* node) { poemAppearAndDisappear(node); }),
       engine::CallWithNode::create([this](engine::Node* node) { nodeFinished(node); })}));
}

void TanvelScene_Magic::nodeFinished(engine::Ref* node) {
  if (auto* n = dynamic_cast<engine::Node*>(node)) n->removeFromParentAndCleanup(true);
}

// ---- touches

void TanvelScene_Magic::onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* /*event*/) {
  if (touches.empty()) return;
  for (engine::Touch* touch : touches) appearEffectWithPoint(touch->getLocation());
  waterRippleWithTouches(touches, kRippleBegan);
}

void TanvelScene_Magic::onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* /*event*/) {
  if (touches.empty()) return;
  for (engine::Touch* touch : touches) {
    if (isSwipedXianWithTouch(touch)) {
      appearEffectWithPoint(touch->getLocation());
    } else {
      addEmitterWithPoint(touch->getLocation());
    }
  }
  waterRippleWithTouches(touches, kRippleMoved);
}

// A struck string rings on as the voice engine lets it.
void TanvelScene_Magic::onTouchesEnded(const std::vector<engine::Touch*>& /*touches*/, engine::Event* /*event*/) {}

bool TanvelScene_Magic::isSwipedXianWithTouch(const engine::Touch* touch) const {
  if (!touch) return false;
  const float height = window().height;
  const float e = PlatformUtils::getInstance()->getEdgeTB();
  return magicHomeStringAt(touch->getLocation().y, height, e) !=
         magicHomeStringAt(touch->getPreviousLocation().y, height, e);
}

void TanvelScene_Magic::appearEffectWithPoint(const Vec2& point) {
  const Size w = window();
  const bool pressed = magicHomeIsPressed(point, w);

  const std::string& line = magicLineImages[draw() % magicLineImages.size()];
  engine::Sprite* streak = engine::Sprite::create(line);
  if (streak) {
    streak->setPosition(point.x - kStreakLeft, point.y);
    streak->setOpacity(kStreakStartOpacity);
    addChild(streak, kTagStreak, kTagStreak);
  } else {
    engine::log("TanvelScene_Magic: streak %s missing", line.c_str());
  }

  addEmitterWithEase(point);

  const int string = magicHomeStringAt(point.y, w.height, PlatformUtils::getInstance()->getEdgeTB());
  const float ratio = magicHomePitchRatio(tuningTables(), string, pressed);
  TanvelAudioEngine::getInstance()->playTanvelNote(string, ratio, 1.0f, 0, 0, TanvelAudioEngine::kPlayPluck);

  if (!streak) return;
  const auto finish = engine::CallWithNode::create([this](engine::Node* node) { nodeFinished(node); });
  if (pressed) {
    streak->runAction(engine::Sequence::create(
        {engine::FadeTo::create(kPressedStreakIn, kStreakOpacity),
         engine::Repeat::create(engine::Sequence::create({engine::ScaleTo::create(kShiver, 1, kShiverTall),
                                                          engine::ScaleTo::create(kShiver, 1, kShiverShort)}),
                                2),
         engine::FadeOut::create(kPressedStreakOut), finish}));
  } else {
    streak->runAction(engine::Sequence::create({engine::FadeTo::create(kOpenStreakIn, kStreakOpacity),
                                                engine::FadeOut::create(kOpenStreakOut), finish}));
  }
}

void TanvelScene_Magic::addEmitterWithEase(const Vec2& point) {
  const std::string& colour = magicTipColours[draw() % kMagicTipColourPicks];
  engine::Sprite* glow = engine::Sprite::create(colour);
  if (!glow) {
    engine::log("TanvelScene_Magic: glow %s missing", colour.c_str());
    return;
  }
  glow->setPosition(point);
  glow->setScale(kGlowStartScale);
  glow->setOpacity(kGlowStartOpacity);
  addChild(glow, kTagGlow, kTagGlow);
  const float scale = (static_cast<float>(draw() % 40u + 80u) / 100.0f) * 0.5f;
  glow->runAction(engine::Sequence::create(
      {engine::Parallel::create(
           {engine::EaseOut::create(engine::ScaleTo::create(kGlowGrow, scale), kGlowGrowRate),
            engine::Sequence::create({engine::EaseOut::create(engine::FadeTo::create(0.3f, 100), 3.0f),
                                      engine::FadeTo::create(0.2f, 80),
                                      engine::EaseIn::create(engine::FadeTo::create(0.2f, 0), 3.0f)})}),
       engine::CallWithNode::create([this](engine::Node* node) { nodeFinished(node); })}));
}

void TanvelScene_Magic::addEmitterWithPoint(const Vec2& point) {
  const char* definition = (draw() & 1u) ? kParticlesOdd : kParticlesEven;
  engine::ParticleEmitter* burst = engine::ParticleEmitter::create(definition);
  if (!burst) {
    engine::log("TanvelScene_Magic: particles %s missing", definition);
    return;
  }
  burst->setPosition(point);
  burst->setAutoRemoveOnFinish(true);
  burst->setDuration(kParticleSeconds);
  addChild(burst, kTagParticles, kTagParticles);
}

void TanvelScene_Magic::waterRippleWithTouches(const std::vector<engine::Touch*>& touches, int kind) {
  if (touches.empty() || !touches.front()) return;
  const Vec2 centre = touches.front()->getLocation();
  const int waves = static_cast<int>(draw() % 5u) + 1;
  const float rate = std::clamp(static_cast<float>(draw() % 7u + 4u) / 10.0f, 0.4f, kRippleRateCap);
  const float radius = kind == kRippleMoved ? window().width * 0.5f : window().width / 3;

  // One ripple at a time: a new touch cancels the running one and its end.
  gridNode->stopAllActions();
  gridNode->runAction(engine::Sequence::create(
      {engine::RippleEffect::create(kRippleSeconds, kRippleGrid, centre, radius, waves, rate * radius),
       engine::CallWithNode::create([this](engine::Node* node) { waterRippleWithTouchesReversed(node); })}));

  if (painting && painting->getOpacity() < kBrightenBelow) {
    painting->setOpacity(static_cast<uint8_t>(painting->getOpacity() + kBrightenStep));
  }
}

void TanvelScene_Magic::waterRippleWithTouchesReversed(engine::Ref* node) {
  if (auto* grid = dynamic_cast<engine::GridNode*>(node)) grid->setGrid(nullptr);
}
