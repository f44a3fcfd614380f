/*
 * Checks the dialog that asks before a challenge starts: where its two buttons and the price
 * stand, and what each press does. The fixture writes the cost into the ChallengeManager, builds
 * the dialog with a given delegate and shows it under tag 3900. Presses go through the close menu,
 * and their effects are read from the owner's start count, the links sent to the host and whether
 * the dialog is still on the opener. The cost must be set before the dialog is built, because the
 * price label is filled once.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ServiceSettings.h"
#include "challenge/ChallengeManager.h"
#include "challenge/ChallengeStartTipsLayer.h"
#include "engine/render/BitmapFont.h"
#include "engine/render/Label.h"
#include "engine/render/Menu.h"
#include "engine/render/MenuItem.h"
#include "engine/scene/Layer.h"
#include "tests/challenge/DialogTestSupport.h"

namespace {

class Owner final : public ChallengeStartTipsLayerDeleagte {
 public:
  int starts = 0;
  void onChallengeStartTipsLayerStart() override { ++starts; }
};

class ChallengeStartTipsLayerTest : public dialogtest::DialogTest {
 protected:
  // The delegate may be null, which one test uses to press start with nobody listening.
  ChallengeStartTipsLayer* open(int cost, ChallengeStartTipsLayerDeleagte* delegate) {
    ChallengeManager::getInstance()->cost = cost;
    ChallengeStartTipsLayer* dialog =
        ChallengeStartTipsLayer::createLayer(ChallengeStartTipsLayer::kTitle, ChallengeStartTipsLayer::kSize, delegate);
    show(dialog, 3900);
    return dialog;
  }
  // The menu holds the close button, then the get-tickets and start buttons.
  static engine::MenuItem* button(ChallengeStartTipsLayer* dialog, long i) {
    return static_cast<engine::MenuItem*>(dialog->getCloseMenu()->getChildren().at(i));
  }

  Owner owner;
};

TEST_F(ChallengeStartTipsLayerTest, TwoButtonsCentredOnThePanelAndThePriceEnding248LeftOfTheEdge) {
  // Zero is tried as well, since a free start still shows its price as "0".
  for (int cost : {0, 120}) {
    ChallengeStartTipsLayer* dialog = open(cost, &owner);
    // Asserted first because button() reads indexes 1 and 2 without a check.
    ASSERT_EQ(dialog->getCloseMenu()->getChildrenCount(), 3);
    EXPECT_EQ(button(dialog, 1)->getAnchorPoint(), engine::Vec2(0.5f, 0));
    EXPECT_EQ(button(dialog, 1)->getPosition(), engine::Vec2(280, 136));
    engine::MenuItem* start = button(dialog, 2);
    EXPECT_EQ(start->getPosition(), engine::Vec2(280, 40));

    engine::Label* price = dialog->getCostLabel();
    ASSERT_NE(price, nullptr);
    EXPECT_EQ(price->getParent(), start);
    EXPECT_EQ(price->getString(), std::to_string(cost));
    EXPECT_EQ(price->getBitmapFont(), engine::BitmapFont::forFile("normal.fnt"));
    EXPECT_EQ(price->getBitmapFontSize(), 40);
    EXPECT_EQ(price->getColor(), engine::Color3B(74, 27, 27));
    EXPECT_EQ(price->getAnchorPoint(), engine::Vec2(1, 0.5f));
    // With the anchor at its right edge the price ends 248 from the button's right side, and a
    // longer number grows to the left.
    EXPECT_EQ(price->getPosition(),
              engine::Vec2(start->getContentSize().width - 248, start->getContentSize().height / 2));
    // The next round uses the same tag, so this dialog has to go first.
    dialog->removeFromParent();
  }
}

TEST_F(ChallengeStartTipsLayerTest, StartTellsTheOwnerEachTimeTicketsOpenThePageAndNeitherCloses) {
  ChallengeStartTipsLayer* dialog = open(30, &owner);
  ChallengeManager::getInstance()->cost = 99;  // the shown price stays the one read at build
  tap(button(dialog, 2));
  // A second press counts again, so the first one neither closed the dialog nor disabled the
  // button.
  tap(button(dialog, 2));
  EXPECT_EQ(owner.starts, 2);
  tap(button(dialog, 1));
  EXPECT_EQ(hostTexts("transToShortLink"),
            std::vector<std::string>{ServiceSettings::webAddress() + "/tasks/challenge"});
  EXPECT_EQ(opener->getChildByTag(3900), dialog);
  EXPECT_EQ(dialog->getCostLabel()->getString(), "30");

  tap(button(dialog, 0));  // close: gone, the owner is not told
  EXPECT_EQ(opener->getChildByTag(3900), nullptr);
  EXPECT_EQ(owner.starts, 2);
  EXPECT_EQ(touchesBelow, 0);
}

TEST_F(ChallengeStartTipsLayerTest, WithoutAnOwnerStartDoesNothing) {
  ChallengeStartTipsLayer* dialog = open(10, nullptr);
  tap(button(dialog, 2));
  // The dialog stays open and no link is sent, so the press has no effect that can be seen.
  EXPECT_EQ(opener->getChildByTag(3900), dialog);
  EXPECT_TRUE(hostTexts("transToShortLink").empty());
}

}  // namespace
