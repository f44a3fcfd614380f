// The score views' exit dialog: its rows and close button, what each reports,
// when it leaves, and its layout on a narrow window.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/TanvelApp.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "score/ExitDialog.h"
#include "tests/challenge/DialogTestSupport.h"

namespace {

// Notes each report by name, in order, so a test can tell a doubled or wrong report from the right
// one.
class Choices : public ExitDialogDelegate {
 public:
  void onCloseDialog() override { calls.push_back("close"); }
  void onRestart() override {
    // Noted before the removal, so the report counts even when it takes the dialog away.
    calls.push_back("restart");
    if (removeOnRestart) removeOnRestart->removeFromParentAndCleanup(true);
  }
  void onSegment(int) override { calls.push_back("segment"); }
  void onExitConfirm() override { calls.push_back("exit"); }
  std::vector<std::string> calls;
  engine::Node* removeOnRestart = nullptr;  // the owner takes this dialog away while told
};

class ExitDialogTest : public dialogtest::DialogTest {
 protected:
  // Runs before the test body, so the dialog's pictures can be found by the time it is built.
  ExitDialogTest() { TanvelApp::addSearchPaths(); }

  ExitDialog* open(bool withClose) {
    ExitDialog* dialog = ExitDialog::create();
    dialog->setDelegate(&choices);
    dialog->addUIExitConfirm(withClose);
    show(dialog, ExitDialog::kTag);
    return dialog;
  }
  // The option background of a row: the row's label sits at its centre.
  engine::Node* row(ExitDialog* dialog, int index) {
    // A missing or empty cell gives null rather than a crash, which lets the caller assert on it.
    engine::TableViewCell* cell = dialog->getTable()->cellAtIndex(index);
    return cell && cell->getChildrenCount() > 0 ? cell->getChildren().at(0) : nullptr;
  }
  bool shown() const { return opener->getChildByTag(ExitDialog::kTag) != nullptr; }

  Choices choices;
};

TEST_F(ExitDialogTest, EachChoiceIsReportedOnceAndTheDialogLeavesAsItsContractSays) {
  struct Case {
    const char* what;
    bool withClose;
    int row;  // -1: the close button
    std::vector<std::string> calls;
    bool shownRightAfter;  // rows leave 0.02 s after the touch, the close button at once
  };
  const Case cases[] = {
      {"restart", true, 0, {"restart"}, true},
      {"exit", false, 1, {"exit"}, true},
      {"close", true, -1, {"close"}, false},
  };
  for (const Case& c : cases) {
    choices.calls.clear();
    ExitDialog* dialog = open(c.withClose);
    ASSERT_EQ(dialog->getRowCount(), 2);
    EXPECT_EQ(dialogtest::labelsWithText(dialog, ExitDialog::kRestartText).size(), 1u);
    EXPECT_EQ(dialogtest::labelsWithText(dialog, ExitDialog::kExitText).size(), 1u);
    EXPECT_EQ(dialog->getCloseButton() != nullptr, c.withClose) << c.what;

    engine::Node* target = c.row < 0 ? dialog->getCloseButton() : row(dialog, c.row);
    ASSERT_NE(target, nullptr) << c.what;
    // Worked out while the dialog is still up: the close button removes it on the first tap, and
    // the second tap needs the same point without asking the target again.
    const engine::Vec2 at = dialogtest::worldPoint(target);
    touchesBelow = 0;
    harness.tap(at.x, at.y, 0);
    // Has to be checked before the second finger, since after the close button the dialog is gone
    // and no longer holds touches back.
    EXPECT_EQ(touchesBelow, 0) << c.what;
    // A second finger on the same choice within the removal delay counts for nothing.
    harness.tap(at.x, at.y, 1);
    EXPECT_EQ(choices.calls, c.calls) << c.what;
    EXPECT_EQ(shown(), c.shownRightAfter) << c.what;
    // One frame as long as the delay lets the removal fall due, and one more lets it take effect.
    harness.step(1, ExitDialog::kRemoveDelay);
    harness.step(1);
    EXPECT_FALSE(shown()) << c.what;
    EXPECT_EQ(choices.calls, c.calls) << c.what;
  }
}

TEST_F(ExitDialogTest, WithoutCloseButtonOnlyARowClosesAndTouchesElsewhereAreKept) {
  open(false);
  // Two points near opposite corners, both clear of the rows; neither may close the dialog or
  // reach the scene.
  tapAt(engine::Vec2(20, 20));
  tapAt(engine::Vec2(700, 1260));
  EXPECT_TRUE(shown());
  EXPECT_TRUE(choices.calls.empty());
  EXPECT_EQ(touchesBelow, 0);
}

TEST_F(ExitDialogTest, RemovedByItsOwnerItReportsNothing) {
  open(true);
  // Removal from outside is not a choice by the user, so not even "close" may be reported, also
  // not in the frame that follows.
  opener->removeChildByTag(ExitDialog::kTag);
  harness.step(1);
  EXPECT_TRUE(choices.calls.empty());

  // Without an owner a row only closes the dialog.
  ExitDialog* dialog = ExitDialog::create();
  dialog->addUIExitConfirm(true);
  show(dialog, ExitDialog::kTag);
  tap(row(dialog, 1));
  harness.step(2, ExitDialog::kRemoveDelay);
  EXPECT_FALSE(shown());
}

TEST_F(ExitDialogTest, ADialogItsOwnerRemovesInTheSlotIsLeftWithNothingToRun) {
  ExitDialog* dialog = open(true);
  // The owner removes the dialog inside the callback, and this reference keeps it readable for the
  // checks after the tap.
  dialog->retain();
  choices.removeOnRestart = dialog;
  tap(row(dialog, 0));
  EXPECT_EQ(choices.calls, std::vector<std::string>{"restart"});
  // A row normally leaves through a delayed removal; none may be left waiting on a dialog that has
  // already gone.
  EXPECT_EQ(dialog->getNumberOfRunningActions(), 0);
  // The one reference is the test's own retain() above.
  EXPECT_EQ(dialog->getReferenceCount(), 1u) << "nothing else holds the dialog";
  dialog->release();
}

TEST_F(ExitDialogTest, ANarrowWindowShrinksTheFrameButNotTheRowHeight) {
  // 1080 x 2400 shows a window 576 wide: s = 0.8.
  harness.director().getView().setFrameSize(1080, 2400);
  // The frame is resized before open(), so the dialog is laid out for the narrow window. 576 is
  // 1280 * 1080 / 2400, and 576 / 720 gives the 0.8.
  const engine::Size win = engine::Director::instance().getWinSize();
  ASSERT_FLOAT_EQ(win.width, 576);
  ExitDialog* dialog = open(true);
  engine::Node* header = dialog->getHeader();
  ASSERT_NE(header, nullptr);
  EXPECT_FLOAT_EQ(header->getScale(), 0.8f);

  std::vector<engine::Node*> rows;
  float footHeight = 0;
  for (engine::Node* child : dialog->getChildren()) {
    auto* sprite = dynamic_cast<engine::Sprite*>(child);
    if (!sprite || sprite == header) continue;
    // Vertical scale tells rows from the foot: rows keep their full height while the foot shrinks
    // with the frame. This works only because the window is narrow; at a scale of 1 the foot would
    // be taken for a row.
    if (sprite->getScaleY() == 1.0f) {
      rows.push_back(sprite);
    } else {
      footHeight = sprite->getContentSize().height * sprite->getScaleY();
    }
  }
  ASSERT_EQ(rows.size(), 2u);
  const float headHeight = header->getContentSize().height * 0.8f;
  // Foot, two rows and header are centred as one stack, so y0 is half of the height they leave
  // free. Head and foot enter at their shrunk height, the rows at full height.
  const float y0 = (win.height - (headHeight + footHeight + 2 * ExitDialog::kRowHeight)) / 2;
  for (size_t k = 0; k < rows.size(); ++k) {
    EXPECT_FLOAT_EQ(rows[k]->getScaleX(), 0.8f);
    // Row 0 in child order is the lowest and stands directly on the foot; the next is one full row
    // height above it.
    EXPECT_FLOAT_EQ(rows[k]->getPositionY(), y0 + footHeight + ExitDialog::kRowHeight * static_cast<float>(k));
  }
  // The option table lies level with the row backgrounds, centred.
  EXPECT_FLOAT_EQ(dialog->getTable()->getPositionX(), win.width / 2 - ExitDialog::kRowWidth / 2);
  EXPECT_FLOAT_EQ(dialog->getTable()->getPositionY(), y0 + footHeight);
  // The header stands on top of the second row, which closes the stack without a gap.
  EXPECT_FLOAT_EQ(header->getPositionY(), y0 + footHeight + 2 * ExitDialog::kRowHeight);
}

}  // namespace
