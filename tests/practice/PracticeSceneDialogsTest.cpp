// The play scene's dialogs as a user meets them: the segment selector, the
// result card and its buttons, the pause dialog, the touch-area hint and the
// back key, each through its own buttons, frame by frame.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ServiceSettings.h"
#include "challenge/ChallengeCountDownLayer.h"
#include "challenge/ChallengeManager.h"
#include "engine/render/MenuItem.h"
#include "engine/services/KeyValueStore.h"
#include "engine/ui/TableView.h"
#include "music/StavePlayer.h"
#include "music/TanvelStringsLayer.h"
#include "practice/SelectorPracticeParagraph.h"
#include "practice/TanvelMoveNotationLayer.h"
#include "practice/TanvelPlayPracticeScene.h"
#include "practice/TipsPause.h"
#include "practice/TipsScorePractice.h"
#include "practice/TipsTouchError.h"
#include "tests/home/HomeTestSupport.h"
#include "tests/practice/PracticeSceneSupport.h"

namespace {

using tanvel::testing::PracticeSceneTest;
using Scene = TanvelPlayPracticeScene;

// Fixture whose helpers drive the scene by touches and stepped frames. They read scene_ and the
// player afresh at each call, because a test may open more than one scene in its run. Most of them
// use scene_ without a null check, so a test has to call openWithPath before the first of them.
class PracticeSceneDialogsTest : public PracticeSceneTest {
 protected:
  PracticeSceneDialogsTest() {
    engine::KeyValueStore::instance().setBool("videoBtnTeach", true);  // the selector's guide was seen
  }
  StavePlayer* player() const { return StavePlayer::getInstance(); }
  TanvelMoveNotationLayer* lane() const { return scene_->getLane(); }
  // The assertion returns from this helper alone: with a null node the test is marked as failed,
  // but the caller carries on with its next line.
  void tap(engine::Node* node) {
    ASSERT_NE(node, nullptr);
    tanvel::testing::tapCentre(bed_, node);
  }
  // Taps the first child of the row's cell, so the selector has to be showing already. Row 0
  // starts segment 0.
  void chooseRow(int row) {
    SelectorPracticeParagraph* selector = scene_->getSelector();
    ASSERT_NE(selector, nullptr);
    ASSERT_TRUE(selector->isVisible());
    tap(selector->getTableView()->cellAtIndex(row)->getChildren().at(0));
  }
  void pluck(int string) {
    TanvelStringsLayer* strings = scene_->getStrings();
    // The point is worked out in the strings layer's own space, 85% across and on the string's
    // line, then converted because the harness is given world coordinates. No frame passes between
    // press and release.
    const engine::Vec2 at =
        strings->convertToWorldSpace({strings->getContentSize().width * 0.85f, strings->stringLineY(string)});
    bed_.harness.touchDown(1, at.x, at.y);
    bed_.harness.touchUp(1, at.x, at.y);
  }
  // Plays every note of the loaded segment as it falls due (or that many
  // frames late), then runs to its end.
  void playThrough(int lateBy = 0) {
    // Counts only frames on which a note is pending. With lateBy 0 the note is plucked on the pass
    // that first sees it; with 40, the passes with waited at 0 to 39 let it go by and the next one
    // plucks. The reset gives the following note its own full delay.
    int waited = 0;
    // The bound turns a segment that never finishes into a failure instead of a hang.
    for (int frames = 0; frames < 20000; ++frames) {
      if (!player()->pendingNotes().empty() && waited++ >= lateBy) {
        pluck(player()->pendingNotes().at(0)->xian);
        waited = 0;
      }
      // Checked before the step, so the helper returns with the card just put up and no further
      // frame run.
      if (scene_->getPracticeResult()) return;
      bed_.step(1);
    }
    FAIL() << "the segment never ended";
  }
  TipsScorePractice* card() const { return scene_->getPracticeResult(); }
  // Tells only whether the child is attached; a hidden dialog still counts, so visibility needs
  // its own check.
  bool has(int tag) const { return scene_->getChildByTag(tag) != nullptr; }
};

TEST_F(PracticeSceneDialogsTest, ARowChosenOnTheSelectorEndsOnTheResultCardWhoseNextButtonGoesOnToTheWholeSong) {
  openWithPath();
  ASSERT_NE(scene_->getSelector(), nullptr);
  EXPECT_EQ(scene_->getSelector(), scene_->getChildByTag(Scene::kSelectorTag));
  EXPECT_EQ(scene_->getSelector()->getRowCount(), 3);
  EXPECT_FALSE(lane()->isVisible());

  chooseRow(0);
  EXPECT_FALSE(scene_->getSelector()->isVisible());
  EXPECT_TRUE(lane()->isVisible());
  EXPECT_TRUE(has(ChallengeCountDownLayer::kStartTag));

  // Segment 1, 2, then the whole song, each moved on to by the card's next button.
  for (int segment = 0; segment < 3; ++segment) {
    // No separate wait for the countdown is needed after the next button: playThrough's own frames
    // run it out.
    SCOPED_TRACE(segment);
    EXPECT_EQ(scene_->getCurParagraph(), segment);
    playThrough();
    ASSERT_NE(card(), nullptr);
    EXPECT_EQ(card(), scene_->getChildByTag(Scene::kPracticeResultTag));
    EXPECT_NE(card()->getShareButton(), nullptr);  // three stars
    // Stars are looked up by song id and zero-based segment, so the whole song is index 2.
    EXPECT_EQ(ChallengeManager::getInstance()->getPracticeStarWith("42", segment), 3);
    tap(card()->getConfirmButton());
  }
  // After the whole song the next button is the way back to the selector.
  EXPECT_TRUE(scene_->getSelector()->isVisible());
  EXPECT_FALSE(lane()->isVisible());
  // Two means the practice scene is still open; the count drops to 1 once it is left.
  EXPECT_EQ(stack(), 2);
}

TEST_F(PracticeSceneDialogsTest, TheResultCardSharesThreeStarsRestartsFewerAndCloses) {
  openWithPath();
  chooseRow(0);
  playThrough();
  // Share and restart exclude each other here: a three-star card has no restart button, and the
  // one-star card below has no share button.
  EXPECT_EQ(card()->getRestartButton(), nullptr);

  bed_.clearCalls();
  tap(card()->getShareButton());
  EXPECT_EQ(bed_.calls({"transToShareApp"}),
            std::vector<std::string>{"transToShareApp(\"" + ServiceSettings::downloadPageAddress() +
                                     "\", \"\", \"我在Tanvel App 《江上晨曲》 第1小段练习中满星通过，你也来试试吧！\", "
                                     "\"十分钟上手古筝演奏就在Tanvel APP\", \"" +
                                     ServiceSettings::baseAddress() + "/attachment?id=4063833\")"});

  // Late plucks, one star: no share, but a restart, which counts the same
  // segment down again with the lane on the player's clock.
  tap(card()->getRestartButton() ? card()->getRestartButton() : card()->getCloseButton());
  // The three-star card had no restart button, so the tap above fell to close, which brought back
  // the selector that chooseRow requires.
  chooseRow(0);
  playThrough(40);
  EXPECT_EQ(card()->getShareButton(), nullptr);
  // The one-star run does not lower the stored best: the three stars from the first run remain.
  EXPECT_EQ(ChallengeManager::getInstance()->getPracticeStarWith("42", 0), 3);
  tap(card()->getRestartButton());
  EXPECT_EQ(card(), nullptr);
  EXPECT_FALSE(has(Scene::kPracticeResultTag));
  EXPECT_TRUE(has(ChallengeCountDownLayer::kStartTag));
  EXPECT_EQ(scene_->getCurParagraph(), 0);
  EXPECT_FLOAT_EQ(lane()->getLaneTime(), player()->getCurTime());
  bed_.step(200);
  playThrough();

  // Close: the card hides and the selector comes back.
  TipsScorePractice* closed = card();
  // The pointer is taken before the tap so that the same card is checked afterwards, which relies
  // on close hiding the card and not destroying it.
  tap(closed->getCloseButton());
  EXPECT_FALSE(closed->isVisible());
  EXPECT_TRUE(scene_->getSelector()->isVisible());
  // A refresh of the song record now only shows the selector again.
  scene_->refreshDialog();
  EXPECT_EQ(scene_->getCurParagraph(), 0);
  EXPECT_TRUE(scene_->getSelector()->isVisible());
}

TEST_F(PracticeSceneDialogsTest, ARefreshWhileTheCardShowsMovesOnAsItsNextButtonWould) {
  openWithPath();
  chooseRow(0);
  playThrough();
  // With the card showing, the refresh moves from segment 0 to 1 and starts a countdown; after the
  // card has been closed the same call stays on the current segment.
  scene_->refreshDialog();
  EXPECT_EQ(scene_->getCurParagraph(), 1);
  EXPECT_EQ(card(), nullptr);
  EXPECT_TRUE(has(ChallengeCountDownLayer::kStartTag));
}

TEST_F(PracticeSceneDialogsTest, ThePauseDialogStopsTheRunAndResumesRestartsOrExits) {
  enum class Button { Resume, Restart, Exit };
  for (Button button : {Button::Resume, Button::Restart, Button::Exit}) {
    SCOPED_TRACE(static_cast<int>(button));
    openWithPath();
    chooseRow(0);
    // Enough frames to run out the countdown, during which touches are held back.
    bed_.step(200);
    // Used only in the failure message below. It is -1 if nothing is pending yet, and the note
    // actually plucked is read again later.
    const int string = player()->pendingNotes().empty() ? -1 : player()->pendingNotes().at(0)->xian;
    for (int i = 0; i < 300 && player()->pendingNotes().empty(); ++i) bed_.step(1);
    ASSERT_FALSE(player()->pendingNotes().empty());
    pluck(player()->pendingNotes().at(0)->xian);
    // One perfect note gives the run a state to lose: resume must keep the count at 1, restart
    // must bring it to 0. No frame is stepped after the pluck, so the count has to change within
    // the touch itself.
    ASSERT_EQ(lane()->perfectCount, 1) << string;

    bed_.clearCalls();
    tap(scene_->getPauseButton());
    auto* dialog = dynamic_cast<TipsPause*>(scene_->getChildByTag(Scene::kPauseTag));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getType(), TipsPauseTypePractice);
    EXPECT_FALSE(player()->isPlaying());
    EXPECT_FALSE(lane()->isLaneRunning());
    EXPECT_EQ(bed_.calls({"pauseSoundAll"}).size(), 1u);
    const float clock = player()->getCurTime();

    switch (button) {
      case Button::Resume:
        tap(dialog->getResumeButton());
        bed_.step(2);
        EXPECT_FALSE(has(Scene::kPauseTag));
        EXPECT_TRUE(has(ChallengeCountDownLayer::kResumeTag));
        // The clock stands still through the resume countdown and moves on only after it.
        EXPECT_FLOAT_EQ(player()->getCurTime(), clock);
        bed_.step(200);
        EXPECT_GT(player()->getCurTime(), clock);
        EXPECT_EQ(lane()->perfectCount, 1);
        break;
      case Button::Restart:
        tap(dialog->getRestartButton());
        EXPECT_EQ(lane()->perfectCount, 0);
        EXPECT_TRUE(has(ChallengeCountDownLayer::kStartTag));
        EXPECT_EQ(scene_->getCurParagraph(), 0);
        break;
      case Button::Exit:
        tap(dialog->getExitButton());
        EXPECT_TRUE(scene_->getSelector()->isVisible());
        EXPECT_FALSE(lane()->isVisible());
        EXPECT_FALSE(scene_->getPauseButton()->isVisible());
        break;
    }
    // Each pass must leave its scene, so that the next one opens from a stack of 1.
    scene_->onSongDetailBack();
    bed_.step(1);
    ASSERT_EQ(stack(), 1);
  }
}

TEST_F(PracticeSceneDialogsTest, ATouchLeftOfTheStringsPausesUnderTheHintUntilAskedNotToAgain) {
  struct Case {
    bool noMore;  // "不再提示", else "我知道了"
    bool stored;
  };
  for (const Case c : {Case{true, true}, Case{false, false}}) {
    SCOPED_TRACE(c.noMore);
    // The store is shared and the first case leaves the key true, so it is cleared before each
    // case.
    engine::KeyValueStore::instance().setBool(Scene::kTipTouchErrorKey, false);
    openWithPath();
    EXPECT_TRUE(scene_->isTouchHintOn());
    chooseRow(0);
    bed_.step(200);
    // x = 10 lies left of the strings. Touch id 2 keeps this apart from pluck, which uses id 1.
    bed_.harness.touchDown(2, 10, 640);
    bed_.harness.touchUp(2, 10, 640);
    auto* hint = dynamic_cast<TipsTouchError*>(scene_->getChildByTag(Scene::kTouchHintTag));
    ASSERT_NE(hint, nullptr);
    EXPECT_FALSE(player()->isPlaying());
    EXPECT_FALSE(lane()->isLaneRunning());

    tap(c.noMore ? hint->getNoMoreButton() : hint->getUnderstoodButton());
    EXPECT_FALSE(hint->isVisible());
    EXPECT_FALSE(scene_->isTouchHintOn());
    EXPECT_EQ(engine::KeyValueStore::instance().getBool(Scene::kTipTouchErrorKey), c.stored);
    EXPECT_TRUE(has(ChallengeCountDownLayer::kHintTag));
    bed_.step(200);
    // The player may be stopped with a note pending, so either state shows that the run is back.
    // That is also why the state is remembered below and not assumed to be playing.
    EXPECT_TRUE(player()->isPlaying() || !player()->pendingNotes().empty());

    // Again: the strings fall silent, and that is all.
    bed_.clearCalls();
    const bool playing = player()->isPlaying();
    bed_.harness.touchDown(2, 10, 640);
    bed_.harness.touchUp(2, 10, 640);
    EXPECT_EQ(bed_.calls({"pauseSoundAll"}).size(), 1u);
    EXPECT_EQ(player()->isPlaying(), playing);
    EXPECT_FALSE(scene_->getChildByTag(Scene::kTouchHintTag)->isVisible());

    scene_->onSongDetailBack();
    bed_.step(1);
    ASSERT_EQ(stack(), 1);
    // The next scene asks again only when the answer was not stored.
    openWithPath();
    // With "no more" the key is true and the new scene opens with the hint off; with "understood"
    // the key stays false, so the hint was off for the earlier scene only.
    EXPECT_EQ(scene_->isTouchHintOn(), !c.stored);
    scene_->onSongDetailBack();
    bed_.step(1);
  }
}

TEST_F(PracticeSceneDialogsTest, TheBackKeyLeavesFromTheSelectorOnceAndDoesNothingDuringTheCountdown) {
  openWithPath(Scene::kFromCourse);
  chooseRow(0);
  // The key is pressed while the start countdown is up: the stack stays at 2 and the countdown
  // stays attached.
  bed_.harness.backKey();
  bed_.step(1);
  EXPECT_EQ(stack(), 2);
  EXPECT_TRUE(has(ChallengeCountDownLayer::kStartTag));

  // The countdown holds every touch, the pause button's too.
  tap(scene_->getPauseButton());
  EXPECT_FALSE(has(Scene::kPauseTag));
  bed_.step(200);
  tap(scene_->getPauseButton());
  auto* dialog = dynamic_cast<TipsPause*>(scene_->getChildByTag(Scene::kPauseTag));
  ASSERT_NE(dialog, nullptr);
  tap(dialog->getExitButton());
  // Two presses before any frame runs must leave only once: the stack ends at 1 and the course
  // notice is sent a single time.
  bed_.harness.backKey();
  bed_.harness.backKey();
  bed_.step(2);
  EXPECT_EQ(stack(), 1);
  EXPECT_EQ(notices(), std::vector<std::string>{"onBoutiqueCourseEnd"});
}

}  // namespace
