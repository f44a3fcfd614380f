/*
 * Checks the loading box: a layer that swallows touches as soon as it is in the scene and has no
 * title until show builds a dim layer and a panel with a title and an optional hint. The tests put
 * the box over a counting listener with runWithBox, then step frames and send taps through the
 * harness. The narrow-window test sets the frame size before the box exists, so that both the box
 * and its panel are made for that window.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/LoadingLayer2.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/services/Files.h"
#include "engine/testing/Harness.h"

namespace {

class LoadingLayer2Test : public ::testing::Test {
 protected:
  // Runs before the test body, so the folder is already searchable when show builds the panel.
  LoadingLayer2Test() { engine::Files::instance().addSearchPath("Pic/TanvelScenePic"); }

  // A running scene with a listener below the box that counts the touches it hears.
  LoadingLayer2* runWithBox() {
    engine::Scene* scene = engine::Scene::create();
    auto* below = engine::TouchOneByOneListener::create();
    below->onTouchBegan = [this](engine::Touch*, engine::Event*) {
      ++touchesBelow_;
      return true;
    };
    // Bound to the scene itself, which ranks under its child the box, so it hears a touch only
    // when the box lets one through.
    engine::EventDispatcher::instance().addListener(below, scene);
    LoadingLayer2* box = LoadingLayer2::create();
    scene->addChild(box, 4001, 1000);
    engine::Director::instance().runWithScene(scene);
    harness_.step(1);
    return box;
  }
  static engine::Sprite* panelOf(LoadingLayer2* box) {
    // Children are ordered by z, so the last one is the newest panel. This needs a show first:
    // with no children the index would be -1.
    return static_cast<engine::Sprite*>(box->getChildren().at(box->getChildrenCount() - 1));
  }

  engine::testing::Harness harness_;
  int touchesBelow_ = 0;
};

TEST_F(LoadingLayer2Test, ShowBuildsTheDimPanelTitleAndHint) {
  LoadingLayer2* box = runWithBox();
  box->updateContent("before show");  // nothing to change yet
  EXPECT_EQ(box->getTitle(), nullptr);

  box->show("广告提示");
  ASSERT_EQ(box->getChildrenCount(), 2);
  auto* dim = static_cast<engine::ColorLayer*>(box->getChildren().at(0));
  EXPECT_EQ(dim->getColor4B(), LoadingLayer2::kDimColor);
  EXPECT_EQ(dim->getContentSize(), engine::Size(720, 1280));

  engine::Sprite* panel = panelOf(box);
  EXPECT_EQ(panel->getLocalZOrder(), 1);
  EXPECT_EQ(panel->getPosition(), engine::Vec2(360, 640));
  EXPECT_EQ(panel->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));
  EXPECT_EQ(panel->getScale(), 1.0f);
  const engine::Size size = panel->getContentSize();
  // The centre checks below are computed from this size, so a zero size would let them pass
  // without proving anything.
  ASSERT_GT(size.width, 0);

  engine::Label* title = box->getTitle();
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->getParent(), panel);
  EXPECT_EQ(title->getString(), "歌曲加载中\n请稍候...");
  EXPECT_EQ(title->getSystemFontName(), "Arial");
  EXPECT_EQ(title->getSystemFontSize(), 30);
  EXPECT_EQ(title->getHorizontalAlignment(), engine::TextHAlignment::Center);
  EXPECT_EQ(title->getTextColor(), engine::Color4B::BLACK);
  EXPECT_EQ(title->getPosition(), engine::Vec2(size.width / 2, size.height / 2));

  ASSERT_EQ(panel->getChildrenCount(), 2);
  auto* hint = static_cast<engine::Label*>(panel->getChildren().at(1));
  EXPECT_EQ(hint->getString(), "广告提示");
  EXPECT_EQ(hint->getSystemFontSize(), 28);
  EXPECT_EQ(hint->getPosition(), engine::Vec2(size.width / 2, 85));
  EXPECT_EQ(hint->getTextColor(), engine::Color4B(142, 142, 142, 255));
  EXPECT_EQ(hint->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));

  box->updateContent("请稍后，高级技法加载中 40%");
  EXPECT_EQ(title->getString(), "请稍后，高级技法加载中 40%");

  // A second show puts a second panel on top; the title is the new one.
  box->show("");
  engine::Sprite* second = panelOf(box);
  EXPECT_NE(second, panel);
  EXPECT_EQ(box->getTitle()->getParent(), second);
  EXPECT_EQ(second->getChildrenCount(), 1);  // an empty hint: the title alone
  box->updateContent("x");
  // The first title keeps its old text, because updateContent writes only to the title of the
  // latest show.
  EXPECT_EQ(title->getString(), "请稍后，高级技法加载中 40%");
}

TEST_F(LoadingLayer2Test, ANarrowWindowShrinksThePanelAndItsTexts) {
  // 900 x 1920 pixels under the fixed-height fit: a window 600 units wide.
  engine::Director::instance().getView().setFrameSize(900, 1920);
  LoadingLayer2* box = runWithBox();
  box->show("hint");
  engine::Sprite* panel = panelOf(box);
  EXPECT_EQ(panel->getPosition(), engine::Vec2(300, 640));
  // The scale is the visible width over the 720 design width: 600 / 720 is about 0.83, while the
  // 720 wide window in the test above gives 1.
  EXPECT_FLOAT_EQ(panel->getScale(), 600.0f / 720.0f);
  EXPECT_EQ(box->getTitle()->getScale(), 1.0f);  // shrinks with its parent
}

TEST_F(LoadingLayer2Test, TouchesAnywhereAreSwallowedFromInitOn) {
  LoadingLayer2* box = runWithBox();
  harness_.tap(10, 10);
  harness_.tap(360, 640);
  EXPECT_EQ(touchesBelow_, 0);  // not shown yet, swallowing all the same

  box->show("hint");
  harness_.tap(700, 1270, 1);
  EXPECT_EQ(touchesBelow_, 0);

  box->removeFromParent();
  harness_.tap(360, 640);
  // Exactly one: the tap after the removal gets through, and none of the three earlier taps was
  // counted.
  EXPECT_EQ(touchesBelow_, 1);
}

}  // namespace
