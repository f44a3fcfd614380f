/*
 * Drives the reward sign-in dialog through real taps and checks what it shows, which cards it
 * marks and when it tells its owner that it closed. The fixture's open() puts a summary with three
 * ticket counts into the ChallengeManager, builds the dialog from it and shows it under tag 11.
 * The tests then press items by their index in the close menu, and read the outcome from the
 * dialog's received flags, the toasts sent to the host and the owner's close count. The summary
 * has to be set before the dialog is created, because the cards take their counts from it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "challenge/ChallengeManager.h"
#include "challenge/ChallengeRewardSignLayer.h"
#include "challenge/DataChallengeSummary.h"
#include "engine/base/RetainScope.h"
#include "engine/render/Label.h"
#include "engine/render/Menu.h"
#include "engine/render/MenuItem.h"
#include "engine/render/NineSliceSprite.h"
#include "engine/render/TextureCache.h"
#include "engine/services/Files.h"
#include "engine/scene/Layer.h"
#include "tests/challenge/DialogTestSupport.h"
#include "tests/music/ScoreBuilder.h"

namespace {

namespace fs = std::filesystem;

class Owner final : public ChallengeRewardSignLayerDeleagte {
 public:
  // Adds up over all dialogs of one test, so tests that open several set it back to 0 before each
  // round.
  int closes = 0;
  void onChallengeRewardSignLayerClose() override { ++closes; }
};

class ChallengeRewardSignLayerTest : public dialogtest::DialogTest {
 protected:
  // Passing false leaves the manager without a summary from this test. The counts 1, 2 and 0
  // differ from each other, so a card that read the wrong field would show the wrong text.
  ChallengeRewardSignLayer* open(bool withSummary = true) {
    if (withSummary) {
      auto* summary = new DataChallengeSummary;
      summary->loginRewardNormal = 1;
      summary->loginRewardSecond = 2;
      summary->loginRewardThird = 0;
      ChallengeManager::getInstance()->setSummary(summary);
      // Gives up the reference that new handed to the test; the pointer is not used after this.
      summary->release();
    }
    ChallengeRewardSignLayer* dialog = ChallengeRewardSignLayer::createLayer(ChallengeRewardSignLayer::kTitle,
                                                                             ChallengeRewardSignLayer::kSize, &owner);
    show(dialog, 11);
    return dialog;
  }
  // In the close menu: the close button, the three cards, the get-reward button.
  static engine::MenuItem* item(ChallengeRewardSignLayer* dialog, long i) {
    return static_cast<engine::MenuItem*>(dialog->getCloseMenu()->getChildren().at(i));
  }
  // One letter or digit per card in card order, with a dash for a card that is not received: basic
  // and first extra received reads "B1-".
  static std::string marks(ChallengeRewardSignLayer* dialog) {
    return std::string(dialog->isBasicReceived() ? "B" : "-") + (dialog->isExtra1Received() ? "1" : "-") +
           (dialog->isExtra2Received() ? "2" : "-");
  }

  Owner owner;
};

TEST_F(ChallengeRewardSignLayerTest, ThreeCardsWithTheirTicketsUnderTheTitleAndAGetRewardButton) {
  ChallengeRewardSignLayer* dialog = open();
  // Stops the test here if the count is off, because item() indexes the children up to 4 without a
  // check.
  ASSERT_EQ(dialog->getCloseMenu()->getChildrenCount(), 5);
  struct Card {
    engine::Vec2 anchor;
    engine::Vec2 position;
    const char* title;
    engine::Color4B color;
    const char* count;
  };
  // The anchors move with the positions: the first card's left edge is at 40, the last one's right
  // edge at 556, and the middle card is centred at 298, which is (40 + 556) / 2.
  const Card cards[] = {
      {{0, 1}, {40, 388}, "基础奖励", {255, 255, 255, 255}, "x1"},
      {{0.5f, 1}, {298, 388}, "额外奖励", {237, 178, 105, 255}, "x2"},
      {{1, 1}, {556, 388}, "额外奖励", {255, 217, 0, 255}, "x0"},
  };
  // Same order as cards, so one index serves both arrays.
  engine::Label* states[] = {dialog->getBasicStateLabel(), dialog->getExtra1StateLabel(),
                             dialog->getExtra2StateLabel()};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    // Index 0 is the close button, so card i sits at i + 1.
    engine::MenuItem* card = item(dialog, i + 1);
    const engine::Size size = card->getContentSize();
    EXPECT_EQ(card->getAnchorPoint(), cards[i].anchor);
    EXPECT_EQ(card->getPosition(), cards[i].position);
    engine::Label* title = dialogtest::labelWithText(card, cards[i].title);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getPosition(), engine::Vec2(size.width / 2, size.height - 24));
    EXPECT_EQ(title->getTextColor(), cards[i].color);
    engine::Label* count = dialogtest::labelWithText(card, cards[i].count);
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->getPosition(), engine::Vec2(size.width - 20, 64));
    EXPECT_EQ(count->getAnchorPoint(), engine::Vec2(1, 0));
    // 153 of 255 is 60 percent opacity.
    EXPECT_EQ(count->getOpacity(), 153);
    EXPECT_EQ(states[i]->getParent(), card);
    EXPECT_EQ(states[i]->getString(), "领取");
    EXPECT_EQ(states[i]->getPosition(), engine::Vec2(size.width / 2, 12));
    EXPECT_EQ(states[i]->getTextColor(), cards[i].color);
  }
  EXPECT_EQ(item(dialog, 4)->getPosition(), engine::Vec2(298, 48));
}

TEST_F(ChallengeRewardSignLayerTest, TheFirstTwoCardsPressedAreMarkedAndTheThirdCloses) {
  struct Case {
    std::vector<int> presses;  // card 1 basic, 2 first extra, 3 second extra
    std::string marked;
    size_t toasts;
    bool closed;
  };
  const Case cases[] = {
      {{1}, "B--", 1, false},      {{1, 1}, "B--", 1, false},  // a claimed card does nothing
      {{1, 2, 3}, "B1-", 2, true},                             // the last one closes unmarked
      {{3, 1, 2}, "B-2", 2, true}, {{2, 2, 3, 3, 1}, "-12", 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.marked);
    // Both the owner's count and the host's recorded calls start empty in each round, so the
    // toasts and closes below belong to this case alone.
    owner.closes = 0;
    host().clearCalls();
    ChallengeRewardSignLayer* dialog = open();
    // The closing press takes the dialog off its parent, yet its marks and labels are read
    // afterwards; this reference keeps it alive until the round ends.
    engine::RetainScope keep(dialog);
    for (int card : c.presses) {
      // A press is sent only while the dialog is still on screen, so a case cannot tap a button of
      // a closed dialog.
      if (opener->getChildByTag(11)) tap(item(dialog, card));
    }
    EXPECT_EQ(marks(dialog), c.marked);
    // One toast per newly marked card: presses 2, 2, 3, 3, 1 give two, because the repeats do
    // nothing and the closing press shows none.
    EXPECT_EQ(hostTexts("showToast"), std::vector<std::string>(c.toasts, "奖励领取成功"));
    EXPECT_EQ(opener->getChildByTag(11) == nullptr, c.closed);
    EXPECT_EQ(owner.closes, c.closed ? 1 : 0);
    if (dialog->isBasicReceived()) {
      EXPECT_EQ(dialog->getBasicStateLabel()->getString(), "已领取");
      EXPECT_EQ(dialog->getBasicStateLabel()->getOpacity(), 77);
    }
    // Every round uses tag 11, so a dialog left open would be found by the next round's lookups.
    if (!c.closed) dialog->removeFromParent();
  }
}

TEST_F(ChallengeRewardSignLayerTest, ClosingAtOnceTellsTheOwnerOnceWithNothingMarked) {
  for (long button : {0L, 4L}) {  // the close button, the get-reward button
    owner.closes = 0;
    ChallengeRewardSignLayer* dialog = open();
    tap(item(dialog, button));
    EXPECT_EQ(opener->getChildByTag(11), nullptr);
    EXPECT_EQ(owner.closes, 1);
    EXPECT_TRUE(hostTexts("showToast").empty());
  }
  EXPECT_EQ(touchesBelow, 0);
}

TEST_F(ChallengeRewardSignLayerTest, AMissingFramePictureStillMakesTheDialogSoTheRewardIsClaimed) {
  // The frame picture's folder, copied without it, stands in for the original.
  const WritableFolder copy;
  std::vector<std::string> paths = engine::Files::instance().getSearchPaths();
  for (std::string& path : paths) {
    // Only search paths that hold the frame picture are replaced; the others stay as they were.
    if (!fs::exists(path + ChallengePopUpLayer::kFramePicture)) continue;
    for (const auto& entry : fs::directory_iterator(path)) {
      // Names are joined by plain concatenation, so this relies on copy.path() ending with a
      // separator. Subfolders are not copied.
      if (entry.is_regular_file()) fs::copy_file(entry.path(), copy.path() + entry.path().filename().string());
    }
    fs::remove(copy.path() + ChallengePopUpLayer::kFramePicture);
    // path is a reference into paths, so this swaps the entry that setSearchPaths receives below.
    path = copy.path();
  }
  engine::Files::instance().setSearchPaths(paths);
  // A frame texture loaded by an earlier dialog could otherwise be served from the cache although
  // its file is gone.
  engine::TextureCache::instance().removeAllTextures();

  ChallengeRewardSignLayer* dialog = open();
  ASSERT_NE(dialog, nullptr);
  engine::Node* panel = dialog->getPanel();
  EXPECT_EQ(dynamic_cast<engine::NineSliceSprite*>(panel), nullptr) << "drawn without its frame";
  EXPECT_EQ(panel->getContentSize(), ChallengeRewardSignLayer::kSize);
  EXPECT_EQ(dialogtest::worldPoint(panel), engine::Vec2(360, 640));
  // The plain panel still carries the whole menu, so the close button at index 0 can be tapped.
  ASSERT_EQ(dialog->getCloseMenu()->getChildrenCount(), 5);
  tap(item(dialog, 0));
  EXPECT_EQ(owner.closes, 1) << "the owner claims the reward";
}

TEST_F(ChallengeRewardSignLayerTest, WithoutASummaryEveryCardShowsNoTickets) {
  ChallengeRewardSignLayer* dialog = open(false);
  EXPECT_EQ(dialogtest::labelsWithText(dialog, "x0").size(), 3u);
}

}  // namespace
