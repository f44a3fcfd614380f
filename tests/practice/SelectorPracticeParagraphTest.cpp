/*
 * Drives the practice selector with taps, scrolls and back keys on the dialog fixture, and checks
 * both what it shows and what it reports. Tests build it through open, which stores the guide
 * flag, creates the layer, puts it on screen and hands it to the recording owner. Calls then run
 * from a tapped row or button to Owner::record, while touches and keys that get past the selector
 * are counted below it. Stars and the two stored flags live in singletons, so a test writes them
 * before building the selector that should read them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/PlatformUtils.h"
#include "challenge/ChallengeManager.h"
#include "engine/render/Label.h"
#include "engine/render/Menu.h"
#include "engine/render/MenuItem.h"
#include "engine/render/Sprite.h"
#include "engine/services/KeyValueStore.h"
#include "practice/SelectorPracticeParagraph.h"
#include "practice/TipsPause.h"
#include "tests/practice/PracticeDialogTestSupport.h"

namespace {

constexpr const char* kSong = "1234";

class Owner final : public SelectorPracticeParagraphDeleagte {
 public:
  // In order of arrival. Row choices carry their index, as in "selected 2", so one list checks
  // kind, order and argument together.
  std::vector<std::string> calls;
  // Set by open only after createLayer has returned, so record has to accept null until then.
  SelectorPracticeParagraph* selector = nullptr;
  bool visibleAtCall = false;

  void onParagraphSelected(int index) override { record("selected " + std::to_string(index)); }
  void onParagraphExit() override { record("exit"); }
  void onParagraphVideo() override { record("video"); }
  void onParagraphStave() override { record("stave"); }

 private:
  // Samples visibility during the callback, not after it: that is how a test tells a selector that
  // hides before reporting from one that reports first. Without a selector the flag becomes false.
  void record(const std::string& call) {
    calls.push_back(call);
    visibleAtCall = selector && selector->isVisible();
  }
};

class SelectorPracticeParagraphTest : public practicetest::PracticeDialogTest {
 protected:
  SelectorPracticeParagraph* open(int rows, const std::string& video = "http://v/1", bool guide = false) {
    // The stored flag means the guide has been seen, hence the negation. It is written before
    // createLayer because the layer decides about its guide while it is being created.
    engine::KeyValueStore::instance().setBool("videoBtnTeach", !guide);
    SelectorPracticeParagraph* selector =
        SelectorPracticeParagraph::createLayer(&owner, "渔舟唱晚", rows, video, kSong);
    show(selector, SelectorPracticeParagraph::kTag);
    owner.selector = selector;
    return selector;
  }
  static std::vector<std::string> rowTexts(SelectorPracticeParagraph* selector) {
    std::vector<std::string> texts;
    for (ssize_t i = 0; i < selector->getTableView()->getNumberOfCells(); ++i) {
      engine::TableViewCell* cell = selector->getTableView()->cellAtIndex(i);
      // The table has cells only for rows near its visible part, so a long list would give just
      // its leading rows. The lists compared here have at most three.
      if (!cell) break;
      texts.push_back(rowText(cell));
    }
    return texts;
  }
  // The row's caption: the 36-point label on its plate.
  static std::string rowText(engine::Node* cell) {
    std::string text;
    cell->visitInDrawOrder([&](engine::Node* node) {
      // Font size tells the caption from the 20-point rating label on the same plate. If several
      // labels had 36 points, the last one drawn would win.
      auto* label = dynamic_cast<engine::Label*>(node);
      if (label && label->getSystemFontSize() == 36) text = label->getString();
    });
    return text;
  }
  static engine::Node* plateOf(engine::TableViewCell* cell) { return cell->getChildren().at(0); }
  void tapRow(SelectorPracticeParagraph* selector, ssize_t row) {
    // Needs a row that currently has a cell; a row scrolled far out of view has none.
    tap(plateOf(selector->getTableView()->cellAtIndex(row)));
  }

  Owner owner;
};

TEST_F(SelectorPracticeParagraphTest, RowsAreTheSegmentsThenTheWholeSong) {
  // The last index is the whole song, whatever the count: of 3 rows, 0 and 1 are segments 1 and 2,
  // and index 3 - 1 = 2 is the full practice. With one row no segment is left.
  EXPECT_EQ(SelectorPracticeParagraph::rowText(0, 3), "第 1 段");
  EXPECT_EQ(SelectorPracticeParagraph::rowText(1, 3), "第 2 段");
  EXPECT_EQ(SelectorPracticeParagraph::rowText(2, 3), "完整练习");
  EXPECT_EQ(rowTexts(open(3)), (std::vector<std::string>{"第 1 段", "第 2 段", "完整练习"}));
  EXPECT_EQ(rowTexts(open(1)), std::vector<std::string>{"完整练习"});
  EXPECT_TRUE(rowTexts(open(0)).empty());
  // A negative count is taken as no rows.
  EXPECT_EQ(open(-4)->getRowCount(), 0);
}

TEST_F(SelectorPracticeParagraphTest, EachRowShowsItsStoredStarsOrNoRating) {
  ChallengeManager* stars = ChallengeManager::getInstance();
  stars->setPracticeStarWith(kSong, 1, 2);
  stars->setPracticeStarWith(kSong, 2, 3);
  // A stored -1 is not the same as nothing stored: row 3 has neither stars nor the no-rating text,
  // while row 0, left unset, has the text.
  stars->setPracticeStarWith(kSong, 3, -1);
  stars->setPracticeStarWith(kSong, 4, 2000000);  // a damaged store: no more than three
  SelectorPracticeParagraph* selector = open(5);
  struct Case {
    int row;
    std::vector<float> starXs;
    const char* rating;
  };
  // Stars run leftwards from 560 in steps of 32: two stand at 528 and 496, a third at 464. The
  // order counts, since the positions are compared as a list.
  const Case cases[] = {
      {0, {}, "暂无评分"},
      {1, {560 - 32, 560 - 64}, ""},
      {2, {560 - 32, 560 - 64, 560 - 96}, ""},
      {3, {}, ""},
      {4, {560 - 32, 560 - 64, 560 - 96}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    engine::Node* plate = plateOf(selector->getTableView()->cellAtIndex(c.row));
    std::vector<float> xs;
    for (engine::Node* star : spritesOf(plate, "icon_result_exercise_star_1.png")) {
      EXPECT_FLOAT_EQ(star->getScale(), 0.31f);
      EXPECT_EQ(star->getPositionY(), 48);
      xs.push_back(star->getPositionX());
    }
    EXPECT_EQ(xs, c.starXs);
    engine::Label* rating = nullptr;
    plate->visitInDrawOrder([&](engine::Node* node) {
      auto* label = dynamic_cast<engine::Label*>(node);
      if (label && label->getSystemFontSize() == 20) rating = label;
    });
    // The rating label is there even on rows with stars, only with empty text, so its place can be
    // checked on every row.
    ASSERT_NE(rating, nullptr);
    EXPECT_EQ(rating->getString(), c.rating);
    EXPECT_EQ(rating->getPosition(), engine::Vec2(560 - 16, 21));
  }
}

TEST_F(SelectorPracticeParagraphTest, ReusedCellsShowOnlyTheirNewRow) {
  // Gives row 0 something a reused cell could leave behind: three stars that the unrated last row
  // must not show.
  ChallengeManager::getInstance()->setPracticeStarWith(kSong, 0, 3);
  SelectorPracticeParagraph* selector = open(20);
  engine::TableView* table = selector->getTableView();
  // Scroll to the end: every row built there is on a cell that held an earlier row.
  table->setContentOffset(engine::Vec2(0, 0));
  harness.step(1);
  EXPECT_EQ(table->cellAtIndex(0), nullptr);
  engine::TableViewCell* last = table->cellAtIndex(19);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(rowText(last), "完整练习");
  EXPECT_TRUE(spritesOf(last, "icon_result_exercise_star_1.png").empty());
  // One child means plates do not pile up when a cell changes rows.
  EXPECT_EQ(last->getChildrenCount(), 1);
  // And back to the top: the first row has its three stars again.
  table->setContentOffset(engine::Vec2(0, table->minOffsetY()));
  harness.step(1);
  EXPECT_EQ(spritesOf(table->cellAtIndex(0), "icon_result_exercise_star_1.png").size(), 3u);
  EXPECT_EQ(rowText(table->cellAtIndex(0)), "第 1 段");
}

TEST_F(SelectorPracticeParagraphTest, ARowTouchReportsItsIndexAndTheSelectorStays) {
  SelectorPracticeParagraph* selector = open(3);
  tapRow(selector, 2);
  tapRow(selector, 0);
  EXPECT_EQ(owner.calls, (std::vector<std::string>{"selected 2", "selected 0"}));
  EXPECT_TRUE(selector->isVisible());
  EXPECT_EQ(touchesBelow, 0);
}

TEST_F(SelectorPracticeParagraphTest, ButtonsReportThenHideOrSendTheirEvent) {
  SelectorPracticeParagraph* selector = open(3);
  tap(selector->getVideoButton());
  // Video and stave report while the selector is visible and leave it open, which is why the next
  // button can still be tapped.
  EXPECT_TRUE(owner.visibleAtCall);
  EXPECT_EQ(hostTexts("onUmengEvent"), std::vector<std::string>{"SongsVideo"});
  tap(selector->getStaveButton());
  EXPECT_EQ(hostTexts("onUmengEvent"), (std::vector<std::string>{"SongsVideo", "SongsOpern"}));
  tap(selector->getBackButton());
  EXPECT_FALSE(owner.visibleAtCall);  // hidden before the owner hears of it
  EXPECT_EQ(owner.calls, (std::vector<std::string>{"video", "stave", "exit"}));
  EXPECT_FALSE(selector->isVisible());

  // Hidden, it lets touches through.
  tapAt({360, 300});
  // One tap adds two to this count, so 2 means that this tap alone got through and the earlier
  // button taps did not.
  EXPECT_EQ(touchesBelow, 2);
}

TEST_F(SelectorPracticeParagraphTest, WithoutAVideoLinkTheVideoButtonIsHidden) {
  SelectorPracticeParagraph* selector = open(2, "");
  EXPECT_FALSE(selector->getVideoButton()->isVisible());
  EXPECT_TRUE(selector->getStaveButton()->isVisible());
  // Invisible is also untouchable: the tap lands where the button would be and nothing is
  // reported.
  tap(selector->getVideoButton());
  EXPECT_TRUE(owner.calls.empty());
}

TEST_F(SelectorPracticeParagraphTest, TheSwitchFlipsTheStoredFingerMarks) {
  engine::KeyValueStore& store = engine::KeyValueStore::instance();
  // Stored before open so that the switch starts from it. Index 1 stands for marks on and 0 for
  // off; each tap flips both the index and the store.
  store.setBool("fingerSwitch", true);
  SelectorPracticeParagraph* selector = open(2);
  EXPECT_EQ(selector->getFingerSwitch()->getSelectedIndex(), 1);
  tap(selector->getFingerSwitch());
  EXPECT_FALSE(store.getBool("fingerSwitch"));
  EXPECT_EQ(selector->getFingerSwitch()->getSelectedIndex(), 0);
  tap(selector->getFingerSwitch());
  EXPECT_TRUE(store.getBool("fingerSwitch"));
  EXPECT_EQ(selector->getFingerSwitch()->getSelectedIndex(), 1);
  EXPECT_TRUE(owner.calls.empty());
}

TEST_F(SelectorPracticeParagraphTest, TheBackKeyIsTheBackButtonOnlyWhileTheSelectorShows) {
  listenForKeysBelow();
  SelectorPracticeParagraph* selector = open(2);
  harness.backKey();
  EXPECT_FALSE(selector->isVisible());
  EXPECT_EQ(owner.calls, std::vector<std::string>{"exit"});
  // The first key is used up by the selector; the second finds it hidden and passes to the
  // listener below, without a second exit.
  EXPECT_EQ(keysBelow, 0);
  harness.backKey();
  EXPECT_EQ(owner.calls.size(), 1u);
  EXPECT_EQ(keysBelow, 1);
}

TEST_F(SelectorPracticeParagraphTest, TheLegendOpensOnTheSelectorAndGoesWithIt) {
  SelectorPracticeParagraph* selector = open(2);
  tap(selector->getLegendButton());
  auto* legend = dynamic_cast<TipsPause*>(selector->getChildByTag(SelectorPracticeParagraph::kLegendTag));
  ASSERT_NE(legend, nullptr);
  EXPECT_EQ(legend->getType(), TipsPauseTypeLegend);
  EXPECT_EQ(legend->getLocalZOrder(), 1001);
  tapRow(selector, 0);  // under the legend
  EXPECT_TRUE(owner.calls.empty());
  tap(legend->getLegendClose());
  EXPECT_EQ(selector->getChildByTag(SelectorPracticeParagraph::kLegendTag), nullptr);
  EXPECT_TRUE(owner.calls.empty());  // the legend has no owner

  // Left open when the back key hides the selector, it no longer keeps the scene's touches.
  tap(selector->getLegendButton());
  harness.backKey();
  tapAt({360, 300});
  EXPECT_EQ(touchesBelow, 2);
}

TEST_F(SelectorPracticeParagraphTest, TheGuideTakesOneTouchOnceAndIsStored) {
  SelectorPracticeParagraph* selector = open(3, "http://v/1", true);
  engine::Node* guide = selector->getChildByTag(SelectorPracticeParagraph::kGuideTag);
  ASSERT_NE(guide, nullptr);
  EXPECT_EQ(guide->getLocalZOrder(), 4001);
  engine::Node* copy = spritesOf(guide, "btn_exercise_opern.png").at(0);
  // The guide lays a copy of the stave button exactly over the real one, anchor included, so the
  // tap below aims at the button yet only dismisses the guide.
  EXPECT_EQ(copy->getPosition(), selector->getStaveButton()->getPosition());
  EXPECT_EQ(copy->getAnchorPoint(), engine::Vec2(1, 1));

  tap(selector->getStaveButton());
  EXPECT_TRUE(owner.calls.empty());
  EXPECT_EQ(selector->getChildByTag(SelectorPracticeParagraph::kGuideTag), nullptr);
  EXPECT_TRUE(engine::KeyValueStore::instance().getBool("videoBtnTeach"));
  tapRow(selector, 1);
  EXPECT_EQ(owner.calls, std::vector<std::string>{"selected 1"});
  EXPECT_EQ(touchesBelow, 0);

  // The next selector reads the stored flag and shows no guide.
  SelectorPracticeParagraph* later = SelectorPracticeParagraph::createLayer(&owner, "x", 1, "", kSong);
  EXPECT_EQ(later->getChildByTag(SelectorPracticeParagraph::kGuideTag), nullptr);
}

TEST_F(SelectorPracticeParagraphTest, TheWindowAndItsButtonsFollowTheScreenShapeAndTheInset) {
  struct Case {
    bool narrow;
    float edge;
    float windowWidth, tableWidth, switchLeft, legendShift, videoRight, staveRight, buttonScale, textLeft;
    const char* topCap;
  };
  // The narrow case has to stay last, because nothing in the loop switches the screen back to
  // wide.
  const Case cases[] = {
      {false, 0, 624, 560, 148, -5, 168, 284, 1.0f, 40, "bg_window_up.png"},
      {false, 40, 624, 560, 148, -5, 168, 284, 1.0f, 40, "bg_window_up.png"},
      {true, 40, 528, 476, 128, 6, 137, 242, 0.85f, 28, "bg_window_up_s.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.narrow ? "narrow" : "wide");
    if (c.narrow) useNarrowScreen();
    PlatformUtils::getInstance()->setEdgeTB(c.edge);
    SelectorPracticeParagraph* selector = open(3);
    const float w = c.narrow ? 1080.0f * 1280 / 2340 : 720;
    // Vertical measures shrink with the window: an inset of 40 gives 916 / 956, about 0.958, so
    // the 768-high table becomes about 736 high.
    const float f = (956 - c.edge) / 956;
    EXPECT_EQ(selector->isNarrow(), c.narrow);

    auto* window = dynamic_cast<engine::Sprite*>(selector->getWindow());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getTextureRect(), engine::Rect(0, 0, c.windowWidth, 956 - c.edge));
    // The bottom edge stays put and the inset is taken from the top. Without it the centre is 610
    // and half the height 478; with 40 they are 590 and 458. Both put the bottom at 132.
    EXPECT_EQ(window->getPosition(), engine::Vec2(w / 2, 640 - 30 - c.edge / 2));
    const float top = window->getBoundingBox().getMaxY();
    ASSERT_EQ(spritesOf(selector, c.topCap).size(), 1u);
    EXPECT_EQ(spritesOf(selector, c.topCap)[0]->getPosition(), engine::Vec2(w / 2, 640 + 480 - c.edge));

    engine::Label* title = dialogtest::labelWithText(selector, "渔舟唱晚");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getParent(), window);
    EXPECT_FLOAT_EQ(title->getPositionY(), 956 - c.edge - 36 * f);
    EXPECT_EQ(title->getPositionX(), c.textLeft);
    EXPECT_EQ(title->getDimensions(), engine::Size(300, 64));

    EXPECT_EQ(selector->getTableView()->getViewSize(), engine::Size(c.tableWidth, 768 * f));
    EXPECT_EQ(selector->getTableView()->getPosition(),
              engine::Vec2(w / 2 - c.tableWidth / 2, window->getBoundingBox().getMinY()));
    EXPECT_EQ(selector->getFingerSwitch()->getPosition(), engine::Vec2(w / 2 - c.switchLeft, top - 102 * f));
    EXPECT_EQ(selector->getLegendButton()->getPosition(),
              engine::Vec2(w / 2 + c.legendShift, top - 102 * f - 23.5f));
    EXPECT_EQ(selector->getBackButton()->getPosition(), engine::Vec2(24, 1280 - 64 - c.edge));
    EXPECT_EQ(selector->getVideoButton()->getPosition(), engine::Vec2(w / 2 + c.videoRight, top - 36 * f));
    EXPECT_EQ(selector->getStaveButton()->getPosition(), engine::Vec2(w / 2 + c.staveRight, top - 36 * f));
    EXPECT_FLOAT_EQ(selector->getStaveButton()->getScale(), c.buttonScale);
    EXPECT_EQ(selector->getMenu(), selector->getChildByTag(SelectorPracticeParagraph::kMenuTag));
    // The next case opens another selector under the same tag, so this one has to go first.
    selector->removeFromParent();
  }
}

}  // namespace
