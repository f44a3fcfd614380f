/*
 * Builds the pause, touch hint, score card and segment selector dialogs with an empty asset search
 * path and works each one by touches, keys or direct handler calls. Sizes are compared with fixed
 * numbers, so a layout that took its measure from a missing picture would fail here. The opener
 * below counts the touches that fall through, and a recording owner keeps the selector's callbacks
 * in order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/services/Files.h"
#include "engine/services/KeyValueStore.h"
#include "practice/SelectorPracticeParagraph.h"
#include "practice/TipsPause.h"
#include "practice/TipsScorePractice.h"
#include "practice/TipsTouchError.h"
#include "tests/practice/PracticeDialogTestSupport.h"

namespace {

class Owner final : public SelectorPracticeParagraphDeleagte {
 public:
  std::vector<std::string> calls;
  void onParagraphSelected(int index) override { calls.push_back("selected " + std::to_string(index)); }
  void onParagraphExit() override { calls.emplace_back("exit"); }
  void onParagraphVideo() override { calls.emplace_back("video"); }
  void onParagraphStave() override { calls.emplace_back("stave"); }
};

// No asset folder at all: every picture and bitmap font is missing.
class PracticeDialogsWithoutPicturesTest : public practicetest::PracticeDialogTest {
 protected:
  // The base constructor has already added the app's folders by now, so this has to replace the
  // list afterwards.
  PracticeDialogsWithoutPicturesTest() { engine::Files::instance().setSearchPaths({}); }
};

TEST_F(PracticeDialogsWithoutPicturesTest, EveryDialogStillBuildsTakesTouchesAndGoes) {
  for (TipsPauseType type : {TipsPauseTypeMenu, TipsPauseTypePractice, TipsPauseTypeChallenge, TipsPauseTypeLegend}) {
    TipsPause* pause = TipsPause::createLayer(nullptr, type);
    show(pause, TipsPause::kPlaySceneTag);
    // The exit button is not there without its picture, so the exit handler is called directly.
    EXPECT_EQ(pause->getExitButton(), nullptr);
    pause->onTipsPauseExit(nullptr);
    harness.step(1);
    EXPECT_EQ(opener->getChildByTag(TipsPause::kPlaySceneTag), nullptr);
  }

  TipsTouchError* hint = TipsTouchError::createLayer(nullptr);
  show(hint, TipsTouchError::kTag);
  tapAt({20, 20});
  hint->onTipsTouchErrorDown(nullptr);
  EXPECT_FALSE(hint->isVisible());

  TipsScorePractice* card =
      TipsScorePractice::createLayer(nullptr, "渔舟唱晚", 3, "1,000", "90%", "5", "4", "1", "0", "0", false);
  show(card, TipsScorePractice::kTag);
  EXPECT_EQ(card->getCard()->getContentSize(), engine::Size(532, 720));
  tapAt({20, 20});
  EXPECT_EQ(touchesBelow, 0);
  card->removeFromParent();

  Owner owner;
  // With this flag false the guide lies over the selector at first, so one tap goes to the guide
  // and the next one reaches the cell.
  engine::KeyValueStore::instance().setBool("videoBtnTeach", false);
  SelectorPracticeParagraph* selector = SelectorPracticeParagraph::createLayer(&owner, "渔舟唱晚", 2, "", "7");
  show(selector, SelectorPracticeParagraph::kTag);
  EXPECT_EQ(selector->getWindow()->getContentSize(), engine::Size(624, 956));
  tapAt({360, 640});  // takes the guide away
  tapAt(dialogtest::worldPoint(selector->getTableView()->cellAtIndex(1), {0.5f, 0.5f}));
  harness.backKey();
  EXPECT_EQ(owner.calls, (std::vector<std::string>{"selected 1", "exit"}));
  EXPECT_EQ(touchesBelow, 0);
}

}  // namespace
