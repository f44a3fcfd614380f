#pragma once

// The song a score view shows: notes written straight into the MusicXML
// reader (which the score view reads, never a file), with one measure in a
// chosen key. The reader is emptied again when the song goes.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "music/SongBook.h"
#include "music/SongMeasure.h"
#include "tests/app/AppTestBed.h"
#include "tests/app/SentRequests.h"

class CategorySong;
class TanvelStaffScene;

namespace stafftest {

struct NoteSpec {
  int midi;  // 0: a rest
  int xian;
  float start;
  float end;
  const char* skill = "";
};

class ReaderSong {
 public:
  ReaderSong(std::initializer_list<NoteSpec> notes, int fifths = 2);
  ~ReaderSong();
  ReaderSong(const ReaderSong&) = delete;
  ReaderSong& operator=(const ReaderSong&) = delete;

  SongBook* at(long index) const;
  SongMeasure* measure() const { return measure_; }

 private:
  SongMeasure* measure_;
};

// Empties the reader's song.
void clearReader();

using tanvel::testing::SentRequest;

// The score view pushed over a plain first scene, on the scripted host, with
// the guide already seen (unless a test says otherwise). Frames last 0.016 s,
// the demonstration's own tick.
class StaffSceneTest : public ::testing::Test {
 protected:
  static constexpr float kFrame = 0.016f;

  StaffSceneTest();
  ~StaffSceneTest() override;

  // A song with these ids; the scene copies it.
  static CategorySong* makeSong(const std::string& puId = "", const std::string& songId = "42",
                                const std::string& courseId = "0", int favorite = 0);
  // Pushes the score view of the song (the default one when null) and lets it enter.
  TanvelStaffScene* open(CategorySong* song = nullptr);
  // The score view on top, or null.
  static TanvelStaffScene* staff();
  void tick(int frames = 1, float dt = kFrame) { bed.step(frames, dt); }
  // Frames until the condition holds (at most `limit`); false when it never does.
  template <class Condition>
  bool tickUntil(Condition condition, int limit = 1000) {
    for (int i = 0; i < limit; ++i) {
      if (condition()) return true;
      tick();
    }
    return condition();
  }
  // The voices started since the last call: "playSimple(sample, pitch, volume, tremolo)".
  std::vector<std::string> takeVoices();
  std::vector<std::string> toasts() const;
  std::vector<SentRequest> sent() const;
  void answer(const SentRequest& request, const std::string& body);
  void failTransport(const SentRequest& request);
  void logIn(int user) { bed.hostSays("getUserId", engine::JniArg(user)); }

  tanvel::testing::AppTestBed bed;

 private:
  size_t voicesSeen_ = 0;
};

}  // namespace stafftest
