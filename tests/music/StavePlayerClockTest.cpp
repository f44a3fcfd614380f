#include <gtest/gtest.h>

#include <cmath>

#include "tests/music/PlayerFixture.h"

// player_run.xml, at 120 to the quarter (every window 0.5 s): 0 C5 at 0,
// 1 D5 at 0.5, 2 rest 1.0-1.5, 3 E5 and 4 G5 together at 1.5, 5 a finger
// shake 2.0-3.0, 6 C6 at 3.0, 7 a closing rest 3.5-4.0.
// player_two_hands.xml: 0 E5 and 1 G5 over 2 the bass C3 at 0, 3 C5 at 0.5,
// 6 the bass G2 alone at 1.0; 4, 5 and 7 are rests; the song ends at 2.0.

namespace {

using score::attributes;
using score::note;
using score::rest;

using StavePlayerClockTest = StavePlayerFixture;

TEST_F(StavePlayerClockTest, PracticeStopsExactlyOnEachDueGroupWhateverTheTickSize) {
  for (const float dt : {1.0f / 60, 0.05f, 0.3f}) {
    SCOPED_TRACE(dt);
    load(score::fixture("player_run.xml"), ModePlayPractice, 1.0f);
    EXPECT_EQ(player->getCurTime(), 0.0f);  // the first note's start
    player->start();

    // The first note falls due one lead-in after the start.
    float elapsed = 0;
    while (player->pendingNotes().empty() && elapsed < 5) {
      wait(dt);
      elapsed += dt;
    }
    EXPECT_GE(elapsed, 1.0f - 1e-4f);
    EXPECT_LT(elapsed, 1.0f + dt);
    EXPECT_EQ(player->getCurTime(), 1.0f);
    EXPECT_FALSE(player->isNeedPlaying());
    EXPECT_EQ(recorder.take(), (std::vector<std::string>{"onPracticePause", "hintOn 0"}));

    // While it waits the clock stands still and the wait is counted.
    recorder.clear();
    harness.step(30);
    EXPECT_EQ(player->getCurTime(), 1.0f);
    EXPECT_NEAR(player->getPausedTime(), 0.5f, 1e-4f);
    EXPECT_EQ(recorder.count("onTimeUpdate"), 0);

    // Hit, the clock goes on from where it stood.
    pluck(0);
    EXPECT_TRUE(player->isNeedPlaying());
    harness.step();
    EXPECT_GT(player->getCurTime(), 1.0f);
  }
}

TEST_F(StavePlayerClockTest, GroupsNotesStartingWithinAQuarterOfATwentiethOfASecond) {
  // At 60 to the quarter and 100 divisions one division is 0.01 s: notes at
  // 1.000 and 1.020 with a rest at 1.010 between them, then one at 1.030.
  load(score::song({attributes(100, 0) + score::tempo(60) + note("C", 5, 100) + note("D", 5, 1) + rest(1) +
                    note("E", 5, 1) + note("G", 5, 100)}),
       ModePlayPractice);
  player->start();
  untilPending();
  pluck(0);
  recorder.clear();

  untilPending();
  // Measured from the first note of the group: 1.020 joins, 1.030 does not;
  // the rest is passed over and never pending.
  EXPECT_EQ(player->pendingNotes().size(), 2);
  EXPECT_TRUE(isPending(1));
  EXPECT_TRUE(isPending(3));
  EXPECT_EQ(player->getCurNoteIndex(), 4);
  EXPECT_EQ(recorder.take(), (std::vector<std::string>{"onPracticePause", "hintOn 1", "onPracticePause", "hintOn 3"}));
  // Each awaited note puts the clock on its own moment; the last one wins.
  EXPECT_EQ(player->getCurTime(), noteAt(3)->startTime);
}

TEST_F(StavePlayerClockTest, ChallengeRunsOnOpensNotesAWindowEarlyAndKeepsRealTimeForTheScene) {
  load(score::fixture("player_run.xml"), ModePlayChallenge, 1.0f);
  player->setRatioSpeed(0.75f);
  player->start();

  // Handed over one window (0.5 s) before the lead-in ends, at 0.75 speed.
  int frames = 0;
  while (player->pendingNotes().empty() && frames < 200) {
    harness.step();
    ++frames;
  }
  EXPECT_NEAR(frames / 60.0f * 0.75f, 0.5f, 0.75f / 60);
  EXPECT_EQ(recorder.count("hintOn"), 0);

  // The clock never waits: three quarters of real time, while the scene's
  // time update carries the real tick.
  const float before = player->getCurTime();
  recorder.clear();
  harness.step(60);
  EXPECT_NEAR(player->getCurTime() - before, 0.75f, 1e-4f);
  ASSERT_EQ(recorder.count("onTimeUpdate"), 60);
  EXPECT_FLOAT_EQ(recorder.events.front().value, 1.0f / 60);

  // A new delegate (or the same again) always puts the speed back to 1.0.
  player->setDelegate(&recorder);
  const float again = player->getCurTime();
  harness.step(60);
  EXPECT_NEAR(player->getCurTime() - again, 1.0f, 1e-4f);
}

TEST_F(StavePlayerClockTest, ChallengeNotesExpireQuietlyAfterTheirWindow) {
  load(score::fixture("player_run.xml"), ModePlayChallenge, 1.0f);
  player->start();

  // Notes open one window (0.5 s) before their start and close 1.2 windows
  // after it; a finger shake stays open until one window after its end.
  struct Check {
    float time;
    int note;
    bool pending;
  };
  // Each check lands on the first frame at or after its time (frames of
  // 1/60 s), so every time keeps that far from the edge it tests.
  const Check checks[] = {
      {-0.04f, 1, false}, {0.0f, 1, true},   {0.96f, 3, false}, {1.0f, 3, true},  {1.07f, 1, true},
      {1.11f, 1, false},  {1.46f, 5, false}, {1.5f, 5, true},   {2.07f, 3, true}, {2.11f, 3, false},
      {2.46f, 6, false},  {2.5f, 6, true},   {3.47f, 5, true},  {3.51f, 5, false}, {3.57f, 6, true},
      {3.61f, 6, false},
  };
  for (const Check& c : checks) {
    SCOPED_TRACE(testing::Message() << "note " << c.note << " at " << c.time);
    untilSongTime(c.time);
    EXPECT_LT(songTime(), c.time + 0.017f);
    EXPECT_EQ(isPending(c.note), c.pending);
  }
  // Nobody hit anything: the lane counts those Misses, the player says nothing.
  EXPECT_EQ(recorder.count("onNoteResult"), 0);
  EXPECT_EQ(recorder.count("hintOff"), 0);
}

TEST_F(StavePlayerClockTest, AccompanimentSoundsByItself) {
  // Challenge: on time, whether anything was hit or not.
  load(score::fixture("player_two_hands.xml"), ModePlayChallenge, 1.0f);
  player->start();
  untilSongTime(-0.1f);
  EXPECT_EQ(recorder.count("playNote"), 0);
  untilSongTime(0.0f);
  EXPECT_EQ(recorder.take(), (std::vector<std::string>{"playNote 2"}));
  untilSongTime(0.9f);
  EXPECT_EQ(recorder.count("playNote"), 1);
  untilSongTime(1.0f);
  EXPECT_EQ(recorder.take(), (std::vector<std::string>{"playNote 6"}));
  for (const PlayerEvent& e : recorder.events) {
    if (e.name == "playNote") {
      EXPECT_EQ(e.extra, 1);
    }
  }

  // Practice: a bass note without melody sounds at once when due; the clock
  // does not wait for it.
  load(score::fixture("player_two_hands.xml"), ModePlayPractice);
  player->start();
  untilPending();
  pluck(0);
  pluck(1);
  untilPending();
  pluck(3);
  recorder.take();
  untilSongTime(1.0f);
  EXPECT_EQ(recorder.take(), (std::vector<std::string>{"playNote 6"}));
  EXPECT_TRUE(player->isNeedPlaying());
}

TEST_F(StavePlayerClockTest, SegmentEndsAfterItsLastNoteOrClosingRest) {
  struct Case {
    const char* name;
    std::string xml;
    ModePlay mode;
    float end;  // song time of the end report
  };
  const std::string endsOnNote = score::song({attributes(1, 0) + note("C", 5, 1) + note("D", 5, 2)});
  const Case cases[] = {
      {"practice, closing rest", score::fixture("player_run.xml"), ModePlayPractice, 4.0f},
      {"challenge, closing rest: 1.2 windows later", score::fixture("player_run.xml"), ModePlayChallenge, 4.6f},
      {"practice, last note", endsOnNote, ModePlayPractice, 1.5f},
      {"challenge, last note", endsOnNote, ModePlayChallenge, 1.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    load(c.xml, c.mode, 0.5f);
    player->start();
    // Hit every awaited note at once, so that only the end remains.
    float lastTime = songTime();
    for (int frame = 0; frame < 1000 && recorder.count("onPlayEnd") == 0; ++frame) {
      while (c.mode == ModePlayPractice && !player->pendingNotes().empty()) {
        const SongBook* n = player->pendingNotes().front();
        player->onKeyDown(n->xian, n->skill == "Finger shake", true);
      }
      lastTime = songTime();
      harness.step();
    }
    EXPECT_LT(lastTime, c.end);
    EXPECT_GE(lastTime + 1.0f / 60 + 1e-4f, c.end);
    ASSERT_EQ(recorder.count("onPlayEnd"), 1);
    const std::vector<std::string> trace = recorder.trace();
    ASSERT_GE(trace.size(), 1u);
    EXPECT_EQ(trace.back(), "onPlayEnd " + std::to_string(c.mode));
    EXPECT_FALSE(player->isPlaying());
    EXPECT_TRUE(player->pendingNotes().empty());
    if (c.mode == ModePlayPractice) {
      // Rewound to the start, stopped, then told.
      ASSERT_GE(trace.size(), 2u);
      EXPECT_EQ(trace[trace.size() - 2], "onPracticePause");
      EXPECT_EQ(player->getCurTime(), 0.0f);
      EXPECT_EQ(player->getCurNoteIndex(), 0);
    } else {
      // Stopped where it ended and told: the scene judges what its lane
      // still holds, and may take the run back to one of those notes.
      if (trace.size() >= 2) {
        EXPECT_NE(trace[trace.size() - 2], "onPracticePause");
      }
      EXPECT_GE(songTime(), c.end);
    }
    recorder.clear();
  }
}

TEST_F(StavePlayerClockTest, RewindingTakesEveryHintBackWithoutAnEndReport) {
  load(score::fixture("player_run.xml"), ModePlayPractice, 1.0f);
  player->start();
  untilPending();
  pluck(0);
  untilPending();
  pluck(1);
  untilPending();
  ASSERT_EQ(player->pendingNotes().size(), 2);
  recorder.clear();

  player->reset();
  EXPECT_EQ(recorder.take(), (std::vector<std::string>{"onPracticePause", "hintOff 3", "hintOff 4"}));
  EXPECT_EQ(recorder.events[0].value, 0.0f);
  EXPECT_EQ(recorder.events[1].name, "onProgressUpdate");
  EXPECT_EQ(recorder.events[1].value, 0.0f);
  EXPECT_TRUE(player->pendingNotes().empty());
  EXPECT_FALSE(player->isPlaying());
  EXPECT_EQ(player->getCurTime(), 0.0f);

  // Choosing the mode rewinds the same way.
  player->start();
  untilPending();
  recorder.clear();
  player->setModePlay(ModePlayChallenge);
  EXPECT_EQ(recorder.take(), (std::vector<std::string>{"onPracticePause", "hintOff 0"}));
  EXPECT_EQ(player->getModePlay(), ModePlayChallenge);
}

TEST_F(StavePlayerClockTest, SongWithoutNotesLoadsAnEmptySegmentThatNeverEnds) {
  // Read fails and leaves the reader empty; the scene loads anyway.
  EXPECT_FALSE(readScore(folder, score::song({attributes(1, 0)})));
  for (const ModePlay mode : {ModePlayPractice, ModePlayChallenge}) {
    SCOPED_TRACE(mode);
    player->setPara(MusicXMLParser::kWholeSong);
    EXPECT_EQ(recorder.take(), (std::vector<std::string>{"onPracticePause"}));
    EXPECT_EQ(noteCount(), 0);
    player->setPreTimeS(1.0f);
    player->setModePlay(mode);
    player->start();
    harness.step(300);
    EXPECT_EQ(recorder.count("onPlayEnd"), 0);
    for (const PlayerEvent& e : recorder.events) {
      if (e.name == "onProgressUpdate") {
        EXPECT_TRUE(std::isfinite(e.value));
      }
    }
    EXPECT_EQ(player->onKeyDown(3, false, true), 0.0f);
    EXPECT_EQ(recorder.take().back(), "onNoteResult - None");
    EXPECT_EQ(player->setCurNoteIndexTo(0), player->getCurTime());
  }
  // A negative segment index loads nothing either.
  ASSERT_TRUE(readScore(folder, score::fixture("player_run.xml")));
  player->setPara(-1);
  EXPECT_EQ(noteCount(), 0);
  EXPECT_EQ(player->getXianMinRightOnly(), 99);
  EXPECT_EQ(player->getXianNumRightOnly(), 0);
}

TEST_F(StavePlayerClockTest, LoadsTheSegmentsMelodyRangeAndSpan) {
  load(score::fixture("player_two_hands.xml"), ModePlayPractice, 1.0f);
  EXPECT_EQ(player->getXianMinRightOnly(), 14);
  EXPECT_EQ(player->getXianNumRightOnly(), 4);
  EXPECT_TRUE(player->isBothHands());
  EXPECT_EQ(player->getModeHand(), ModeHandMelody);
  EXPECT_FLOAT_EQ(player->getTotalTime(), 2.0f + 0.016f + 1.0f);
}

TEST_F(StavePlayerClockTest, NothingPlaysBeforeAModeIsChosen) {
  ASSERT_TRUE(readScore(folder, score::fixture("player_run.xml")));
  player->setPara(MusicXMLParser::kWholeSong);
  player->setPreDetectBeat(256);
  EXPECT_EQ(player->getModePlay(), ModePlayNone);
  player->start();
  harness.step(120);
  EXPECT_EQ(player->getCurTime(), 0.0f);
  EXPECT_TRUE(player->pendingNotes().empty());
  EXPECT_EQ(player->onKeyDown(stringOf(0), false, true), 0.0f);
}

// The players keep lists of their own; a new read takes the old song's notes
// from them before the reader releases the measures those notes point to.
TEST_F(StavePlayerClockTest, ANewReadTakesTheOldSongFromBothPlayers) {
  load(score::fixture("player_run.xml"), ModePlayPractice);
  MagicStavePlayer* magic = MagicStavePlayer::getInstance();
  magic->setPara(MusicXMLParser::kWholeSong);
  player->start();
  untilPending();
  SongBook* old = noteAt(0);
  old->retain();

  ASSERT_TRUE(readScore(folder, score::fixture("single_staff.xml")));
  EXPECT_TRUE(player->getNotesSong().empty());
  EXPECT_TRUE(player->pendingNotes().empty());
  EXPECT_FALSE(player->isPlaying());
  EXPECT_TRUE(magic->getNotesSong().empty());
  EXPECT_EQ(old->getReferenceCount(), 1u);
  old->release();

  // The new song loads and plays as usual.
  player->setPara(MusicXMLParser::kWholeSong);
  EXPECT_EQ(noteCount(), MusicXMLParser::getInstance()->notes.size());
  magic->resetForTests();
}

TEST_F(StavePlayerClockTest, PauseAndResumeOnlySetTheFlag) {
  load(score::fixture("player_run.xml"), ModePlayPractice, 1.0f);
  player->start();
  harness.step(30);
  const float at = player->getCurTime();
  player->pause();
  harness.step(30);
  EXPECT_EQ(player->getCurTime(), at);
  EXPECT_NEAR(player->getPausedTime(), 0.5f, 1e-4f);
  player->resume();
  harness.step();
  EXPECT_EQ(player->getPausedTime(), 0.0f);
  EXPECT_GT(player->getCurTime(), at);

  // Paused while a note waits: resumed, the clock still waits for the hit.
  untilPending();
  player->pause();
  player->resume();
  harness.step(10);
  EXPECT_EQ(player->getCurTime(), 1.0f);
  EXPECT_FALSE(player->isNeedPlaying());
}

}  // namespace
