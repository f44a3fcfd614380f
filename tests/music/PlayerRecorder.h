#pragma once

#include <string>
#include <vector>

#include "engine/base/RefVector.h"
#include "music/MagicStavePlayer.h"
#include "music/StavePlayer.h"

// Delegates for the player tests: every report is kept in order, with the
// note named by its index in the player's loaded notes.
struct PlayerEvent {
  std::string name;
  int note = -1;    // index in the loaded notes; -1 for none
  float value = 0;  // the time, fraction or dt passed
  int extra = 0;    // string, type, mode, flag or chord, as the report has
};

class PlayerRecording {
 public:
  explicit PlayerRecording(const engine::RefVector<SongBook>& notes) : notes_(notes) {}

  std::vector<PlayerEvent> events;

  // The reports except the per-tick time and progress updates, as
  // "hintOn 3", "onNoteResult 3 Perfect", "onNoteResult - 0", "playNote 4",
  // "onPlayEnd 1", "onPracticePause", "onPracticePlay", "hintOnGliss 0-5".
  std::vector<std::string> trace() const { return traceFrom(0); }
  // The same since the last call, then forgets them.
  std::vector<std::string> take();
  int count(const std::string& name) const;
  // Judged results only (notes that were matched), by type.
  int results(TapType type) const;
  void clear() {
    events.clear();
    taken_ = 0;
  }

 protected:
  void record(const char* name, const SongBook* note, float value, int extra);
  int indexOf(const SongBook* note) const;
  std::vector<std::string> traceFrom(size_t first) const;

 private:
  const engine::RefVector<SongBook>& notes_;
  size_t taken_ = 0;
};

class StaveRecorder : public StavePlayerDelegate, public PlayerRecording {
 public:
  StaveRecorder() : PlayerRecording(StavePlayer::getInstance()->getNotesSong()) {}
  virtual ~StaveRecorder() = default;

  void onTimeUpdate(float dt) override { record("onTimeUpdate", nullptr, dt, 0); }
  void onProgressUpdate(float fraction) override { record("onProgressUpdate", nullptr, fraction, 0); }
  void onNoteResult(SongBook* note, int string, TapType type) override;
  void onPlayEnd(ModePlay mode) override { record("onPlayEnd", nullptr, 0, mode); }
  void onPracticePause(float time) override { record("onPracticePause", nullptr, time, 0); }
  void onPracticePlay(float time) override { record("onPracticePlay", nullptr, time, 0); }
  void playNote(SongBook* note, bool flag) override { record("playNote", note, 0, flag); }
  void hintOn(SongBook* note) override { record("hintOn", note, 0, 0); }
  void hintOff(SongBook* note) override { record("hintOff", note, 0, 0); }
};

class MagicRecorder : public MagicStavePlayerDelegate, public PlayerRecording {
 public:
  MagicRecorder() : PlayerRecording(MagicStavePlayer::getInstance()->getNotesSong()) {}
  virtual ~MagicRecorder() = default;

  void onTimeUpdate(float dt) override { record("onTimeUpdate", nullptr, dt, 0); }
  void onProgressUpdate(float fraction) override { record("onProgressUpdate", nullptr, fraction, 0); }
  void onNoteResult(SongBook* note, int string, TapType type) override;
  void onPlayEnd() override { record("onPlayEnd", nullptr, 0, 0); }
  void onPracticePause(float time) override { record("onPracticePause", nullptr, time, 0); }
  void onPracticePlay(float time) override { record("onPracticePlay", nullptr, time, 0); }
  void playNote(SongBook* note, bool flag) override { record("playNote", note, 0, flag); }
  void hintOn(SongBook* note, bool chord) override { record("hintOn", note, 0, chord); }
  void hintOnGliss(const engine::RefVector<SongBook>& notes) override;
  void hintOff(SongBook* note) override { record("hintOff", note, 0, 0); }
};

const char* tapTypeName(int type);
