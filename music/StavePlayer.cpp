#include "music/StavePlayer.h"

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
StavePlayer* madeInstance = nullptr;

// Room for the pending list and the group lists before the first segment, so
// that ordinary songs never grow them inside a tick.
constexpr long kPendingRoom = 64;

}  // namespace

StavePlayer* StavePlayer::getInstance() {
  static StavePlayer* instance = [] {
    auto* player = new StavePlayer();
    player->scheduleTimer();
    MusicXMLParser::getInstance()->addSongHolder([player] { player->dropSong(); });
    madeInstance = player;
    return player;
  }();
  return instance;
}

StavePlayer* StavePlayer::existingInstance() { return madeInstance; }

StavePlayerDelegate::~StavePlayerDelegate() {
  // A scene freed without clearing itself must never be called back.
  if (StavePlayer* player = StavePlayer::existingInstance()) player->removeDelegate(this);
}

StavePlayer::StavePlayer() {
  notesToEnding_.reserve(kPendingRoom);
  group_.reserve(kPendingRoom);
  followUp_.reserve(kPendingRoom);
}

void StavePlayer::scheduleTimer() {
  // Not a member-function timer: a callback holding only `this` fits the
  // scheduler's callback without a heap copy on every call.
  engine::Scheduler::instance().schedule([this](float dt) { onTimer(dt); }, this,
                                         engine::Scheduler::memberKey(&StavePlayer::onTimer), kPlayerTickSeconds,
                                         engine::Scheduler::REPEAT_FOREVER, 0, false);
}

void StavePlayer::resetForTests() {
  delegate_ = nullptr;
  modePlay_ = ModePlayNone;
  modeHand_ = ModeHandMelody;
  bothHands_ = false;
  notesSong_.clear();
  pending::empty(notesToEnding_);
  curNoteIndex_ = 0;
  xianMinRightOnly_ = StaveSegment::kNoMelodyMin;
  xianMaxRightOnly_ = StaveSegment::kNoMelodyMax;
  xianNumRightOnly_ = 0;
  playing_ = false;
  ratioSpeed_ = 1.0f;
  preTimeS_ = 0;
  curTime_ = 0;
  segmentStart_ = 0;
  segmentEnd_ = 0;
  pausedTime_ = 0;
  ++epoch_;
  scheduleTimer();
}

void StavePlayer::setDelegate(StavePlayerDelegate* delegate) {
  delegate_ = delegate;
  ratioSpeed_ = 1.0f;
}

void StavePlayer::removeDelegate(StavePlayerDelegate* delegate) {
  if (delegate_ == delegate) delegate_ = nullptr;
}

void StavePlayer::setPara(int index) {
  MusicXMLParser* parser = MusicXMLParser::getInstance();
  notesSong_.clear();
  pending::empty(notesToEnding_);
  notesSong_ = parser->getNotesOfPara(index);
  bothHands_ = parser->isSurpportBothHands();
  const StaveSegment segment = StaveSegment::of(notesSong_, parser->getParaWith(index));
  if (segment.empty) notesSong_.clear();
  xianMinRightOnly_ = segment.xianMinRightOnly;
  xianMaxRightOnly_ = segment.xianMaxRightOnly;
  xianNumRightOnly_ = segment.xianNumRightOnly;
  segmentStart_ = curTime_ = segment.start;
  segmentEnd_ = segment.end;
  curNoteIndex_ = 0;
  ++epoch_;
  if (delegate_) delegate_->onPracticePause(segmentStart_);
}

void StavePlayer::setModePlay(ModePlay mode) {
  rewind();
  modePlay_ = mode;
}

void StavePlayer::setPreTimeS(float seconds) { preTimeS_ = seconds; }

void StavePlayer::dropSong() {
  // A new song is being read: the notes of the old one go before the reader
  // releases their measures. Nothing is reported; the scene loads a segment next.
  notesSong_.clear();
  pending::empty(notesToEnding_);
  group_.clear();
  followUp_.clear();
  curNoteIndex_ = 0;
  playing_ = false;
  curTime_ = segmentStart_ = segmentEnd_ = 0;
  ++epoch_;
}

void StavePlayer::setPreDetectBeat(float beat) { MusicXMLParser::getInstance()->setPreDetectTimes(beat); }

void StavePlayer::setRatioSpeed(float ratio) { ratioSpeed_ = ratio; }

void StavePlayer::start() { playing_ = true; }

void StavePlayer::pause() {
  playing_ = false;
  pausedTime_ = 0;
}

void StavePlayer::resume() { playing_ = true; }

bool StavePlayer::isNeedPlaying() const { return playing_ && (!isPractice() || notesToEnding_.empty()); }

void StavePlayer::reset() { rewind(); }

float StavePlayer::progress() const {
  return clampedProgress(curTime_ - segmentStart_, segmentEnd_ + preTimeS_ - segmentStart_);
}

bool StavePlayer::stillHeardBy(const StavePlayerDelegate* listener) {
  if (delegate_ == listener) return true;
  playing_ = false;
  return false;
}

void StavePlayer::rewind() {
  playing_ = false;
  curTime_ = segmentStart_;
  ++epoch_;
  if (StavePlayerDelegate* const listener = delegate_) {
    listener->onPracticePause(segmentStart_);
    if (stillHeardBy(listener)) listener->onProgressUpdate(0);
  }
  curNoteIndex_ = 0;
  pending::emptyTakingHintsBack(notesToEnding_, delegate_);
}

void StavePlayer::onPlayEnd() {
  if (isChallenge()) {
    // A challenge run stops where it ended, not rewound: the scene still
    // judges the notes left on its lane, and a Miss among them may take the
    // run back to that note (a life shield) or end it there.
    playing_ = false;
    ++epoch_;
    pending::emptyTakingHintsBack(notesToEnding_, delegate_);
    if (delegate_) delegate_->onPlayEnd(modePlay_);
    return;
  }
  rewind();
  if (delegate_) delegate_->onPlayEnd(modePlay_);
}

void StavePlayer::onTimer(float dt) {
  if (!playing_) {
    pausedTime_ += dt;
    return;
  }
  pausedTime_ = 0;
  // Nothing plays before a scene has chosen a mode.
  if (!isPractice() && !isChallenge()) return;
  // Practice: the clock waits while a due note is unplayed.
  if (isPractice() && !notesToEnding_.empty()) return;

  curTime_ += ratioSpeed_ * dt;
  if (StavePlayerDelegate* const listener = delegate_) {
    listener->onTimeUpdate(dt);
    if (!stillHeardBy(listener)) return;
    listener->onProgressUpdate(progress());
    if (!stillHeardBy(listener)) return;
  }

  const float t = songTime();
  if (!takeNextGroup(t)) return;
  if (isChallenge()) expireChallengeNotes(t);
}

bool StavePlayer::takeNextGroup(float t) {
  const long count = notesSong_.size();
  if (count == 0) return true;  // an empty segment never ends

  // Past the last note: the segment ends with the last note.
  if (curNoteIndex_ >= count) {
    if (t < notesSong_.back()->endTime) return true;
    onPlayEnd();
    return false;
  }

  // Rests are stepped over; a list that ends in rests ends after the last.
  SongBook* n = notesSong_.raw()[static_cast<size_t>(curNoteIndex_)];
  while (isRest(*n) && curNoteIndex_ + 1 < count) {
    ++curNoteIndex_;
    n = notesSong_.raw()[static_cast<size_t>(curNoteIndex_)];
  }
  if (isRest(*n)) {
    const float end = isPractice() ? n->endTime : n->endTime + kChallengeLateWindows * n->preDetectTime;
    if (t < end) return true;
    onPlayEnd();
    return false;
  }

  // Practice takes a note when it is due, a challenge when its window opens.
  const bool open = t >= n->startTime || (isChallenge() && t >= n->startTime - n->preDetectTime);
  if (!open) return true;
  // The group: n and the notes that start with it, rests left out.
  group_.clear();
  group_.push_back(n);
  long next = curNoteIndex_ + 1;
  for (; next < count; ++next) {
    SongBook* other = notesSong_.raw()[static_cast<size_t>(next)];
    if (!startsWithinChord(*n, *other)) break;
    if (!isRest(*other)) group_.push_back(other);
  }
  curNoteIndex_ = static_cast<int>(next);
  notesToPlay(group_);
  return true;
}

void StavePlayer::expireChallengeNotes(float t) {
  for (long i = 0; i < notesToEnding_.size();) {
    SongBook* note = notesToEnding_.raw()[static_cast<size_t>(i)];
    if (isAccompaniment(*note)) {
      if (t - note->startTime >= -static_cast<float>(kChordSpreadSeconds)) {
        engine::RetainScope keep(note);
        notesToEnding_.erase(i);
        if (StavePlayerDelegate* const listener = delegate_) {
          listener->playNote(note, true);
          if (!stillHeardBy(listener)) return;
        }
        continue;
      }
    } else {
      // A missed melody note leaves quietly: the note lane counts the Miss.
      const float closes = isFingerShake(*note) ? note->endTime + note->preDetectTime
                                                : note->startTime + kChallengeLateWindows * note->preDetectTime;
      if (t > closes) {
        notesToEnding_.erase(i);
        continue;
      }
    }
    ++i;
  }
}

void StavePlayer::notesToPlay(const std::vector<SongBook*>& group) {
  bool groupHasMelody = false;
  for (SongBook* r : group) groupHasMelody = groupHasMelody || !isAccompaniment(*r);

  const unsigned epoch = epoch_;
  // By index: the group is a reused list that nothing below may shorten, but
  // a stray call back into the player must not walk past its end.
  for (size_t i = 0; i < group.size(); ++i) {
    SongBook* r = group[i];
    // A report below may have moved the player; the rest of the group is void.
    if (epoch != epoch_) return;
    if (isChallenge()) {
      notesToEnding_.pushBack(r);
      continue;
    }
    if (!isPractice()) continue;
    if (!bothHands_ || !isAccompaniment(*r)) {
      // Wait for r with the clock exactly on its moment.
      notesToEnding_.pushBack(r);
      pause();
      curTime_ = r->startTime + preTimeS_;
      if (StavePlayerDelegate* const listener = delegate_) {
        listener->onPracticePause(curTime_);
        if (!stillHeardBy(listener) || epoch != epoch_) return;
        listener->onProgressUpdate(progress());
        if (!stillHeardBy(listener) || epoch != epoch_) return;
        listener->hintOn(r);
        if (!stillHeardBy(listener)) return;
      }
    } else if (groupHasMelody) {
      // Sounds when its melody note is hit.
      notesToEnding_.pushBack(r);
    } else if (StavePlayerDelegate* const listener = delegate_) {
      listener->playNote(r, true);
      if (!stillHeardBy(listener)) return;
    }
  }
}

float StavePlayer::onKeyDown(int string, bool shake, bool fromTouch) {
  if (fromTouch && !notesToEnding_.empty()) return judgePending(string, shake);
  return judgeAhead(string, shake);
}

TapType StavePlayer::judge(const SongBook& note) {
  float error;
  if (isChallenge()) {
    error = std::fabs(curTime_ - preTimeS_ - note.startTime);
  } else {
    error = std::fabs(curTime_ + pausedTime_ - preTimeS_ - note.startTime);
    pausedTime_ = 0;
  }
  return judgeRatio(practiceRatio(error, note.preDetectTime), kPracticeWindows);
}

void StavePlayer::reportNothingMatched(int string) {
  if (delegate_) delegate_->onNoteResult(nullptr, string, TapTypeNone);
}

float StavePlayer::judgePending(int string, bool shake) {
  // The first pending note on the string whose technique fits the input.
  long found = -1;
  for (long i = 0; i < notesToEnding_.size(); ++i) {
    const SongBook* note = notesToEnding_.raw()[static_cast<size_t>(i)];
    if (note->xian == string && isFingerShake(*note) == shake) {
      found = i;
      break;
    }
  }
  // A flower run is hit string by string: a later note of it waits its turn.
  if (found > 0 && isFlowerTechnique(notesToEnding_.raw()[static_cast<size_t>(found)]->skill) &&
      isFlowerTechnique(notesToEnding_.raw()[static_cast<size_t>(found - 1)]->skill)) {
    found = -1;
  }

  float result = 0;
  SongBook* judged = found >= 0 ? notesToEnding_.raw()[static_cast<size_t>(found)] : nullptr;
  engine::RetainScope keep(judged);
  if (judged) {
    const TapType type = judge(*judged);
    const unsigned epoch = epoch_;
    if (StavePlayerDelegate* const listener = delegate_) {
      listener->hintOff(judged);
      if (!stillHeardBy(listener)) return 0;
      listener->onNoteResult(judged, judged->xian, type);
      result = judged->durationTime;
      if (!stillHeardBy(listener)) return result;
    }
    // The scene may have rewound or sought the player from its report.
    if (epoch != epoch_) return result;
    if (bothHands_ && !soundAccompanimentWith(*judged)) return result;
    notesToEnding_.eraseObject(judged);
  }
  engine::log("notesToEnding->removeObjectsInArray count = %ld", notesToEnding_.size());

  const long left = bothHands_ ? pendingMelodyCount() : notesToEnding_.size();
  if (left > 0 || isChallenge()) return result;

  // Practice: the last awaited note was hit; the clock goes on.
  pending::empty(notesToEnding_);
  playing_ = true;
  if (StavePlayerDelegate* const listener = delegate_) {
    listener->onPracticePlay(curTime_);
    if (!stillHeardBy(listener)) return result;
  }
  if (!judged) reportNothingMatched(string);
  return result;
}

long StavePlayer::pendingMelodyCount() const {
  long count = 0;
  for (const SongBook* note : notesToEnding_) count += !isAccompaniment(*note) ? 1 : 0;
  return count;
}

bool StavePlayer::soundAccompanimentWith(const SongBook& judged) {
  const float t = songTime();
  if (isPractice()) {
    // Only the hit that completes its chord brings the accompaniment in.
    for (const SongBook* other : notesToEnding_) {
      if (other != &judged && !isAccompaniment(*other) && startsWithinChord(judged, *other) &&
          other->xian != judged.xian) {
        return true;
      }
    }
  }
  for (long i = 0; i < notesToEnding_.size();) {
    SongBook* note = notesToEnding_.raw()[static_cast<size_t>(i)];
    const bool belongs = isChallenge() ? t - note->startTime >= 0
                                       : note->startTime > judged.startTime - static_cast<float>(kChordSpreadSeconds);
    if (isAccompaniment(*note) && belongs) {
      engine::RetainScope keep(note);
      notesToEnding_.erase(i);
      if (StavePlayerDelegate* const listener = delegate_) {
        listener->playNote(note, true);
        if (!stillHeardBy(listener)) return false;
      }
      continue;
    }
    ++i;
  }
  return true;
}

float StavePlayer::judgeAhead(int string, bool shake) {
  const long count = notesSong_.size();
  if (curNoteIndex_ >= count || (!isPractice() && !isChallenge())) {
    reportNothingMatched(string);
    return 0;
  }

  // Rests never match; in a two-hand song the accompaniment before the next
  // melody note goes along with the hit.
  followUp_.clear();
  long first = curNoteIndex_;
  for (; first < count; ++first) {
    SongBook* note = notesSong_.raw()[static_cast<size_t>(first)];
    if (isRest(*note)) continue;
    if (!bothHands_ || !isAccompaniment(*note)) break;
    followUp_.push_back(note);
  }
  if (first >= count) {
    reportNothingMatched(string);
    return 0;
  }
  SongBook* n = notesSong_.raw()[static_cast<size_t>(first)];
  if (songTime() < n->startTime - n->preDetectTime) {
    reportNothingMatched(string);
    return 0;
  }

  // The first note of the group on the string is judged; the rest follow.
  SongBook* judged = nullptr;
  long next = first;
  for (; next < count; ++next) {
    SongBook* note = notesSong_.raw()[static_cast<size_t>(next)];
    if (!startsWithinChord(*n, *note)) break;
    if (isRest(*note)) continue;
    const bool matches = note->xian == string && (!isFingerShake(*note) || shake);
    if (matches && !judged) {
      judged = note;
    } else {
      followUp_.push_back(note);
    }
  }
  if (!judged) {
    reportNothingMatched(string);
    return 0;
  }

  curNoteIndex_ = static_cast<int>(next);
  const TapType type = judge(*judged);
  float result = 0;
  const unsigned epoch = epoch_;
  if (StavePlayerDelegate* const listener = delegate_) {
    listener->hintOn(judged);
    if (!stillHeardBy(listener)) return 0;
    listener->hintOff(judged);
    if (!stillHeardBy(listener)) return 0;
    listener->onNoteResult(judged, judged->xian, type);
    result = judged->durationTime;
    if (!stillHeardBy(listener)) return result;
  }
  if (epoch == epoch_) notesToPlay(followUp_);
  return result;
}

float StavePlayer::setCurNoteIndexTo(int index) {
  if (index < 0) {
    engine::log("StavePlayer::setCurNoteIndexTo: negative index %d", index);
    return curTime_;
  }
  if (index >= notesSong_.size()) return curTime_;
  const SongBook* note = notesSong_.raw()[static_cast<size_t>(index)];
  curNoteIndex_ = index;
  curTime_ = note->startTime + preTimeS_ - note->preDetectTime - kPlayerTickSeconds;
  ++epoch_;
  pending::emptyTakingHintsBack(notesToEnding_, delegate_);
  return curTime_;
}
