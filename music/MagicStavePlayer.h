#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/RefVector.h"
#include "engine/scene/Node.h"
#include "music/SongBook.h"
#include "music/SongTypes.h"

// What the magic practice scene hears from the magic player. The player
// never owns its listener and never deletes through this interface; a
// listener that goes away stops being the player's delegate by itself.
class MagicStavePlayerDelegate {
 public:
  virtual void onTimeUpdate(float dt) = 0;
  // Share of the segment played, 0 to 1.
  virtual void onProgressUpdate(float fraction) = 0;
  virtual void onNoteResult(SongBook* note, int string, TapType type) = 0;
  // Once when the segment has been played through.
  virtual void onPlayEnd() = 0;
  // The clock was set and stands still at time.
  virtual void onPracticePause(float time) = 0;
  // The awaited notes (or a run) were tapped; the clock goes on from time.
  virtual void onPracticePlay(float time) = 0;
  // A note of a tapped run plays by itself; flag is always false.
  virtual void playNote(SongBook* note, bool flag) = 0;
  // A note to tap; chord when it is one of several tapped together.
  virtual void hintOn(SongBook* note, bool chord) = 0;
  // A run to sweep, given whole.
  virtual void hintOnGliss(const engine::RefVector<SongBook>& notes) = 0;
  virtual void hintOff(SongBook* note) = 0;

 protected:
  ~MagicStavePlayerDelegate();
};

// The clock and judge of the magic practice: one per process, ticking every
// 0.016 s outside any scene. The clock waits at every melody note (or group
// of notes played with one finger movement) until the scene reports it
// tapped; a tapped run plays the rest of itself, one note per tick.
// Accompaniment notes are never played. There is no lead-in and no speed.
class MagicStavePlayer : public engine::Node {
 public:
  static MagicStavePlayer* getInstance();
  // The player when it has been made, else null; never makes it.
  static MagicStavePlayer* existingInstance();

  void setDelegate(MagicStavePlayerDelegate* delegate) { delegate_ = delegate; }
  MagicStavePlayerDelegate* getDelegate() const { return delegate_; }
  // Clears the delegate only when it is this one: for a listener going away.
  void removeDelegate(MagicStavePlayerDelegate* delegate);

  // Loads segment index (any index at or past the last segment loads the
  // whole song), links the notes played together and puts the clock on the
  // first note. A song without notes loads an empty segment that never ends.
  void setPara(int index);
  // Kept for the scene's symmetry with the practice player; nothing reads it.
  void setPreTimeS(float seconds) { preTimeS_ = seconds; }
  // Judging window of every note, in 1/256 quarter at the note's own tempo.
  void setPreDetectBeat(float beat);

  float getCurTime() const { return curTime_; }
  const engine::RefVector<SongBook>& getNotesSong() const { return notesSong_; }
  int8_t getXianMinRightOnly() const { return xianMinRightOnly_; }
  int8_t getXianNumRightOnly() const { return xianNumRightOnly_; }

  void start();
  // Only the playing flag: the timer itself never stops.
  void pause() override;
  void resume() override;
  // Playing and not waiting for a note.
  bool isNeedPlaying() const;
  // Stops and rewinds to the segment's start, taking every hint back.
  void reset();

  // Judges a tapped note; returns its length in seconds, or 0 when nothing
  // is pending or no delegate is set.
  float onKeyDown(SongBook* note);

  // The tick.
  void onTimer(float dt);

  // Links each note to the notes played with it in one movement (indices
  // into the loaded notes); run by setPara.
  void sortMagicNotes();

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
  MagicStavePlayer();
  void scheduleTimer();
  void dropSong();

  float progress() const;
  void notesToPlay(const std::vector<SongBook*>& group);
  void onPlayEnd();
  void rewind();
  // Step 5 of the tick: what the due melody note at curNoteIndex becomes.
  void takeDueNote(SongBook* n);
  void playByItself(SongBook* n);
  // A report may end the scene that hears it, and with it the delegate: true
  // while listener is still the delegate. When it has gone the player stops
  // where it stands and reports nothing more of the step.
  bool stillHeardBy(const MagicStavePlayerDelegate* listener);

  MagicStavePlayerDelegate* delegate_ = nullptr;
  ModeHand modeHand_ = ModeHandMelody;
  bool bothHands_ = false;
  engine::RefVector<SongBook> notesSong_;
  engine::RefVector<SongBook> notesToEnding_;
  int curNoteIndex_ = 0;
  int8_t xianMinRightOnly_ = 99;
  int8_t xianMaxRightOnly_ = 0;
  int8_t xianNumRightOnly_ = 0;
  bool playing_ = false;
  float preTimeS_ = 0;
  float curTime_ = 0;
  float segmentStart_ = 0;
  float segmentEnd_ = 0;
  float pausedTime_ = 0;

  // Bumped whenever the segment is loaded or rewound, so that a judgement
  // whose report made the scene move the player stops there.
  unsigned epoch_ = 0;
  // Reused lists: a tick must not allocate.
  std::vector<SongBook*> group_;
  engine::RefVector<SongBook> glissGroup_;
};
