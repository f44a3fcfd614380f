#include "challenge/ChallengeTotalRankScene.h"

#include "app/PlatformUtils.h"
#include "app/PushedScene.h"
#include "challenge/DataChallengeSummary.h"
#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/scene/Scene.h"

engine::Scene* ChallengeTotalRankScene::createScene() {
  engine::Scene* scene = engine::Scene::create();
  ChallengeTotalRankScene* layer = create();
  if (!layer) return scene;
  layer->addBaseUI();
  scene->addChild(layer);
  return scene;
}

ChallengeTotalRankScene* ChallengeTotalRankScene::create() {
  return engine::twoPhaseCreate(new ChallengeTotalRankScene,
                                [](ChallengeTotalRankScene* layer) { return layer->init(); });
}

bool ChallengeTotalRankScene::init() {
  if (!engine::Layer::init()) return false;
  listenForBackKey(this, [this] { onBack(); });
  return true;
}

void ChallengeTotalRankScene::onEnter() {
  engine::Layer::onEnter();
  ChallengeManager* manager = ChallengeManager::getInstance();
  manager->setDelegateSummary(this);
  manager->getSongChallengeSummary();
}

void ChallengeTotalRankScene::onBack() {
  if (leaving_ || !popSceneOf(this)) return;
  leaving_ = true;
  ChallengeManager* manager = ChallengeManager::getInstance();
  manager->clearDelegateSummary(this);
  manager->setSummary(nullptr);
  manager->clearDelegateReward(this);
  PlatformUtils::getInstance()->onSongChallengeSummaryEnd();
}

void ChallengeTotalRankScene::getChallengeSummarySuc() {
  ++summaryAnswers_;
  const DataChallengeSummary* summary = ChallengeManager::getInstance()->summary;
  engine::log("ChallengeTotalRankScene: period %d, %s to %s", summary ? summary->id : 0,
              summary ? summary->beginTime.c_str() : "", summary ? summary->endTime.c_str() : "");
}

void ChallengeTotalRankScene::getChallengeSummaryFailed() {
  ++summaryAnswers_;
  engine::log("ChallengeTotalRankScene: no period summary");
}

void ChallengeTotalRankScene::postChallengeRewardSuc(int rewardTicket) {
  engine::log("ChallengeTotalRankScene: reward of %d tickets", rewardTicket);
}
