/*
 * Checks the touch hint: how its panel is stacked from the bottom up, and that an answer is
 * reported once and then hides the hint without removing it. Tests open it with or without an
 * Owner and count the touches that get past it to the scene. While visible it keeps them all; once
 * hidden it lets them through.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/Label.h"
#include "engine/render/NineSliceSprite.h"
#include "practice/TipsTouchError.h"
#include "tests/practice/PracticeDialogTestSupport.h"

namespace {

class Owner final : public TipsTouchErrorDeleagte {
 public:
  std::vector<std::string> calls;
  void onTipsTouchErrorUp() override { calls.emplace_back("up"); }
  void onTipsTouchErrorDown() override { calls.emplace_back("down"); }
};

class TipsTouchErrorTest : public practicetest::PracticeDialogTest {
 protected:
  TipsTouchError* open(TipsTouchErrorDeleagte* delegate) {
    TipsTouchError* hint = TipsTouchError::createLayer(delegate);
    show(hint, TipsTouchError::kTag);
    return hint;
  }
  Owner owner;
};

TEST_F(TipsTouchErrorTest, ThePanelIsStackedFromALiftOfHalfTheSpareHeight) {
  // The lift is half of what the height has beyond 640: (1280 - 640) / 2 = 320, while 1281 gives
  // 320.5 and loses the fraction.
  EXPECT_EQ(TipsTouchError::panelLift(1280), 320);
  EXPECT_EQ(TipsTouchError::panelLift(1281), 320);  // truncated
  EXPECT_EQ(TipsTouchError::panelLift(600), -20);   // starts below the visible bottom

  TipsTouchError* hint = open(&owner);
  std::vector<float> bottoms;
  for (const char* piece : {"bg_foot.png", "bg_content.png", "bg_head.png"}) {
    for (engine::Node* node : spritesOf(hint, piece)) {
      // Anchored at the bottom centre, so the y gathered below is each piece's lower edge.
      EXPECT_EQ(node->getAnchorPoint(), engine::Vec2(0.5f, 0));
      EXPECT_EQ(node->getPositionX(), 360);
      EXPECT_EQ(node->getContentSize().width, 632);
      bottoms.push_back(node->getPositionY());
    }
  }
  // The foot starts at the lift of 320, the next piece at 381, and the rest follow every 80 up to
  // 781. Pieces are gathered foot, content, head, so a rising list also proves their order.
  EXPECT_EQ(bottoms, (std::vector<float>{320, 381, 461, 541, 621, 701, 781}));
  EXPECT_EQ(dialogtest::worldPoint(hint->getCloseButton(), {1, 1}), engine::Vec2(630, 869));

  // The answers hang under the picture (240 high in the placeholders): 28 below it, then 88 apart.
  EXPECT_EQ(dialogtest::worldPoint(hint->getNoMoreButton(), {0.5f, 1}), engine::Vec2(360, 781 - 240 - 28));
  // The first answer's top is at 513, which puts this one at 425.
  EXPECT_EQ(dialogtest::worldPoint(hint->getUnderstoodButton(), {0.5f, 1}), engine::Vec2(360, 781 - 240 - 28 - 88));
  EXPECT_EQ(hint->getNoMoreButton()->getContentSize(), engine::Size(456, 64));
  engine::Label* noMore = dialogtest::labelWithText(hint, "不再提示");
  ASSERT_NE(noMore, nullptr);
  // Being a child of the button, the text moves and hides with it.
  EXPECT_EQ(noMore->getParent(), hint->getNoMoreButton());
  EXPECT_EQ(noMore->getTextColor(), engine::Color4B(50, 11, 13, 255));
  EXPECT_EQ(dialogtest::labelWithText(hint, "我知道了")->getParent(), hint->getUnderstoodButton());
}

TEST_F(TipsTouchErrorTest, EachAnswerIsToldOnceThenTheHintHidesAndLetsTouchesThrough) {
  struct Case {
    engine::Node* (TipsTouchError::*button)() const;
    const char* slot;
  };
  // Closing counts as "down", the same as having understood; "up" is kept for not wanting the hint
  // again.
  const Case cases[] = {
      {&TipsTouchError::getNoMoreButton, "up"},
      {&TipsTouchError::getUnderstoodButton, "down"},
      {&TipsTouchError::getCloseButton, "down"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    owner.calls.clear();
    // The press on the hidden hint leaves 2 here at the end of a round, so each round starts from
    // zero.
    touchesBelow = 0;
    TipsTouchError* hint = open(&owner);
    tapAt({20, 20});
    EXPECT_EQ(touchesBelow, 0);
    tap((hint->*c.button)());
    EXPECT_EQ(owner.calls, std::vector<std::string>{c.slot});
    EXPECT_FALSE(hint->isVisible());
    EXPECT_EQ(opener->getChildByTag(TipsTouchError::kTag), hint);
    tap((hint->*c.button)());  // hidden: the press goes to the scene
    EXPECT_EQ(owner.calls.size(), 1u);
    EXPECT_EQ(touchesBelow, 2);
    // The hint has only hidden itself and still holds its tag, so it is taken off before the next
    // one is shown.
    hint->removeFromParent();
  }
}

TEST_F(TipsTouchErrorTest, WithoutAnOwnerAnAnswerOnlyHides) {
  TipsTouchError* hint = open(nullptr);
  tap(hint->getNoMoreButton());
  EXPECT_FALSE(hint->isVisible());
}

}  // namespace
