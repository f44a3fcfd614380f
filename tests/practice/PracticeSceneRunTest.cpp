// A practice run of the play scene: the string range and key for the chosen
// segment, the countdowns, the hints and judgements relayed between the
// player and the strings, pause and the touch-area hint, frame by frame.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "challenge/ChallengeCountDownLayer.h"
#include "engine/render/MenuItem.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/services/KeyValueStore.h"
#include "music/CategorySong.h"
#include "music/StavePlayer.h"
#include "music/TanvelStringsLayer.h"
#include "practice/TanvelMoveNotationLayer.h"
#include "practice/TanvelPlayPracticeScene.h"
#include "challenge/ChallengeManager.h"
#include "score/TanvelStaffScene.h"
#include "tests/music/ScoreBuilder.h"
#include "tests/app/ScreenDrawing.h"
#include "tests/practice/PracticeSceneSupport.h"

namespace {

using tanvel::testing::PracticeSceneTest;
using Scene = TanvelPlayPracticeScene;

// The helpers work on scene_, which push() sets, so a test has to open a scene before using them.
// They drive the run as a user would: choose a segment, wait for a note, touch its string.
class PracticeSceneRunTest : public PracticeSceneTest {
 protected:
  StavePlayer* player() const { return StavePlayer::getInstance(); }
  bool hasChild(int tag) const { return scene_->getChildByTag(tag) != nullptr; }
  // A pluck of a string as a finger makes it: down and up right of the bridges.
  void pluck(int string) {
    TanvelStringsLayer* strings = scene_->getStrings();
    // The layer gives the string's height in its own space, while the harness takes touches in
    // world space. 0.85 of the width lies on the side of the bridges where a touch counts as a
    // pluck.
    const engine::Vec2 at = strings->convertToWorldSpace({strings->getContentSize().width * 0.85f,
                                                          strings->stringLineY(string)});
    bed_.harness.touchDown(1, at.x, at.y);
    bed_.harness.touchUp(1, at.x, at.y);
  }
  void touchLeftOfTheStrings() {
    bed_.harness.touchDown(2, 20, 640);
    bed_.harness.touchUp(2, 20, 640);
  }
  // Frames until the player waits for a note; its string, or -1.
  int untilANoteIsDue(int frameLimit = 600) {
    // The test for a due note comes before the step, so a note already waiting costs no frame. -1
    // after the limit also marks the end of a run, which is how the loops below stop.
    for (int i = 0; i < frameLimit && player()->pendingNotes().empty(); ++i) bed_.step(1);
    return player()->pendingNotes().empty() ? -1 : player()->pendingNotes().at(0)->xian;
  }
  // Segment index chosen, then the start countdown run out.
  void startSegment(int index) {
    scene_->onParagraphSelected(index);
    // Long enough for the start countdown to finish, so the player is running or already waiting
    // when this returns.
    bed_.step(200);
  }
};

TEST_F(PracticeSceneRunTest, TheChosenSegmentGetsItsStringsItsKeyAndTheStartCountdown) {
  struct Case {
    const char* what;
    std::string score;
    int count;
    int first;
    int fifths;
  };
  // First string plus count is 21 in every row: 5 + 16 or 0 + 21. The narrow range drops five
  // strings at the low-numbered end, so a note on string 4 or 2, waited left-hand notes included,
  // needs all 21.
  const Case cases[] = {
      {"melody on strings 10 to 13", tanvel::testing::practiceSongText(), 16, 5, 2},
      {"melody down to string 4",
       score::song({score::attributes(1, 2) + score::note("D", 4, 1) + score::note("B", 2, 1)}), 21, 0, 2},
      {"a waited left hand down to string 2 (in C)", score::fixture("piano_two_staves.xml"), 21, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row overwrites the same file, and the scene made afterwards reads the new score from
    // it.
    cacheSong("tanvel_9001.xml", c.score);
    CategorySong* song = tanvel::testing::makePracticeSong();
    push(Scene::createScene(song, "tanvel_9001.xml", Scene::kFromSongLib));
    song->release();
    scene_->onParagraphSelected(0);
    EXPECT_EQ(scene_->getStrings()->getStringCount(), c.count);
    EXPECT_EQ(scene_->getStrings()->getFirstString(), c.first);
    EXPECT_EQ(scene_->getStrings()->getKeyFifths(), c.fifths);
    EXPECT_TRUE(scene_->getPauseButton()->isVisible());
    EXPECT_EQ(scene_->getCurParagraph(), 0);
    ASSERT_TRUE(hasChild(ChallengeCountDownLayer::kStartTag));
    // The segment is set up as soon as it is chosen, but the player must hold still until the
    // countdown is over.
    EXPECT_FALSE(player()->isPlaying());
    bed_.step(200);
    EXPECT_FALSE(hasChild(ChallengeCountDownLayer::kStartTag));
    // Started: running through the lead-in, or waiting at the first note already.
    EXPECT_TRUE(player()->isPlaying() || !player()->pendingNotes().empty());
    EXPECT_TRUE(scene_->getLane()->isLaneRunning() || !player()->pendingNotes().empty());
    scene_->onParagraphExit();
    bed_.step(1);
    // Stops the loop if the scene did not leave, since the next row counts on finding only the
    // bottom scene.
    ASSERT_EQ(stack(), 1);
  }
}

TEST_F(PracticeSceneRunTest, EachDueNoteWaitsWithAHintUntilItsStringIsPlucked) {
  openWithPath();
  startSegment(0);
  const int string = untilANoteIsDue();
  // The melody begins D4, E4. These lie on strings 10 and 11, which is why 10 is due first and 11
  // after the pluck.
  ASSERT_EQ(string, 10);
  EXPECT_NE(scene_->getStrings()->getChildByTag(TanvelStringsLayer::kTagTip + string), nullptr);
  const float clock = player()->getCurTime();
  bed_.step(30);
  EXPECT_FLOAT_EQ(player()->getCurTime(), clock);  // the clock waits

  pluck(string);
  EXPECT_TRUE(player()->pendingNotes().empty());
  // The pluck takes the note off the waiting list and lets the player go on at once, but the clock
  // moves only as frames run, so it is read again after five.
  EXPECT_TRUE(player()->isNeedPlaying());
  bed_.step(5);
  EXPECT_GT(player()->getCurTime(), clock);
  EXPECT_EQ(untilANoteIsDue(), 11);
}

// Plays all notes of one segment and checks at each that the lane and the player agree on the
// time. The late rows show that stars depend on how long a note waits, and that a worse run never
// lowers the stored best.
TEST_F(PracticeSceneRunTest, ASegmentPlayedThroughKeepsLaneStringsAndPlayerTogetherAndStoresOnlyBetterStars) {
  struct Case {
    const char* what;
    int stored;     // best stars before the run
    int lateBy;     // frames each pluck comes after the note fell due
    int result;     // stars of the run
    int bestAfter;  // stored afterwards
  };
  const Case cases[] = {
      {"on time, first run", 0, 0, 3, 3},
      {"late, after a better run", 3, 40, 1, 3},
      {"late, first run", 0, 40, 1, 1},
  };
  ChallengeManager* manager = ChallengeManager::getInstance();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    openWithPath();
    // Stars are kept by song id and segment index. Setting them for every row clears what the row
    // before stored.
    manager->setPracticeStarWith("42", 0, c.stored);
    startSegment(0);
    TanvelMoveNotationLayer* lane = scene_->getLane();
    int notes = 0;
    // Rests are in the same list with no pitch above 0; they are never waited for, so they are
    // left out of the count.
    for (const SongBook* note : player()->getNotesSong()) notes += note->note > 0 ? 1 : 0;
    int judged = 0;
    for (int string = untilANoteIsDue(); string >= 0; string = untilANoteIsDue()) {
      // The lane shows the due note on the judge line, on the player's clock.
      SongBook* note = player()->pendingNotes().at(0);
      EXPECT_FLOAT_EQ(lane->getLaneTime(), player()->getCurTime());
      // The note must stand on the judge line, give or take a pixel, when it falls due. A lane on
      // a clock of its own would drift away from it over the run.
      EXPECT_NEAR(lane->noteX(*note, lane->getLaneTime()), lane->judgeX(), 1.0f);
      EXPECT_FALSE(lane->isLaneRunning());
      bed_.step(c.lateBy);
      pluck(string);
      ++judged;
      // Every pluck of a due note adds exactly one judgement, whichever of the four it is.
      EXPECT_EQ(lane->perfectCount + lane->greatCount + lane->goodCount + lane->missCount, judged);
      // No frame has run since the pluck: the lane has to restart in the same call as the player,
      // or the two would part by a frame at each note.
      EXPECT_TRUE(lane->isLaneRunning());
    }
    // Guards against a segment without notes, for which the loop would pass without judging
    // anything.
    EXPECT_GE(notes, 8);  // about half the song
    EXPECT_EQ(judged, notes);
    // In the second row a run worth 1 star follows a stored 3, which must stay. In the third the
    // stored value is 0, so the same run stores 1.
    EXPECT_EQ(manager->getPracticeStarWith("42", 0), c.bestAfter);
    EXPECT_EQ(lane->perfectCount + lane->missCount, 0);  // cleared for the next run
    EXPECT_FALSE(player()->isPlaying());
    scene_->onParagraphExit();
    bed_.step(1);
    ASSERT_EQ(stack(), 1);
  }
}

// The song has no rest after its last note, so the end of the music and the wait for that note
// fall close together. The wait must win, or the run would be rated a note short.
TEST_F(PracticeSceneRunTest, ASongEndingOnAShortNoteEndsOnlyWhenEveryNoteIsJudged) {
  openWithPath(Scene::kFromSongLib, 0, tanvel::testing::shortEndingSongText());
  // The segments come first and the whole song is the last entry, hence count minus one.
  startSegment(scene_->getParagraphCount() - 1);  // the whole song
  TanvelMoveNotationLayer* lane = scene_->getLane();
  const SongBook* last = player()->getNotesSong().back();
  int judged = 0;
  for (int string = untilANoteIsDue(); string >= 0; string = untilANoteIsDue()) {
    if (player()->pendingNotes().at(0) == last) {
      // Left alone, the last note holds the run: no end, no card.
      bed_.step(300);
      EXPECT_EQ(scene_->getPracticeResult(), nullptr);
      EXPECT_EQ(lane->perfectCount + lane->greatCount + lane->goodCount + lane->missCount, judged);
    }
    pluck(string);
    ++judged;
  }
  // Four measures of four notes each.
  EXPECT_EQ(judged, 16);
  ASSERT_NE(scene_->getPracticeResult(), nullptr);
  EXPECT_EQ(ChallengeManager::getInstance()->getPracticeStarWith("42", scene_->getParagraphCount() - 1), 3);
}

TEST_F(PracticeSceneRunTest, CountsPastTheIntRangeStillRateTheRun) {
  // More judgements than an int holds: the stars come from the true count.
  openWithPath();
  startSegment(0);
  TanvelMoveNotationLayer* lane = scene_->getLane();
  // The largest int plus one miss does not fit an int, so adding up the counts in that type would
  // overflow. A total taken in a wider type gives the rating expected below.
  lane->perfectCount = std::numeric_limits<int>::max();
  lane->missCount = 1;
  lane->score = 0;
  // Calls the end of the run directly, since so many judgements could not be played.
  scene_->onPlayEnd(ModePlayPractice);
  ASSERT_NE(scene_->getPracticeResult(), nullptr);
  EXPECT_EQ(ChallengeManager::getInstance()->getPracticeStarWith("42", 0), 1);
}

TEST_F(PracticeSceneRunTest, APluckWithNothingDueShowsTheRedMarkAndCountsNothing) {
  openWithPath();
  scene_->onParagraphSelected(0);
  // Stops at the first frame in which the player runs instead of waiting a fixed time, so that the
  // pluck falls in the lead-in, before the first note is due.
  for (int i = 0; i < 400 && !player()->isPlaying(); ++i) bed_.step(1);
  ASSERT_TRUE(player()->isPlaying());  // the lead-in: no window is open yet
  // String 14 is none of the melody's strings, which are 10 to 13.
  pluck(14);
  EXPECT_NE(scene_->getStrings()->getChildByTag(TanvelStringsLayer::kTagTip + 14), nullptr);
  TanvelMoveNotationLayer* lane = scene_->getLane();
  EXPECT_EQ(lane->perfectCount + lane->greatCount + lane->goodCount + lane->missCount, 0);
  // The stray pluck has not used up the first note either; it still falls due on its string.
  EXPECT_EQ(untilANoteIsDue(), 10);
}

TEST_F(PracticeSceneRunTest, CountdownsStartOrResumeThePlayerByTheirTag) {
  openWithPath();
  struct Case {
    int tag;
    bool playing;
  };
  const Case cases[] = {
      {ChallengeCountDownLayer::kStartTag, true},  {ChallengeCountDownLayer::kReviveTag, true},
      {ChallengeCountDownLayer::kResumeTag, true}, {ChallengeCountDownLayer::kHintTag, true},
      {3600, false},
  };
  for (const Case& c : cases) {
    // Each row starts from a stopped player, so isPlaying() afterwards is due to the countdown's
    // tag alone. The last row's tag is none of the four and must leave the player stopped.
    player()->pause();
    scene_->onCountDownOver(c.tag);
    EXPECT_EQ(player()->isPlaying(), c.playing) << c.tag;
  }
}

TEST_F(PracticeSceneRunTest, ChallengeModeShowsNoHints) {
  openWithPath(Scene::kFromChallenge, 1);
  SongBook* note = player()->getNotesSong().at(0);
  // The mode is set on the player itself, which is where hintOn looks. The same note is then
  // hinted in practice mode, so the mode is the only difference between the two results.
  StavePlayer::getInstance()->setModePlay(ModePlayChallenge);
  scene_->hintOn(note);
  EXPECT_EQ(scene_->getStrings()->getChildByTag(TanvelStringsLayer::kTagTip + note->xian), nullptr);
  StavePlayer::getInstance()->setModePlay(ModePlayPractice);
  scene_->hintOn(note);
  EXPECT_NE(scene_->getStrings()->getChildByTag(TanvelStringsLayer::kTagTip + note->xian), nullptr);
}

TEST_F(PracticeSceneRunTest, PropsSwitchedOnAtTheSongPageAreOffInPractice) {
  openWithPath(Scene::kFromChallenge, 1);
  ChallengeManager* manager = ChallengeManager::getInstance();
  // The props live in the shared manager and would outlast the change from the song page to
  // practice. Starting a segment has to clear both the switch and the charges.
  manager->comboShieldOn = true;
  manager->comboShieldCount = ChallengeManager::kComboShieldCharges;
  scene_->onSongDetailExercise();
  scene_->onParagraphSelected(0);
  EXPECT_FALSE(manager->comboShieldOn);
  EXPECT_EQ(manager->comboShieldCount, 0);  // no Great counted as a Perfect
}

TEST_F(PracticeSceneRunTest, TheAccompanimentToastShowsOnceEver) {
  openWithPath();
  scene_->onParagraphSelected(0);
  // A second choice in the same scene must add no toast. The flag is written to the key-value
  // store, which is what lets it hold for later scenes too.
  scene_->onParagraphSelected(1);
  EXPECT_EQ(toasts(), std::vector<std::string>{"伴奏将自动播放"});
  EXPECT_TRUE(engine::KeyValueStore::instance().getBool(Scene::kRightHandTipKey));
}

TEST_F(PracticeSceneRunTest, TheVideoButtonOpensALinkOnlyWhenThereIsOneAndTheScoreButtonOpensTheScoreView) {
  openWithPath();
  scene_->onParagraphVideo();
  EXPECT_TRUE(bed_.calls({"transToShortLink"}).empty());
  scene_->onParagraphStave();
  bed_.step(1);
  // The bottom scene, this one and the score view on top: the practice scene stays underneath, to
  // be returned to.
  EXPECT_EQ(stack(), 3);
  ASSERT_NE(engine::Director::instance().getRunningScene()->getChildrenCount(), 0);
  EXPECT_NE(dynamic_cast<TanvelStaffScene*>(engine::Director::instance().getRunningScene()->getChildren().at(0)),
            nullptr);
}

}  // namespace

// Draws three states of one run and gathers the problems of all of them, so that a fault in the
// first screen does not hide those in the other two.
TEST_F(PracticeSceneRunTest, TheSelectorTheLaneMidRunAndTheResultCardDrawWholeScreens) {
  openWithPath();
  bed_.step(5);
  std::vector<std::string> problems = tanvel::testing::drawScreen("practice-selector");
  startSegment(0);
  for (int i = 0; i < 3; ++i) {
    const int string = untilANoteIsDue();
    ASSERT_GE(string, 0);
    pluck(string);
  }
  // Lets the lane move on after the third pluck, so it is drawn in motion with notes on both sides
  // judged and still to come.
  bed_.step(20);
  for (const std::string& p : tanvel::testing::drawScreen("practice-lane")) problems.push_back(p);
  for (int string = untilANoteIsDue(); string >= 0; string = untilANoteIsDue()) pluck(string);
  bed_.step(30);
  for (const std::string& p : tanvel::testing::drawScreen("practice-result")) problems.push_back(p);
  EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
}
