#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "practice/NotationLaneRules.h"
#include "practice/NotationLaneSprites.h"
#include "tests/practice/NotationLaneBed.h"

// Whole runs played by scripted taps, and the inputs a lane must survive.
//
// player_run.xml, at 120 to the quarter: 0 C5 on string 14 at 0, 1 D5 on 15
// at 0.5, 2 a rest, 3 E5 on 16 and 4 G5 on 17 together at 1.5, 5 a finger
// shake A5 on 18 from 2.0 to 3.0, 6 C6 on 19 at 3.0, 7 a closing rest.

namespace {

using score::attributes;
using score::note;

constexpr float kFrame = 1.0f / 60;

class NotationLanePlayTest : public NotationLaneTest {
 protected:
  // Every sprite stands where the formula puts it (practice: never past the line).
  void expectAtFormula() {
    for (int tag : spriteTags()) {
      SCOPED_TRACE(tag);
      if (TanvelMoveNotationLayer::fingerRemovingTag[static_cast<size_t>(stringOf(tag))] == tag) continue;
      float x = expectedX(tag);
      if (lane->getModePlay() != ModePlayChallenge) x = std::min(x, lane->judgeX());
      ASSERT_NEAR(sprite(tag)->getPositionX(), x, 0.5f);
      ASSERT_TRUE(std::isfinite(sprite(tag)->getPositionY()));
    }
  }
  void laneFrames(int n) {
    for (int i = 0; i < n; ++i) {
      harness.step();
      lane->updateNoteShow(kFrame);
    }
  }
  // The lane alone on hand-made notes (player paused).
  void loadNotes(const engine::RefVector<SongBook>& notes, ModePlay mode) {
    lane->setPlayMode(mode);
    lane->resetMeaseAndNotes(notes, 0, 0);
    lane->setTime(0);
    lane->startPlay();
  }
  static SongBook* made(engine::RefVector<SongBook>& list, float start, int string, float units, float window) {
    auto* n = new SongBook;
    n->note = 60;
    n->xian = static_cast<int8_t>(string);
    n->startTime = start;
    n->duration = units;
    n->durationTime = units * 0.5f / 256;
    n->endTime = start + n->durationTime;
    n->preDetectTime = window;
    n->musjeStr = "1";
    list.pushBack(n);
    n->release();
    return n;
  }
  void expectFinite() {
    for (int tag : spriteTags()) {
      ASSERT_TRUE(std::isfinite(sprite(tag)->getPositionX())) << tag;
      ASSERT_TRUE(std::isfinite(sprite(tag)->getPositionY())) << tag;
      ASSERT_TRUE(std::isfinite(sprite(tag)->getRotation())) << tag;
      ASSERT_TRUE(std::isfinite(sprite(tag)->getContentSize().height)) << tag;
    }
  }
};

TEST_F(NotationLanePlayTest, APracticeRunPlayedNoteByNote) {
  startRun(score::fixture("player_run.xml"), ModePlayPractice);
  const std::vector<int> played = {0, 1, 3, 4, 5, 6};
  std::vector<int64_t> scores;
  for (int index : played) {
    SCOPED_TRACE(index);
    for (int f = 0; f < 2000 && !isPending(index); ++f) {
      harness.step();
      expectAtFormula();
    }
    ASSERT_TRUE(isPending(index));
    player->onKeyDown(stringOf(index), index == 5, true);
    scores.push_back(lane->score);
    expectTagsAreShownNotes();
  }
  EXPECT_EQ(scores, (std::vector<int64_t>{50, 110, 170, 230, 290, 350}));
  EXPECT_EQ(lane->perfectCount, 6);
  EXPECT_EQ(lane->getCombo(), 6);
  EXPECT_EQ(lane->maxCombo, 6);
  EXPECT_EQ(lane->missCount, 0);
  EXPECT_EQ(lane->health, 100);
  EXPECT_EQ(relay.count("onPlayEnd"), 0);
  harness.step(200);
  EXPECT_EQ(relay.count("onPlayEnd"), 1);
  // Each note was shown on its string as it became the string's first.
  for (int index : played) {
    EXPECT_NE(std::find(relay.changedOnStr.begin(), relay.changedOnStr.end(), index), relay.changedOnStr.end())
        << index;
  }
}

TEST_F(NotationLanePlayTest, AChallengeRunWithAMissedNote) {
  startRun(score::fixture("player_run.xml"), ModePlayChallenge);
  std::vector<bool> tapped(8, false);
  const std::vector<int> plan = {0, 1, 3, 4, 5};  // 6 is left to run off the lane
  int frames = 0;
  while (relay.count("onPlayEnd") == 0 && frames++ < 600) {
    harness.step();
    expectAtFormula();
    for (int index : plan) {
      if (tapped[static_cast<size_t>(index)] || songTime() < noteAt(index)->startTime) continue;
      tapped[static_cast<size_t>(index)] = true;
      player->onKeyDown(stringOf(index), index == 5, true);
    }
    expectTagsAreShownNotes();
  }
  EXPECT_EQ(relay.results(TapTypePerfect), 5);
  EXPECT_EQ(lane->perfectCount, 5);
  EXPECT_EQ(lane->missCount, 1);
  EXPECT_EQ(lane->score, 50 + 4 * 60);
  EXPECT_EQ(lane->maxCombo, 5);
  EXPECT_EQ(lane->getCombo(), 0);
  EXPECT_EQ(lane->health, 70);  // the fifth Perfect healed nothing at 100
  EXPECT_TRUE(relay.ends.empty());
}

// The bubble stays through its run's judgements until the stop note's: in a
// challenge it runs on with the lane, in practice it waits on the judge line.
TEST_F(NotationLanePlayTest, AGlideBubbleStaysUntilItsRunEnds) {
  const std::string start = "<notations><glissando type=\"start\"/></notations>";
  const std::string stop = "<notations><glissando type=\"stop\"/></notations>";
  for (const ModePlay mode : {ModePlayPractice, ModePlayChallenge}) {
    SCOPED_TRACE(mode);
    startRun(score::song({attributes(1, 0) + score::tempo(120) + note("C", 5, 1, start) + note("G", 5, 1, stop) +
                          note("C", 6, 1)}),
             mode);
    const auto& notes = lane->getNoteList();
    int first = -1;
    int last = -1;
    for (int i = 0; i < notes.size(); ++i) {
      if (notes.at(i)->skillPhase == "start" && first < 0) first = i;
      if (notes.at(i)->skillPhase == "stop") last = i;
    }
    ASSERT_GE(first, 0);
    ASSERT_GT(last, first + 1);
    for (int index = first; index <= last; ++index) {
      SCOPED_TRACE(index);
      for (int f = 0; f < 2000 && songTime() < noteAt(index)->startTime; ++f) harness.step();
      if (mode == ModePlayPractice) untilWaiting();
      ASSERT_TRUE(isPending(index));
      ASSERT_NE(sprite(first), nullptr);
      if (mode == ModePlayPractice) {
        EXPECT_LE(sprite(first)->getPositionX(), lane->judgeX());
      }
      if (index != first) {
        EXPECT_EQ(sprite(index), nullptr);  // inner and stop notes have none
      }
      pluck(index);
      EXPECT_EQ(sprite(first) != nullptr, index != last);
    }
    EXPECT_EQ(lane->perfectCount, last - first + 1);
    // The note after the run played too: the bubble of a judged first note
    // never counts it again as a Miss.
    for (int f = 0; f < 2000 && songTime() < noteAt(last + 1)->startTime; ++f) harness.step();
    if (mode == ModePlayPractice) untilWaiting();
    pluck(last + 1);
    harness.step(60);
    EXPECT_EQ(lane->missCount, 0);
  }
}

TEST_F(NotationLanePlayTest, ReportsThatMoveTheLaneLeaveNothingDangling) {
  // The scene judges each note the moment it is shown on its string.
  startRun(score::fixture("player_run.xml"), ModePlayChallenge);
  std::set<SongBook*> judged;
  relay.whenChanged = [&](SongBook* note) {
    if (judged.insert(note).second) lane->removeNoteWith(note, note->xian, TapTypeGood);
  };
  harness.step(200);
  EXPECT_EQ(lane->goodCount, 4);  // 3, 4, 5 and 6: 0 and 1 were shown by the start
  expectTagsAreShownNotes();

  // The scene restarts the run inside the end report of a Miss that a
  // sprite's own action reported.
  relay.whenChanged = nullptr;
  startRun(score::fixture("player_run.xml"), ModePlayChallenge);
  player->pause();
  lane->health = 30;
  relay.whenEnded = [&] {
    lane->resetMeaseAndNotes(player->getNotesSong(), player->getCurTime(), 0);
    lane->setPlayMode(ModePlayChallenge);
    lane->setTime(player->getCurTime());
    lane->startPlay();
  };
  for (int f = 0; f < 300 && relay.ends.empty(); ++f) laneFrames(1);
  ASSERT_EQ(relay.ends.size(), 1u);
  EXPECT_EQ(lane->missCount, 0);
  EXPECT_EQ(lane->health, 100);
  laneFrames(120);
  expectTagsAreShownNotes();
}

TEST_F(NotationLanePlayTest, EmptyAndOneNoteSegmentsRunWithoutSprites) {
  // No notes at all: only a cleared lane.
  loadNotes({}, ModePlayPractice);
  EXPECT_EQ(lane->getPreTime(), 0);
  laneFrames(30);
  lane->setTime(-5);
  lane->setTime(50);
  EXPECT_TRUE(spriteTags().empty());

  // One note, played through by the player.
  startRun(score::song({attributes(1, 0) + score::tempo(90) + note("E", 5, 1)}), ModePlayPractice);
  untilWaiting();
  pluck(0);
  EXPECT_EQ(lane->perfectCount, 1);
  EXPECT_TRUE(spriteTags().empty());
}

TEST_F(NotationLanePlayTest, NotesWithoutADurationKeepEveryPositionFinite) {
  // The first note gives no scale: the lane keeps one quarter at 120.
  engine::RefVector<SongBook> notes;
  made(notes, 0, 10, 0, 0)->durationTime = 0;
  made(notes, 0.5f, 11, 256, 0.375f);
  made(notes, 0.5f, 12, 0, 0);  // a chord partner without a length
  SongBook* gliss = made(notes, 1.0f, 13, 0, 0);
  gliss->skill = "SKILL_GLISSANDO";
  gliss->skillPhase = "start";
  SongBook* end = made(notes, 1.0f, 13, 0, 0);  // on the same spot: L = 0
  end->skill = "SKILL_GLISSANDO";
  end->skillPhase = "stop";
  SongBook* shake = made(notes, 1.5f, 14, 0, 0);
  shake->skill = "Finger shake";
  loadNotes(notes, ModePlayPractice);
  EXPECT_FLOAT_EQ(lane->getPreTime(), kFallbackSecondsPerUnit * 576);
  for (int f = 0; f < 300; ++f) {
    laneFrames(1);
    expectFinite();
    expectTagsAreShownNotes();
  }
  EXPECT_GE(lane->getNextNoteIndex(), 5);
  EXPECT_FLOAT_EQ(lane->getSecondsPerUnit(), 0.375f / lane->getPreDetectBeat());
}

TEST_F(NotationLanePlayTest, StringsOutsideTheRowsAndSeeksPastBothEnds) {
  engine::RefVector<SongBook> notes;
  for (int i = 0; i < 12; ++i) made(notes, 0.25f * static_cast<float>(i), i % 2 ? 2 : 30, 128, 0.375f);
  notes.at(3)->skill = "Finger shake";
  loadNotes(notes, ModePlayChallenge);
  laneFrames(60);
  EXPECT_FALSE(spriteTags().empty());
  expectFinite();
  // Judged on strings no table has: counted, nothing written out of range.
  lane->removeNoteWith(notes.at(3), 30, TapTypePerfect);
  lane->removeNoteWith(notes.at(4), -1, TapTypeGood);
  for (int tag : TanvelMoveNotationLayer::fingerRemovingTag) EXPECT_EQ(tag, -1);
  EXPECT_EQ(lane->perfectCount + lane->goodCount, 2);

  lane->setTime(1e6f);
  EXPECT_TRUE(spriteTags().empty());
  lane->setTime(-1e6f);
  EXPECT_TRUE(spriteTags().empty());
  EXPECT_EQ(lane->getNextNoteIndex(), 0);
  lane->startPlay();
  laneFrames(400);
  expectFinite();
  expectTagsAreShownNotes();
}

TEST_F(NotationLanePlayTest, OverLongNotesBuildNoMoreThanALaneCanShow) {
  engine::RefVector<SongBook> notes;
  SongBook* shake = made(notes, 0, 14, 256e6f, 0.375f);  // a million quarters
  shake->skill = "Finger shake";
  SongBook* gliss = made(notes, 0.5f, 15, 256, 0.375f);
  gliss->skill = "SKILL_GLISSANDO";
  gliss->skillPhase = "start";
  SongBook* far = made(notes, 2000, 3, 256, 0.375f);  // no stop: the list's last note
  far->skill = "SKILL_GLISSANDO";
  far->skillPhase = "middle";
  loadNotes(notes, ModePlayPractice);
  laneFrames(2);
  ASSERT_NE(sprite(0), nullptr);
  ASSERT_NE(sprite(1), nullptr);
  EXPECT_LT(sprite(0)->getChildrenCount() + sprite(1)->getChildrenCount(), 3000);
  EXPECT_LE(sprite(0)->getContentSize().width, 64 * 720.0f);

  // A mark picture that did not load gives no dots rather than a loop.
  notationLane::LanePictures none;
  none.shakeMark = engine::Size(32, 32);
  const notationLane::ShakeBarMetrics m = notationLane::shakeBarMetrics(none, 256e6f, 720);
  EXPECT_EQ(m.dotCount, 0);
  EXPECT_EQ(notationLane::decorationCount(1e9, 0, 0.5, 2, 1e5), 0);
  EXPECT_EQ(notationLane::decorationCount(1e12, 32, 0.5, 2, 64 * 720), 720);
}

}  // namespace
