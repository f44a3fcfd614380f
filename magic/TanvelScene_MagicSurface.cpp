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
#include "magic/MagicPaintedSurface.h"
#include "magic/TanvelScene_Magic.h"

namespace {

using engine::Size;
using engine::Vec2;

const char* const kParticlesOdd = "particle.plist";
const char* const kParticlesEven = "emitter.plist";

// Every ripple brightens the painting by 15 up to 164; it loses 1 of
// opacity a frame.
constexpr uint8_t kBrightenBelow = 150;
constexpr uint8_t kBrightenStep = 15;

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

constexpr float kParticleSeconds = 0.3f;

uint32_t draw() { return engine::Random::instance().next(); }

Size window() { return engine::Director::instance().getWinSize(); }

}  // namespace

// ---- building

void TanvelScene_Magic::addElements() {
  const Size w = window();
  const MagicBackground background =
      magicAddBackground(this, w, {w.width / 2, w.height / 2}, kTagBackground, kTagGrid, "TanvelScene_Magic");
  // The ripple callback clears this node's grid but leaves the node in place, so one pointer
  // serves every touch.
  gridNode = background.grid;

  addGuoHuaRandomly();
  // The masks reuse the horizontal scale worked out for the background, so the background has to
  // be built first.
  magicAddMasks(this, background.scaleX, w.width, w.height, 0, kTagTopMask, kTagBottomMask, "TanvelScene_Magic");

  addMainMenu();
  // Null becomes tag -1 and starts at picture 0. The picture list must be filled before this call,
  // since an empty one returns at once and nothing here tries again.
  poemAppearAndDisappear(nullptr);
}

void TanvelScene_Magic::addGuoHuaRandomly() {
  const Size w = window();
  painting = magicAddPainting(this, w.width, 0, w.height, kTagPainting, "TanvelScene_Magic");
  // The tick runs only when there is a painting to dim, so it needs no null check of its own.
  if (painting) schedule(&TanvelScene_Magic::guoHuaFadeOutTick);
}

void TanvelScene_Magic::guoHuaFadeOutTick(float /*dt*/) { magicDimPainting(painting); }

void TanvelScene_Magic::poemAppearAndDisappear(engine::Ref* finished) {
  const auto* done = dynamic_cast<engine::Node*>(finished);
  // The cast gives null both for a null argument and for an object that is not a node, and either
  // one restarts the cycle.
  showPoemAfter(done ? done->getTag() : -1);
}

void TanvelScene_Magic::showPoemAfter(int finishedTag) {
  if (poemPictures.empty()) return;
  const int count = static_cast<int>(poemPictures.size());
  // The finished poem's tag is the only record of where the cycle stands; no counter is kept.
  // Negative tags are reserved for starting over, so the tag given to a poem must stay zero or
  // above.
  const int index = finishedTag < 0 ? 0 : magicPoemIndexAfter(finishedTag, count);
  const Size w = window();
  // The callback feeds the finished tag back into this method, which keeps the cycle going. It
  // captures the layer without retaining it, so it must not run after the layer is gone.
  magicRisePoem(this, poemPictures[static_cast<size_t>(index)], w.width, 0, w.height, kZPoem,
                index + kMagicPoemTagOffset, [this](int tag) { showPoemAfter(tag); }, "TanvelScene_Magic");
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
    // Crossing into another band plucks it, while moving within one only sheds particles. Just the
    // end point sounds: a jump from band 3 to band 6 in a single event plays 6 and skips 4 and 5.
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
  // Only the heights are compared, so a purely sideways drag never counts as a crossing.
  return magicHomeStringAt(touch->getLocation().y, height, e) !=
         magicHomeStringAt(touch->getPreviousLocation().y, height, e);
}

void TanvelScene_Magic::appearEffectWithPoint(const Vec2& point) {
  const Size w = window();
  const bool pressed = magicHomeIsPressed(point, w);

  const std::string& line = magicLineImages[draw() % magicLineImages.size()];
  engine::Sprite* streak = engine::Sprite::create(line);
  // A missing image costs only the streak. The glow and the note still follow, which is why the
  // early return waits until after the sound.
  if (streak) {
    streak->setPosition(point.x - kStreakLeft, point.y);
    streak->setOpacity(kStreakStartOpacity);
    addChild(streak, kTagStreak, kTagStreak);
  } else {
    engine::log("TanvelScene_Magic: streak %s missing", line.c_str());
  }

  addEmitterWithEase(point);

  const int string = magicHomeStringAt(point.y, w.height, PlatformUtils::getInstance()->getEdgeTB());
  // The shared tables are read at each strike, so a retuning is heard from the next note on.
  const float ratio = magicHomePitchRatio(tuningTables(), string, pressed);
  TanvelAudioEngine::getInstance()->playTanvelNote(string, ratio, 1.0f, 0, 0, TanvelAudioEngine::kPlayPluck);

  if (!streak) return;
  // All streaks carry the same tag, so the action hands over the node itself. It must come last in
  // either sequence, or faded streaks would pile up as children.
  const auto finish = engine::CallWithNode::create([this](engine::Node* node) { nodeFinished(node); });
  if (pressed) {
    // Lasts 0.3 + 2 × (0.15 + 0.15) + 0.3 = 1.2 seconds. The height goes 1.25, 0.75, 1.25, 0.75,
    // so the streak fades out while still short; its width stays at 1.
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
  // The divisor is a separate constant, not the table's size, so it must be above zero and no
  // larger than the table.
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
  magicFlareGlow(glow);
}

void TanvelScene_Magic::addEmitterWithPoint(const Vec2& point) {
  const char* definition = (draw() & 1u) ? kParticlesOdd : kParticlesEven;
  engine::ParticleEmitter* burst = engine::ParticleEmitter::create(definition);
  if (!burst) {
    engine::log("TanvelScene_Magic: particles %s missing", definition);
    return;
  }
  burst->setPosition(point);
  // A drag can add a burst on every move event. The short duration lets each one finish, and this
  // flag then removes it.
  burst->setAutoRemoveOnFinish(true);
  burst->setDuration(kParticleSeconds);
  addChild(burst, kTagParticles, kTagParticles);
}

void TanvelScene_Magic::waterRippleWithTouches(const std::vector<engine::Touch*>& touches, int kind) {
  if (touches.empty() || !touches.front()) return;
  // Any kind other than a move gets the smaller radius: on a window 1200 wide, 400 against 600 for
  // a move. Only the first touch makes a ripple, however many fingers are down.
  const float radius = kind == kRippleMoved ? window().width * 0.5f : window().width / 3;
  magicRipple(gridNode, touches.front()->getLocation(), radius,
              [this](engine::Node* node) { waterRippleWithTouchesReversed(node); });

  // The test precedes the addition, so 149 becomes 164 while 150 stays as it is, and the sum
  // cannot overflow eight bits.
  if (painting && painting->getOpacity() < kBrightenBelow) {
    painting->setOpacity(static_cast<uint8_t>(painting->getOpacity() + kBrightenStep));
  }
}

void TanvelScene_Magic::waterRippleWithTouchesReversed(engine::Ref* node) {
  if (auto* grid = dynamic_cast<engine::GridNode*>(node)) grid->setGrid(nullptr);
}
