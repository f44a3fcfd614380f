#include "magic/TanvelScene_Magic.h"

#include "app/PlatformUtils.h"
#include "app/TanvelAudioEngine.h"
#include "app/TanvelSceneManager.h"
#include "challenge/ChallengeTotalRankScene.h"
#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/services/NotificationCentre.h"
#include "home/TanvelHomeShell.h"

engine::Scene* TanvelScene_Magic::createScene() {
  return engine::Scene::createWith(create());
}

TanvelScene_Magic* TanvelScene_Magic::create() {
  return engine::twoPhaseCreate(new TanvelScene_Magic(), [](TanvelScene_Magic* layer) { return layer->init(); });
}

TanvelScene_Magic::~TanvelScene_Magic() {
  engine::NotificationCentre::instance().removeAllObservers(this);
  // Cleared only here, not on exit: a download may end while a pushed scene
  // covers the home.
  AttachmentEngine::getInstance()->removeDelegate(this);
}

bool TanvelScene_Magic::init() {
  if (!engine::Layer::init()) return false;
  engine::NotificationCentre::instance().addObserver(this, &TanvelScene_Magic::onSettingTanvelEnd,
                                                     kSettingEndNotification);
  return true;
}

void TanvelScene_Magic::onEnter() {
  engine::Layer::onEnter();
  engine::log("scene: TanvelScene_Magic enters");
  engine::TextureCache::instance().removeUnusedTextures();
  TanvelSceneManager::setTanvelMagicScene(this);
  applyHostTuningAndTimbre();
  settingsEnd.entered([this] { settingsPageClosed(); });
}

void TanvelScene_Magic::onExit() {
  engine::Layer::onExit();
  TanvelSceneManager::setTanvelMagicScene(nullptr);
}

void TanvelScene_Magic::applyHostTuningAndTimbre() {
  PlatformUtils* host = PlatformUtils::getInstance();
  TanvelAudioEngine* voices = TanvelAudioEngine::getInstance();
  voices->setKeySig(static_cast<TanvelKeySig>(host->getCurrentTuning()));
  voices->setToneType(static_cast<TanvelTone>(host->getCurrentTimbre()));
}

void TanvelScene_Magic::onSongPartSelected() {
  const std::string& audioId = songSelection.digital_audio;
  xmlFileName = "tanvel_" + audioId + ".xml";
  AttachmentEngine* attachments = AttachmentEngine::getInstance();
  attachments->setDelegate(this);
  attachments->getAttachment(audioId, xmlFileName);
}

void TanvelScene_Magic::onAttachmentSuccess(const std::string& fileName) {
  AttachmentEngine::getInstance()->removeDelegate(this);
  engine::log("TanvelScene_Magic: %s downloaded; the magic hand-over is not built yet", fileName.c_str());
}

void TanvelScene_Magic::onAttachmentFailed() {
  AttachmentEngine::getInstance()->removeDelegate(this);
  engine::log("TanvelScene_Magic: download of %s failed", xmlFileName.c_str());
}

void TanvelScene_Magic::onSongChallengeSummary(engine::Ref* /*object*/) {
  if (engine::Scene* challengeHome = ChallengeTotalRankScene::createScene()) {
    engine::Director::instance().pushScene(challengeHome);
  }
}

void TanvelScene_Magic::onSettingTanvelEnd(engine::Ref* /*object*/) {
  settingsEnd.heard(this, [this] { settingsPageClosed(); });
}

void TanvelScene_Magic::settingsPageClosed() {
  const int homeType = PlatformUtils::getInstance()->homePageType();
  if (homeType == TanvelHomeShell::kHomeTypeNew || homeType == TanvelHomeShell::kHomeTypeClassic) {
    TanvelHomeShell::replaceWithHome(homeType);
    return;
  }
  // Staying: the strings of the surface take the new key when the surface exists.
  applyHostTuningAndTimbre();
}
