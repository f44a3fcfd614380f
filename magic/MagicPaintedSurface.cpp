/*
 * Builds the painted surface out of sprites, a grid node and timed actions hung on a parent the
 * caller supplies. Nothing is kept here between calls; the one shared state is the random
 * sequence, so the number and order of draws matter to whatever draws next. The x scale that
 * magicAddBackground returns is meant for magicAddMasks, and the painting from magicAddPainting is
 * dimmed later through magicDimPainting. Glows and poems end by removing themselves, and a poem
 * first hands its tag to a callback so that the caller can continue the cycle.
 */
#include "magic/MagicPaintedSurface.h"

#include <algorithm>
#include <cstdint>

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/render/GridNode.h"
#include "engine/render/Sprite.h"
#include "engine/time/CompositeActions.h"
#include "engine/time/EaseActions.h"
#include "engine/time/InstantActions.h"
#include "engine/time/IntervalActions.h"
#include "magic/MagicDecorTables.h"

namespace {

using engine::Size;
using engine::Vec2;

const char* const kBackground = "magic_bg0_ipad.jpg";

// The painting pans 0.02 s per unit of the side it travels along.
constexpr float kPanSecondsPerUnit = 0.02f;

// A poem rises from 15% of the height over 5 s: in, on, out.
constexpr float kPoemStartShare = 0.15f;
constexpr float kPoemWidthShare = 0.9f;
constexpr float kPoemPictureWidth = 714.0f;
constexpr float kPoemFade = 1.0f;
// The rise keeps one speed of 4% of the height per second: 0.04 in 1 s, 0.12 in 3 s, 0.04 in 1 s.
// From 15% the poem ends at 35%. Changing one share or time alone makes it visibly change pace
// between phases.
constexpr float kPoemFadeRiseShare = 0.04f;
constexpr float kPoemHold = 3.0f;
constexpr float kPoemHoldRiseShare = 0.12f;

// Ripples: 16 x 16 for 1 s.
constexpr float kRippleSeconds = 1.0f;
const Size kRippleGrid{16, 16};
constexpr uint32_t kRippleWaveChoices = 5;
constexpr float kRippleRateFloor = 0.4f;
constexpr float kRippleRateCap = 0.8f;

// A glow's flare: up to 100 and down to 80, then out, while it grows.
constexpr float kGlowGrow = 0.7f;
constexpr float kGlowGrowRate = 2;
constexpr float kGlowFlare = 0.3f;
constexpr float kGlowFlareRate = 3;
constexpr float kGlowDim = 0.2f;
constexpr float kGlowFade = 0.2f;

uint32_t draw() { return engine::Random::instance().next(); }

// Each axis gets its own scale, so the picture fills size exactly and may lose its proportions. An
// axis of zero length keeps scale 1, which avoids dividing by zero.
engine::Sprite* stretchedBackground(const Size& size, const Vec2& centre) {
  engine::Sprite* sprite = engine::Sprite::create(kBackground);
  if (!sprite) return nullptr;
  sprite->setPosition(centre);
  const Size picture = sprite->getContentSize();
  if (picture.width > 0) sprite->setScaleX(size.width / picture.width);
  if (picture.height > 0) sprite->setScaleY(size.height / picture.height);
  return sprite;
}

}  // namespace

// One scale serves both axes, so the larger need wins: a 1000 x 500 picture on a 1500 x 1000
// screen needs 1.5 and 2 and gets 2. A 2000 x 2000 picture there stays at 1.
float magicPaintingScale(const Size& picture, const Size& screen) {
  const float x = picture.width > 0 ? std::max(1.0f, screen.width / picture.width) : 1.0f;
  const float y = picture.height > 0 ? std::max(1.0f, screen.height / picture.height) : 1.0f;
  return std::max(x, y);
}

// The picture is loaded twice because a node has a single parent: one sprite stands directly under
// parent, the other under the grid, where ripples run. The higher of the two tags is drawn in
// front, as each tag is also the z-order.
MagicBackground magicAddBackground(engine::Node* parent, const Size& size, const Vec2& centre, int backgroundTag,
                                   int gridTag, const char* owner) {
  MagicBackground made;
  if (engine::Sprite* background = stretchedBackground(size, centre)) {
    parent->addChild(background, backgroundTag, backgroundTag);
    made.scaleX = background->getScaleX();
  } else {
    engine::log("%s: background %s missing", owner, kBackground);
  }
  made.grid = engine::GridNode::create();
  if (engine::Sprite* copy = stretchedBackground(size, centre)) made.grid->addChild(copy);
  parent->addChild(made.grid, gridTag, gridTag);
  return made;
}

// Only the x scale is applied, so a mask keeps its picture's own height. The anchors at y 1 and y
// 0 put its outer edge on top or bottom whatever that height is.
void magicAddMasks(engine::Node* parent, float scaleX, float width, float top, float bottom, int topTag,
                   int bottomTag, const char* owner) {
  const auto mask = [&](const char* name, Vec2 anchor, Vec2 position, int tag) {
    engine::Sprite* sprite = engine::Sprite::create(name);
    if (!sprite) {
      engine::log("%s: mask %s missing", owner, name);
      return;
    }
    sprite->setAnchorPoint(anchor);
    sprite->setPosition(position);
    sprite->setScaleX(scaleX);
    parent->addChild(sprite, tag, tag);
  };
  mask("magic_bg_zhezhao1_ipad.png", {0.5f, 1}, {width / 2, top}, topTag);
  mask("magic_bg_zhezhao2_ipad.png", {0.5f, 0}, {width / 2, bottom}, bottomTag);
}

engine::Sprite* magicAddPainting(engine::Node* parent, float width, float bottom, float top, int tag,
                                 const char* owner) {
  const std::string& name = magicPaintings[draw() % magicPaintings.size()];
  engine::Sprite* painting = engine::Sprite::create(name);
  if (!painting) {
    engine::log("%s: painting %s missing", owner, name.c_str());
    return nullptr;
  }
  painting->setOpacity(0);
  painting->setScale(magicPaintingScale(painting->getContentSize(), Size(width, top - bottom)));
  parent->addChild(painting, tag, tag);

  // The scaled size, not the picture's own, decides the corners. With width 1000, bottom 100, top
  // 700 and a 1200 x 800 painting at scale 1, the centre goes (600, 500), (600, 300), (400, 300),
  // (400, 500). As the painting covers the area, its edges never come inside it.
  const float pw = painting->getContentSize().width * painting->getScale();
  const float ph = painting->getContentSize().height * painting->getScale();
  const Vec2 p0{pw / 2, bottom + ph / 2};
  const Vec2 p1{pw / 2, top - ph / 2};
  const Vec2 p2{width - pw / 2, top - ph / 2};
  const Vec2 p3{width - pw / 2, bottom + ph / 2};
  painting->setPosition(p0);
  // The times follow the painting's sides, not the distance moved: the same 1200 x 800 painting
  // takes 16 s for 200 units up or down and 24 s for 200 across. The last move ends at p0, so the
  // loop restarts without a jump.
  painting->runAction(engine::RepeatForever::create(engine::Sequence::create(
      {engine::MoveTo::create(kPanSecondsPerUnit * ph, p1), engine::MoveTo::create(kPanSecondsPerUnit * pw, p2),
       engine::MoveTo::create(kPanSecondsPerUnit * ph, p3), engine::MoveTo::create(kPanSecondsPerUnit * pw, p0)})));
  return painting;
}

void magicDimPainting(engine::Sprite* painting) {
  // The check for 0 keeps the unsigned byte from wrapping round to 255, which would make a faded
  // painting flash up.
  if (painting && painting->getOpacity() > 0) painting->setOpacity(static_cast<uint8_t>(painting->getOpacity() - 1));
}

void magicRipple(engine::GridNode* grid, const Vec2& centre, float radius,
                 const std::function<void(engine::Node*)>& finished) {
  const int waves = static_cast<int>(draw() % kRippleWaveChoices) + 1;
  // The draw gives 0.4 to 1.0 in tenths and the cap turns 0.8, 0.9 and 1.0 into 0.8, so that rate
  // comes up most often. It is a share of the radius: 0.4 with radius 200 passes 80 to the effect.
  const float rate = std::clamp(static_cast<float>(draw() % 7u + 4u) / 10.0f, kRippleRateFloor, kRippleRateCap);
  if (!grid) return;
  grid->stopAllActions();
  grid->runAction(engine::Sequence::create(
      {engine::RippleEffect::create(kRippleSeconds, kRippleGrid, centre, radius, waves, rate * radius),
       engine::CallWithNode::create(finished)}));
}

// The three fades last 0.3 + 0.2 + 0.2 = 0.7 s, the same as the growth, so the glow is removed
// just as it reaches opacity 0. Change these times together. The glow must not be null.
void magicFlareGlow(engine::Sprite* glow) {
  const float grown = static_cast<float>(draw() % 40u + 80u) / 100.0f * 0.5f;
  glow->runAction(engine::Sequence::create(
      {engine::Parallel::create(
           {engine::EaseOut::create(engine::ScaleTo::create(kGlowGrow, grown), kGlowGrowRate),
            engine::Sequence::create({engine::EaseOut::create(engine::FadeTo::create(kGlowFlare, 100), kGlowFlareRate),
                                      engine::FadeTo::create(kGlowDim, 80),
                                      engine::EaseIn::create(engine::FadeTo::create(kGlowFade, 0), kGlowFlareRate)})}),
       engine::RemoveFromParent::create()}));
}

void magicRisePoem(engine::Node* parent, const std::string& name, float width, float bottom, float height, int z,
                   int tag, const std::function<void(int finishedTag)>& next, const char* owner) {
  engine::Sprite* poem = engine::Sprite::create(name);
  if (!poem) {
    // The cycle goes on after the time this poem would have shown.
    engine::log("%s: poem %s missing", owner, name.c_str());
    // The wait is 2 x 1 + 3 = 5 s, as long as a shown poem. next is captured by copy because the
    // caller's reference may be gone when the timer fires.
    parent->scheduleOnce([next, tag](float) { next(tag); }, 2 * kPoemFade + kPoemHold, "poem");
    return;
  }
  poem->setPosition(width * 0.5f, bottom + height * kPoemStartShare);
  poem->setOpacity(0);
  poem->setScale(width * kPoemWidthShare / kPoemPictureWidth);
  parent->addChild(poem, z, tag);
  const Vec2 fadeRise{0, height * kPoemFadeRiseShare};
  // next runs one step before the removal, so the finished poem is still a child of parent under
  // its tag at that moment. Looking a poem up by tag inside next can find the old one.
  poem->runAction(engine::Sequence::create(
      {engine::Parallel::create({engine::FadeIn::create(kPoemFade), engine::MoveBy::create(kPoemFade, fadeRise)}),
       engine::MoveBy::create(kPoemHold, {0, height * kPoemHoldRiseShare}),
       engine::Parallel::create({engine::FadeOut::create(kPoemFade), engine::MoveBy::create(kPoemFade, fadeRise)}),
       engine::CallWithNode::create([next](engine::Node* done) { next(done->getTag()); }),
       engine::RemoveFromParent::create()}));
}
