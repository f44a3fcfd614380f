/*
 * Shows the ink surface above the staff pane and turns the demonstration's notes into sound, glows
 * and ripples. buildScreen lays the surface, the pane and the bar in turn. The surface's parts are
 * looked up by tag at each use, so a rebuilt surface leaves no stale pointers here. notesAutoPlay
 * takes a group of notes, updates the pitch and shake records of their strings, then lights and
 * sounds each note. A glow starts a ripple, the ripple brightens the painting, and a scheduled
 * tick dims it again. The poems keep their own cycle going, as each one's finish callback picks
 * the next.
 */
#include "magic/MagicStaffScene.h"

#include <algorithm>

#include "app/PlatformUtils.h"
#include "app/TanvelAudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/render/GridNode.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/time/CompositeActions.h"
#include "engine/time/EaseActions.h"
#include "engine/time/InstantActions.h"
#include "engine/time/IntervalActions.h"
#include "magic/MagicDecorTables.h"
#include "magic/MagicPaintedSurface.h"
#include "magic/MagicPlayPracticeScene.h"
#include "music/CategorySong.h"
#include "music/SongBook.h"
#include "music/SongMeasure.h"
#include "music/XianPitch.h"

namespace {

using engine::Size;
using engine::Vec2;

// The background sits this far above the window's middle (less the inset).
constexpr float kBackgroundRaise = 280;
// A ripple brightens the painting while it is at most this bright.
constexpr uint8_t kBrightestToGain = 149;
// A painting at 149 rises to 164 and then gains nothing until the tick has dimmed it to 149 again,
// so the sum stays far below the 255 a byte can hold.
constexpr uint8_t kRippleGain = 15;

// Glows: a dot grown from 0.05 to about half its size while it flares.
constexpr float kGlowStartScale = 0.05f;
constexpr uint8_t kGlowStartOpacity = 10;

constexpr const char* kFingerShake = TanvelStaffScene::kFingerShake;
constexpr int kPressLow = 1;
constexpr int kPressHigh = 2;

uint32_t draw() { return engine::Random::instance().next(); }

ModeType modeOf(const SongBook* note) { return note && note->measure ? note->measure->mode : ModeTypeMajor; }
// Without a measure the fifths come from a default-built SongMeasure, which keeps that default in
// one place; the mode falls back to major.
int fifthsOf(const SongBook* note) { return note && note->measure ? note->measure->fifths : SongMeasure().fifths; }

}  // namespace

// If the layer cannot be made the caller still gets a scene, only an empty one. The layer joins
// the scene before it receives the song, so the scene already holds it while initWithSong runs.
engine::Scene* MagicStaffScene::createScene(CategorySong* song) {
  engine::Scene* scene = engine::Scene::create();
  MagicStaffScene* layer = create();
  if (!layer) return scene;
  scene->addChild(layer);
  layer->initWithSong(song);
  return scene;
}

MagicStaffScene* MagicStaffScene::create() {
  auto* layer = new MagicStaffScene;
  if (!layer->init()) {
    delete layer;
    return nullptr;
  }
  return static_cast<MagicStaffScene*>(layer->autorelease());
}

MagicStaffScene::~MagicStaffScene() = default;

Size MagicStaffScene::window() const { return engine::Director::instance().getWinSize(); }

engine::Layer* MagicStaffScene::getSurface() const { return dynamic_cast<engine::Layer*>(getChildByTag(kSurfaceTag)); }

engine::GridNode* MagicStaffScene::getGridNode() const {
  engine::Layer* surface = getSurface();
  return surface ? dynamic_cast<engine::GridNode*>(surface->getChildByTag(kGridTag)) : nullptr;
}

engine::Sprite* MagicStaffScene::getPainting() const {
  engine::Layer* surface = getSurface();
  return surface ? dynamic_cast<engine::Sprite*>(surface->getChildByTag(kPaintingTag)) : nullptr;
}

// ---------------------------------------------------------------- the screen

void MagicStaffScene::buildScreen() {
  // The key of the song shown last, before the screen is built; the entry
  // applies the new song's key once it has its notes.
  changeSoundXishu();
  initBgLayer();
  initStaffLayer();
  removeChildByTag(kBarTag);
  playButton_ = nullptr;
  initMenu();
}

// Can run again on a built screen: removing the surface takes its background, grid, painting and
// masks along, but the poems are children of the scene itself and have to be found by their
// z-order.
void MagicStaffScene::initBgLayer() {
  removeChildByTag(kSurfaceTag);
  // The poems of an earlier cycle: their sequence would start a second cycle.
  engine::RefVector<engine::Node> poems;
  // The poems are gathered first and removed in a second loop, because removing a child changes
  // the list being walked.
  for (engine::Node* child : getChildren()) {
    if (child->getLocalZOrder() == kPoemZ) poems.pushBack(child);
  }
  for (engine::Node* poem : poems) removeChild(poem, true);
  // addGuoHuaRandomly schedules the tick again only if it gets a painting, so stopping it here
  // keeps it from running on when there is none.
  if (isScheduled(&MagicStaffScene::guoHuaFadeOutTick)) unschedule(&MagicStaffScene::guoHuaFadeOutTick);

  const Size win = window();
  const float edge = PlatformUtils::getInstance()->getEdgeTB();
  engine::Layer* surface = engine::Layer::create();
  surface->setPosition(0, 0);
  addChild(surface, kSurfaceTag, kSurfaceTag);

  // The raise is half of kSurfaceBottom, which centres the background on the area above the pane:
  // in a window 2000 high that area runs from 560 to 2000 with its middle at 1280, and an edge of
  // 40 lowers it to 1240.
  const MagicBackground background = magicAddBackground(
      surface, win, {win.width / 2, win.height / 2 + kBackgroundRaise - edge}, kBackgroundTag, kGridTag, logName());

  addGuoHuaRandomly();
  poemAppearAndDisappear(nullptr);
  magicAddMasks(surface, background.scaleX, win.width, win.height, kSurfaceBottom - edge, kTopMaskTag,
                kBottomMaskTag, logName());
}

void MagicStaffScene::addGuoHuaRandomly() {
  engine::Layer* surface = getSurface();
  if (!surface) return;
  surface->removeChildByTag(kPaintingTag);
  const Size win = window();
  if (!magicAddPainting(surface, win.width, kSurfaceBottom, win.height, kPaintingTag, logName())) return;
  if (!isScheduled(&MagicStaffScene::guoHuaFadeOutTick)) schedule(&MagicStaffScene::guoHuaFadeOutTick);
}

// Looks the painting up on each tick, so one that was replaced in the meantime is dimmed without
// any rescheduling.
void MagicStaffScene::guoHuaFadeOutTick(float /*dt*/) { magicDimPainting(getPainting()); }

void MagicStaffScene::poemAppearAndDisappear(engine::Ref* finished) {
  const engine::Node* done = dynamic_cast<engine::Node*>(finished);
  showPoem(done ? done->getTag() : -1);
}

// The tag given to a poem is its index plus the offset, and it comes back through the callback as
// finishedTag; that is how magicPoemPick learns which poem has just ended. The poem at index 2
// carries tag 5.
void MagicStaffScene::showPoem(int finishedTag) {
  const MagicPoemPick pick = magicPoemPick(draw(), finishedTag);
  poemNames_ = magicPoemGroups[static_cast<size_t>(pick.group)];
  const Size win = window();
  magicRisePoem(this, poemNames_[static_cast<size_t>(pick.index)], win.width, kSurfaceBottom,
                win.height - kSurfaceBottom, kPoemZ, pick.index + kMagicPoemTagOffset,
                [this](int tag) { showPoem(tag); }, logName());
}

void MagicStaffScene::nodeFinished(engine::Ref* node) {
  if (auto* finished = dynamic_cast<engine::Node*>(node)) finished->removeFromParentAndCleanup(true);
}

void MagicStaffScene::initStaffLayer() {
  removeChildByTag(StaffViewLayer::kTag);
  staffView_ = StaffViewLayer::create();
  // Set before addChild, so the pane already has its delegate when it enters the scene.
  staffView_->setStaffViewLayerDelegate(this);
  showFavoriteToggle();
  addChild(staffView_, StaffViewLayer::kTag, StaffViewLayer::kTag);
}

engine::Scene* MagicStaffScene::makePracticeScene() {
  return MagicPlayPracticeScene::createScene(song_, "", MagicPlayPracticeScene::kFromStaff);
}

// ---------------------------------------------------------------- striking

void MagicStaffScene::initXian() {
  for (int s = 0; s < kStaffStringCount; ++s) {
    const size_t i = static_cast<size_t>(s);
    stringPitchRatio_[i] = ratioAt(stringPitchIndex_[i]);
  }
}

void MagicStaffScene::resetTips() { initXian(); }

// Slide flags hold for one group and are cleared on all strings first. Shake flags are left alone,
// since a tremolo may run on through later groups until its end time.
void MagicStaffScene::notesAutoPlay(const engine::RefVector<SongBook>& group) {
  stringSlideUp_.fill(false);
  stringSlideDown_.fill(false);
  for (SongBook* note : group) {
    const int s = note->xian;
    if (!isString(s)) {
      engine::log("MagicStaffScene: a note on string %d, not played", s);
      continue;
    }
    const size_t i = static_cast<size_t>(s);
    appearEmitterWithNote(note);
    const int offset = note->note - noteOfXian(modeOf(note), fifthsOf(note), note->xian);
    const bool pressed = offset == kPressLow || offset == kPressHigh;
    // With an open pitch of 60, a note of 62 has offset 2 and moves the index up by 2, while a
    // note of 65 keeps the open string's ratio. This value follows the note's own measure;
    // playSoundOfXian replaces it with one from the first note's key unless notes_ is empty.
    stringPitchRatio_[i] = ratioAt(stringPitchIndex_[i] + (pressed ? offset : 0));
    if (note->skill == kFingerShake) {
      // The running tremolo would lose its only handle and loop on.
      if (stringShaking_[i]) TanvelAudioEngine::getInstance()->fadeOutTanvelNote(s);
      stringShaking_[i] = true;
      shakeEndTime_[i] = note->endTime;
    } else if (!stringShaking_[i]) {
      // Reached only when no tremolo runs on the string; an ordinary note during a tremolo leaves
      // the end time as it was.
      shakeEndTime_[i] = 0;
    }
    stringSlideUp_[i] = note->skill == kSlideUp;
    stringSlideDown_[i] = note->skill == kSlideDown;
    playSoundOfXian(note);
  }
}

void MagicStaffScene::playSoundOfXian(SongBook* note) {
  if (!note || !isString(note->xian) || notes_.empty()) return;
  const size_t i = static_cast<size_t>(note->xian);
  // The sound keeps to the song's key, even where a later measure changes it.
  const SongBook* first = notes_.at(0);
  const int offset = note->note - noteOfXian(modeOf(first), fifthsOf(first), note->xian);
  const bool pressed = offset == kPressLow || offset == kPressHigh;
  stringPitchRatio_[i] = ratioAt(stringPitchIndex_[i] + (pressed ? offset : 0));
  soundNote(note, offset);
}

void MagicStaffScene::appearEmitterWithNote(SongBook* note) {
  if (!note || !isString(note->xian)) return;
  const int s = note->xian;
  const Size win = window();
  const float edge = PlatformUtils::getInstance()->getEdgeTB();
  const float h = (win.height - kSurfaceBottom - edge) / kStaffStringCount;
  const float ys = win.height - edge - h * static_cast<float>(s);
  const float third = 2 * win.width / 3;
  const float span = win.height - edge - kSurfaceBottom;
  // The left limit slants from two thirds of the width at the pane's line to a quarter at the top:
  // for a width of 1200 it is 800 at the bottom, 550 halfway and 300 at the top. A window with no
  // room above the pane would divide by zero or less, so it takes the bottom value.
  const float xb = span > 0 ? third - (ys - kSurfaceBottom) * (third - win.width / 4) / span : third;

  // One draw decides colour and place together. For k = 25, q is 0.25: the glow lies a quarter of
  // the way from the slanted limit to the right side and, k being odd, an eighth of h below the
  // string's line.
  const uint32_t k = draw() % 100;
  const float q = static_cast<float>(k) / 100;
  const std::string& name = magicTipColours[k % kMagicTipColourPicks];
  engine::Sprite* glow = engine::Sprite::create(name);
  if (!glow) {
    engine::log("MagicStaffScene: glow %s missing", name.c_str());
    return;
  }
  glow->setScale(kGlowStartScale);
  glow->setOpacity(kGlowStartOpacity);
  const float w = glow->getContentSize().width * kGlowStartScale;
  const float dy = (h / 2) * q * (k % 2 == 1 ? -1.0f : 1.0f);
  const Vec2 centre{xb + (win.width - xb - w / 2) * q, ys + dy};
  glow->setPosition(centre);
  addChild(glow, kGlowTag + s, kGlowTag + s);

  magicFlareGlow(glow);
  waterRippleWithPoint(centre);
}

void MagicStaffScene::waterRippleWithPoint(const Vec2& point) {
  magicRipple(getGridNode(), point, window().width / 3,
              [this](engine::Node* node) { waterRippleWithPointReversed(node); });
  engine::Sprite* painting = getPainting();
  if (painting && painting->getOpacity() <= kBrightestToGain) {
    painting->setOpacity(static_cast<uint8_t>(painting->getOpacity() + kRippleGain));
  }
}

// Passed to magicRipple as its callback; taking the grid off the node ends the distortion. An
// object that is not a grid node is ignored.
void MagicStaffScene::waterRippleWithPointReversed(engine::Ref* grid) {
  if (auto* node = dynamic_cast<engine::GridNode*>(grid)) node->setGrid(nullptr);
}
