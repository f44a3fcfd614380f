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
#include "magic/MagicPlayPracticeScene.h"
#include "magic/MagicTanvelLayer.h"
#include "music/CategorySong.h"
#include "music/SongBook.h"
#include "music/SongMeasure.h"
#include "music/XianPitch.h"

namespace {

using engine::Size;
using engine::Vec2;

const char* const kBackground = "magic_bg0_ipad.jpg";
const char* const kTopMask = "magic_bg_zhezhao1_ipad.png";
const char* const kBottomMask = "magic_bg_zhezhao2_ipad.png";

// The background sits this far above the window's middle (less the inset).
constexpr float kBackgroundRaise = 280;
// The painting pans 0.02 s per unit of the side it travels along.
constexpr float kPanSecondsPerUnit = 0.02f;
// A ripple brightens the painting while it is at most this bright.
constexpr uint8_t kBrightestToGain = 149;
constexpr uint8_t kRippleGain = 15;

// Poems rise from 15 % of the surface's height, 0.9 of the window wide.
constexpr float kPoemStartShare = 0.15f;
constexpr float kPoemWidthShare = 0.9f;
constexpr float kPoemPictureWidth = 714.0f;
constexpr float kPoemFade = 1.0f;
constexpr float kPoemFadeRiseShare = 0.04f;
constexpr float kPoemHold = 3.0f;
constexpr float kPoemHoldRiseShare = 0.12f;

// Glows: a dot grown from 0.05 to about half its size while it flares.
constexpr float kGlowStartScale = 0.05f;
constexpr uint8_t kGlowStartOpacity = 10;
constexpr float kGlowGrow = 0.7f;
constexpr float kGlowGrowRate = 2;
constexpr float kGlowFlare = 0.3f;
constexpr float kGlowFlareRate = 3;
constexpr float kGlowDim = 0.2f;
constexpr float kGlowFade = 0.2f;

// Ripples: 16 x 16, 1 s, a third of the width wide.
constexpr float kRippleSeconds = 1.0f;
const Size kRippleGrid{16, 16};
constexpr uint32_t kRippleWaveChoices = 5;
constexpr float kRippleRateFloor = 0.4f;
constexpr float kRippleRateCap = 0.8f;

constexpr const char* kFingerShake = TanvelStaffScene::kFingerShake;
constexpr int kPressLow = 1;
constexpr int kPressHigh = 2;

uint32_t draw() { return engine::Random::instance().next(); }

ModeType modeOf(const SongBook* note) { return note && note->measure ? note->measure->mode : ModeTypeMajor; }
int fifthsOf(const SongBook* note) { return note && note->measure ? note->measure->fifths : SongMeasure().fifths; }

engine::Sprite* stretchedBackground(const Size& win, float edge) {
  engine::Sprite* sprite = engine::Sprite::create(kBackground);
  if (!sprite) return nullptr;
  sprite->setPosition(win.width / 2, win.height / 2 + kBackgroundRaise - edge);
  const Size size = sprite->getContentSize();
  if (size.width > 0) sprite->setScaleX(win.width / size.width);
  if (size.height > 0) sprite->setScaleY(win.height / size.height);
  return sprite;
}

}  // namespace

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

void MagicStaffScene::initBgLayer() {
  removeChildByTag(kSurfaceTag);
  // The poems of an earlier cycle: their sequence would start a second cycle.
  engine::RefVector<engine::Node> poems;
  for (engine::Node* child : getChildren()) {
    if (child->getLocalZOrder() == kPoemZ) poems.pushBack(child);
  }
  for (engine::Node* poem : poems) removeChild(poem, true);
  if (isScheduled(&MagicStaffScene::guoHuaFadeOutTick)) unschedule(&MagicStaffScene::guoHuaFadeOutTick);

  const Size win = window();
  const float edge = PlatformUtils::getInstance()->getEdgeTB();
  engine::Layer* surface = engine::Layer::create();
  surface->setPosition(0, 0);
  addChild(surface, kSurfaceTag, kSurfaceTag);

  float backgroundScaleX = 1;
  if (engine::Sprite* background = stretchedBackground(win, edge)) {
    backgroundScaleX = background->getScaleX();
    surface->addChild(background, kBackgroundTag, kBackgroundTag);
  } else {
    engine::log("MagicStaffScene: background %s missing", kBackground);
  }
  engine::GridNode* grid = engine::GridNode::create();
  if (engine::Sprite* copy = stretchedBackground(win, edge)) grid->addChild(copy);
  surface->addChild(grid, kGridTag, kGridTag);

  addGuoHuaRandomly();
  poemAppearAndDisappear(nullptr);

  const auto mask = [&](const char* name, Vec2 anchor, Vec2 position, int tag) {
    engine::Sprite* sprite = engine::Sprite::create(name);
    if (!sprite) {
      engine::log("MagicStaffScene: mask %s missing", name);
      return;
    }
    sprite->setAnchorPoint(anchor);
    sprite->setPosition(position);
    sprite->setScaleX(backgroundScaleX);
    surface->addChild(sprite, tag, tag);
  };
  mask(kTopMask, {0.5f, 1}, {win.width / 2, win.height}, kTopMaskTag);
  mask(kBottomMask, {0.5f, 0}, {win.width / 2, kSurfaceBottom - edge}, kBottomMaskTag);
}

void MagicStaffScene::addGuoHuaRandomly() {
  engine::Layer* surface = getSurface();
  if (!surface) return;
  surface->removeChildByTag(kPaintingTag);
  const std::string& name = magicPaintings[draw() % magicPaintings.size()];
  engine::Sprite* painting = engine::Sprite::create(name);
  if (!painting) {
    engine::log("MagicStaffScene: painting %s missing", name.c_str());
    return;
  }
  const Size win = window();
  const float top = win.height - kSurfaceBottom;
  painting->setOpacity(0);
  painting->setScale(magicPaintingScale(painting->getContentSize(), Size(win.width, top)));
  surface->addChild(painting, kPaintingTag, kPaintingTag);

  // Round the surface's corners, lower left first, for ever.
  const float bw = painting->getContentSize().width * painting->getScale();
  const float bh = painting->getContentSize().height * painting->getScale();
  const Vec2 p0{bw / 2, kSurfaceBottom + bh / 2};
  const Vec2 p1{bw / 2, win.height - bh / 2};
  const Vec2 p2{win.width - bw / 2, win.height - bh / 2};
  const Vec2 p3{win.width - bw / 2, kSurfaceBottom + bh / 2};
  painting->setPosition(p0);
  painting->runAction(engine::RepeatForever::create(engine::Sequence::create(
      {engine::MoveTo::create(kPanSecondsPerUnit * bh, p1), engine::MoveTo::create(kPanSecondsPerUnit * bw, p2),
       engine::MoveTo::create(kPanSecondsPerUnit * bh, p3), engine::MoveTo::create(kPanSecondsPerUnit * bw, p0)})));
  if (!isScheduled(&MagicStaffScene::guoHuaFadeOutTick)) schedule(&MagicStaffScene::guoHuaFadeOutTick);
}

void MagicStaffScene::guoHuaFadeOutTick(float /*dt*/) {
  engine::Sprite* painting = getPainting();
  if (painting && painting->getOpacity() > 0) painting->setOpacity(static_cast<uint8_t>(painting->getOpacity() - 1));
}

void MagicStaffScene::poemAppearAndDisappear(engine::Ref* finished) {
  const engine::Node* done = dynamic_cast<engine::Node*>(finished);
  showPoem(done ? done->getTag() : -1);
}

void MagicStaffScene::showPoem(int finishedTag) {
  const MagicPoemPick pick = magicPoemPick(draw(), finishedTag);
  poemNames_ = magicPoemGroups[static_cast<size_t>(pick.group)];
  const int tag = pick.index + kMagicPoemTagOffset;
  const Size win = window();
  const float top = win.height - kSurfaceBottom;
  const std::string& name = poemNames_[static_cast<size_t>(pick.index)];

  engine::Sprite* poem = engine::Sprite::create(name);
  if (!poem) {
    // The cycle goes on after the time this poem would have shown.
    engine::log("MagicStaffScene: poem %s missing", name.c_str());
    scheduleOnce([this, tag](float) { showPoem(tag); }, 2 * kPoemFade + kPoemHold, "poem");
    return;
  }
  poem->setPosition(win.width * 0.5f, kSurfaceBottom + top * kPoemStartShare);
  poem->setOpacity(0);
  poem->setScale(win.width * kPoemWidthShare / kPoemPictureWidth);
  addChild(poem, kPoemZ, tag);
  const Vec2 fadeRise{0, top * kPoemFadeRiseShare};
  poem->runAction(engine::Sequence::create(
      {engine::Parallel::create({engine::FadeIn::create(kPoemFade), engine::MoveBy::create(kPoemFade, fadeRise)}),
       engine::MoveBy::create(kPoemHold, {0, top * kPoemHoldRiseShare}),
       engine::Parallel::create({engine::FadeOut::create(kPoemFade), engine::MoveBy::create(kPoemFade, fadeRise)}),
       engine::CallWithNode::create([this](engine::Node* node) { poemAppearAndDisappear(node); }),
       engine::CallWithNode::create([this](engine::Node* node) { nodeFinished(node); })}));
}

void MagicStaffScene::nodeFinished(engine::Ref* node) {
  if (auto* finished = dynamic_cast<engine::Node*>(node)) finished->removeFromParentAndCleanup(true);
}

void MagicStaffScene::initStaffLayer() {
  removeChildByTag(StaffViewLayer::kTag);
  staffView_ = StaffViewLayer::create();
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
    stringPitchRatio_[i] = ratioAt(stringPitchIndex_[i] + (pressed ? offset : 0));
    if (note->skill == kFingerShake) {
      // The running tremolo would lose its only handle and loop on.
      if (stringShaking_[i]) TanvelAudioEngine::getInstance()->fadeOutTanvelNote(s);
      stringShaking_[i] = true;
      shakeEndTime_[i] = note->endTime;
    } else if (!stringShaking_[i]) {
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
  const float xb = span > 0 ? third - (ys - kSurfaceBottom) * (third - win.width / 4) / span : third;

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

  const float grown = static_cast<float>(draw() % 40 + 80) / 100 * 0.5f;
  glow->runAction(engine::Sequence::create(
      {engine::Parallel::create(
           {engine::EaseOut::create(engine::ScaleTo::create(kGlowGrow, grown), kGlowGrowRate),
            engine::Sequence::create({engine::EaseOut::create(engine::FadeTo::create(kGlowFlare, 100), kGlowFlareRate),
                                      engine::FadeTo::create(kGlowDim, 80),
                                      engine::EaseIn::create(engine::FadeTo::create(kGlowFade, 0), kGlowFlareRate)})}),
       engine::CallWithNode::create([this](engine::Node* node) { nodeFinished(node); })}));
  waterRippleWithPoint(centre);
}

void MagicStaffScene::waterRippleWithPoint(const Vec2& point) {
  const int waves = static_cast<int>(draw() % kRippleWaveChoices) + 1;
  const float rate = std::clamp(static_cast<float>(draw() % 7u + 4u) / 10.0f, kRippleRateFloor, kRippleRateCap);
  const float radius = window().width / 3;
  if (engine::GridNode* grid = getGridNode()) {
    // One ripple at a time: a new strike cancels the running one and its end.
    grid->stopAllActions();
    grid->runAction(engine::Sequence::create(
        {engine::RippleEffect::create(kRippleSeconds, kRippleGrid, point, radius, waves, rate * radius),
         engine::CallWithNode::create([this](engine::Node* node) { waterRippleWithPointReversed(node); })}));
  }
  engine::Sprite* painting = getPainting();
  if (painting && painting->getOpacity() <= kBrightestToGain) {
    painting->setOpacity(static_cast<uint8_t>(painting->getOpacity() + kRippleGain));
  }
}

void MagicStaffScene::waterRippleWithPointReversed(engine::Ref* grid) {
  if (auto* node = dynamic_cast<engine::GridNode*>(grid)) node->setGrid(nullptr);
}
