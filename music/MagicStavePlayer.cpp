#include "music/MagicStavePlayer.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/base/RetainScope.h"
#include "engine/time/Scheduler.h"
#include "music/MusicXMLParser.h"
#include "music/PendingNotes.h"
#include "music/PlayerRules.h"
#include "music/StaveSegment.h"

namespace {

// Set once the singleton exists, for listeners going away.
MagicStavePlayer* madeInstance = nullptr;

constexpr long kPendingRoom = 64;

// Fingers that pair within one movement: the thumb (tuo) with the index
// (mo) or middle finger (gou), and either of those with the thumb.
bool isPairingFinger(FingerType finger) {
  return finger == FingerTypeTuo || finger == FingerTypeMo || finger == FingerTypeGou;
}

bool fingersPair(FingerType from, FingerType to) {
  if (from == FingerTypeTuo) return to == FingerTypeMo || to == FingerTypeGou;
  return (from == FingerTypeMo || from == FingerTypeGou) && to == FingerTypeTuo;
}

bool isMelodySound(const SongBook& note) { return !isRest(note) && !isAccompaniment(note); }

const char* autoPlayLine(const SongBook& note) {
  if (note.skill == technique::kGlissando) return "StavePlayer 自动播放 刮奏：%04d, %02d, %03.3f, %03.3f";
  if (note.skill == technique::kFlowerMeans) return "StavePlayer 自动播放 花指：%04d, %02d, %03.3f, %03.3f";
  if (note.skill == technique::kFlowerFront) return "StavePlayer 自动播放 板前花：%04d, %02d, %03.3f, %03.3f";
  return "StavePlayer 自动播放 结束音符：%04d, %02d, %03.3f, %03.3f";
}

void link(SongBook& source, long sourceIndex, SongBook& partner, long partnerIndex) {
  source.linkedNotes.insert(partnerIndex);
  partner.linkedNotes.insert(sourceIndex);
}

}  // namespace

MagicStavePlayer* MagicStavePlayer::getInstance() {
  static MagicStavePlayer* instance = [] {
    auto* player = new MagicStavePlayer();
    player->scheduleTimer();
    MusicXMLParser::getInstance()->addSongHolder([player] { player->dropSong(); });
    madeInstance = player;
    return player;
  }();
  return instance;
}

MagicStavePlayer* MagicStavePlayer::existingInstance() { return madeInstance; }

MagicStavePlayerDelegate::~MagicStavePlayerDelegate() {
  // A scene freed without clearing itself must never be called back.
  if (MagicStavePlayer* player = MagicStavePlayer::existingInstance()) player->removeDelegate(this);
}

MagicStavePlayer::MagicStavePlayer() {
  notesToEnding_.reserve(kPendingRoom);
  group_.reserve(kPendingRoom);
  glissGroup_.reserve(kPendingRoom);
}

void MagicStavePlayer::scheduleTimer() {
  // A callback holding only `this` is copied by the scheduler without a heap
  // allocation on every call.
  engine::Scheduler::instance().schedule([this](float dt) { onTimer(dt); }, this,
                                         engine::Scheduler::memberKey(&MagicStavePlayer::onTimer),
                                         kPlayerTickSeconds, engine::Scheduler::REPEAT_FOREVER, 0, false);
}

void MagicStavePlayer::resetForTests() {
  delegate_ = nullptr;
  modeHand_ = ModeHandMelody;
  bothHands_ = false;
  notesSong_.clear();
  pending::empty(notesToEnding_);
  curNoteIndex_ = 0;
  xianMinRightOnly_ = StaveSegment::kNoMelodyMin;
  xianMaxRightOnly_ = StaveSegment::kNoMelodyMax;
  xianNumRightOnly_ = 0;
  playing_ = false;
  preTimeS_ = 0;
  curTime_ = 0;
  segmentStart_ = 0;
  segmentEnd_ = 0;
  pausedTime_ = 0;
  ++epoch_;
  scheduleTimer();
}

void MagicStavePlayer::removeDelegate(MagicStavePlayerDelegate* delegate) {
  if (delegate_ == delegate) delegate_ = nullptr;
}

void MagicStavePlayer::setPara(int index) {
  MusicXMLParser* parser = MusicXMLParser::getInstance();
  notesSong_.clear();
  pending::empty(notesToEnding_);
  notesSong_ = parser->getNotesOfPara(index);
  const StaveSegment segment = StaveSegment::of(notesSong_, parser->getParaWith(index));
  if (segment.empty) notesSong_.clear();
  sortMagicNotes();
  bothHands_ = parser->isSurpportBothHands();
  xianMinRightOnly_ = segment.xianMinRightOnly;
  xianMaxRightOnly_ = segment.xianMaxRightOnly;
  xianNumRightOnly_ = segment.xianNumRightOnly;
  segmentStart_ = curTime_ = segment.start;
  segmentEnd_ = segment.end;
  curNoteIndex_ = 0;
  ++epoch_;
  if (delegate_) delegate_->onPracticePause(segmentStart_);
}

void MagicStavePlayer::dropSong() {
  // A new song is being read: the notes of the old one go before the reader
  // releases their measures. Nothing is reported; the scene loads a segment next.
  notesSong_.clear();
  pending::empty(notesToEnding_);
  group_.clear();
  glissGroup_.clear();
  curNoteIndex_ = 0;
  playing_ = false;
  curTime_ = segmentStart_ = segmentEnd_ = 0;
  ++epoch_;
}

void MagicStavePlayer::setPreDetectBeat(float beat) { MusicXMLParser::getInstance()->setPreDetectTimes(beat); }

void MagicStavePlayer::sortMagicNotes() {
  const long count = notesSong_.size();
  const std::vector<SongBook*>& notes = notesSong_.raw();
  // The records are shared by every load of the song: links made for
  // another segment count in another index space.
  for (SongBook* note : notes) note->linkedNotes.clear();

  long i = 0;
  while (i < count) {
    SongBook& p = *notes[static_cast<size_t>(i)];
    if (!isMelodySound(p)) {
      ++i;
      continue;
    }
    long j = i + 1;
    if (isFingerShake(p)) {
      // A shake links nothing, and nothing that sounds with it starts a link.
      while (j < count && startsWithinMagicChord(p, *notes[static_cast<size_t>(j)])) ++j;
      i = j;
      continue;
    }
    if (isRunTechnique(p.skill)) {
      if (p.skillPhase != technique::kPhaseStart) {
        ++i;
        continue;
      }
      for (; j < count && startsWithinMagicChord(p, *notes[static_cast<size_t>(j)]); ++j) {
        SongBook& q = *notes[static_cast<size_t>(j)];
        if (!isMelodySound(q)) continue;
        if (q.skillPhase != technique::kPhaseMiddle && q.skillPhase != technique::kPhaseStop) break;
        link(p, i, q, j);
      }
      i = j;
      continue;
    }
    if (p.skillPhase == technique::kPhaseStop || !isPairingFinger(p.fingerType)) {
      ++i;
      continue;
    }
    // A chain: each partner pairs with the one before it.
    FingerType previous = p.fingerType;
    for (; j < count && startsWithinMagicChord(p, *notes[static_cast<size_t>(j)]); ++j) {
      SongBook& q = *notes[static_cast<size_t>(j)];
      if (!isMelodySound(q)) continue;
      if (!fingersPair(previous, q.fingerType)) break;
      link(p, i, q, j);
      previous = q.fingerType;
    }
    i = j;
  }
}

void MagicStavePlayer::start() { playing_ = true; }

void MagicStavePlayer::pause() {
  playing_ = false;
  pausedTime_ = 0;
}

void MagicStavePlayer::resume() { playing_ = true; }

bool MagicStavePlayer::isNeedPlaying() const { return playing_ && notesToEnding_.empty(); }

void MagicStavePlayer::reset() { rewind(); }

float MagicStavePlayer::progress() const {
  return clampedProgress(curTime_ - segmentStart_, segmentEnd_ - segmentStart_);
}

bool MagicStavePlayer::stillHeardBy(const MagicStavePlayerDelegate* listener) {
  if (delegate_ == listener) return true;
  playing_ = false;
  return false;
}

void MagicStavePlayer::rewind() {
  playing_ = false;
  curTime_ = segmentStart_;
  ++epoch_;
  if (MagicStavePlayerDelegate* const listener = delegate_) {
    listener->onPracticePause(segmentStart_);
    if (stillHeardBy(listener)) listener->onProgressUpdate(0);
  }
  curNoteIndex_ = 0;
  pending::emptyTakingHintsBack(notesToEnding_, delegate_);
}

void MagicStavePlayer::onPlayEnd() {
  rewind();
  if (delegate_) delegate_->onPlayEnd();
}

void MagicStavePlayer::onTimer(float dt) {
  if (!playing_) {
    pausedTime_ += dt;
    return;
  }
  pausedTime_ = 0;
  if (!notesToEnding_.empty()) return;

  curTime_ += dt;
  MagicStavePlayerDelegate* const listener = delegate_;
  if (listener) {
    listener->onTimeUpdate(dt);
    if (!stillHeardBy(listener)) return;
    listener->onProgressUpdate(progress());
    if (!stillHeardBy(listener)) return;
  }

  const long count = notesSong_.size();
  if (count == 0) return;  // an empty segment never ends

  // Rests and due accompaniment notes pass at once; one melody note a tick.
  group_.clear();
  while (curNoteIndex_ < count) {
    SongBook* n = notesSong_.raw()[static_cast<size_t>(curNoteIndex_)];
    if (isRest(*n)) {
      ++curNoteIndex_;
      continue;
    }
    if (static_cast<double>(n->startTime - curTime_) > kMagicDueAheadSeconds) break;
    if (isAccompaniment(*n)) {
      engine::log("StavePlayer 屏蔽 伴奏音轨%d：%04d, %02d, %03.3f, %03.3f", n->voiceTrack, curNoteIndex_, n->xian,
                  static_cast<double>(curTime_), static_cast<double>(n->startTime));
      ++curNoteIndex_;
      continue;
    }
    takeDueNote(n);
    // A note that played by itself may have ended the listener's scene.
    if (listener && !stillHeardBy(listener)) return;
    break;
  }

  if (!group_.empty()) {
    notesToPlay(group_);
    return;
  }
  if (curNoteIndex_ >= count && curTime_ >= notesSong_.back()->endTime + kMagicEndDelaySeconds) onPlayEnd();
}

void MagicStavePlayer::takeDueNote(SongBook* n) {
  const long count = notesSong_.size();
  const long index = curNoteIndex_;
  ++curNoteIndex_;

  if (isFingerShake(*n)) {
    group_.push_back(n);
    return;
  }
  if (isRunTechnique(n->skill)) {
    if (n->skillPhase != technique::kPhaseStart) {
      playByItself(n);
      return;
    }
    // The whole run is swept with one movement, up to its last note.
    group_.push_back(n);
    for (long j = index + 1; j < count; ++j) {
      SongBook* q = notesSong_.raw()[static_cast<size_t>(j)];
      group_.push_back(q);
      if (q->skillPhase == technique::kPhaseStop) break;
    }
    return;
  }
  if (n->skillPhase == technique::kPhaseStop) {
    // The main note that closes a flower run.
    playByItself(n);
    return;
  }

  group_.push_back(n);
  if (!isPairingFinger(n->fingerType)) return;
  // Partners need not follow directly (rests and accompaniment notes lie
  // between), so the index moves past the last of them.
  long last = index;
  for (int64_t linked : n->linkedNotes) {
    if (linked <= index || linked >= count) continue;
    group_.push_back(notesSong_.raw()[static_cast<size_t>(linked)]);
    last = std::max<long>(last, static_cast<long>(linked));
  }
  curNoteIndex_ = static_cast<int>(last + 1);
}

void MagicStavePlayer::playByItself(SongBook* n) {
  engine::log(autoPlayLine(*n), curNoteIndex_ - 1, n->xian, static_cast<double>(curTime_),
              static_cast<double>(n->startTime));
  if (delegate_) delegate_->playNote(n, false);
}

void MagicStavePlayer::notesToPlay(const std::vector<SongBook*>& group) {
  engine::log("notesToPlay notesCount:%ld", static_cast<long>(group.size()));
  for (SongBook* note : group) notesToEnding_.pushBack(note);
  pause();
  curTime_ = group.back()->startTime;
  pausedTime_ = 0;
  if (!delegate_) return;

  const unsigned epoch = epoch_;
  MagicStavePlayerDelegate* const listener = delegate_;
  listener->onProgressUpdate(progress());
  if (!stillHeardBy(listener) || epoch != epoch_) return;
  listener->onPracticePause(curTime_);
  if (!stillHeardBy(listener) || epoch != epoch_) return;
  if (isRunTechnique(group.front()->skill)) {
    for (SongBook* note : group) glissGroup_.pushBack(note);
    listener->hintOnGliss(glissGroup_);
    pending::empty(glissGroup_);
    return;
  }
  const bool chord = group.size() > 1;
  // By index: a stray call back into the player must not walk past the end.
  for (size_t i = 0; i < group.size(); ++i) {
    if (!stillHeardBy(listener) || epoch != epoch_) return;
    listener->hintOn(group[i], chord);
  }
}

float MagicStavePlayer::onKeyDown(SongBook* note) {
  if (!note) {
    engine::log("MagicStavePlayer::onKeyDown: null note");
    return 0;
  }
  if (notesToEnding_.empty()) return 0;
  engine::RetainScope keep(note);

  const float error = std::fabs(curTime_ + pausedTime_ - note->startTime);
  pausedTime_ = 0;
  const TapType type = magicJudgement(error, *note);
  float result = 0;
  const unsigned epoch = epoch_;
  if (MagicStavePlayerDelegate* const listener = delegate_) {
    listener->hintOff(note);
    if (!stillHeardBy(listener)) return 0;
    listener->onNoteResult(note, note->xian, type);
    result = note->durationTime;
    if (!stillHeardBy(listener)) return result;
  }
  // The scene may have rewound the player from its report.
  if (epoch != epoch_) return result;

  notesToEnding_.eraseObject(note);
  engine::log("待播放音符 count = %ld", notesToEnding_.size());
  const bool run = isRunTechnique(note->skill);
  if (!notesToEnding_.empty() && !run) return result;
  // One tap releases a whole run: the rest of it plays by itself.
  if (run) pending::empty(notesToEnding_);
  playing_ = true;
  if (MagicStavePlayerDelegate* const listener = delegate_) {
    listener->onPracticePlay(curTime_);
    stillHeardBy(listener);
  }
  return result;
}
