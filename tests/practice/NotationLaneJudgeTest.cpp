/*
 * Feeds judgements to a lane and checks everything that follows from them: tallies, score, combo,
 * health, shield charges, tips, sprites and the reports made to the scene. Some tests call
 * showTapResultTip or removeNoteWith directly, so a single note can be judged many times without
 * waiting for the player. Others tap through the player and step frames until a note is pending.
 * The outcome is read back from the lane, the ChallengeManager singleton, the relay's records and
 * the scripted host's calls. Several tests start more than one run on the same relay, so its
 * records have to be cleared or compared with an earlier count.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "challenge/ChallengeManager.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "practice/NotationLaneRules.h"
#include "tests/app/ScriptedHostTable.h"
#include "tests/music/StringsTestSupport.h"
#include "tests/practice/NotationLaneBed.h"

// What the lane does with each judgement: counts, combo, score, health, the
// shields, the tips and the judged note's sprite.
//
// player_run.xml, at 120 to the quarter: 0 C5 on string 14 at 0, 1 D5 on 15
// at 0.5, 2 a rest, 3 E5 on 16 and 4 G5 on 17 together at 1.5, 5 a finger
// shake A5 on 18 from 2.0 to 3.0, 6 C6 on 19 at 3.0, 7 a closing rest.

namespace {

// The combo here already includes the judgement being scored, so 1 means a Perfect that opens a
// run and 20 is the one that reaches the higher rate.
struct PointsCase {
  const char* why;
  TapType counted;
  int comboAfter;
  bool bonusOn;
  int points;
};

TEST(NotationLaneRulesTest, PointsPerJudgement) {
  const PointsCase cases[] = {
      {"a run's first Perfect", TapTypePerfect, 1, false, 50},
      {"inside a run", TapTypePerfect, 2, false, 60},
      {"still 60 at 19", TapTypePerfect, 19, false, 60},
      {"75 from the 20th", TapTypePerfect, 20, false, 75},
      {"bonus in single precision: 60 x 1.3 is 78", TapTypePerfect, 2, true, 78},
      {"bonus on a long run: trunc(97.5)", TapTypePerfect, 25, true, 97},
      {"no bonus on a first Perfect", TapTypePerfect, 1, true, 50},
      {"Great", TapTypeGreat, 0, true, 30},
      {"Good", TapTypeGood, 0, false, 10},
      {"Miss", TapTypeMiss, 0, false, 0},
  };
  for (const PointsCase& c : cases) {
    // The float factor matters to the result. In single precision 60 x 1.3f rounds to exactly 78,
    // while the same product kept in double is just under 78 and would truncate to 77. On the long
    // run 75 x 1.3f is 97.5, which truncates to 97.
    EXPECT_EQ(judgementPoints(c.counted, c.comboAfter, c.bonusOn, 1.3f), c.points) << c.why;
  }
}

class NotationLaneJudgeTest : public NotationLaneTest {
 protected:
  ChallengeManager& manager() { return *ChallengeManager::getInstance(); }
  // Judges against note index 0 whatever the player is doing. That is enough for counts, score and
  // health, but it doesn't go through removeNoteWith, which is how the tests below judge a
  // particular note on its string.
  void judge(TapType type, int times = 1) {
    for (int i = 0; i < times; ++i) lane->showTapResultTip(type, 0);
  }
  engine::Node* appraisal() const { return lane->getTipLayer()->getChildByTag(TanvelMoveNotationLayer::kAppraisalTag); }
  SongBook* noteOf(int index) const { return lane->getNoteList().at(index); }
};

TEST_F(NotationLaneJudgeTest, PerfectsBuildARunThatScoresAndHeals) {
  startRun(score::fixture("player_run.xml"), ModePlayPractice);
  // Starting below 100 makes the heal visible. Perfects five to nine add 2 each, so 90 becomes 92
  // at healths[4] and reaches the cap at healths[8].
  lane->health = 90;
  std::vector<int64_t> scores;
  std::vector<int> healths;
  for (int i = 0; i < 22; ++i) {
    judge(TapTypePerfect);
    scores.push_back(lane->score);
    healths.push_back(lane->health);
  }
  EXPECT_EQ(scores[0], 50);
  EXPECT_EQ(scores[1], 110);
  EXPECT_EQ(scores[2], 170);
  EXPECT_EQ(scores[19] - scores[18], 75);  // the 20th in a row
  EXPECT_EQ(scores[21] - scores[20], 75);
  // The heal starts with the fifth Perfect, also in practice, capped at 100.
  EXPECT_EQ(healths[3], 90);
  EXPECT_EQ(healths[4], 92);
  EXPECT_EQ(healths[8], 100);
  EXPECT_EQ(lane->getCombo(), 22);
  EXPECT_EQ(lane->maxCombo, 22);
  EXPECT_EQ(lane->perfectCount, 22);
  // The first Perfect is worth 50, the 2nd to 19th are 18 at 60, and the 20th to 22nd are 3 at 75:
  // 50 + 1080 + 225 = 1355.
  EXPECT_EQ(lane->score, 50 + 18 * 60 + 3 * 75);
  EXPECT_EQ(lane->getScoreLabel()->getString(), "1,355");

  // A Great breaks the run; the bonus prop raises the run's points.
  judge(TapTypeGreat);
  EXPECT_EQ(lane->score, 1355 + 30);
  EXPECT_EQ(lane->getCombo(), 0);
  EXPECT_FALSE(lane->isComboRunning());
  // The bonus is turned on after the Great has broken the run, so the next two Perfects show both
  // sides of the rule: the first of a run stays at 50, the second gets 78 instead of 60.
  manager().comboBonusOn = true;
  judge(TapTypePerfect, 2);
  EXPECT_EQ(lane->score, 1385 + 50 + 78);
  EXPECT_EQ(lane->maxCombo, 22);
  EXPECT_EQ(lane->greatCount, 1);
}

// A charge is spent to count the Great as a Perfect: the tenth combo becomes the eleventh, the
// score grows by the 60 of a Perfect inside a run, and greatCount stays at zero. The appraisal tip
// carries an extra badge as a child sprite.
TEST_F(NotationLaneJudgeTest, AComboShieldCarriesTheRunThroughAGreat) {
  startRun(score::fixture("player_run.xml"), ModePlayPractice);
  judge(TapTypePerfect, 10);
  const int64_t before = lane->score;
  manager().comboShieldCount = 1;
  judge(TapTypeGreat);
  EXPECT_EQ(manager().comboShieldCount, 0);
  EXPECT_EQ(lane->getCombo(), 11);
  EXPECT_EQ(lane->perfectCount, 11);
  EXPECT_EQ(lane->greatCount, 0);
  EXPECT_EQ(lane->score, before + 60);
  EXPECT_TRUE(lane->isComboRunning());
  ASSERT_NE(appraisal(), nullptr);
  EXPECT_EQ(pictureOf(appraisal()), "icon_challenge_appraisal_1.png");
  bool badge = false;
  for (engine::Node* child : appraisal()->getChildren()) {
    badge |= pictureOf(child) == "icon_challenge_appraisal_comboshield.png";
  }
  EXPECT_TRUE(badge);

  // Without a running combo nothing is shielded.
  manager().comboShieldCount = 3;
  judge(TapTypeMiss);  // shielded: the run was going
  EXPECT_EQ(manager().comboShieldCount, 2);
  // Clearing the lane ends the running combo and zeroes the tallies. The two Misses that follow
  // therefore find no run to protect, leave both remaining charges alone and are counted as 2.
  lane->clearAllNotes();
  judge(TapTypeMiss, 2);
  EXPECT_EQ(manager().comboShieldCount, 2);
  EXPECT_EQ(lane->missCount, 2);
}

struct HealthCase {
  const char* why;
  int health;
  int lifeShields;
  int healthAfter;
  int shieldsAfter;
  int ends;
  int shieldActs;
};

// A Miss costs 30. From 40 that leaves 10, and from 30 it is fatal. A shield looks at the result
// first: at 31 the player survives with 1, so the charge stays, while at 30 or 10 the charge is
// spent and health keeps its value.
TEST_F(NotationLaneJudgeTest, ChallengeMissesCostHealthUnlessALifeShieldTakesAFatalOne) {
  const HealthCase cases[] = {
      {"no shield", 40, 0, 10, 0, 0, 0},
      {"no shield, fatal", 30, 0, 0, 0, 1, 0},
      {"a shield is kept for fatal Misses", 31, 1, 1, 1, 0, 0},
      {"the shield takes it", 30, 1, 30, 0, 0, 1},
      {"one of two charges", 10, 2, 10, 1, 0, 1},
  };
  for (const HealthCase& c : cases) {
    SCOPED_TRACE(c.why);
    startRun(score::fixture("player_run.xml"), ModePlayChallenge);
    harness.step(10);
    // The relay outlives the individual cases, so reports from an earlier case would otherwise be
    // added to this one's counts.
    relay.ends.clear();
    relay.shieldActs = 0;
    manager().lifeShieldOn = c.lifeShields > 0;
    manager().lifeShieldCount = c.lifeShields;
    // The lines taken here are dropped on purpose. Calls made while starting the run must not be
    // mistaken for the toast that is looked for after the Miss.
    tanvel::testing::takeCallLines(*host);
    lane->health = c.health;
    lane->showTapResultTip(TapTypeMiss, 1);
    EXPECT_EQ(lane->health, c.healthAfter);
    EXPECT_EQ(manager().lifeShieldCount, c.shieldsAfter);
    EXPECT_EQ(static_cast<int>(relay.ends.size()), c.ends);
    EXPECT_EQ(relay.shieldActs, c.shieldActs);
    EXPECT_EQ(lane->missCount, 1);
    if (c.ends > 0) {
      EXPECT_FALSE(lane->isLaneRunning());
      // The index handed to showTapResultTip is kept as the place of death, which is what a later
      // rewind needs. The end report carries the score as it stands after the Miss.
      EXPECT_EQ(lane->deathNoteIndex, 1);
      EXPECT_EQ(relay.ends[0], lane->score);
    }
    const std::vector<std::string> calls = tanvel::testing::takeCallLines(*host);
    // The toast has to be the last host call. The empty check comes first because back() on an
    // empty vector is undefined, and most cases expect no toast.
    const bool toast = !calls.empty() && calls.back().find("生命护盾抵挡致命伤害") != std::string::npos;
    EXPECT_EQ(toast, c.shieldActs > 0);
    if (c.shieldActs > 0) {
      // Player and lane are back just before the note's window.
      EXPECT_FLOAT_EQ(player->getCurTime(), lane->getLaneTime());
      // Lane time is song time plus the lead-in. Taking off the note's detection window and
      // another 0.016 s, about one frame, puts both clocks just ahead of the moment the note can
      // be tapped, so it gets a full second chance.
      EXPECT_FLOAT_EQ(lane->getLaneTime(),
                      noteOf(1)->startTime + lane->getPreTime() - noteOf(1)->preDetectTime - 0.016f);
      engine::Node* animation = lane->getChildByTag(TanvelMoveNotationLayer::kLifeShieldAniTag);
      ASSERT_NE(animation, nullptr);
      // The animation depends on what is left after the charge was spent: one set of pictures for
      // the last charge, another while charges remain.
      EXPECT_EQ(pictureOf(animation), c.shieldsAfter == 0 ? "life_shield_ani2_0.png" : "life_shield_ani_0.png");
      harness.step(60);
      EXPECT_EQ(lane->getChildByTag(TanvelMoveNotationLayer::kLifeShieldAniTag), nullptr);
      EXPECT_EQ(relay.shieldActEnds, 1);
      // Unlike shieldActs, this counter is not reset at the top of the loop, so it is zeroed here
      // for the next case that uses a shield.
      relay.shieldActEnds = 0;
    }
    // The health bar follows.
    EXPECT_EQ(static_cast<engine::Label*>(lane->getChildByTag(TanvelMoveNotationLayer::kHealthLabelTag))->getString(),
              std::to_string(c.healthAfter) + "/100");
  }
}

TEST_F(NotationLaneJudgeTest, TheEndOfAChallengeIsToldOnce) {
  startRun(score::fixture("player_run.xml"), ModePlayChallenge);
  lane->health = 30;
  lane->showTapResultTip(TapTypeMiss, 0);
  // Health is already zero, so this Miss must neither send a second report nor move deathNoteIndex
  // away from the note that ended the run.
  lane->showTapResultTip(TapTypeMiss, 1);
  EXPECT_EQ(relay.ends.size(), 1u);
  EXPECT_EQ(lane->health, 0);
  EXPECT_EQ(lane->deathNoteIndex, 0);
  // A revive re-arms it.
  lane->health = 100;
  lane->refreshLife();
  // From 100 the health goes 70, 40, 10, and the fourth Miss is fatal. One more report, not four,
  // shows that the re-armed end still fires once.
  for (int i = 0; i < 4; ++i) lane->showTapResultTip(TapTypeMiss, 3);
  EXPECT_EQ(relay.ends.size(), 2u);
  EXPECT_EQ(lane->deathNoteIndex, 3);
}

// A challenge normally takes a judged bubble off the lane. When a life shield absorbs the Miss the
// note is due to be played again, so its sprite must be there afterwards, although the Miss itself
// is still counted.
TEST_F(NotationLaneJudgeTest, AShieldedTappedMissLeavesTheNoteOnTheLane) {
  startRun(score::fixture("player_run.xml"), ModePlayChallenge);
  harness.step(30);
  ASSERT_NE(sprite(1), nullptr);
  manager().lifeShieldOn = true;
  manager().lifeShieldCount = 1;
  lane->health = 30;
  lane->removeNoteWith(noteOf(1), stringOf(1), TapTypeMiss);
  EXPECT_EQ(lane->health, 30);
  ASSERT_NE(sprite(1), nullptr);
  EXPECT_EQ(lane->missCount, 1);
}

TEST_F(NotationLaneJudgeTest, ARewindToAFatalNoteThatRanOffShowsItAgainWithEveryLaterNote) {
  // Note 0 runs off unplayed with health 30; the chord 3 and 4 stands three
  // quarters after it, just left of the lane's edge once the lane is back.
  for (const bool shield : {true, false}) {
    SCOPED_TRACE(shield ? "a life shield" : "a revive");
    startRun(score::fixture("player_run.xml"), ModePlayChallenge);
    manager().lifeShieldOn = shield;
    manager().lifeShieldCount = shield ? 1 : 0;
    lane->health = 30;
    relay.ends.clear();
    // shieldActs is not cleared between the two rounds, so the count is compared with its value
    // before this one.
    const int acts = relay.shieldActs;
    for (int f = 0; f < 600 && lane->missCount == 0; ++f) harness.step();
    ASSERT_EQ(lane->missCount, 1);
    if (shield) {
      EXPECT_EQ(relay.shieldActs, acts + 1);
    } else {
      ASSERT_EQ(relay.ends.size(), 1u);
      ASSERT_EQ(lane->deathNoteIndex, 0);
      lane->health = 100;
      // With a life shield the rewind happens as part of the Miss. Without one the run has ended,
      // so the test does what a revive needs: health first, then the rewind to the stored note.
      lane->rewindToNote(lane->deathNoteIndex);
    }
    EXPECT_EQ(player->getCurNoteIndex(), 0);
    EXPECT_FLOAT_EQ(lane->getLaneTime(), player->getCurTime());
    // The fatal note is back, and every later one is on the lane or to come.
    ASSERT_NE(sprite(0), nullptr);
    for (int i = 1; i < lane->getNoteList().size(); ++i) {
      const SongBook* note = noteOf(i);
      // Rests have the value 0 and get no sprite. For the other notes, an index at or past
      // getNextNoteIndex means the lane has still to build the sprite; an earlier one without a
      // sprite would be lost for good.
      if (note->note == 0) continue;
      EXPECT_TRUE(sprite(i) != nullptr || i >= lane->getNextNoteIndex()) << i;
    }

    // Played on, the fatal note can be hit this time.
    player->resume();
    lane->startPlay();
    // Two waits are needed: the first until the player accepts a tap for the note, the second
    // until its exact start, so that the tap is judged Perfect.
    for (int f = 0; f < 600 && !isPending(0); ++f) harness.step();
    for (int f = 0; f < 600 && songTime() < noteOf(0)->startTime; ++f) harness.step();
    pluck(0);
    EXPECT_EQ(lane->perfectCount, 1);
    EXPECT_EQ(sprite(0), nullptr);
  }
}

TEST_F(NotationLaneJudgeTest, ANoteOfAnotherListIsIgnored) {
  startRun(score::fixture("player_run.xml"), ModePlayChallenge);
  lane->health = 30;
  // The value and the string used below look valid, so it is membership in the lane's list that
  // decides. Health 30 makes any Miss counted by mistake show up as an end report too.
  SongBook stranger;
  stranger.note = 60;
  lane->removeNoteWith(&stranger, 14, TapTypeMiss);
  lane->removeNoteWith(nullptr, 14, TapTypeMiss);
  lane->showTapResultTip(TapTypeNone, 0);
  EXPECT_EQ(lane->missCount, 0);
  EXPECT_EQ(lane->health, 30);
  EXPECT_TRUE(relay.ends.empty());
}

TEST_F(NotationLaneJudgeTest, HittingOneNoteOfAChordDimsItInPracticeAndRemovesItInAChallenge) {
  // Practice: the hit note dims and waits, its partner's bubble goes.
  startRun(score::fixture("player_run.xml"), ModePlayPractice);
  // In practice the player waits at notes 0 and 1, so they must be played before the chord can
  // become pending.
  for (int i : {0, 1}) {
    untilWaiting();
    pluck(i);
  }
  untilWaiting();
  ASSERT_TRUE(isPending(3) && isPending(4));
  ASSERT_NE(sprite(3), nullptr);
  ASSERT_NE(sprite(4), nullptr);
  EXPECT_EQ(noteOf(4)->linkedNotes, (std::set<int64_t>{3}));
  EXPECT_EQ(noteOf(3)->linkedNotes, (std::set<int64_t>{4}));
  pluck(3);
  ASSERT_NE(sprite(3), nullptr);
  EXPECT_EQ(sprite(3)->getOpacity(), 127);
  EXPECT_EQ(sprite(4), nullptr);

  // Challenge: the hit bubble goes, the partner stays.
  startRun(score::fixture("player_run.xml"), ModePlayChallenge);
  for (int f = 0; f < 600 && !isPending(3); ++f) harness.step();
  ASSERT_NE(sprite(3), nullptr);
  ASSERT_NE(sprite(4), nullptr);
  pluck(3);
  EXPECT_EQ(sprite(3), nullptr);
  EXPECT_NE(sprite(4), nullptr);
}

TEST_F(NotationLaneJudgeTest, ChordLinksJoinNotesOnOtherStringsAndLastOneLoad) {
  // Three notes at 0.5 s: on strings 10, 12 and again 12.
  engine::RefVector<SongBook> notes;
  // The note value is 60 plus the string number. The last two share string 12 to show that a chord
  // link needs two different strings.
  for (int string : {10, 12, 12}) {
    auto* n = new SongBook;
    n->note = static_cast<uint8_t>(60 + string);
    n->xian = static_cast<int8_t>(string);
    n->startTime = 0.5f;
    n->duration = 256;
    n->durationTime = 0.5f;
    n->preDetectTime = 0.375f;
    notes.pushBack(n);
    // The list holds its own reference, so giving up the one from new leaves it as the owner.
    n->release();
  }
  lane->setPlayMode(ModePlayPractice);
  lane->resetMeaseAndNotes(notes, 0, 0);
  lane->setTime(0);
  ASSERT_NE(sprite(1), nullptr);
  ASSERT_NE(sprite(2), nullptr);
  EXPECT_EQ(notes.at(0)->linkedNotes, (std::set<int64_t>{1}));
  EXPECT_EQ(notes.at(1)->linkedNotes, (std::set<int64_t>{0}));
  EXPECT_TRUE(notes.at(2)->linkedNotes.empty());  // its nearest partner is on its own string
  // Dots climb from the second note toward the first: two rows of 73.75 less
  // 1.16 marks of 32, over dots of 32, halved, and at least two.
  EXPECT_NE(sprite(1)->getChildByTag(TanvelMoveNotationLayer::kFirstDotTag), nullptr);
  // Two rows are 147.5, less 37.12 for the marks leaves 110.38; over 32 and halved that is about
  // 1.72, so the minimum of two applies and a third dot must not exist.
  EXPECT_NE(sprite(1)->getChildByTag(TanvelMoveNotationLayer::kFirstDotTag + 1), nullptr);
  EXPECT_EQ(sprite(1)->getChildByTag(TanvelMoveNotationLayer::kFirstDotTag + 2), nullptr);
  EXPECT_EQ(sprite(2)->getChildByTag(TanvelMoveNotationLayer::kFirstDotTag), nullptr);

  // Another load of the same records starts from clean links.
  engine::RefVector<SongBook> later;
  later.pushBack(notes.at(1));
  later.pushBack(notes.at(2));
  lane->resetMeaseAndNotes(later, 0, 0);
  // Links are indices into the loaded list. In this shorter list the old numbers would point at
  // the wrong notes, and its two notes share a string, so none may remain.
  for (SongBook* n : later) EXPECT_TRUE(n->linkedNotes.empty());
}

TEST_F(NotationLaneJudgeTest, AHeldShakeShrinksWithTheLaneUntilItIsGone) {
  startRun(score::fixture("player_run.xml"), ModePlayPractice);
  for (int i : {0, 1, 3, 4}) {
    // Notes 3 and 4 become pending together, so after 3 is tapped there is nothing to wait for
    // before 4.
    if (!isPending(i)) untilWaiting();
    pluck(i);
  }
  untilWaiting();
  ASSERT_TRUE(isPending(5));
  player->onKeyDown(stringOf(5), true, true);
  ASSERT_NE(sprite(5), nullptr);
  // The table is indexed by string and holds the index of the note being held there; -1 marks a
  // string with no held note, as checked at the end.
  EXPECT_EQ(TanvelMoveNotationLayer::fingerRemovingTag[18], 5);
  EXPECT_FLOAT_EQ(TanvelMoveNotationLayer::fingerRemovingX[18], lane->judgeX());
  const float fullWidth = sprite(5)->getContentSize().width;
  const long dots = sprite(5)->getChildrenCount();
  lane->pausePlay();
  lane->startPlay();
  EXPECT_EQ(sprite(5)->getNumberOfRunningActions(), 0);  // a held bar gets no move
  harness.step(20);
  ASSERT_NE(sprite(5), nullptr);
  EXPECT_FLOAT_EQ(sprite(5)->getPositionX(), lane->judgeX());  // held: no move action
  EXPECT_LT(sprite(5)->getContentSize().width, fullWidth);
  EXPECT_LT(sprite(5)->getChildrenCount(), dots);
  int frames = 0;
  while (sprite(5) && frames++ < 600) harness.step();
  EXPECT_EQ(sprite(5), nullptr);
  EXPECT_EQ(TanvelMoveNotationLayer::fingerRemovingTag[18], -1);
  expectTagsAreShownNotes();
}

TEST_F(NotationLaneJudgeTest, TheSungDegreeShowsTheDigitAndItsSign) {
  startRun(score::fixture("player_run.xml"), ModePlayPractice);
  struct SungCase {
    const char* text;
    TapType type;
    const char* digit;  // nullptr: no tip
    const char* prefix;
  };
  const SungCase cases[] = {
      {"#5", TapTypePerfect, "icon_exercise_singing_5.png", "icon_exercise_singing_prefix_1.png"},
      {"3", TapTypeGood, "icon_exercise_singing_3.png", nullptr},
      {"♭7", TapTypeGreat, "icon_exercise_singing_7.png", "icon_exercise_singing_prefix_3.png"},
      {"♮2", TapTypePerfect, "icon_exercise_singing_2.png", "icon_exercise_singing_prefix_2.png"},
      {"x4", TapTypePerfect, "icon_exercise_singing_4.png", nullptr},
      {"6", TapTypeMiss, nullptr, nullptr},
  };
  for (const SungCase& c : cases) {
    SCOPED_TRACE(c.text);
    // Every case uses string 14 and so the same tip tag. A tip left from the previous case would
    // be found in place of the new one, or hide that a Miss shows none.
    lane->getTipLayer()->removeAllChildren();
    noteOf(0)->musjeStr = c.text;
    lane->removeNoteWith(noteOf(0), 14, c.type);
    engine::Node* tip = lane->getTipLayer()->getChildByTag(TanvelMoveNotationLayer::kSungDegreeTag + 14);
    if (!c.digit) {
      EXPECT_EQ(tip, nullptr);
      continue;
    }
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(pictureOf(tip), c.digit);
    // String 14 is nine rows from the lane's first string 5, and a row is (1280 - 100) / 16 =
    // 73.75 high, which gives 1180 - 663.75 = 516.25.
    EXPECT_FLOAT_EQ(tip->getPositionY(), 1280 - 100 - lane->getRowHeight() * 9);
    ASSERT_EQ(tip->getChildrenCount(), c.prefix ? 1 : 0);
    if (c.prefix) {
      EXPECT_EQ(pictureOf(tip->getChildren().at(0)), c.prefix);
    }
  }
}

TEST_F(NotationLaneJudgeTest, AChallengeSpriteThatRunsOffTheLaneIsAMiss) {
  startRun(score::fixture("player_run.xml"), ModePlayChallenge);
  // With the player stopped, the Miss can come only from the sprite leaving the lane. The loop
  // therefore also has to move the lane's time itself, since no player ticks arrive to do it.
  player->pause();
  int frames = 0;
  while (lane->missCount == 0 && frames++ < 600) {
    harness.step();
    lane->updateNoteShow(1.0f / 60);
  }
  EXPECT_EQ(lane->missCount, 1);
  EXPECT_EQ(sprite(0), nullptr);
  EXPECT_EQ(lane->health, 70);
  // It ran at the lane's one speed: it left 72 past the edge one window and
  // 72 units after the judge line.
  const SongBook& first = *noteOf(0);
  const float due = first.startTime + lane->getPreTime();
  // The 72 units at 320 a second take 0.225 s on top of the window. The tolerance of one and a
  // half frames is there because the exit is noticed on a frame, not between two.
  EXPECT_NEAR(lane->getLaneTime(), due + first.preDetectTime + 72 / 320.0f, 1.5f / 60);
}

}  // namespace
