// The new home's fold-out menu panel: it folds on the first touch of the
// strings, opens again 5 s after the last touch or on its fold button, and
// ignores a fold while it is still sliding back in.

#include <gtest/gtest.h>

#include <string>

#include "engine/render/MenuItem.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "home/TanvelScene_New.h"
#include "tests/home/HomeTestSupport.h"

namespace {

using tanvel::testing::runHome;

constexpr float kOpenX = 720;
constexpr float kFoldedX = 720 + 128 - 4;  // a 4-unit strip of the 128-wide panel stays

class NewHomePanelTest : public tanvel::testing::HomeTest {
 protected:
  NewHomePanelTest() : home_(runHome<TanvelScene_New>(bed())) {}

  engine::Node* panel() const {
    return home_->getChildByTag(TanvelHomeShell::kBaseLayerTag)->getChildByTag(TanvelHomeShell::kMenuPanelTag);
  }
  engine::MenuItemSprite* foldButton() const {
    engine::Node* menu = panel()->getChildByTag(TanvelHomeShell::kMenuTag);
    for (engine::Node* item : menu->getChildren()) {
      if (item->getTag() < 0) return static_cast<engine::MenuItemSprite*>(item);
    }
    return nullptr;
  }
  std::string foldPicture() const {
    auto* normal = static_cast<engine::Sprite*>(foldButton()->getNormalImage());
    const std::string& path = normal->getTexture()->getPath();
    return path.substr(path.find_last_of('/') + 1);
  }
  void tapFoldButton() { tanvel::testing::tapCentre(bed(), foldButton()); }
  // A finger on the strings, well away from the panel.
  void touchStrings(int id = 1) {
    bed().harness.touchDown(id, 300, 400);
    bed().harness.touchUp(id, 300, 400);
  }
  void seconds(float s) { bed().step(static_cast<int>(s * 60 + 0.5f)); }

  TanvelScene_New* home_;
};

TEST_F(NewHomePanelTest, TheFirstTouchFoldsThePanelAndItOpensFiveSecondsAfterTheLast) {
  ASSERT_NE(home_, nullptr);
  EXPECT_TRUE(home_->areMenusShown());
  EXPECT_EQ(panel()->getPositionX(), kOpenX);
  EXPECT_EQ(foldPicture(), "btn_home_fold.png");

  touchStrings();
  EXPECT_FALSE(home_->areMenusShown());
  seconds(0.2f);
  EXPECT_EQ(panel()->getPositionX(), kFoldedX);
  EXPECT_EQ(foldPicture(), "btn_home_unfold.png");

  // A touch 3 s later starts the five seconds again.
  seconds(3);
  bed().harness.touchDown(2, 300, 400);
  bed().harness.touchMove(2, 300, 420);
  bed().harness.touchUp(2, 300, 420);
  seconds(4.9f);
  EXPECT_FALSE(home_->areMenusShown());
  seconds(0.2f);
  EXPECT_TRUE(home_->areMenusShown());
  seconds(0.2f);
  EXPECT_EQ(panel()->getPositionX(), kOpenX);
  EXPECT_EQ(foldPicture(), "btn_home_fold.png");
}

TEST_F(NewHomePanelTest, TheFoldButtonFoldsAndOpensAtOnce) {
  tapFoldButton();
  EXPECT_FALSE(home_->areMenusShown());
  seconds(0.2f);
  EXPECT_EQ(panel()->getPositionX(), kFoldedX);

  tapFoldButton();  // no waiting for the timer
  EXPECT_TRUE(home_->areMenusShown());
  seconds(0.2f);
  EXPECT_EQ(panel()->getPositionX(), kOpenX);
}

TEST_F(NewHomePanelTest, AFoldWhileThePanelSlidesBackInIsIgnored) {
  home_->hideMenus();
  seconds(0.2f);
  home_->showMenus();
  bed().step(2);  // half way back
  touchStrings();
  EXPECT_TRUE(home_->areMenusShown());
  seconds(0.2f);
  EXPECT_EQ(panel()->getPositionX(), kOpenX);
  EXPECT_EQ(home_->getMenuIdleTime(), 12.0f / 60) << "the touch still restarted the idle time";
}

// A touch while the ad bubble shows is NewHomeBubbleTest's.
TEST_F(NewHomePanelTest, ATouchOnAButtonLeavesThePanelOpen) {
  // A button takes its own touch.
  engine::Node* menu = panel()->getChildByTag(TanvelHomeShell::kMenuTag);
  tanvel::testing::tapCentre(bed(), menu->getChildByTag(TanvelScene_New::kSettingButtonTag));
  EXPECT_TRUE(home_->areMenusShown());
  EXPECT_EQ(bed().calls({"transToSetting"}).size(), 1u);
}

TEST(NewHomeBubbleTest, ATouchWhileTheBubbleShowsOnlyHidesTheBubble) {
  tanvel::testing::AppTestBed bed;
  bed.hostSays("getSystemAds", engine::JniArg(R"({"home":[{"title":"古筝大师课","link":"https://a/1"}]})"));
  TanvelScene_New* home = runHome<TanvelScene_New>(bed);
  bed.step(75);
  engine::Node* bubble = home->getChildByTag(TanvelHomeShell::kAdBubbleTag);
  ASSERT_NE(bubble, nullptr);
  bed.harness.touchDown(1, 300, 400);
  EXPECT_TRUE(home->areMenusShown());
  bed.harness.touchUp(1, 300, 400);
  bed.step(15);
  EXPECT_FALSE(bubble->isVisible());
  bed.harness.touchDown(2, 300, 400);  // the bubble is gone: now the panel folds
  EXPECT_FALSE(home->areMenusShown());
}

}  // namespace
