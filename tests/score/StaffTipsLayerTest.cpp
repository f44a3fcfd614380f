// The one-time staff guide: closable only once its hint shows, then by any
// touch, which it keeps from the screen below.

#include <gtest/gtest.h>

#include "app/TanvelApp.h"
#include "engine/render/NineSliceSprite.h"
#include "engine/scene/Director.h"
#include "score/StaffTipsLayer.h"
#include "tests/challenge/DialogTestSupport.h"

namespace {

class Closes : public StaffTipsLayerDelegate {
 public:
  void onCloseStaffTips() override { ++count; }
  int count = 0;
};

class StaffTipsLayerTest : public dialogtest::DialogTest {
 protected:
  StaffTipsLayerTest() { TanvelApp::addSearchPaths(); }

  // Builds the guide and sets its delegate before showing it, so a touch cannot reach it half set
  // up. The delegate may be null.
  StaffTipsLayer* open(StaffTipsLayerDelegate* delegate) {
    StaffTipsLayer* tips = StaffTipsLayer::create();
    tips->addUI();
    tips->setDelegate(delegate);
    show(tips, StaffTipsLayer::kZOrder);
    return tips;
  }
  // Searches by tag, with the same constant that open() hands to show() as the z-order.
  bool shown() const { return opener->getChildByTag(StaffTipsLayer::kZOrder) != nullptr; }

  Closes closes;
};

TEST_F(StaffTipsLayerTest, ATouchBeforeTheHintDoesNothingAndOneAfterItClosesOnce) {
  StaffTipsLayer* tips = open(&closes);
  EXPECT_EQ(dialogtest::labelsWithText(tips, StaffTipsLayer::kCaption).size(), 1u);
  const long before = tips->getChildrenCount();
  harness.step(30);  // 0.5 s
  tapAt(engine::Vec2(360, 640));
  EXPECT_TRUE(shown());
  EXPECT_FALSE(tips->isClosable());
  EXPECT_EQ(closes.count, 0);

  // 30 and 31 frames make 61, about 1.017 s at 60 frames a second. The frame beyond 1 s keeps
  // rounding in the summed times from leaving the wait short.
  harness.step(31);  // past 1 s: the hint picture joins
  EXPECT_TRUE(tips->isClosable());
  EXPECT_EQ(tips->getChildrenCount(), before + 1);
  tapAt(engine::Vec2(100, 100));
  EXPECT_FALSE(shown());
  EXPECT_EQ(closes.count, 1);
  // This covers both taps, so the early one that closed nothing was kept from the screen below as
  // well.
  EXPECT_EQ(touchesBelow, 0);
}

TEST_F(StaffTipsLayerTest, WithoutADelegateATouchOnlyRemovesTheGuide) {
  open(nullptr);
  harness.step(61);
  tapAt(engine::Vec2(360, 640));
  EXPECT_FALSE(shown());
}

TEST_F(StaffTipsLayerTest, TheLowerFrameCoversTheWindowWidthBy564OnANarrowWindow) {
  // The frame is resized before open() so that the guide is built against the narrow window.
  harness.director().getView().setFrameSize(1080, 2560);  // 540 wide
  ASSERT_FLOAT_EQ(engine::Director::instance().getWinSize().width, 540);
  StaffTipsLayer* tips = open(&closes);
  engine::NineSliceSprite* bottom = nullptr;
  for (engine::Node* child : tips->getChildren()) {
    auto* frame = dynamic_cast<engine::NineSliceSprite*>(child);
    // Of the nine-slice frames, the lower one is told apart by its bottom-left anchor. If several
    // matched, the last would be taken.
    if (frame && frame->getAnchorPoint() == engine::Vec2(0, 0)) bottom = frame;
  }
  ASSERT_NE(bottom, nullptr);
  // One scale, 540 / 721 or about 0.749, applies to both sides, so the unscaled frame has to be
  // 721 wide and about 753 high to come out at 540 by 564.
  EXPECT_FLOAT_EQ(bottom->getScale(), 540.0f / 721.0f);
  EXPECT_NEAR(bottom->getContentSize().width * bottom->getScale(), 540, 0.01);
  EXPECT_NEAR(bottom->getContentSize().height * bottom->getScale(), 564, 0.01);
}

}  // namespace
