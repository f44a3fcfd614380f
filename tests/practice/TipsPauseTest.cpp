/*
 * Checks what TipsPause builds for each of its types, where the parts stand, and how a button
 * press reaches the owner and then removes the dialog. open creates a dialog, shows it under the
 * play scene tag and hands the pointer to Owner, which needs it to note whether the dialog was
 * still attached when a slot ran. A press reports at once and the removal follows a frame later,
 * so several tests control the frames themselves. The rest compare positions, scales and sprite
 * counts with worked-out numbers.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/Label.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Layer.h"
#include "practice/TipsPause.h"
#include "tests/practice/PracticeDialogTestSupport.h"

namespace {

class Owner final : public TipsPauseDeleagte {
 public:
  std::vector<std::string> calls;
  // Set by open for each new dialog. It is not cleared when the dialog goes, so it must not be
  // followed after that.
  TipsPause* dialog = nullptr;
  bool shownAtCall = false;  // whether the dialog was still in the scene when told

  bool removeInSlot = false;  // the owner takes the dialog away while it is told

  void onTipsPauseExit() override { record("exit"); }
  void onTipsPauseRestart() override { record("restart"); }
  void onTipsPauseResume() override { record("resume"); }

 private:
  // The parent is read before the optional removal, since removing the dialog detaches it and
  // shownAtCall would then always be false.
  void record(const char* slot) {
    calls.emplace_back(slot);
    shownAtCall = dialog && dialog->getParent();
    if (removeInSlot && dialog) dialog->removeFromParentAndCleanup(true);
  }
};

class TipsPauseTest : public practicetest::PracticeDialogTest {
 protected:
  // The delegate is passed on as given, so null really means a dialog without an owner;
  // owner.dialog is set even then.
  TipsPause* open(TipsPauseType type, TipsPauseDeleagte* delegate) {
    TipsPause* dialog = TipsPause::createLayer(delegate, type);
    show(dialog, TipsPause::kPlaySceneTag);
    owner.dialog = dialog;
    return dialog;
  }
  // Looks at direct children only, and counts subclasses of ColorLayer too because it goes by
  // dynamic_cast.
  static int dimmers(engine::Node* dialog) {
    int count = 0;
    for (engine::Node* child : dialog->getChildren()) count += dynamic_cast<engine::ColorLayer*>(child) ? 1 : 0;
    return count;
  }

  Owner owner;
};

TEST_F(TipsPauseTest, EachTypeBuildsItsHalves) {
  struct Case {
    TipsPauseType type;
    bool menu, restartShown, legend, close;
    int dimmers;
  };
  // Practice and challenge show both halves yet must have a single dimmer, so the two halves may
  // not each bring their own.
  const Case cases[] = {
      {TipsPauseTypeMenu, true, true, false, false, 1},
      {TipsPauseTypePractice, true, true, true, false, 1},
      {TipsPauseTypeChallenge, true, false, true, false, 1},
      {TipsPauseTypeLegend, false, false, true, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    TipsPause* dialog = open(c.type, &owner);
    EXPECT_EQ(dialog->getMenuPanel() != nullptr, c.menu);
    EXPECT_EQ(dialogtest::labelsWithText(dialog, "暂停").size(), c.menu ? 1u : 0u);
    // The null check covers the legend type, which has no menu; in the challenge type the button
    // exists but is hidden.
    EXPECT_EQ(dialog->getRestartButton() && dialog->getRestartButton()->isVisible(), c.restartShown);
    EXPECT_EQ(dialog->getUpperLegendPanel() != nullptr, c.legend);
    EXPECT_EQ(dialogtest::labelsWithText(dialog, "大指向外拨弦").size(), c.legend ? 1u : 0u);
    EXPECT_EQ(dialogtest::labelsWithText(dialog, "指法说明").size(), c.close ? 1u : 0u);
    EXPECT_EQ(dialog->getLegendClose() != nullptr, c.close);
    EXPECT_EQ(dimmers(dialog), c.dimmers);
    dialog->removeFromParent();
  }
}

TEST_F(TipsPauseTest, MenuButtonsSpreadOverThePanelAndCloseUpWithoutRestart) {
  // The panel picture is 560 wide; the buttons stand at 124 in its coordinates.
  struct Case {
    TipsPauseType type;
    float exitX, restartX, resumeX;
  };
  // As shares of the 560 wide panel, three buttons stand at 0.2, 0.5 and 0.79167 (560 * 0.79167 =
  // 443.3352). Without restart the other two move in to 0.32 and 0.68, which is 100.8 either side
  // of the middle. The hidden restart button keeps x 0.
  const Case cases[] = {
      {TipsPauseTypeMenu, 112, 280, 443.3352f},
      {TipsPauseTypePractice, 112, 280, 443.3352f},
      {TipsPauseTypeChallenge, 179.2f, 0, 380.8f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    TipsPause* dialog = open(c.type, &owner);
    EXPECT_EQ(dialog->getMenuPanel()->getPosition(), engine::Vec2(360, 640 + 230));
    EXPECT_FLOAT_EQ(dialog->getExitButton()->getPositionX(), c.exitX);
    EXPECT_FLOAT_EQ(dialog->getRestartButton()->getPositionX(), c.restartX);
    EXPECT_FLOAT_EQ(dialog->getResumeButton()->getPositionX(), c.resumeX);
    EXPECT_EQ(dialog->getExitButton()->getPositionY(), 124);
    engine::Label* title = dialogtest::labelWithText(dialog, "暂停");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getParent(), dialog->getMenuPanel());
    EXPECT_EQ(title->getPosition(), engine::Vec2(280, 240 - 53));
    EXPECT_EQ(title->getTextColor(), engine::Color4B(153, 100, 0, 255));
    dialog->removeFromParent();
  }
}

TEST_F(TipsPauseTest, TheLegendAloneRisesAndHasItsOwnTitleAndClose) {
  TipsPause* below = open(TipsPauseTypePractice, &owner);
  EXPECT_EQ(below->getUpperLegendPanel()->getPosition(), engine::Vec2(360, 640));
  EXPECT_EQ(below->getLowerLegendPanel()->getPosition(), engine::Vec2(360, 440));
  // Copied by value, because the dialog it comes from is removed before the comparison further
  // down.
  const engine::Vec2 captionBelow = dialogtest::labelWithText(below, "刮奏，食指或大指依次拨弦")->getPosition();
  // The left column starts 0.4 of the panel's width left of the middle.
  EXPECT_EQ(captionBelow, engine::Vec2(360 - 224 + 98, 640 - 262));
  below->removeFromParent();

  TipsPause* alone = open(TipsPauseTypeLegend, nullptr);
  // Alone, both panels stand 100 higher than under the menu: 640 becomes 740 and 440 becomes 540.
  EXPECT_EQ(alone->getUpperLegendPanel()->getPosition(), engine::Vec2(360, 740));
  EXPECT_EQ(alone->getLowerLegendPanel()->getPosition(), engine::Vec2(360, 540));
  EXPECT_EQ(alone->getLegendClose()->getPosition(), engine::Vec2(360 + 272, 640 + 108 + 100));
  EXPECT_EQ(dialogtest::labelWithText(alone, "指法说明")->getParent(), alone->getUpperLegendPanel());
  // The captions rise by 95, not by the panels' 100, so the two offsets must not be merged into
  // one.
  EXPECT_EQ(dialogtest::labelWithText(alone, "刮奏，食指或大指依次拨弦")->getPosition(),
            captionBelow + engine::Vec2(0, 95));
}

TEST_F(TipsPauseTest, TheLegendTableBuildsEveryMarkWithItsLines) {
  TipsPause* dialog = open(TipsPauseTypePractice, &owner);
  const auto count = [&](const char* picture) { return spritesOf(dialog, picture).size(); };
  EXPECT_EQ(count("songs_mark_tuo.png"), 3u);
  EXPECT_EQ(count("songs_mark_mo.png"), 3u);
  EXPECT_EQ(count("songs_mark_shake.png"), 2u);
  EXPECT_EQ(count("songs_mark_dot2.png"), 4u);
  EXPECT_EQ(count("songs_mark_flower_1.png"), 1u);
  // Flower 4, the forefinger's sweep 1 + 4, the thumb's 1 + 3.
  EXPECT_EQ(count("songs_mark_line.png"), 13u);

  engine::Node* flower = spritesOf(dialog, "songs_mark_flower_0.png").at(0);
  // 136 is the left column's start, 360 - 224; the mark stands 10 to the right of it.
  EXPECT_EQ(flower->getPosition(), engine::Vec2(136 + 10, 640 - 180));
  EXPECT_EQ(flower->getRotation(), -15);
  EXPECT_EQ(flower->getColor(), engine::Color3B(153, 100, 0));
  const engine::Size size = flower->getContentSize();
  // Asserted before children 3 and 4 are picked by index, so a shorter list stops the test here.
  ASSERT_EQ(flower->getChildrenCount(), 5);
  EXPECT_EQ(flower->getChildren().at(3)->getPosition(), engine::Vec2(size.width / 2, size.height + 36));
  // Anchored at the middle of its lower edge, so the position above tells where the child begins,
  // 36 over the top of the mark.
  EXPECT_EQ(flower->getChildren().at(3)->getAnchorPoint(), engine::Vec2(0.5f, 0));
  EXPECT_EQ(flower->getChildren().at(4)->getPosition(), engine::Vec2(size.width / 2, size.height + 48));

  // The thumb's sweep stands at a point taken from the flower mark's size.
  engine::Node* thumb = spritesOf(dialog, "songs_mark_tuo.png").at(1);
  EXPECT_EQ(thumb->getPosition(), engine::Vec2(136 + 90, 640 - 290));
  ASSERT_EQ(thumb->getChildrenCount(), 1);
  engine::Node* sweep = thumb->getChildren().at(0);
  EXPECT_EQ(sweep->getPosition(), engine::Vec2(size.width / 2 - 8, size.height / 2 + 18));
  EXPECT_EQ(sweep->getRotation(), -15);
  // The sweep and its three children are the thumb's 1 + 3 in the line count above.
  EXPECT_EQ(sweep->getChildrenCount(), 3);
}

TEST_F(TipsPauseTest, NarrowScreensShrinkPanelsButtonsAndTitles) {
  // Has to come before open, since the dialog is expected to be laid out for the narrow screen as
  // soon as it is created.
  useNarrowScreen();
  TipsPause* dialog = open(TipsPauseTypePractice, &owner);
  EXPECT_TRUE(dialog->isNarrow());
  EXPECT_FLOAT_EQ(dialog->getMenuPanel()->getScale(), 0.846f);
  EXPECT_FLOAT_EQ(dialog->getUpperLegendPanel()->getScale(), 0.846f);
  // Buttons use 0.84615 and panels 0.846. The float comparison tolerates only rounding error, so
  // the two values are not interchangeable.
  EXPECT_FLOAT_EQ(dialog->getExitButton()->getScale(), 0.84615f);
  // Only the distance from the screen's middle shrinks: 640 + 230 * 0.846 = 834.58.
  EXPECT_FLOAT_EQ(dialog->getMenuPanel()->getPositionY(), 640 + 230 * 0.846f);
  EXPECT_EQ(dialogtest::labelWithText(dialog, "暂停")->getSystemFontSize(), 34);
}

TEST_F(TipsPauseTest, EachButtonTellsItsSlotOnceAndTheDialogGoesOneFrameLater) {
  struct Case {
    TipsPauseType type;
    engine::Node* (TipsPause::*button)() const;
    const char* slot;
  };
  // The legend's close button has no slot of its own and reports exit, like the exit button of the
  // menu.
  const Case cases[] = {
      {TipsPauseTypePractice, &TipsPause::getExitButton, "exit"},
      {TipsPauseTypePractice, &TipsPause::getRestartButton, "restart"},
      {TipsPauseTypeChallenge, &TipsPause::getResumeButton, "resume"},
      {TipsPauseTypeLegend, &TipsPause::getLegendClose, "exit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    owner.calls.clear();
    TipsPause* dialog = open(c.type, &owner);
    // The harness is tapped directly so that no frame passes yet. After the fixture's own tap the
    // dialog is already gone, as the test without an owner shows, and the moment between report
    // and removal could not be seen.
    harness.tap(dialogtest::worldPoint((dialog->*c.button)()).x, dialogtest::worldPoint((dialog->*c.button)()).y);
    EXPECT_EQ(owner.calls, std::vector<std::string>{c.slot});
    EXPECT_TRUE(owner.shownAtCall);
    EXPECT_EQ(opener->getChildByTag(TipsPause::kPlaySceneTag), dialog);
    harness.step(1);
    EXPECT_EQ(opener->getChildByTag(TipsPause::kPlaySceneTag), nullptr);
  }
  EXPECT_EQ(touchesBelow, 0);
}

TEST_F(TipsPauseTest, ASecondPressBeforeTheDialogGoesIsIgnored) {
  TipsPause* dialog = open(TipsPauseTypePractice, &owner);
  harness.tap(dialogtest::worldPoint(dialog->getExitButton()).x, dialogtest::worldPoint(dialog->getExitButton()).y);
  // No frame is stepped between the two taps, so the dialog is still there and the second press
  // does land on a button.
  harness.tap(dialogtest::worldPoint(dialog->getResumeButton()).x,
              dialogtest::worldPoint(dialog->getResumeButton()).y);
  // The frames run before the check so that a late report from the second press would show up too.
  harness.step(2);
  EXPECT_EQ(owner.calls, std::vector<std::string>{"exit"});
}

TEST_F(TipsPauseTest, TouchesStopAtTheDialogOnlyWhileItShows) {
  TipsPause* dialog = open(TipsPauseTypePractice, &owner);
  // A point in the corner, away from the buttons: the touch must be swallowed without being taken
  // for a press or closing the dialog.
  tapAt({20, 20});
  EXPECT_EQ(touchesBelow, 0);
  EXPECT_TRUE(owner.calls.empty());
  EXPECT_EQ(opener->getChildByTag(TipsPause::kPlaySceneTag), dialog);

  // A legend inside a parent that was hidden lets the page beneath work again.
  engine::Layer* holder = engine::Layer::create();
  opener->addChild(holder, 400);
  dialog->removeFromParent();
  // Added by hand because open would attach it straight to the opener, and the test needs a parent
  // it can hide.
  holder->addChild(TipsPause::createLayer(nullptr, TipsPauseTypeLegend), 1001, 1001);
  harness.step(1);
  tapAt({20, 20});
  EXPECT_EQ(touchesBelow, 0);
  // Only the parent is hidden and the legend's own flag is untouched, so the dialog has to take
  // its ancestors' visibility into account to let the touch through.
  holder->setVisible(false);
  tapAt({20, 20});
  EXPECT_EQ(touchesBelow, 2);  // the claiming listener and the all-at-once one
}

TEST_F(TipsPauseTest, ADialogItsOwnerRemovesInTheSlotIsLeftWithNothingToRun) {
  owner.removeInSlot = true;
  TipsPause* dialog = open(TipsPauseTypePractice, &owner);
  // The owner drops the scene's reference inside the slot; without this one the checks after the
  // tap could read a destroyed dialog.
  dialog->retain();
  tap(dialog->getExitButton());
  EXPECT_EQ(owner.calls, std::vector<std::string>{"exit"});
  // The delayed removal must not remain on a dialog that has already been taken out. The count of
  // 1 below is the test's own reference, released at the end.
  EXPECT_EQ(dialog->getNumberOfRunningActions(), 0);
  EXPECT_EQ(dialog->getReferenceCount(), 1u) << "nothing else holds the dialog";
  dialog->release();
}

TEST_F(TipsPauseTest, WithoutAnOwnerTheButtonsOnlyClose) {
  TipsPause* dialog = open(TipsPauseTypeMenu, nullptr);
  // Resume has nobody to report to here, yet the press must still take the dialog away.
  tap(dialog->getResumeButton());
  EXPECT_EQ(opener->getChildByTag(TipsPause::kPlaySceneTag), nullptr);
}

}  // namespace
