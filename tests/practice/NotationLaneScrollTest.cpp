#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "practice/NotationLaneRules.h"
#include "tests/practice/NotationLaneBed.h"

// The lane's layout and scrolling, driven frame by frame with the practice
// player. Strings in C major: C5 14, D5 15, E5 16, G5 17, A5 18, C6 19.

namespace {

using score::attributes;
using score::note;
using score::rest;

constexpr float kFrame = 1.0f / 60;

// Sixteen eighths at 120 to the quarter, 0.25 s apart on strings 14 and 15:
// on a lane of 720 (320 units per second, lead-in 1.125 s) note i stands at
// x = 240 - 80 i + 320 t.
std::string eighths() {
  std::string body = attributes(2, 0) + score::tempo(120);
  for (int i = 0; i < 16; ++i) body += note(i % 2 ? "D" : "C", 5, 1);
  return score::song({body});
}

class NotationLaneScrollTest : public NotationLaneTest {
 protected:
  // The lane alone: the player stands still while the lane runs.
  void startLaneOnly(const std::string& xml) {
    startRun(xml, ModePlayPractice);
    player->pause();
  }
  void laneFrames(int n) {
    for (int i = 0; i < n; ++i) {
      harness.step();
      lane->updateNoteShow(kFrame);
    }
  }
  std::set<int> tagSet() const {
    const std::vector<int> tags = spriteTags();
    return {tags.begin(), tags.end()};
  }
  static std::set<int> range(int first, int last) {
    std::set<int> tags;
    for (int i = first; i <= last; ++i) tags.insert(i);
    return tags;
  }
  void expectAtFormula() {
    for (int tag : spriteTags()) {
      SCOPED_TRACE(tag);
      const float x = std::min(expectedX(tag), lane->judgeX());
      EXPECT_NEAR(sprite(tag)->getPositionX(), x, 0.5f);
    }
  }
};

struct ScaleCase {
  float tempo;
  float width;
};

TEST_F(NotationLaneScrollTest, NotesEnterAtTheLeftEdgeAndMeetTheJudgeLineWhenTheirTapIsDue) {
  for (const ScaleCase c : {ScaleCase{60, 720}, {120, 720}, {200, 720}, {120, 640}, {120, 1000}}) {
    SCOPED_TRACE("tempo " + std::to_string(c.tempo) + " width " + std::to_string(c.width));
    startRun(score::song({attributes(1, 0) + score::tempo(c.tempo) + note("C", 5, 1) + note("D", 5, 1) +
                          note("E", 5, 1) + note("G", 5, 1) + note("A", 5, 1) + note("C", 6, 1)}),
             ModePlayPractice, c.width);
    const float spu = 60 / c.tempo / 256;
    const float speed = kLaneUnitsPerUnit / spu;
    EXPECT_NEAR(lane->getPreTime(), c.width / 2 / speed, 1e-4f);
    EXPECT_NEAR(lane->getPreDetectBeat(), c.width / 6 / kLaneUnitsPerUnit, 0.01f);

    // What the run starts with came from the seek; everything later spawns.
    std::set<int> seen;
    for (int tag : spriteTags()) seen.insert(tag);
    EXPECT_FALSE(seen.empty());
    for (int i = 0; i < 6; ++i) {
      SCOPED_TRACE(i);
      float before = NAN;
      for (int f = 0; f < 3000 && player->pendingNotes().empty(); ++f) {
        before = sprite(i) ? sprite(i)->getPositionX() : NAN;
        harness.step();
        // The lane's own clock keeps the player's pace; only a wait seeks it.
        if (player->pendingNotes().empty()) {
          EXPECT_NEAR(lane->getLaneTime(), player->getCurTime(), 1e-4f);
        }
        for (int tag : spriteTags()) {
          engine::Node* s = sprite(tag);
          if (seen.insert(tag).second) {
            EXPECT_LE(s->getPositionX(), 1.0f);
            EXPECT_GE(s->getPositionX(), -speed * (kSpawnTickSeconds + kFrame) - 1);
          }
          EXPECT_NEAR(s->getPositionX(), expectedX(tag), 0.5f);
          EXPECT_FLOAT_EQ(s->getPositionY(), 1280 - 100 - lane->getRowHeight() * static_cast<float>(stringOf(tag) - 5));
        }
      }
      ASSERT_TRUE(isPending(i));
      // It was within a frame of the judge line when the player took it.
      EXPECT_NEAR(before, lane->judgeX(), speed * kFrame + 0.5f);
      ASSERT_NE(sprite(i), nullptr);
      EXPECT_FLOAT_EQ(sprite(i)->getPositionX(), lane->judgeX());
      pluck(i);
      EXPECT_EQ(sprite(i), nullptr);
    }
    EXPECT_EQ(lane->perfectCount, 6);
  }
}

TEST_F(NotationLaneScrollTest, APausedLaneFreezesAndGoesOnFromWhereItStood) {
  startRun(eighths(), ModePlayPractice);
  harness.step(20);
  player->pause();
  lane->pausePlay();
  std::vector<float> xs;
  for (int tag : spriteTags()) xs.push_back(sprite(tag)->getPositionX());
  const float laneTime = lane->getLaneTime();
  harness.step(30);
  lane->updateNoteShow(0.5f);
  std::vector<float> still;
  for (int tag : spriteTags()) still.push_back(sprite(tag)->getPositionX());
  EXPECT_EQ(still, xs);
  EXPECT_EQ(lane->getLaneTime(), laneTime);

  player->resume();
  lane->startPlay();
  for (int f = 0; f < 40; ++f) {
    harness.step();
    expectAtFormula();
  }
  EXPECT_GT(lane->getLaneTime(), laneTime);
  EXPECT_FLOAT_EQ(lane->getLaneTime(), player->getCurTime());
}

TEST_F(NotationLaneScrollTest, PracticeSpritesWaitOnTheJudgeLineUntilJudged) {
  startLaneOnly(eighths());
  laneFrames(120);  // t = 2.0: notes 0 to 3 have reached the line
  for (int i = 0; i <= 3; ++i) EXPECT_FLOAT_EQ(sprite(i)->getPositionX(), lane->judgeX()) << i;
  EXPECT_EQ(tagSet(), range(0, 11));
  EXPECT_EQ(lane->getNextNoteIndex(), 12);
  expectTagsAreShownNotes();
}

TEST_F(NotationLaneScrollTest, SeekingBackRebuildsWhatBelongsOnTheLaneAndLosesNoNote) {
  startLaneOnly(eighths());
  laneFrames(120);  // t = 2.0
  const std::set<int> at2 = tagSet();

  // Back to t = 1.0: x = 560 - 80 i. Notes 8 to 11 fall past the left edge
  // and spawn again; 2 to 7 are rebuilt; 0 and 1 stay where the seek put them.
  lane->setTime(1.0f);
  EXPECT_FALSE(lane->isLaneRunning());
  EXPECT_EQ(tagSet(), range(0, 7));
  EXPECT_EQ(lane->getNextNoteIndex(), 8);
  for (int i = 0; i <= 7; ++i) EXPECT_NEAR(sprite(i)->getPositionX(), 560 - 80 * i, 0.01f) << i;
  for (int i = 2; i <= 7; ++i) EXPECT_EQ(sprite(i)->getNumberOfRunningActions(), 0) << i;

  // Played forward again, the lane is as it was.
  lane->startPlay();
  laneFrames(60);
  EXPECT_EQ(tagSet(), at2);
  expectAtFormula();
}

TEST_F(NotationLaneScrollTest, ASmallStepBackIsAForwardSeek) {
  startLaneOnly(eighths());
  laneFrames(120);  // t = 2.0
  // At t = 1.9 (x = 848 - 80 i) notes 0 to 2 would stand past the practice
  // limit (636): they go and are not re-created. Note 11 falls back past the
  // left edge: it goes too, and spawns again when it is due.
  lane->setTime(1.9f);
  EXPECT_EQ(tagSet(), range(3, 10));
  EXPECT_EQ(lane->getNextNoteIndex(), 11);
  lane->startPlay();
  laneFrames(6);
  EXPECT_EQ(tagSet(), range(3, 11));
}

TEST_F(NotationLaneScrollTest, SeekingForwardDropsPassedNotesAndBuildsTheComingOnes) {
  startLaneOnly(eighths());
  laneFrames(120);      // t = 2.0
  lane->setTime(3.0f);  // x = 1200 - 80 i; note 15 stands a hair left of 0
  EXPECT_EQ(tagSet(), range(8, 14));
  for (int i = 8; i <= 14; ++i) EXPECT_NEAR(sprite(i)->getPositionX(), 1200 - 80 * i, 0.01f) << i;
  lane->startPlay();
  EXPECT_EQ(tagSet(), range(8, 15));
  EXPECT_EQ(lane->getNextNoteIndex(), 16);
}

TEST_F(NotationLaneScrollTest, ResizingMovesSpritesBetweenRowsAndKeepsTheirX) {
  startLaneOnly(eighths());
  laneFrames(30);
  std::vector<float> xs;
  for (int tag : spriteTags()) xs.push_back(sprite(tag)->getPositionX());
  lane->setContentSize(engine::Size(720, 1000), 0, 21);
  EXPECT_FLOAT_EQ(lane->getRowHeight(), 900.0f / 21);
  EXPECT_FLOAT_EQ(lane->getTipScale(), std::max(900.0f / 21 * 0.5f / 36, 0.5f));
  std::vector<float> after;
  for (int tag : spriteTags()) {
    after.push_back(sprite(tag)->getPositionX());
    EXPECT_FLOAT_EQ(sprite(tag)->getPositionY(), 900 - 900.0f / 21 * static_cast<float>(stringOf(tag)));
  }
  EXPECT_EQ(after, xs);
  // Moving on, the notes keep to their new rows.
  laneFrames(30);
  for (int tag : spriteTags()) {
    EXPECT_FLOAT_EQ(sprite(tag)->getPositionY(), 900 - 900.0f / 21 * static_cast<float>(stringOf(tag))) << tag;
  }
}

TEST_F(NotationLaneScrollTest, StartIndexIsClampedToTheList) {
  startLaneOnly(eighths());
  const engine::RefVector<SongBook> notes = player->getNotesSong();
  for (const auto& [given, expected] : std::vector<std::pair<int, int>>{{-5, 0}, {3, 3}, {16, 15}, {99, 15}}) {
    lane->resetMeaseAndNotes(notes, 0, given);
    EXPECT_EQ(lane->getNextNoteIndex(), expected) << given;
  }
}

TEST_F(NotationLaneScrollTest, AccompanimentRestsAndInnerRunNotesNeverGetSprites) {
  // A glissando from A2 to G3 (its inner notes generated), rests, and a
  // second part (accompaniment).
  const std::string gliss = "<notations><glissando type=\"start\"/></notations>";
  const std::string glissEnd = "<notations><glissando type=\"stop\"/></notations>";
  const std::string melody = score::part(
      {score::measure(1, attributes(1, 0) + score::tempo(120) + note("C", 5, 1) + rest(1) + note("A", 4, 1, gliss) +
                             note("G", 5, 1, glissEnd) + rest(1) + note("C", 5, 1))});
  const std::string bass =
      score::part({score::measure(1, attributes(1, 0) + note("C", 3, 2) + note("G", 3, 2) + note("C", 3, 2))});
  startLaneOnly(score::document({melody, bass}));
  bool sawGlide = false;
  for (int f = 0; f < 400; ++f) {
    laneFrames(1);
    expectTagsAreShownNotes();
    for (int tag : spriteTags()) sawGlide |= lane->getNoteList().at(tag)->skillPhase == "start";
    if (f == 200) {
      lane->setTime(lane->getLaneTime() - 1.0f);  // the seek's walk follows the same rules
      expectTagsAreShownNotes();
      lane->startPlay();
    }
  }
  EXPECT_TRUE(sawGlide);
}

}  // namespace
