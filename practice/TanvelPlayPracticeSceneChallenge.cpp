// The practice scene's challenge run: the song page's buttons, the answers of
// the challenge client, the lane's challenge events, the end of a run with
// its success or failure card, the revive, and the share reward.
#include <cstdio>
#include <string>

#include "app/PlatformUtils.h"
#include "app/ServiceSettings.h"
#include "challenge/ChallengeResultRankLayer.h"
#include "challenge/RankChallengeBook.h"
#include "challenge/ChallengeTaskRewardPopLayer.h"
#include "engine/base/Log.h"
#include "engine/base/RefArray.h"
#include "engine/base/RefString.h"
#include "music/CategorySong.h"
#include "music/TanvelStringsLayer.h"
#include "practice/ChallengeCoinRules.h"
#include "practice/ChallengeRunRules.h"
#include "practice/PracticeResult.h"
#include "practice/ScoreText.h"
#include "practice/SongDetailLayer.h"
#include "practice/TanvelMoveNotationLayer.h"
#include "practice/TanvelPlayPracticeScene.h"
#include "practice/TipsChallengeFail.h"
#include "practice/TipsScoreChallenge.h"

namespace {

constexpr const char* kChallengeInfoFailedToast = "挑战信息获取失败";
constexpr const char* kStartFailedToast = "发起挑战失败";
constexpr const char* kReviveFailedToast = "复活失败";
constexpr const char* kShareTitle = "十分钟上手古筝演奏就在Tanvel APP";
constexpr const char* kSharePicturePath = "/attachment?id=4063833";
constexpr int kFullHealth = 100;
constexpr int kFullStars = 3;

constexpr const char* kPerfectEvent = "ChallengeSuccessPerfect";
constexpr const char* kRankingUpEvent = "ChallengeSuccessRankingup";
constexpr const char* kRestartEvent = "ChallengeSuccessRestart";
constexpr const char* kShareEvent = "ChallengeSuccessShare";
constexpr const char* kReviveEvent = "ChallengeRevive";

PlatformUtils* host() { return PlatformUtils::getInstance(); }
StavePlayer* player() { return StavePlayer::getInstance(); }
ChallengeManager* challenges() { return ChallengeManager::getInstance(); }

}  // namespace

// ---- the share reward

void TanvelPlayPracticeScene::onShareSuccess(engine::Ref* /*object*/) {
  // The scene registers itself as the reward delegate before posting, so that the answer comes
  // back to postChallengeRewardSuc here.
  ChallengeManager* manager = challenges();
  manager->setDelegateReward(this);
  manager->postSongChallengeReward(kShareReward);
}

// Task line and reward line are queued together, one of each, so the two held lists stay the same
// length and line up in the dialog. snprintf cuts a reward text longer than 63 bytes instead of
// overrunning the buffer.
void TanvelPlayPracticeScene::postChallengeRewardSuc(int rewardTicket) {
  char reward[64];
  std::snprintf(reward, sizeof reward, ChallengeTaskRewardPopLayer::kShareRewardFormat, rewardTicket);
  heldRewardTasks_.emplace_back(ChallengeTaskRewardPopLayer::kShareTask);
  heldRewards_.emplace_back(reward);
  // A dialog over a running lane would take every pluck of the run: the
  // reward waits for the run's card, or for the page or the selector.
  if (isRunOnScreen()) return;
  // With no lines from the service, this shows just what has been held, including rewards kept
  // back from earlier shares.
  showTaskRewards(nullptr, nullptr);
}

// The challenge card counts by being attached, as it is removed when done with. The practice card
// is asked for its visibility, because leaving it hides it and keeps it as a child until the next
// selection.
bool TanvelPlayPracticeScene::isRunOnScreen() const {
  return lane_ && lane_->isVisible() && !getChildByTag(kChallengeResultTag) && !isPracticeResultVisible();
}

// Either list may be null or empty; the service's lines are then left out and the held ones are
// still shown. The run-end handlers call this even without lines of their own, since that is when
// a reward held back during the run comes out.
void TanvelPlayPracticeScene::showTaskRewards(engine::RefArray* tasks, engine::RefArray* rewards) {
  // The service's lines, when it sent both, then any reward held for the run.
  engine::RefArray* allTasks = engine::RefArray::create();
  // Fresh arrays take the lines, so the held rewards are not appended to the lists the caller
  // passed in.
  engine::RefArray* allRewards = engine::RefArray::create();
  if (tasks && rewards && !tasks->empty() && !rewards->empty()) {
    allTasks->pushBack(*tasks);
    allRewards->pushBack(*rewards);
  }
  for (const std::string& line : heldRewardTasks_) allTasks->pushBack(engine::RefString::create(line));
  for (const std::string& line : heldRewards_) allRewards->pushBack(engine::RefString::create(line));
  // Emptied as soon as they are copied, so the next call does not show the same reward again.
  heldRewardTasks_.clear();
  heldRewards_.clear();
  if (allTasks->empty() || allRewards->empty()) return;
  // A dialog still open from an earlier reward is replaced, so two never lie on top of each other.
  removeChildByTag(kTaskRewardTag, true);
  if (ChallengeTaskRewardPopLayer* dialog = ChallengeTaskRewardPopLayer::createLayer(allTasks, allRewards)) {
    addChild(dialog, kTaskRewardTag, kTaskRewardTag);
  }
}

// ---- the lane's challenge events

void TanvelPlayPracticeScene::challengeEnd(long score) {
  // Sound, player and lane stop before the request goes out, so the run stands still under the
  // loading sign. The answer arrives in failChallengeSuc or failChallengeFailed, and both of them
  // put up the failure card.
  if (strings_) TanvelStringsLayer::stopAllStrAudio();
  player()->pause();
  lane_->pausePlay();
  ChallengeManager* manager = challenges();
  manager->setDelegate(this);
  showLoading();
  removeChildByTag(kChallengeResultTag, true);
  manager->failChallenge(scoreForService(score));
}

// Player and lane pause as a pair here. onShieldPropActEnd starts a countdown, and onCountDownOver
// resumes both when it ends.
void TanvelPlayPracticeScene::onShieldPropAct() {
  player()->pause();
  lane_->pausePlay();
}

void TanvelPlayPracticeScene::onShieldPropActEnd() { startCountDown(ChallengeCountDownLayer::kHintTag); }

// ---- the song's challenge information

void TanvelPlayPracticeScene::askChallengeInfo() {
  ChallengeManager* manager = challenges();
  manager->songId = songIdNumber();
  manager->setDelegate(this);
  // Remembers whose tickets and props were asked for. onSongDetailStartChallenge compares this
  // with the current user and refuses to start on another user's information.
  infoUserId_ = host()->getUserId();
  manager->getSongChallengeInfo();
}

void TanvelPlayPracticeScene::getChallengeInfoSuc(int ticket, int ticketTotal, engine::RefArray* rank,
                                                  engine::RefArray* aroundRank) {
  removeLoading();
  // The player may have left the page while the request was under way; such a late answer just
  // clears the loading sign.
  if (!isSongPageVisible()) return;
  songPage_->handleTickets(ticket, ticketTotal);
  songPage_->handleLanBei();
  songPage_->refreshPropBtnImages();
  songPage_->refreshPropsShow();
  songPage_->handleRank(rank, aroundRank, true);
}

// Without the information the page has no tickets or ranking to offer, so the scene goes back
// instead of leaving it open.
void TanvelPlayPracticeScene::getChallengeInfoFailed() {
  removeLoading();
  onSongDetailBack();
  host()->showToast(kChallengeInfoFailedToast);
}

// ---- the start

void TanvelPlayPracticeScene::onSongDetailStartChallenge() {
  // A second enter request would spend a second ticket or the coins again.
  if (startPending_) return;
  const int userId = host()->getUserId();
  // An id below 1 means nobody is logged in, and the start is dropped; the player presses again
  // after the login.
  if (userId < 1) {
    host()->transToLogin();
    return;
  }
  if (userId != infoUserId_) {
    // The page shows the tickets and props of whoever was logged in before.
    engine::log("TanvelPlayPracticeScene: user %d now, the information was for %d; asked again", userId,
                infoUserId_);
    showLoading();
    // Asking again also updates infoUserId_, so the next press passes the check above. This press
    // does not start a run by itself.
    askChallengeInfo();
    return;
  }
  playMode_ = ModePlayChallenge;
  ChallengeManager* manager = challenges();
  // The time prop's ratio applies when the prop is on, otherwise the normal speed of 1. Player and
  // lane must get the same value, or the notes shown would drift from the notes played.
  // startPractice leaves this speed alone in challenge mode.
  const float speed = manager->timePropOn ? manager->timePropRatio : 1.0f;
  player()->setRatioSpeed(speed);
  lane_->setRatioSpeed(speed);
  lane_->setPlayMode(ModePlayChallenge);
  lane_->refreshChallengeTools();
  sendStartChallenge();
}

// Shared by the song page's start and the success card's restart; both end in startChallengeSuc or
// startChallengeFailed.
void TanvelPlayPracticeScene::sendStartChallenge() {
  ChallengeManager* manager = challenges();
  manager->songId = songIdNumber();
  manager->setDelegate(this);
  // Set before the request, so that even an immediate answer finds the flag and can clear it. Left
  // set, it would block each later start.
  startPending_ = true;
  manager->startChallenge();
}

void TanvelPlayPracticeScene::startChallengeSuc() {
  startPending_ = false;
  removeLoading();
  // After a restart the old success card is still attached. It has to go, or isRunOnScreen would
  // report no run and a share reward would open over the lane.
  removeChildByTag(kChallengeResultTag, true);
  if (songPage_) {
    songPage_->handleLanBei();
    songPage_->refreshPropsShow();
    songPage_->setVisible(false);
  }
  // Charges spent in the previous run are paid for again.
  ChallengeManager* manager = challenges();
  // A shield that is off keeps its count untouched. The refill comes before refreshChallengeTools,
  // so the lane shows the new charges.
  if (manager->lifeShieldOn) manager->lifeShieldCount = ChallengeManager::kLifeShieldCharges;
  if (manager->comboShieldOn) manager->comboShieldCount = ChallengeManager::kComboShieldCharges;
  lane_->refreshChallengeTools();
  showPlayControls(true);

  // Single segments have the indices 0 to paragraphCount_ - 1, and the index after them selects
  // the whole song. With 5 segments, 0 to 4 are the parts and 5 is the full run.
  curParagraph_ = paragraphCount_;
  player()->setPara(curParagraph_);
  engine::log("TanvelPlayPracticeScene: challenge run %d of the whole song, %ld notes, speed %.2f",
              manager->challengeId, static_cast<long>(player()->getNotesSong().size()), player()->getRatioSpeed());
  lane_->clearAllNotes();
  // The segment and the lane's detection lead must be in the player before startPractice, which
  // reads the segment's notes and starts the countdown.
  player()->setPreDetectBeat(lane_->getPreDetectBeat());
  startPractice();
}

// Clearing the flag lets the player press start again; nothing of the page or the card has been
// taken down yet.
void TanvelPlayPracticeScene::startChallengeFailed() {
  startPending_ = false;
  removeLoading();
  host()->showToast(kStartFailedToast);
}

// ---- the end of a run

void TanvelPlayPracticeScene::onChallengePlayEnd() {
  // Every note is judged before the run is rated: one the player left while
  // it was still on the lane counts its Miss now. A life shield may take the
  // run back to it, and it plays on.
  if (!lane_->missUnjudgedNotes()) return;
  // A Miss took the health: the failed run is reported already.
  if (lane_->health <= 0) return;
  // A run without points is not sent to the service. The card comes up at once with no record, no
  // climb and rank 0, and held rewards follow it.
  if (lane_->score < 1) {
    showChallengeSucPop(false, 0, 0);
    showTaskRewards(nullptr, nullptr);
    return;
  }
  ChallengeManager* manager = challenges();
  manager->setDelegate(this);
  showLoading();
  manager->finishChallenge(scoreForService(lane_->score));
}

void TanvelPlayPracticeScene::finishChallengeSuc(int curRank, bool newRecord, int improveRank, engine::RefArray* rank,
                                                 engine::RefArray* tasks, engine::RefArray* rewards) {
  host()->onUmengEvent(kRankingUpEvent, improveRank > 0 ? "true" : "false");
  removeLoading();
  if (rank && !rank->empty()) {
    // When the service sends a ranking list, the card's rank is looked up in it by user id, so
    // card and list agree. curRank serves only when the list is null or empty.
    showChallengeSucPop(newRecord, improveRank, ownRankIn(rank, host()->getUserId()));
    showTaskRewards(tasks, rewards);
    removeChildByTag(kResultRankTag, true);
    if (ChallengeResultRankLayer* ranking = ChallengeResultRankLayer::createLayer(improveRank, rank)) {
      addChild(ranking, kResultRankTag, kResultRankTag);
      ranking->startImproveAction();
    }
    return;
  }
  showChallengeSucPop(newRecord, improveRank, curRank);
  showTaskRewards(tasks, rewards);
}

void TanvelPlayPracticeScene::finishChallengeFailed() {
  // The manager has queued the result; it goes out with the next upload.
  removeLoading();
  // The stars, score and accuracy on the card come from the lane, so they are right without an
  // answer; only record, climb and rank are left at false and 0.
  showChallengeSucPop(false, 0, 0);
  showTaskRewards(nullptr, nullptr);
}

// Reads score and counters straight from the lane, so it must run while they still belong to the
// finished run, before the next one starts.
void TanvelPlayPracticeScene::showChallengeSucPop(bool newRecord, int improveRank, int rank) {
  const TanvelMoveNotationLayer& lane = *lane_;
  const int stars =
      starsFor(lane.score, countedNotes(lane.perfectCount, lane.greatCount, lane.goodCount, lane.missCount));
  if (stars == kFullStars) host()->onUmengEvent(kPerfectEvent, "");
  removeChildByTag(kChallengeResultTag, true);
  TipsScoreChallenge* card = TipsScoreChallenge::createLayer(
      this, song_ ? song_->name : "", stars, insertThousandsSeparators(std::to_string(lane.score)),
      accuracyTextFor(lane.perfectCount, lane.greatCount, lane.goodCount, lane.missCount),
      std::to_string(lane.maxCombo), newRecord, improveRank, rank);
  if (card) addChild(card, kChallengeResultTag, kChallengeResultTag);
  engine::log("TanvelPlayPracticeScene: run won: %d stars, score %lld, rank %d, climbed %d%s", stars,
              static_cast<long long>(lane.score), rank, improveRank, newRecord ? ", a new record" : "");
}

// ---- the failed run

void TanvelPlayPracticeScene::failChallengeSuc(RankChallengeBook* closeToRank, int /*improveRank*/,
                                               bool /*newRecord*/, engine::RefArray* tasks,
                                               engine::RefArray* rewards) {
  // The climb and the record flag are ignored: the failure card has a place for the next rank but
  // none for them.
  showTaskRewards(tasks, rewards);
  showChallengeFailPop(closeToRank);
  removeLoading();
}

// An unreachable service still gives the player a card; the null rank just leaves out the row of
// the next place.
void TanvelPlayPracticeScene::failChallengeFailed() {
  showTaskRewards(nullptr, nullptr);
  showChallengeFailPop(nullptr);
  removeLoading();
}

void TanvelPlayPracticeScene::showChallengeFailPop(RankChallengeBook* closeToRank) {
  if (strings_) TanvelStringsLayer::stopAllStrAudio();
  StavePlayer* stave = player();
  // Pauses player and lane and sets the lane to the player's clock, so a revive continues from a
  // common time.
  onPracticePause(stave->getCurTime());
  const int progress = runProgressPercent(stave->getCurTime(), stave->getTotalTime());
  ChallengeManager* manager = challenges();
  // A cost of 0 tells the card to leave out its revive button, which it builds for costs above 0.
  const int reviveCost = manager->resurgenceEnable ? manager->resurgenceCost : 0;
  removeChildByTag(kChallengeResultTag, true);
  TipsChallengeFail* card = TipsChallengeFail::createLayer(this, song_ ? song_->name : "", reviveCost, progress,
                                                           scoreForService(lane_->score), closeToRank);
  if (card) addChild(card, kChallengeResultTag, kChallengeResultTag);
  engine::log("TanvelPlayPracticeScene: run lost at %d%%, score %d, next place %d, revive %d coins", progress,
              scoreForService(lane_->score), closeToRank ? closeToRank->rank : 0, reviveCost);
}

// ---- the success card

void TanvelPlayPracticeScene::onTipsScoreChallengeRestart() {
  if (startPending_) return;
  ChallengeManager* manager = challenges();
  // Without a ticket the card's no-ticket dialog asks; the coins must pay
  // the entry and the props as on the song page, or nothing happens.
  if (decideChallengeStart(manager->ticket, manager->cost, host()->getUserCoin(), manager->totalCostOfTools(), true) !=
      ChallengeStart::Start) {
    return;
  }
  // The entry is reported as paid by ticket when at least one is left, otherwise by coins.
  host()->onUmengEvent(kRestartEvent, manager->ticket >= 1 ? "Ticket" : "Lanbei");
  lane_->clearAllNotes();
  lane_->refreshChallengeTools();
  showLoading();
  // Speed and play mode are not set here: the run keeps those given at the song page. The old card
  // comes down in startChallengeSuc, not before.
  sendStartChallenge();
}

void TanvelPlayPracticeScene::onTipsScoreChallengeShare(int stars, int rank, int improveRank) {
  // Counted on the press itself, before the checks below, so it is reported even when there is no
  // text to share.
  host()->onUmengEvent(kShareEvent, "");
  if (!song_) return;
  const std::string text = challengeShareText(song_->name, stars, rank, improveRank);
  if (text.empty()) return;
  host()->transToShareApp(ServiceSettings::downloadPageAddress(), "", text, kShareTitle,
                          ServiceSettings::baseAddress() + kSharePicturePath);
}

void TanvelPlayPracticeScene::onTipsScoreChallengeConfirm() {
  lane_->clearAllNotes();
  lane_->refreshChallengeTools();
  returnToSongPage();
}

// ---- the failure card

void TanvelPlayPracticeScene::onTipsChallengeFailClose() {
  lane_->clearAllNotes();
  returnToSongPage();
}

void TanvelPlayPracticeScene::onTipsChallengeFailExit() {
  lane_->clearAllNotes();
  lane_->refreshChallengeTools();
  returnToSongPage();
}

// The failure card stays up through the whole request; resurgenceChallengeSuc removes it.
void TanvelPlayPracticeScene::onTipsChallengeFailRevival() {
  showLoading();
  host()->onUmengEvent(kReviveEvent, "");
  ChallengeManager* manager = challenges();
  // Coins equal to the cost are enough: at a cost of 50, a player with 50 goes on and one with 49
  // returns to the card with nothing sent.
  if (int64_t{host()->getUserCoin()} < int64_t{manager->resurgenceCost}) {
    removeLoading();
    return;
  }
  // The lane goes back to the note of the death now, but nothing moves until the revive is granted
  // and its countdown has run.
  lane_->rewindToNote(lane_->deathNoteIndex);
  manager->setDelegate(this);
  manager->resurgenceChallenge();
}

void TanvelPlayPracticeScene::resurgenceChallengeSuc() {
  removeLoading();
  // The health must be above 0 before play resumes, as onChallengePlayEnd takes a run with no
  // health for one already reported as failed.
  lane_->health = kFullHealth;
  lane_->refreshLife();
  removeChildByTag(kChallengeResultTag, true);
  startCountDown(ChallengeCountDownLayer::kReviveTag);
}

void TanvelPlayPracticeScene::resurgenceChallengeFailed() {
  removeLoading();
  // The card is left in place, so the player can try the revive again or leave.
  host()->showToast(kReviveFailedToast);
}

// ---- the song page

void TanvelPlayPracticeScene::onSongDetailExercise() {
  // The mode has to change before a segment is chosen: startPractice looks at it to switch the
  // props off and reset the speed.
  playMode_ = ModePlayPractice;
  if (songPage_) songPage_->setVisible(false);
  showParagraphSelector();
}

// Common way back for the cards and for leaving a challenge song. Once the scene is being left, it
// does nothing.
void TanvelPlayPracticeScene::returnToSongPage() {
  if (leaving_) return;
  playMode_ = ModePlayChallenge;
  lane_->clearAllNotes();
  showPlayControls(false);
  if (!songPage_) return;
  // The page is shown before the information is asked for, because getChallengeInfoSuc drops an
  // answer that finds it hidden.
  songPage_->setVisible(true);
  // The props go off before the refresh, so the page draws them as off and the next run does not
  // inherit them.
  challenges()->turnOffAllTools();
  songPage_->refreshPropsShow();
  askChallengeInfo();
}

bool TanvelPlayPracticeScene::isSongPageVisible() const { return songPage_ && songPage_->isVisible(); }
