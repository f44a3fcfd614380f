// The practice scene's run: the segment chosen in the selector, the start
// (string range, lane, lead-in, countdown), the relays that keep the player,
// the strings and the lane in step, pause and the touch-area hint, and the
// end of a practice run with its stars and result card.
#include <string>

#include "app/PlatformUtils.h"
#include "app/ServiceSettings.h"
#include "engine/base/Log.h"
#include "engine/render/MenuItem.h"
#include "engine/scene/Director.h"
#include "engine/services/KeyValueStore.h"
#include "music/CategorySong.h"
#include "music/MusicXMLParser.h"
#include "music/TanvelStringsLayer.h"
#include "practice/PracticeScenePieces.h"
#include "practice/PracticeShare.h"
#include "practice/TanvelMoveNotationLayer.h"
#include "practice/TanvelPlayPracticeScene.h"
#include "score/TanvelStaffScene.h"

namespace {

constexpr const char* kRightHandToast = "伴奏将自动播放";
constexpr const char* kSongLoadFailedToast = "歌曲加载失败，请检查网络";
// The mark on a string after a tap that matched no note.
constexpr float kUnmatchedMarkSeconds = 0.3f;

PlatformUtils* host() { return PlatformUtils::getInstance(); }
StavePlayer* player() { return StavePlayer::getInstance(); }

}  // namespace

void TanvelPlayPracticeScene::onParagraphSelected(int index) {
  if (selector_) selector_->setVisible(false);
  showPlayControls(true);
  practiceResult_ = nullptr;
  removeChildByTag(kPracticeResultTag, true);
  curParagraph_ = index;
  player()->setPara(index);
  lane_->clearAllNotes();
  player()->setPreDetectBeat(lane_->getPreDetectBeat());
  startPractice();
}

void TanvelPlayPracticeScene::startPractice() {
  // Props switched on at the song page would count Greats as Perfects here,
  // and a challenge's time prop would slow the run; the stars of such a run
  // are stored. A challenge run keeps the speed its start set.
  if (playMode_ == ModePlayPractice) {
    ChallengeManager::getInstance()->turnOffAllTools();
    player()->setRatioSpeed(1.0f);
    lane_->setRatioSpeed(1.0f);
  }
  engine::KeyValueStore& store = engine::KeyValueStore::instance();
  if (!store.getBool(kRightHandTipKey, false)) {
    host()->showToast(kRightHandToast);
    store.setBool(kRightHandTipKey, true);
  }

  StavePlayer* stave = player();
  const engine::RefVector<SongBook>& notes = stave->getNotesSong();
  if (notes.empty() || !notes.at(0)->measure) {
    engine::log("TanvelPlayPracticeScene: segment %d has no notes", curParagraph_);
    host()->showToast(kSongLoadFailedToast);
    if (playMode_ == ModePlayPractice) {
      showParagraphSelector();
    } else {
      returnToSongPage();
    }
    return;
  }

  // Every note the player waits for must lie on a string that is shown.
  const TanvelStringsLayer::StringRange range = TanvelStringsLayer::stringRangeFor(
      stave->getXianNumRightOnly(), stave->getXianMinRightOnly(), notes,
      MusicXMLParser::getInstance()->isSurpportBothHands());
  strings_->resetStrs(range.count, range.first);
  strings_->resetKeyWith(notes.at(0)->measure->fifths);

  lane_->resetMeaseAndNotes(notes, stave->getCurTime(), 0);
  lane_->clearAllNotes();
  const engine::Size size = getContentSize();
  lane_->setContentSize(engine::Size(size.width, size.height - 2 * host()->getEdgeTB()), range.first, range.count);
  stave->setPreTimeS(lane_->getPreTime());

  stave->setModePlay(static_cast<ModePlay>(playMode_));
  lane_->setPlayMode(static_cast<ModePlay>(playMode_));
  lane_->setTime(stave->getCurTime());
  startCountDown(ChallengeCountDownLayer::kStartTag);
}

void TanvelPlayPracticeScene::startCountDown(int tag) {
  removeChildByTag(tag, true);
  ChallengeCountDownLayer* countDown = ChallengeCountDownLayer::createLayer(this, ChallengeCountDownLayer::kSeconds, tag);
  if (!countDown) return;
  addChild(countDown, tag, tag);
  countDown->startCountDown();
}

void TanvelPlayPracticeScene::onCountDownOver(int tag) {
  switch (tag) {
    case ChallengeCountDownLayer::kStartTag:
      player()->start();
      lane_->startPlay();
      return;
    case ChallengeCountDownLayer::kReviveTag:
    case ChallengeCountDownLayer::kResumeTag:
    case ChallengeCountDownLayer::kHintTag:
      player()->resume();
      if (player()->isNeedPlaying()) lane_->startPlay();
      return;
    default:
      return;
  }
}

void TanvelPlayPracticeScene::onParagraphButton(engine::Ref* /*sender*/) {
  if (strings_) TanvelStringsLayer::stopAllStrAudio();
  onPracticePause(player()->getCurTime());
  // The challenge's pause offers no restart.
  TipsPause* dialog = TipsPause::createLayer(this, playMode_ == ModePlayChallenge ? TipsPauseTypeChallenge
                                                                                  : TipsPauseTypePractice);
  if (dialog) addChild(dialog, kPauseTag, kPauseTag);
}

void TanvelPlayPracticeScene::onTapLeftArea() {
  if (strings_) TanvelStringsLayer::stopAllStrAudio();
  if (!touchHintOn_) return;
  player()->pause();
  lane_->pausePlay();
  // The hint hides itself when answered and stays; a new one takes its place.
  removeChildByTag(kTouchHintTag, true);
  if (TipsTouchError* hint = TipsTouchError::createLayer(this)) addChild(hint, kTouchHintTag, kTouchHintTag);
}

float TanvelPlayPracticeScene::tapStr(int string) { return player()->onKeyDown(string, false, true); }

float TanvelPlayPracticeScene::stringShakeStart(int string) { return player()->onKeyDown(string, true, true); }

// The strings never ask.
bool TanvelPlayPracticeScene::stringShakeEnd(int /*string*/) { return false; }

void TanvelPlayPracticeScene::changeOnStr(SongBook* note) {
  if (strings_ && note) strings_->changeStrNote(note);
}

void TanvelPlayPracticeScene::onTimeUpdate(float dt) { lane_->updateNoteShow(dt); }

void TanvelPlayPracticeScene::onProgressUpdate(float /*fraction*/) {}

void TanvelPlayPracticeScene::onNoteResult(SongBook* note, int string, TapType type) {
  if (strings_) strings_->showIsCorrectTip(string, type > 0, note ? note->durationTime : kUnmatchedMarkSeconds);
  lane_->removeNoteWith(note, string, type);
}

void TanvelPlayPracticeScene::onPracticePause(float time) {
  player()->pause();
  lane_->pausePlay();
  lane_->setTime(time);
}

void TanvelPlayPracticeScene::onPracticePlay(float time) {
  lane_->setTime(time);
  if (player()->isNeedPlaying()) lane_->startPlay();
}

void TanvelPlayPracticeScene::playNote(SongBook* note, bool /*flag*/) {
  if (strings_ && note) strings_->playNoteWith(note);
}

void TanvelPlayPracticeScene::hintOn(SongBook* note) {
  if (player()->getModePlay() != ModePlayPractice) return;
  if (strings_ && note) strings_->showTapTip(note);
}

void TanvelPlayPracticeScene::hintOff(SongBook* note) {
  if (strings_ && note) strings_->hideTapTip(note->xian);
}

void TanvelPlayPracticeScene::onPlayEnd(ModePlay mode) {
  if (strings_) TanvelStringsLayer::stopAllStrAudio();
  if (mode == ModePlayChallenge) {
    onChallengePlayEnd();
    return;
  }
  if (selector_ && selector_->isVisible()) {
    selector_->setVisible(false);
    showPlayControls(true);
  }
  removeChildByTag(kPracticeResultTag, true);
  practiceResult_ = nullptr;

  const TanvelMoveNotationLayer& lane = *lane_;
  const PracticeTally tally{lane.score,     lane.perfectCount, lane.greatCount,
                            lane.goodCount, lane.missCount,    lane.maxCombo};
  practiceResult_ =
      makePracticeResultCard(this, song_, curParagraph_, paragraphCount_, tally, "TanvelPlayPracticeScene");
  if (practiceResult_) addChild(practiceResult_, kPracticeResultTag, kPracticeResultTag);
  lane_->clearAllNotes();
  showTaskRewards(nullptr, nullptr);
}

void TanvelPlayPracticeScene::onTipsScorePracticeRestart() {
  practiceResult_ = nullptr;
  removeChildByTag(kPracticeResultTag, true);
  lane_->clearAllNotes();
  if (strings_) strings_->removeAllTapTip();
  player()->reset();
  // The player's clock, not 0: a segment that starts later would lag it.
  lane_->setTime(player()->getCurTime());
  startCountDown(ChallengeCountDownLayer::kStartTag);
}

void TanvelPlayPracticeScene::onTipsScorePracticeConfirm() {
  if (curParagraph_ + 1 < paragraphCount_) {
    onParagraphSelected(curParagraph_ + 1);
  } else {
    onTipsScorePracticeExit();
  }
}

void TanvelPlayPracticeScene::onTipsScorePracticeExit() {
  // Hidden, not removed: it goes with the next selection.
  if (practiceResult_) practiceResult_->setVisible(false);
  showParagraphSelector();
}

void TanvelPlayPracticeScene::onTipsScorePracticeShare() {
  if (!song_) return;
  sharePracticeResult(song_->name, curParagraph_, paragraphCount_);
}

bool TanvelPlayPracticeScene::isPracticeResultVisible() const {
  return practiceResult_ && practiceResult_->isVisible();
}

void TanvelPlayPracticeScene::onTipsTouchErrorUp() {
  touchHintOn_ = false;
  engine::KeyValueStore::instance().setBool(kTipTouchErrorKey, true);
  startCountDown(ChallengeCountDownLayer::kHintTag);
}

void TanvelPlayPracticeScene::onTipsTouchErrorDown() {
  // For this scene only: the next one reminds again.
  touchHintOn_ = false;
  startCountDown(ChallengeCountDownLayer::kHintTag);
}

void TanvelPlayPracticeScene::onTipsPauseResume() { startCountDown(ChallengeCountDownLayer::kResumeTag); }

void TanvelPlayPracticeScene::onTipsPauseRestart() {
  lane_->clearAllNotes();
  onParagraphSelected(curParagraph_);
}

void TanvelPlayPracticeScene::onTipsPauseExit() {
  lane_->clearAllNotes();
  if (playMode_ == ModePlayPractice) {
    showParagraphSelector();
  } else {
    onParagraphExit();
  }
}

// The selector never calls it.
void TanvelPlayPracticeScene::onParagraphBack() {}

void TanvelPlayPracticeScene::onParagraphExit() {
  if (!isChallengeSong()) {
    onSongDetailBack();
  } else {
    returnToSongPage();
  }
}

void TanvelPlayPracticeScene::onParagraphVideo() {
  if (song_ && !song_->video_link.empty()) host()->transToShortLink(song_->video_link);
}

void TanvelPlayPracticeScene::onParagraphStave() {
  if (!song_) return;
  engine::Director::instance().pushScene(TanvelStaffScene::createScene(song_));
}
