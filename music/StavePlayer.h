#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/RefVector.h"
#include "engine/scene/Node.h"
#include "music/SongBook.h"
#include "music/SongTypes.h"

// What the practice and challenge play scene hears from the player. The
// player never owns its listener and never deletes through this interface;
// a listener that goes away stops being the player's delegate by itself.
class StavePlayerDelegate {
 public:
  // Every tick while the clock advances, with the real time of the tick.
  virtual void onTimeUpdate(float dt) = 0;
  // Share of the segment played, 0 to 1.
  virtual void onProgressUpdate(float fraction) = 0;
  // After each judged tap; a null note and type 0 when a tap matched nothing.
  virtual void onNoteResult(SongBook* note, int string, TapType type) = 0;
  // Once when the segment has been played through.
  virtual void onPlayEnd(ModePlay mode) = 0;
  // The clock was set and stands still at time.
  virtual void onPracticePause(float time) = 0;
  // Practice: the awaited notes were hit and the clock goes on from time.
  virtual void onPracticePlay(float time) = 0;
  // An accompaniment note sounds by itself; flag is always true.
  virtual void playNote(SongBook* note, bool flag) = 0;
  virtual void hintOn(SongBook* note) = 0;
  virtual void hintOff(SongBook* note) = 0;

 protected:
  ~StavePlayerDelegate();
};

// The clock and judge of the practice and challenge play: one per process,
// ticking every 0.016 s for the life of the process outside any scene.
// In practice (ModePlay 1) the clock stops at each group of notes that falls
// due until they are hit; in a challenge (ModePlay 2) it runs on, notes are
// open from their window's start until they expire, and accompaniment notes
// sound on time by themselves. Scenes drive it only through these calls, on
// the engine's thread.
class StavePlayer : public engine::Node {
 public:
  static StavePlayer* getInstance();
  // The player when it has been made, else null; never makes it.
  static StavePlayer* existingInstance();

  // Null detaches. Always puts the speed back to 1.0.
  void setDelegate(StavePlayerDelegate* delegate);
  StavePlayerDelegate* getDelegate() const { return delegate_; }
  // Clears the delegate only when it is this one: for a listener going away.
  void removeDelegate(StavePlayerDelegate* delegate);

  // Loads segment index of the song the reader holds (any index at or past
  // the last segment loads the whole song) and puts the clock on its first
  // note. A song without notes loads an empty segment that never ends.
  void setPara(int index);
  // Rewinds like reset, then sets the mode.
  void setModePlay(ModePlay mode);
  ModePlay getModePlay() const { return modePlay_; }
  // Lead-in: the clock runs this far ahead of song time.
  void setPreTimeS(float seconds);
  // Judging window of every note of the song, in 1/256 quarter at the note's
  // own tempo.
  void setPreDetectBeat(float beat);
  // Clock seconds per real second.
  void setRatioSpeed(float ratio);
  float getRatioSpeed() const { return ratioSpeed_; }

  float getCurTime() const { return curTime_; }
  float getTotalTime() const { return segmentEnd_ + preTimeS_; }
  const engine::RefVector<SongBook>& getNotesSong() const { return notesSong_; }
  int8_t getXianMinRightOnly() const { return xianMinRightOnly_; }
  int8_t getXianNumRightOnly() const { return xianNumRightOnly_; }

  void start();
  // Only the playing flag: the timer itself never stops.
  void pause() override;
  void resume() override;
  // Playing, and in practice not waiting for a note.
  bool isNeedPlaying() const;
  // Stops and rewinds to the segment's start, taking every hint back.
  void reset();

  // Judges a pluck (shake false) or the start of a finger shake on a string;
  // returns the judged note's length in seconds, or 0. fromTouch false skips
  // the pending notes and looks at the next group only.
  float onKeyDown(int string, bool shake, bool fromTouch);
  // Puts the clock just before the window of note index opens, dropping
  // every pending note; returns the clock.
  float setCurNoteIndexTo(int index);

  // The tick.
  void onTimer(float dt);

  // Back to the state of a fresh process (a test harness resets the
  // scheduler, which drops the timer).
  void resetForTests();

  // Read-outs for tests and benchmarks.
  const engine::RefVector<SongBook>& pendingNotes() const { return notesToEnding_; }
  int getCurNoteIndex() const { return curNoteIndex_; }
  bool isPlaying() const { return playing_; }
  float getPausedTime() const { return pausedTime_; }
  float getPreTimeS() const { return preTimeS_; }
  ModeHand getModeHand() const { return modeHand_; }
  bool isBothHands() const { return bothHands_; }

 private:
  StavePlayer();
  void scheduleTimer();
  void dropSong();

  bool isPractice() const { return modePlay_ == ModePlayPractice; }
  bool isChallenge() const { return modePlay_ == ModePlayChallenge; }
  float songTime() const { return curTime_ - preTimeS_; }
  float progress() const;

  // The tick looks at the next note and hands over at most one group; false
  // when the segment has ended.
  bool takeNextGroup(float t);
  // The tick's two internal steps. The end rewinds a practice run; a
  // challenge run stops where it ended.
  void notesToPlay(const std::vector<SongBook*>& group);
  void onPlayEnd();
  void rewind();
  void expireChallengeNotes(float t);

  // Path A: notes are pending. Path B: a hit ahead of the clock.
  float judgePending(int string, bool shake);
  float judgeAhead(int string, bool shake);
  TapType judge(const SongBook& note);
  // False when the listener went away while an accompaniment note sounded.
  bool soundAccompanimentWith(const SongBook& judged);
  long pendingMelodyCount() const;
  void reportNothingMatched(int string);
  // A report may end the scene that hears it, and with it the delegate: true
  // while listener is still the delegate. When it has gone the player stops
  // where it stands and reports nothing more of the step.
  bool stillHeardBy(const StavePlayerDelegate* listener);

  StavePlayerDelegate* delegate_ = nullptr;
  ModePlay modePlay_ = ModePlayNone;
  ModeHand modeHand_ = ModeHandMelody;
  bool bothHands_ = false;
  engine::RefVector<SongBook> notesSong_;
  engine::RefVector<SongBook> notesToEnding_;
  int curNoteIndex_ = 0;
  int8_t xianMinRightOnly_ = 99;
  int8_t xianMaxRightOnly_ = 0;
  int8_t xianNumRightOnly_ = 0;
  bool playing_ = false;
  float ratioSpeed_ = 1.0f;
  float preTimeS_ = 0;
  float curTime_ = 0;
  float segmentStart_ = 0;
  float segmentEnd_ = 0;
  float pausedTime_ = 0;

  // Bumped whenever the segment is loaded, rewound or sought, so that a
  // judgement whose report made the scene move the player stops there.
  unsigned epoch_ = 0;
  // Reused group lists: a tick must not allocate.
  std::vector<SongBook*> group_;
  std::vector<SongBook*> followUp_;
};
