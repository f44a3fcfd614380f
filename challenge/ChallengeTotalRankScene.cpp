#include "challenge/ChallengeTotalRankScene.h"

#include "app/PlatformUtils.h"
#include "app/PushedScene.h"
#include "challenge/ChallengeRewardRankLayer.h"
#include "challenge/DataChallengeSummary.h"
#include "engine/base/RefArray.h"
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
  if (!summary) return;
  // Both dialogs read the held summary themselves; the last period's reward
  // stands above the sign-in. A later summary replaces what an earlier one
  // opened, so one sign-in never sends two claims.
  removeChildByTag(ChallengeRewardSignLayer::kTag, true);
  removeChildByTag(ChallengeRewardRankLayer::kTag, true);
  if (!summary->loginReceived) {
    if (ChallengeRewardSignLayer* signIn =
            ChallengeRewardSignLayer::createLayer(ChallengeRewardSignLayer::kTitle, ChallengeRewardSignLayer::kSize, this)) {
      addChild(signIn, ChallengeRewardSignLayer::kTag, ChallengeRewardSignLayer::kTag);
    }
  }
  if (summary->rewardItems && !summary->rewardItems->empty()) {
    if (ChallengeRewardRankLayer* reward =
            ChallengeRewardRankLayer::createLayer(ChallengeRewardRankLayer::kTitle, ChallengeRewardRankLayer::kSize)) {
      addChild(reward, ChallengeRewardRankLayer::kTag, ChallengeRewardRankLayer::kTag);
    }
  }
}

void ChallengeTotalRankScene::getChallengeSummaryFailed() {
  ++summaryAnswers_;
  engine::log("ChallengeTotalRankScene: no period summary");
}

// However the sign-in dialog closed, the reward is claimed.
void ChallengeTotalRankScene::onChallengeRewardSignLayerClose() {
  ChallengeManager* manager = ChallengeManager::getInstance();
  manager->setDelegateReward(this);
  manager->postSongChallengeReward(kLoginReward);
}

// Only a claim that gave tickets gets here; the count itself is not shown.
void ChallengeTotalRankScene::postChallengeRewardSuc(int rewardTicket) {
  engine::log("ChallengeTotalRankScene: sign-in reward of %d tickets", rewardTicket);
  if (DataChallengeSummary* summary = ChallengeManager::getInstance()->summary) summary->loginReceived = true;
  PlatformUtils::getInstance()->showToast(ChallengeRewardSignLayer::kClaimToast);
}
