#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "tests/music/PlayerFixture.h"

// Songs at 120 to the quarter unless a test says otherwise, so every window
// (beat 256) is 0.5 s. player_run.xml: 0 C5 at 0, 1 D5 at 0.5, 2 rest,
// 3 E5 and 4 G5 at 1.5, 5 a finger shake 2.0-3.0, 6 C6 at 3.0, 7 a closing
// rest to 4.0. player_two_hands.xml: 0 E5 and 1 G5 over 2 the bass C3 at 0,
// 3 C5 at 0.5, 6 the bass G2 alone at 1.0.

namespace {

using score::attributes;
using score::note;
using score::rest;
using score::technique;

using StavePlayerJudgementTest = StavePlayerFixture;
using Trace = std::vector<std::string>;

const std::string kOneNote = score::song({attributes(1, 0) + note("C", 5, 1)});
// A half rest, then the note at 1.0 s, and one more so that the song does not
// end with it.
const std::string kNoteAfterRest = score::song({attributes(1, 0) + rest(2) + note("C", 5, 1) + note("D", 5, 2)});

TEST_F(StavePlayerJudgementTest, PracticeJudgesTheTimeTakenAfterTheClockStopped) {
  struct Case {
    float offset;
    TapType type;
  };
  // Window 0.5 s: ratios 0.2, 0.6 and 1.0 are the edges. The ratio is a
  // single-precision value compared with 0.2 and 0.6 in double precision,
  // so the single-precision 0.2 and 0.6 already fall into the next band.
  const Case cases[] = {
      {0.0f, TapTypePerfect},  {0.09f, TapTypePerfect}, {0.0999f, TapTypePerfect}, {0.1f, TapTypeGreat},
      {0.25f, TapTypeGreat},   {0.2999f, TapTypeGreat}, {0.3f, TapTypeGood},       {0.45f, TapTypeGood},
      {0.5f, TapTypeGood},     {0.5001f, TapTypeMiss},  {0.55f, TapTypeMiss},      {3.0f, TapTypeMiss},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    load(kOneNote, ModePlayPractice);
    player->start();
    untilPending();
    if (c.offset > 0) wait(c.offset);
    EXPECT_FLOAT_EQ(pluck(0), 0.5f);  // the note's length
    EXPECT_EQ(recorder.take(), (Trace{"onPracticePause", "hintOn 0", "hintOff 0",
                                      std::string("onNoteResult 0 ") + tapTypeName(c.type), "onPracticePlay"}));
    EXPECT_EQ(recorder.events.back().name, "onPracticePlay");
    EXPECT_TRUE(player->isPlaying());
  }
}

TEST_F(StavePlayerJudgementTest, EarlyHitsAreJudgedFromTheWindowsOpening) {
  struct Case {
    ModePlay mode;
    float early;  // seconds before the note's start
    TapType type;
  };
  const Case cases[] = {
      {ModePlayPractice, 0.09f, TapTypePerfect},  {ModePlayPractice, 0.25f, TapTypeGreat},
      {ModePlayPractice, 0.45f, TapTypeGood},     {ModePlayPractice, 0.55f, TapTypeNone},
      {ModePlayChallenge, 0.09f, TapTypePerfect}, {ModePlayChallenge, 0.25f, TapTypeGreat},
      {ModePlayChallenge, 0.45f, TapTypeGood},    {ModePlayChallenge, 0.55f, TapTypeNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", " << c.early << " s early");
    load(kNoteAfterRest, c.mode);
    player->start();
    wait(1.0f - c.early);
    const int index = player->getCurNoteIndex();
    const float result = pluck(1);
    if (c.type == TapTypeNone) {
      // Before the window opens nothing is judged and nothing moves.
      EXPECT_EQ(result, 0.0f);
      EXPECT_EQ(recorder.take(), Trace{"onNoteResult - None"});
      EXPECT_EQ(player->getCurNoteIndex(), index);
      continue;
    }
    EXPECT_FLOAT_EQ(result, 0.5f);
    const std::string judged = std::string("onNoteResult 1 ") + tapTypeName(c.type);
    // Practice: the note was not due yet, so it is hinted and taken back at
    // once, and nothing is awaited. Challenge: already pending, judged there.
    const Trace expected =
        c.mode == ModePlayPractice ? Trace{"hintOn 1", "hintOff 1", judged} : Trace{"hintOff 1", judged};
    EXPECT_EQ(recorder.take(), expected);
    EXPECT_TRUE(player->pendingNotes().empty());
    EXPECT_TRUE(player->isNeedPlaying());
  }
}

TEST_F(StavePlayerJudgementTest, ChallengeJudgesTheDistanceFromTheRunningClock) {
  struct Case {
    float late;
    TapType type;
  };
  const Case cases[] = {{0.05f, TapTypePerfect}, {0.25f, TapTypeGreat}, {0.4f, TapTypeGood}, {0.55f, TapTypeMiss}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.late);
    load(kNoteAfterRest, ModePlayChallenge);
    player->start();
    wait(0.5f);  // the window opens: pending
    ASSERT_TRUE(isPending(1));
    wait(0.5f + c.late);
    ASSERT_TRUE(isPending(1));
    pluck(1);
    EXPECT_EQ(recorder.take().back(), std::string("onNoteResult 1 ") + tapTypeName(c.type));
    // The clock never waited and still runs.
    EXPECT_TRUE(player->isPlaying());
    EXPECT_NEAR(songTime(), 1.0f + c.late, 1e-4f);
  }
}

TEST_F(StavePlayerJudgementTest, NoteWithoutAWindowIsAlwaysAMiss) {
  load(kOneNote, ModePlayPractice, 0, /*beat=*/0);
  player->start();
  untilPending();
  pluck(0);  // right on time
  EXPECT_EQ(recorder.results(TapTypeMiss), 1);
}

TEST_F(StavePlayerJudgementTest, FingerShakeMatchesOnlyAShakeWhileItIsPending) {
  const std::string shakeNote = score::song({attributes(1, 0) + technique("Finger shake") + note("C", 5, 2)});
  struct Case {
    const char* name;
    std::string xml;
    bool pendingShake;
    bool inputShake;
    bool judged;
  };
  const Case cases[] = {
      {"pending shake, pluck", shakeNote, true, false, false},
      {"pending shake, shake", shakeNote, true, true, true},
      {"pending plain note, shake", kOneNote, true, true, false},
      {"pending plain note, pluck", kOneNote, true, false, true},
      // Ahead of the clock any input matches a plain note of the next group.
      {"next group plain note, shake", kNoteAfterRest, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    load(c.xml, ModePlayPractice);
    player->start();
    const int index = c.pendingShake ? 0 : 1;
    if (c.pendingShake) {
      untilPending();
    } else {
      wait(0.8f);
    }
    recorder.take();
    const float result = player->onKeyDown(stringOf(index), c.inputShake, true);
    if (c.judged) {
      EXPECT_FLOAT_EQ(result, noteAt(index)->durationTime);
      EXPECT_EQ(recorder.results(TapTypePerfect) + recorder.results(TapTypeGreat), 1);
    } else {
      // Dropped silently while the note still waits.
      EXPECT_EQ(result, 0.0f);
      EXPECT_EQ(recorder.take(), Trace{});
      EXPECT_TRUE(isPending(index));
    }
  }
}

TEST_F(StavePlayerJudgementTest, PendingNotesAreScannedInOrderAndFlowerRunsHitStringByString) {
  // Two notes on one string, both open in a challenge: the earlier is judged
  // first even though the later lies nearer the clock.
  load(score::song({attributes(1, 0) + note("C", 5, 1) + note("C", 5, 1)}), ModePlayChallenge, 1.0f);
  player->start();
  untilSongTime(0.3f);
  ASSERT_EQ(player->pendingNotes().size(), 2);
  pluck(0);
  EXPECT_EQ(recorder.take(), (Trace{"hintOff 0", "onNoteResult 0 Good"}));

  // "Flower front" on an eighth note: four run notes on the four strings
  // above it, 1/32 s apart, then the note itself, all open together.
  load(score::song({attributes(2, 0) + note("C", 5, 2) + technique("Flower front") + note("E", 5, 1)}),
       ModePlayChallenge, 1.0f);
  player->start();
  untilSongTime(0.2f);
  ASSERT_EQ(player->pendingNotes().size(), 6);
  const int main = 5;
  ASSERT_EQ(noteAt(main)->skill, "Flower front");
  recorder.take();
  // Only the first pending note of the run can be hit.
  for (const int later : {main, 4, 3, 2}) player->onKeyDown(stringOf(later), false, true);
  EXPECT_EQ(recorder.take(), Trace{});
  for (const int next : {1, 2, 3, 4, main}) player->onKeyDown(stringOf(next), false, true);
  const Trace trace = recorder.take();
  ASSERT_EQ(trace.size(), 10u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(trace[static_cast<size_t>(2 * i)], "hintOff " + std::to_string(i + 1));
  }
  EXPECT_TRUE(isPending(0));  // the note before the run is untouched
}

TEST_F(StavePlayerJudgementTest, EarlyHitOnAChordJudgesItsStringAndAwaitsTheRest) {
  load(score::song({attributes(1, 0) + rest(2) + note("C", 5, 1) + note("E", 5, 1, "<chord/>") +
                    note("A", 5, 1, "<chord/>")}),
       ModePlayPractice, 1.0f);
  player->start();
  untilSongTime(0.8f);
  pluck(2);  // the middle string, 0.2 s early
  EXPECT_EQ(recorder.take(), (Trace{"hintOn 2", "hintOff 2", "onNoteResult 2 Great", "onPracticePause", "hintOn 1",
                                    "onPracticePause", "hintOn 3"}));
  // The clock jumps to the chord's moment and waits for the other two.
  EXPECT_EQ(player->getCurTime(), 1.0f + 1.0f);
  EXPECT_FALSE(player->isPlaying());
  EXPECT_EQ(player->getCurNoteIndex(), 4);
  EXPECT_EQ(player->pendingNotes().size(), 2);
}

TEST_F(StavePlayerJudgementTest, EarlyHitsStepOverRestsAndHandEachNoteOverOnce) {
  // C5 at 0, a rest at 0.5, D5 at 1.0: once C5 is hit the next note to look
  // at is the rest, which lies on string 0 and must never match.
  const std::string restBetween = score::song({attributes(1, 0) + note("C", 5, 1) + rest(1) + note("D", 5, 1)});
  struct Case {
    const char* name;
    bool onRestString;
    TapType type;
  };
  const Case cases[] = {{"tap on string 0", true, TapTypeNone}, {"tap on the next note", false, TapTypeGreat}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    load(restBetween, ModePlayPractice);
    player->start();
    untilPending();
    pluck(0);
    untilSongTime(0.75f);
    recorder.take();
    player->onKeyDown(c.onRestString ? 0 : stringOf(2), false, true);
    const Trace trace = recorder.take();
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.back(), c.type == TapTypeNone ? "onNoteResult - None"
                                                  : std::string("onNoteResult 2 ") + tapTypeName(c.type));
  }

  // At 60 to the quarter and 100 divisions: a note at 1.00, a rest at 1.01,
  // a note on another string at 1.02 and one more on the first string at
  // 1.015, all one group. The first match is judged; the rest follow, once.
  load(score::song({attributes(100, 0) + score::tempo(60) + rest(100) + note("C", 5, 1) + rest(1) + note("D", 5, 1) +
                    note("C", 5, 1, "<chord/>") + note("G", 5, 100)}),
       ModePlayPractice);
  ASSERT_EQ(noteCount(), 6);
  ASSERT_EQ(stringOf(1), stringOf(4));
  player->start();
  untilSongTime(0.8f);
  pluck(1);
  EXPECT_EQ(player->getCurNoteIndex(), 5);  // one past the walk, the rest included
  EXPECT_EQ(player->pendingNotes().size(), 2);
  EXPECT_TRUE(isPending(3));
  EXPECT_TRUE(isPending(4));
  pluck(3);
  pluck(4);
  untilPending();
  pluck(5);
  for (int frame = 0; frame < 200 && recorder.count("onPlayEnd") == 0; ++frame) harness.step();
  EXPECT_EQ(recorder.count("onPlayEnd"), 1);
  int hints = 0;
  for (const PlayerEvent& e : recorder.events) hints += e.name == "hintOn" && (e.note == 3 || e.note == 4) ? 1 : 0;
  EXPECT_EQ(hints, 2);
}

TEST_F(StavePlayerJudgementTest, TwoHandPracticeSoundsTheAccompanimentWhenTheChordIsComplete) {
  load(score::fixture("player_two_hands.xml"), ModePlayPractice, 1.0f);
  player->start();
  untilPending();
  EXPECT_EQ(recorder.take(), (Trace{"onPracticePause", "hintOn 0", "onPracticePause", "hintOn 1"}));
  EXPECT_TRUE(isPending(2));  // waits with the chord, without a hint

  pluck(0);
  EXPECT_EQ(recorder.take(), (Trace{"hintOff 0", "onNoteResult 0 Perfect"}));
  pluck(1);
  EXPECT_EQ(recorder.take(), (Trace{"hintOff 1", "onNoteResult 1 Perfect", "playNote 2", "onPracticePlay"}));
  EXPECT_TRUE(player->pendingNotes().empty());

  // A pluck on the bass string while the next melody note waits is not the
  // melody note: it is dropped.
  untilPending();
  player->onKeyDown(stringOf(2), false, true);
  pluck(3);
  EXPECT_EQ(recorder.take(), (Trace{"onPracticePause", "hintOn 3", "hintOff 3", "onNoteResult 3 Perfect",
                                    "onPracticePlay"}));
}

TEST_F(StavePlayerJudgementTest, SeekingPutsTheClockJustBeforeTheWindowAndDropsThePending) {
  for (const ModePlay mode : {ModePlayPractice, ModePlayChallenge}) {
    SCOPED_TRACE(mode);
    load(score::fixture("player_run.xml"), mode, 1.0f);
    player->start();
    if (mode == ModePlayPractice) {
      untilPending();
      pluck(0);
      untilPending();
      pluck(1);
      untilPending();
    } else {
      untilSongTime(1.05f);
    }
    ASSERT_TRUE(isPending(3));
    const bool wasPlaying = player->isPlaying();
    recorder.take();

    const float t = player->setCurNoteIndexTo(1);
    EXPECT_FLOAT_EQ(t, 0.5f + 1.0f - 0.5f - 0.016f);
    EXPECT_EQ(player->getCurTime(), t);
    EXPECT_EQ(player->getCurNoteIndex(), 1);
    const Trace trace = recorder.take();
    EXPECT_FALSE(trace.empty());
    for (const std::string& line : trace) EXPECT_EQ(line.rfind("hintOff ", 0), 0u) << line;
    EXPECT_TRUE(player->pendingNotes().empty());
    EXPECT_EQ(player->isPlaying(), wasPlaying);

    // Out of range: nothing changes.
    EXPECT_EQ(player->setCurNoteIndexTo(8), t);
    EXPECT_EQ(player->getCurNoteIndex(), 1);

    // Challenge takes the note at the next tick; practice a window later.
    player->resume();
    harness.step();
    if (mode == ModePlayChallenge) {
      EXPECT_TRUE(isPending(1));
    } else {
      EXPECT_TRUE(player->pendingNotes().empty());
      untilPending();
      EXPECT_TRUE(isPending(1));
      EXPECT_EQ(player->getCurTime(), 0.5f + 1.0f);
    }
  }
}

TEST_F(StavePlayerJudgementTest, WithoutADelegateTheListsStillMoveButNothingIsReturned) {
  load(kOneNote, ModePlayPractice);
  player->setDelegate(nullptr);
  player->start();
  untilPending();
  EXPECT_EQ(pluck(0), 0.0f);
  EXPECT_TRUE(player->pendingNotes().empty());
  EXPECT_TRUE(player->isPlaying());
  EXPECT_TRUE(recorder.events.empty());
}

TEST_F(StavePlayerJudgementTest, ALeavingSceneClearsOnlyItsOwnDelegate) {
  StaveRecorder other;
  player->removeDelegate(&other);
  EXPECT_EQ(player->getDelegate(), &recorder);
  player->removeDelegate(&recorder);
  EXPECT_EQ(player->getDelegate(), nullptr);

  // A scene freed in the middle of a run without clearing itself: the
  // player's ticks, judgements and rewinds that follow never reach it.
  load(score::fixture("player_run.xml"), ModePlayChallenge);
  auto* gone = new StaveRecorder;
  player->setDelegate(gone);
  player->start();
  untilPending();
  delete gone;
  EXPECT_EQ(player->getDelegate(), nullptr);
  pluck(0);
  harness.step(300);
  player->reset();

  // Another listener going away leaves the delegate alone.
  player->setDelegate(&recorder);
  { StaveRecorder passing; }
  EXPECT_EQ(player->getDelegate(), &recorder);
}

// A scene that rewinds the player from inside its report (the challenge's
// life shield seeks back to a missed note) must not see the player resume.
class SeekingRecorder : public StaveRecorder {
 public:
  void onNoteResult(SongBook* note, int string, TapType type) override {
    StaveRecorder::onNoteResult(note, string, type);
    if (note && type == TapTypeMiss) StavePlayer::getInstance()->setCurNoteIndexTo(0);
  }
};

TEST_F(StavePlayerJudgementTest, ASeekFromInsideTheReportEndsTheJudgement) {
  SeekingRecorder seeking;
  load(score::fixture("player_run.xml"), ModePlayPractice, 1.0f);
  player->setDelegate(&seeking);
  player->start();
  untilPending();
  wait(0.8f);
  pluck(0);  // a Miss: the scene seeks back to note 0
  // The judged note was still pending when the scene sought: its hint goes
  // once more with the rest of the pending list, and nothing resumes.
  EXPECT_EQ(seeking.take(), (Trace{"onPracticePause", "hintOn 0", "hintOff 0", "onNoteResult 0 Miss", "hintOff 0"}));
  EXPECT_FALSE(player->isPlaying());
  EXPECT_EQ(seeking.count("onPracticePlay"), 0);
  EXPECT_TRUE(player->pendingNotes().empty());
  EXPECT_EQ(player->getCurNoteIndex(), 0);
  player->setDelegate(&recorder);
}

// The scripted practice run: every judgement band, a chord, an early hit, a
// shake with a stray pluck, and the end report.
TEST_F(StavePlayerJudgementTest, ScriptedPracticeRunGivesTheJudgementsAndTheEnd) {
  load(score::fixture("player_run.xml"), ModePlayPractice, 1.0f);
  player->start();

  untilPending();
  wait(0.05f);
  EXPECT_FLOAT_EQ(pluck(0), 0.5f);  // 0.05 s late: Perfect
  untilSongTime(0.3f);
  EXPECT_FLOAT_EQ(pluck(1), 0.5f);  // 0.2 s early: Great
  untilPending();
  wait(0.4f);
  pluck(4);  // 0.4 s late: Good
  pluck(3);  // the wait was counted once: Perfect
  untilPending();
  wait(0.2f);
  EXPECT_EQ(pluck(5), 0.0f);  // a pluck does not play a shake
  wait(0.15f);
  EXPECT_FLOAT_EQ(shake(5), 1.0f);  // 0.35 s: Good, and rings for its length
  untilPending();
  wait(0.6f);
  pluck(6);  // too late: Miss
  for (int frame = 0; frame < 200 && recorder.count("onPlayEnd") == 0; ++frame) harness.step();

  EXPECT_EQ(recorder.results(TapTypePerfect), 2);
  EXPECT_EQ(recorder.results(TapTypeGreat), 1);
  EXPECT_EQ(recorder.results(TapTypeGood), 2);
  EXPECT_EQ(recorder.results(TapTypeMiss), 1);
  EXPECT_EQ(recorder.count("onNoteResult"), 6);
  EXPECT_EQ(recorder.count("hintOn"), 6);
  EXPECT_EQ(recorder.count("hintOff"), 6);
  EXPECT_EQ(recorder.count("onPlayEnd"), 1);
  EXPECT_EQ(recorder.events.back().name, "onPlayEnd");
  EXPECT_EQ(recorder.events.back().extra, ModePlayPractice);
  EXPECT_EQ(player->getCurTime(), 0.0f);
  EXPECT_FALSE(player->isPlaying());
}

// The scripted challenge run: the clock never waits, an unplayed chord
// expires without a word, and the end comes 1.2 windows after the last rest.
TEST_F(StavePlayerJudgementTest, ScriptedChallengeRunGivesTheJudgementsAndTheEnd) {
  load(score::fixture("player_run.xml"), ModePlayChallenge, 1.0f);
  player->start();

  untilSongTime(0.05f);
  pluck(0);  // Perfect
  untilSongTime(0.75f);
  pluck(1);  // 0.25 s late: Great
  untilSongTime(2.4f);
  shake(5);  // 0.4 s after its start: Good
  untilSongTime(3.55f);
  pluck(6);  // 0.55 s late, still open: Miss
  float endedAt = 0;
  for (int frame = 0; frame < 200 && recorder.count("onPlayEnd") == 0; ++frame) {
    endedAt = songTime();
    harness.step();
  }

  EXPECT_EQ(recorder.results(TapTypePerfect), 1);
  EXPECT_EQ(recorder.results(TapTypeGreat), 1);
  EXPECT_EQ(recorder.results(TapTypeGood), 1);
  EXPECT_EQ(recorder.results(TapTypeMiss), 1);
  EXPECT_EQ(recorder.count("onNoteResult"), 4);  // the chord expired unreported
  EXPECT_EQ(recorder.count("hintOn"), 0);
  EXPECT_EQ(recorder.count("onPracticePlay"), 0);
  EXPECT_EQ(recorder.count("onPlayEnd"), 1);
  EXPECT_EQ(recorder.events.back().extra, ModePlayChallenge);
  EXPECT_NEAR(endedAt, 4.6f, 1.0f / 60 + 1e-3f);
}

}  // namespace

namespace {

// A scene whose report ends it: it lets go of the player inside the report
// named, the way a scene leaving from a report does.
class LeavingRecorder : public StaveRecorder {
 public:
  explicit LeavingRecorder(std::string leaveIn) : leaveIn_(std::move(leaveIn)) {}
  int reportsAfterLeaving = 0;
  bool armed = false;  // from the run's start on
  bool left = false;

  void onTimeUpdate(float dt) override { heard("onTimeUpdate", [&] { StaveRecorder::onTimeUpdate(dt); }); }
  void onProgressUpdate(float f) override { heard("onProgressUpdate", [&] { StaveRecorder::onProgressUpdate(f); }); }
  void onNoteResult(SongBook* n, int s, TapType t) override {
    heard("onNoteResult", [&] { StaveRecorder::onNoteResult(n, s, t); });
  }
  void onPracticePause(float time) override {
    heard("onPracticePause", [&] { StaveRecorder::onPracticePause(time); });
  }
  void onPracticePlay(float time) override { heard("onPracticePlay", [&] { StaveRecorder::onPracticePlay(time); }); }
  void playNote(SongBook* n, bool flag) override { heard("playNote", [&] { StaveRecorder::playNote(n, flag); }); }
  void hintOn(SongBook* n) override { heard("hintOn", [&] { StaveRecorder::hintOn(n); }); }
  void hintOff(SongBook* n) override { heard("hintOff", [&] { StaveRecorder::hintOff(n); }); }

 private:
  template <class Record>
  void heard(const std::string& name, Record record) {
    if (left) {
      ++reportsAfterLeaving;
      return;
    }
    record();
    if (!armed || name != leaveIn_) return;
    left = true;
    StavePlayer::getInstance()->removeDelegate(this);
  }
  std::string leaveIn_;
};

}  // namespace

TEST_F(StavePlayerJudgementTest, AReportThatEndsItsSceneStopsThePlayerThere) {
  struct Case {
    const char* leaveIn;
    ModePlay mode;
  };
  const Case cases[] = {
      {"onTimeUpdate", ModePlayPractice},   {"onProgressUpdate", ModePlayPractice},
      {"onPracticePause", ModePlayPractice}, {"hintOn", ModePlayPractice},
      {"hintOff", ModePlayPractice},         {"onNoteResult", ModePlayPractice},
      {"onPracticePlay", ModePlayPractice},  {"onTimeUpdate", ModePlayChallenge},
      {"onNoteResult", ModePlayChallenge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.leaveIn) + (c.mode == ModePlayChallenge ? " in a challenge" : ""));
    LeavingRecorder leaving(c.leaveIn);
    player->setDelegate(&leaving);
    load(score::fixture("player_run.xml"), c.mode, 1.0f);
    player->start();
    leaving.armed = true;
    for (int frame = 0; frame < 3000 && !leaving.left; ++frame) {
      harness.step();
      if (!leaving.left && !player->pendingNotes().empty()) {
        pluck(static_cast<int>(player->getNotesSong().getIndex(player->pendingNotes().at(0))));
      }
    }
    ASSERT_TRUE(leaving.left);
    EXPECT_EQ(player->getDelegate(), nullptr);
    EXPECT_FALSE(player->isPlaying());
    harness.step(60);
    EXPECT_EQ(leaving.reportsAfterLeaving, 0);
    player->resetForTests();
  }
  player->setDelegate(&recorder);
}
