// The practice scene's challenge run: the song page's buttons, the answers of
// the challenge client, the lane's challenge events, the end of a run and
// the share reward. Only what keeps a challenge song's scene whole is here so
// far: the song page gets its information, the practice button and the way
// back, and a failed look-up leaves; a run is not started yet.
#include <cstdio>

#include "app/PlatformUtils.h"
#include "challenge/ChallengeTaskRewardPopLayer.h"
#include "engine/base/RefArray.h"
#include "engine/base/RefString.h"
#include "practice/SongDetailLayer.h"
#include "practice/TanvelMoveNotationLayer.h"
#include "practice/TanvelPlayPracticeScene.h"

namespace {

constexpr const char* kChallengeInfoFailedToast = "挑战信息获取失败";

}  // namespace

void TanvelPlayPracticeScene::onShareSuccess(engine::Ref* /*object*/) {
  ChallengeManager* manager = ChallengeManager::getInstance();
  manager->setDelegateReward(this);
  manager->postSongChallengeReward(kShareReward);
}

void TanvelPlayPracticeScene::postChallengeRewardSuc(int rewardTicket) {
  char reward[64];
  std::snprintf(reward, sizeof reward, ChallengeTaskRewardPopLayer::kShareRewardFormat, rewardTicket);
  engine::RefArray* tasks = engine::RefArray::create();
  tasks->pushBack(engine::RefString::create(ChallengeTaskRewardPopLayer::kShareTask));
  engine::RefArray* rewards = engine::RefArray::create();
  rewards->pushBack(engine::RefString::create(reward));
  removeChildByTag(kTaskRewardTag, true);
  if (ChallengeTaskRewardPopLayer* dialog = ChallengeTaskRewardPopLayer::createLayer(tasks, rewards)) {
    addChild(dialog, kTaskRewardTag, kTaskRewardTag);
  }
}

void TanvelPlayPracticeScene::challengeEnd(long /*score*/) {}

void TanvelPlayPracticeScene::onShieldPropAct() {}

void TanvelPlayPracticeScene::onShieldPropActEnd() {}

void TanvelPlayPracticeScene::getChallengeInfoSuc(int ticket, int ticketTotal, engine::RefArray* rank,
                                                  engine::RefArray* aroundRank) {
  removeLoading();
  if (!isSongPageVisible()) return;
  songPage_->handleTickets(ticket, ticketTotal);
  songPage_->handleLanBei();
  songPage_->refreshPropBtnImages();
  songPage_->refreshPropsShow();
  songPage_->handleRank(rank, aroundRank, true);
}

void TanvelPlayPracticeScene::getChallengeInfoFailed() {
  removeLoading();
  onSongDetailBack();
  PlatformUtils::getInstance()->showToast(kChallengeInfoFailedToast);
}

void TanvelPlayPracticeScene::startChallengeSuc() {}

void TanvelPlayPracticeScene::startChallengeFailed() {}

void TanvelPlayPracticeScene::finishChallengeSuc(int /*curRank*/, bool /*newRecord*/, int /*improveRank*/,
                                                 engine::RefArray* /*rank*/, engine::RefArray* /*tasks*/,
                                                 engine::RefArray* /*rewards*/) {}

void TanvelPlayPracticeScene::finishChallengeFailed() {}

void TanvelPlayPracticeScene::failChallengeSuc(RankChallengeBook* /*closeToRank*/, int /*improveRank*/,
                                               bool /*newRecord*/, engine::RefArray* /*tasks*/,
                                               engine::RefArray* /*rewards*/) {}

void TanvelPlayPracticeScene::failChallengeFailed() {}

void TanvelPlayPracticeScene::resurgenceChallengeSuc() {}

void TanvelPlayPracticeScene::resurgenceChallengeFailed() {}

void TanvelPlayPracticeScene::onSongDetailStartChallenge() {}

void TanvelPlayPracticeScene::onSongDetailExercise() {
  playMode_ = ModePlayPractice;
  if (songPage_) songPage_->setVisible(false);
  showParagraphSelector();
}

void TanvelPlayPracticeScene::returnToSongPage() {
  if (leaving_) return;
  playMode_ = ModePlayChallenge;
  lane_->clearAllNotes();
  showPlayControls(false);
  if (!songPage_) return;
  songPage_->setVisible(true);
  ChallengeManager* manager = ChallengeManager::getInstance();
  manager->turnOffAllTools();
  songPage_->refreshPropsShow();
  manager->songId = songIdNumber();
  manager->setDelegate(this);
  manager->getSongChallengeInfo();
}

void TanvelPlayPracticeScene::onChallengePlayEnd() {}

bool TanvelPlayPracticeScene::isSongPageVisible() const { return songPage_ && songPage_->isVisible(); }
