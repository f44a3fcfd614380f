/*
 * Runs the start-up wait and the hand-over to a home scene. init builds the cover and label,
 * schedules the poll and tells the host whether the agreement must still be shown. After that
 * shouldGoToMain checks time, preload and agreement on each call, and replaces the scene once all
 * three allow it. The acceptance travels through the key-value store: onAgreementConfirm writes it
 * and the poll reads it.
 */
#include "app/LoadingScene.h"

#include <algorithm>
#include <cstdio>

#include "app/PlatformUtils.h"
#include "app/TanvelAudioEngine.h"
#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/services/KeyValueStore.h"
#include "home/TanvelScene_New.h"
#include "home/TanvelScene_iPhone.h"
#include "magic/TanvelScene_Magic.h"

// A plain pointer that owns nothing: init sets it as its last step and the destructor clears it.
LoadingScene* loadingSceneInstance = nullptr;

namespace {

constexpr const char* kCoverPicture = "pic_loading.png";
constexpr const char* kLabelFont = "Arial";
constexpr float kLabelFontSize = 28.0f;
constexpr float kLabelHeightAboveBottom = 200.0f;
constexpr int kHeldPercent = 99;

// Without a stored value the answer is false, so a first start counts as not accepted.
bool agreementAccepted() {
  return engine::KeyValueStore::instance().getBool(LoadingScene::kPrivateShowedKey, false);
}

}  // namespace

engine::Scene* LoadingScene::createScene() {
  return engine::Scene::createWith(LoadingScene::create());
}

LoadingScene* LoadingScene::create() {
  return engine::twoPhaseCreate(new LoadingScene(), [](LoadingScene* layer) { return layer->init(); });
}

LoadingScene::~LoadingScene() {
  // A newer layer may already have put itself here, and the end of an older one must not clear
  // that.
  if (loadingSceneInstance == this) loadingSceneInstance = nullptr;
}

void LoadingScene::onEnter() {
  engine::Layer::onEnter();
  engine::log("scene: LoadingScene enters");
}

void LoadingScene::onExit() { engine::Layer::onExit(); }

bool LoadingScene::init() {
  if (!engine::Layer::init()) return false;
  addLoadingLayer();
  PlatformUtils::getInstance()->onUmengEvent("HomeLoading", "");
  loadingSceneInstance = this;
  return true;
}

void LoadingScene::addLoadingLayer() {
  engine::Director& director = engine::Director::instance();
  const engine::Size visible = director.getVisibleSize();
  const engine::Vec2 origin = director.getVisibleOrigin();

  // The cover fills the visible area whatever the screen's aspect.
  if (engine::Sprite* cover = engine::Sprite::create(kCoverPicture)) {
    const engine::Size picture = cover->getContentSize();
    // An empty size would make the scale below divide by zero.
    if (picture.width > 0 && picture.height > 0) {
      // The larger ratio covers both directions. A 720 x 1280 picture on a 1080 x 2340 area has
      // ratios 1.5 and about 1.83; 1.83 fills the height and lets the width run over the sides,
      // where 1.5 would leave bands.
      cover->setScale(std::max(visible.width / picture.width, visible.height / picture.height));
    }
    cover->setPosition(origin.x + visible.width / 2, origin.y + visible.height / 2);
    addChild(cover);
  } else {
    engine::log("LoadingScene: cover %s did not load; left out", kCoverPicture);
  }

  if (engine::Label* label = engine::Label::createWithSystemFont(progressText(0), kLabelFont, kLabelFontSize)) {
    label->setTextColor(engine::Color4B::WHITE);
    label->setAlignment(engine::TextHAlignment::Center, engine::TextVAlignment::Center);
    label->setPosition(origin.x + visible.width / 2, origin.y + kLabelHeightAboveBottom);
    // The same number serves as z-order, which puts the label over the cover, and as the tag by
    // which shouldGoToMain finds it again.
    addChild(label, kProgressLabelTag, kProgressLabelTag);
  }

  elapsed = 0.0f;
  schedule(&LoadingScene::shouldGoToMain);

  PlatformUtils* host = PlatformUtils::getInstance();
  host->hideLoadingHolder();
  // The host gets true while the agreement still has to be accepted.
  host->handleAgreement(!agreementAccepted());
}

void LoadingScene::shouldGoToMain(float dt) {
  const int percent = TanvelAudioEngine::getInstance()->preloadProgressNecessary();
  elapsed += dt;
  // Null when the label could not be created, so each use below checks it; the move to the home
  // does not depend on the label.
  auto* label = static_cast<engine::Label*>(getChildByTag(kProgressLabelTag));

  // All three must hold in the same call. Samples ready after 0.2 s still wait for 0.5 s, and
  // without acceptance the scene stays here with its label at 99%.
  if (elapsed >= kMinimumSeconds && percent >= kLoadedPercent && agreementAccepted()) {
    // Stopped first: exactly one home is built per start, so its own start-up
    // (analytics, observers) happens once.
    unschedule(&LoadingScene::shouldGoToMain);
    if (label) label->setString(progressText(kLoadedPercent));
    engine::Scene* home = createHomeScene(PlatformUtils::getInstance()->homePageType());
    if (home) engine::Director::instance().replaceScene(home);
    return;
  }
  if (label) label->setString(progressText(percent));
}

// Does not change the scene itself: it lets the director run again and stores the acceptance,
// which the next shouldGoToMain reads.
void LoadingScene::onAgreementConfirm() {
  engine::Director::instance().resume();
  engine::KeyValueStore::instance().setBool(kPrivateShowedKey, true);
}

std::string LoadingScene::progressText(int percent) {
  char text[48];
  // 42 gives "42%", while 100 or more gives "99%". In UTF-8 the text takes at most 10 bytes of
  // prefix, 11 of number, the percent sign and the end mark, 23 in all, which fits the 48.
  std::snprintf(text, sizeof text, "加载中 %d%%", percent >= kLoadedPercent ? kHeldPercent : percent);
  return text;
}

engine::Scene* LoadingScene::createHomeScene(int homePageType) {
  switch (homePageType) {
    case 0: return TanvelScene_iPhone::createScene();
    case 1: return TanvelScene_Magic::createScene();
    default: return TanvelScene_New::createScene();
  }
}
