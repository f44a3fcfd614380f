/*
 * Runs the magic practice of one song, segment by segment, as the go-between for the shared
 * player, the instrument and the score panel. A choice in the selector sets the player's segment,
 * lays out the instrument and starts a countdown, whose end starts the player. The player's calls
 * then pass on to the instrument as sounds and hints and to the panel as judgements, while taps go
 * back to the player. The end of a run turns the panel's counters into a result card, which leads
 * to the next segment or back to the selector. The player outlives the scene, so the scene
 * registers as its delegate on opening and must let go of it on leaving.
 */
#include "magic/MagicPlayPracticeScene.h"

#include "app/PFHTTPRequest.h"
#include "app/PlatformUtils.h"
#include "app/PushedScene.h"
#include "challenge/JsonMember.h"
#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/render/MenuItem.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/services/KeyValueStore.h"
#include "magic/MagicNotationLayer.h"
#include "magic/MagicStaffScene.h"
#include "magic/MagicTanvelLayer.h"
#include "music/CategorySong.h"
#include "music/MusicXMLParser.h"
#include "music/SongMeasure.h"
#include "music/TanvelStringsLayer.h"
#include "practice/PracticeScenePieces.h"
#include "practice/PracticeShare.h"

namespace {

// The instrument and the panel start on 16 bands from string 5; each run
// lays the bands out again for its segment.
constexpr int kStartStringCount = 16;
constexpr int kStartFirstString = 5;

constexpr const char* kRightHandToast = "伴奏将自动播放";
constexpr const char* kRequestFailedToast = "请求失败，请检查网络";
constexpr const char* kSongLoadFailedToast = "歌曲加载失败，请检查网络";

PlatformUtils* host() { return PlatformUtils::getInstance(); }
MagicStavePlayer* player() { return MagicStavePlayer::getInstance(); }

}  // namespace

// A scene is returned even when opening fails. from_ and the loading layer are set first, because
// initWithSong logs the one and removes the other. A failure in here cannot leave at once, as the
// scene is not yet shown; it is only noted until onEnter.
engine::Scene* MagicPlayPracticeScene::createScene(CategorySong* song, const std::string& xmlPath, int from) {
  MagicPlayPracticeScene* layer = create();
  if (!layer) return engine::Scene::createWith(nullptr);
  layer->from_ = from;
  layer->showLoading();
  if (song) {
    layer->initWithSong(song, xmlPath);
  } else {
    engine::log("MagicPlayPracticeScene: no song to open");
    layer->failToOpen(kSongLoadFailedToast);
  }
  return engine::Scene::createWith(layer);
}

MagicPlayPracticeScene* MagicPlayPracticeScene::create() {
  return engine::twoPhaseCreate(new MagicPlayPracticeScene, [](MagicPlayPracticeScene* layer) {
    return layer->init();
  });
}

MagicPlayPracticeScene::~MagicPlayPracticeScene() {
  // A scene freed without leaving (a failed push, a purged stack) must not be
  // called back by anything that still knows it; the player forgets it in
  // the delegate's own destructor.
  if (instrument_ && instrument_->getDelegate() == this) instrument_->setDelegate(nullptr);
  PFHTTPRequest::retire(songRequest_);
  // Balances the retain in initWithSong.
  if (song_) song_->release();
}

// The instrument and the panel are required, and a failure of either makes create fail, so the run
// methods can use them without a check. The pause button may be null.
bool MagicPlayPracticeScene::init() {
  if (!engine::Layer::init()) return false;

  instrument_ = MagicTanvelLayer::create(kStartStringCount, kStartFirstString);
  if (!instrument_) {
    engine::log("MagicPlayPracticeScene: the instrument could not be made");
    return false;
  }
  instrument_->setDelegate(this);
  addChild(instrument_, kInstrumentTag, kInstrumentTag);

  const engine::Size size = getContentSize();
  const float edge = host()->getEdgeTB();
  panel_ = MagicNotationLayer::create(size.width, size.height - 2 * edge, engine::Color4B(0, 0, 0, 0),
                                      kStartFirstString, kStartStringCount);
  if (!panel_) {
    engine::log("MagicPlayPracticeScene: the score panel could not be made");
    return false;
  }
  panel_->setPosition({0, 0});
  addChild(panel_, kPanelTag, kPanelTag);

  pauseButton_ = addPracticePauseButton(
      this, kPauseMenuZ, [this](engine::Ref* sender) { onParagraphButton(sender); }, "MagicPlayPracticeScene");
  return true;
}

void MagicPlayPracticeScene::onEnter() {
  engine::Layer::onEnter();
  engine::log("scene: MagicPlayPracticeScene enters");
  // onEnter runs again whenever a scene pushed over this one is popped; hasEntered_ separates the
  // first time from those returns.
  if (!hasEntered_) {
    hasEntered_ = true;
    // A failure while the scene was made: it leaves now that it is on top.
    if (leavePending_) onSongDetailBack();
    return;
  }
  // A magic practice scene opened over this one (through the magic score
  // view) took the player and let it go when it left.
  if (songRead_ && !leaving_) player()->setDelegate(this);
}

void MagicPlayPracticeScene::initWithSong(CategorySong* song, const std::string& xmlPath) {
  if (!song) return;
  // Retained before the old song is released, so that passing the song already held cannot free it
  // in between.
  song->retain();
  if (song_) song_->release();
  song_ = song;
  xmlPath_ = xmlPath;
  player()->setDelegate(this);
  songRead_ = true;

  // An empty path (the magic score view's) works on the song the reader holds.
  MusicXMLParser* parser = MusicXMLParser::getInstance();
  // An empty path skips the parser and counts as read; the checks below then judge whatever notes
  // and segments the parser already holds.
  const bool read = xmlPath_.empty() || parser->parseNotesFromMusicXML(xmlPath_, song_->version_code);
  int noteCount = 0;
  // Only notes with a number above 0 count as sounding, so a song of 40 entries that are all rests
  // gives 0 and is refused below.
  for (const SongBook* note : parser->notes) noteCount += note->note > 0 ? 1 : 0;
  paragraphCount_ = static_cast<int>(parser->paragraphs.size());
  engine::log("MagicPlayPracticeScene: \"%s\" from \"%s\": %d sounding notes, %d segments, from %d",
              song_->name.c_str(), xmlPath_.c_str(), noteCount, paragraphCount_, from_);
  // Without a note to strike (rests only, or nothing) a run has nothing to wait for.
  if (!read || noteCount == 0 || paragraphCount_ == 0) {
    failToOpen(kSongLoadFailedToast);
    return;
  }

  showParagraphSelector();
  removeLoading();
  // The selector is already usable here; the reply to this request only refreshes it.
  onUpdateSongInfo(nullptr);
}

void MagicPlayPracticeScene::showLoading() { showPracticeLoading(this, kLoadingTag); }

void MagicPlayPracticeScene::removeLoading() { removeChildByTag(kLoadingTag, true); }

// Leaves by the same path as the user's own exit, so a failure before the first onEnter is put off
// there and one after it pops at once.
void MagicPlayPracticeScene::failToOpen(const char* toast) {
  removeLoading();
  host()->showToast(toast);
  onSongDetailBack();
}

// Built anew each time, with the old one removed first so that a single child carries the tag.
// selector_ may end up null, which is why other methods test it. The panel and pause button are
// hidden while a segment is being chosen.
void MagicPlayPracticeScene::showParagraphSelector() {
  removeChildByTag(kSelectorTag, true);
  selector_ = SelectorPracticeParagraph::createLayer(this, song_ ? song_->name : "", paragraphCount_,
                                                     song_ ? song_->video_link : "", song_ ? song_->idSong : "");
  if (selector_) addChild(selector_, kSelectorTag, kSelectorTag);
  showPlayControls(false);
}

void MagicPlayPracticeScene::showPlayControls(bool shown) {
  if (panel_) panel_->setVisible(shown);
  if (pauseButton_) pauseButton_->setVisible(shown);
}

// ---------------------------------------------------------------- a run

void MagicPlayPracticeScene::onParagraphSelected(int index) {
  if (selector_) selector_->setVisible(false);
  showPlayControls(true);
  // The pointer is cleared together with the removal, since the card is not retained here and
  // isPracticeResultVisible would otherwise follow a dead pointer.
  practiceResult_ = nullptr;
  removeChildByTag(kPracticeResultTag, true);
  curParagraph_ = index;
  player()->setPara(index);
  panel_->clearAllNotes();
  player()->setPreDetectBeat(panel_->getPreDetectBeat());
  startPractice();
}

void MagicPlayPracticeScene::startPractice() {
  engine::KeyValueStore& store = engine::KeyValueStore::instance();
  // The flag is kept in the store, so the toast appears at the first run only and not again in
  // later scenes.
  if (!store.getBool(kRightHandTipKey, false)) {
    host()->showToast(kRightHandToast);
    store.setBool(kRightHandTipKey, true);
  }

  MagicStavePlayer* magic = player();
  const engine::RefVector<SongBook>& notes = magic->getNotesSong();
  // The emptiness test must come first, as at(0) needs an entry; its measure is needed for the key
  // below. Without either, the run is given up and the selector comes back.
  if (notes.empty() || !notes.at(0)->measure) {
    engine::log("MagicPlayPracticeScene: segment %d has no notes", curParagraph_);
    host()->showToast(kSongLoadFailedToast);
    showParagraphSelector();
    return;
  }

  // Every note the player waits for must lie on a band that is shown.
  const TanvelStringsLayer::StringRange range = TanvelStringsLayer::stringRangeFor(
      magic->getXianNumRightOnly(), magic->getXianMinRightOnly(), notes, magic->isBothHands());
  instrument_->resetStrs(range.count, range.first);
  // The key comes from the first note's measure alone; a key change later in the segment does not
  // reach the instrument from here.
  instrument_->resetKeyWith(notes.at(0)->measure->fifths);

  panel_->resetMeaseAndNotes(notes, magic->getCurTime(), 0);
  panel_->clearAllNotes();
  startCountDown(ChallengeCountDownLayer::kStartTag);
}

// The tag does double duty: it replaces a countdown still running under the same tag, so two
// cannot both finish, and it comes back in onCountDownOver to tell what to do next.
void MagicPlayPracticeScene::startCountDown(int tag) {
  removeChildByTag(tag, true);
  ChallengeCountDownLayer* countDown =
      ChallengeCountDownLayer::createLayer(this, ChallengeCountDownLayer::kSeconds, tag);
  if (!countDown) return;
  addChild(countDown, tag, tag);
  countDown->startCountDown();
}

// A fresh run calls start, while a run that was interrupted must call resume to carry on from
// where it stood. An unknown tag does nothing.
void MagicPlayPracticeScene::onCountDownOver(int tag) {
  switch (tag) {
    case ChallengeCountDownLayer::kStartTag:
      player()->start();
      return;
    case ChallengeCountDownLayer::kReviveTag:
    case ChallengeCountDownLayer::kResumeTag:
    case ChallengeCountDownLayer::kHintTag:
      player()->resume();
      return;
    default:
      return;
  }
}

void MagicPlayPracticeScene::onTimeUpdate(float /*dt*/) {}

void MagicPlayPracticeScene::onProgressUpdate(float /*fraction*/) {}

// The panel counts by judgement type alone; the note and string are not used.
void MagicPlayPracticeScene::onNoteResult(SongBook* /*note*/, int /*string*/, TapType type) {
  if (panel_) panel_->showTapResultTip(type);
}

void MagicPlayPracticeScene::onPracticePause(float /*time*/) { player()->pause(); }

void MagicPlayPracticeScene::onPracticePlay(float /*time*/) {}

void MagicPlayPracticeScene::playNote(SongBook* note, bool /*flag*/) {
  if (instrument_ && note) instrument_->playNoteWith(note);
}

void MagicPlayPracticeScene::hintOn(SongBook* note, bool chord) {
  if (instrument_ && note) instrument_->showTapTip(note, chord);
}

void MagicPlayPracticeScene::hintOnGliss(const engine::RefVector<SongBook>& notes) {
  if (instrument_) instrument_->showGlissTip(notes);
}

void MagicPlayPracticeScene::hintOff(SongBook* note) {
  if (instrument_ && note) instrument_->hideTapTip(note);
}

// A tap goes to the player and not to the panel. Counting waits until the player reports a
// judgement through onNoteResult.
void MagicPlayPracticeScene::magicTapNote(SongBook* note) {
  if (note) player()->onKeyDown(note);
}

// The sounding strings are stopped separately from the player's pause. Removing a dialog already
// open keeps repeated presses from stacking them.
void MagicPlayPracticeScene::onParagraphButton(engine::Ref* /*sender*/) {
  if (instrument_) MagicTanvelLayer::stopAllStrAudio();
  onPracticePause(player()->getCurTime());
  removeChildByTag(kPauseTag, true);
  TipsPause* dialog = TipsPause::createLayer(this, TipsPauseTypeMenu);
  if (dialog) addChild(dialog, kPauseTag, kPauseTag);
}

// The player stays paused during the countdown; onCountDownOver resumes it when this tag comes
// back.
void MagicPlayPracticeScene::onTipsPauseResume() { startCountDown(ChallengeCountDownLayer::kResumeTag); }

// Takes the whole path of a new selection, so the segment, bands and key are set again and the
// player is started, not resumed.
void MagicPlayPracticeScene::onTipsPauseRestart() {
  panel_->clearAllNotes();
  onParagraphSelected(curParagraph_);
}

// The player is left paused from onParagraphButton; the next selection sets a segment and starts
// it.
void MagicPlayPracticeScene::onTipsPauseExit() {
  panel_->clearAllNotes();
  showParagraphSelector();
}

void MagicPlayPracticeScene::onPlayEnd() {
  if (instrument_) MagicTanvelLayer::stopAllStrAudio();
  // The selector can be up during a run, because a song reply that arrives then brings it back
  // through refreshDialog. It is hidden here so that it does not compete with the result card.
  if (selector_ && selector_->isVisible()) {
    selector_->setVisible(false);
    showPlayControls(true);
  }
  removeChildByTag(kPracticeResultTag, true);
  practiceResult_ = nullptr;

  const MagicNotationLayer& panel = *panel_;
  // The counters are taken before clearAllNotes at the end of this method sets them to 0; clearing
  // earlier would give a card of zeros.
  const PracticeTally tally{panel.total, panel.perfect, panel.great, panel.good, panel.miss, panel.maxCombo};
  practiceResult_ =
      makePracticeResultCard(this, song_, curParagraph_, paragraphCount_, tally, "MagicPlayPracticeScene");
  if (practiceResult_) addChild(practiceResult_, kPracticeResultTag, kPracticeResultTag);
  panel_->clearAllNotes();
}

// Unlike the restart from the pause dialog, this keeps the segment, bands and key as they are: it
// only clears the counters and hints and resets the player before the countdown.
void MagicPlayPracticeScene::onTipsScorePracticeRestart() {
  practiceResult_ = nullptr;
  removeChildByTag(kPracticeResultTag, true);
  panel_->clearAllNotes();
  if (instrument_) instrument_->removeAllTapTip();
  player()->reset();
  startCountDown(ChallengeCountDownLayer::kStartTag);
}

void MagicPlayPracticeScene::onTipsScorePracticeConfirm() {
  // Segments count from 0: with 4 of them, confirming at index 2 opens index 3, and confirming at
  // index 3 goes back to the selector.
  if (curParagraph_ + 1 < paragraphCount_) {
    onParagraphSelected(curParagraph_ + 1);
  } else {
    onTipsScorePracticeExit();
  }
}

// Once the card is hidden, isPracticeResultVisible is false, so a later refreshDialog rebuilds the
// selector and does not confirm the old card.
void MagicPlayPracticeScene::onTipsScorePracticeExit() {
  // Hidden, not removed: it goes with the next selection.
  if (practiceResult_) practiceResult_->setVisible(false);
  showParagraphSelector();
}

void MagicPlayPracticeScene::onTipsScorePracticeShare() {
  if (song_) sharePracticeResult(song_->name, curParagraph_, paragraphCount_);
}

bool MagicPlayPracticeScene::isPracticeResultVisible() const {
  return practiceResult_ && practiceResult_->isVisible();
}

// ---------------------------------------------------------------- the selector

// The selector never calls it.
void MagicPlayPracticeScene::onParagraphBack() {}

void MagicPlayPracticeScene::onParagraphExit() { onSongDetailBack(); }

void MagicPlayPracticeScene::onParagraphVideo() {
  if (song_ && !song_->video_link.empty()) host()->transToShortLink(song_->video_link);
}

// This scene stays on the stack underneath. While it is covered, onSongDetailBack drops any
// request to leave.
void MagicPlayPracticeScene::onParagraphStave() {
  if (!song_) return;
  engine::Director::instance().pushScene(MagicStaffScene::createScene(song_));
}

// ---------------------------------------------------------------- the song refresh

void MagicPlayPracticeScene::onUpdateSongInfo(engine::Ref* /*object*/) {
  // Without a song or with a user id below 1 nothing is requested, and the song keeps the
  // favourite state it came with. The request is held in songRequest_ so that leaving or
  // destruction can retire it.
  if (host()->getUserId() < 1 || !song_) return;
  requestSongRecord(songRequest_, this, kTagSong, engine::leadingInt(song_->idSong));
}

void MagicPlayPracticeScene::pfRequestDidFinished(PFHTTPRequestImpl* request, const rapidjson::Document& document,
                                                  const std::string& /*url*/) {
  // A reply for another tag or one that is not a JSON object is ignored entirely. Past this test
  // the dialog is refreshed even when the reply reports an error; only the favourite state needs a
  // clean code and a readable value.
  if (!request || request->getTag() != kTagSong || !document.IsObject()) return;
  int favorite = 0;
  if (challenge::isCleanZeroErrorCode(document) && song_ &&
      readSongFavorite(challenge::objectMember(document, "song"), favorite)) {
    song_->favorite = favorite;
  }
  refreshDialog();
}

// A failed refresh does not close the scene; the selector or run on screen stays as it is.
void MagicPlayPracticeScene::pfRequestDidFailed(PFHTTPRequestImpl* request, const std::string& /*url*/) {
  if (!request || request->getTag() != kTagSong) return;
  removeLoading();
  host()->showToast(kRequestFailedToast);
}

// A visible result card takes precedence and is confirmed. Otherwise the selector is rebuilt from
// song_, which also hides the panel and pause button.
void MagicPlayPracticeScene::refreshDialog() {
  removeLoading();
  if (isPracticeResultVisible()) {
    practiceResult_->onTipsScorePracticeConfirm(nullptr);
  } else if (selector_) {
    showParagraphSelector();
  }
}

// ---------------------------------------------------------------- leaving

void MagicPlayPracticeScene::onSongDetailBack() {
  if (leaving_) return;
  if (!hasEntered_) {
    leavePending_ = true;
    return;
  }
  if (!isSceneOnTop(this)) {
    engine::log("MagicPlayPracticeScene: covered by another scene; the leave is dropped");
    return;
  }
  leaving_ = true;

  MagicStavePlayer* magic = player();
  // Another scene may have taken the player since; then it must be neither paused nor released
  // from here.
  if (magic->getDelegate() == this) {
    // A run left half-way must not go on ticking into the next scene's player.
    magic->pause();
    magic->removeDelegate(this);
  }
  if (instrument_) {
    MagicTanvelLayer::stopAllStrAudio();
    instrument_->setDelegate(nullptr);
  }
  if (panel_) panel_->clearAllNotes();
  PFHTTPRequest::retire(songRequest_);

  // Comes last, when the player, instrument and request can no longer call back into a scene that
  // is going away.
  popPracticeScene(this, from_);
}
