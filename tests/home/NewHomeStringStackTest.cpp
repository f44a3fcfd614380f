// The new home's string stack: the rows' layout, the spacing pinch and the
// scroll in the left strip, the settling after the last finger, and the
// menu's answers to touches.

#include "home/NewHomeStringStack.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/PlatformUtils.h"
#include "app/TanvelApp.h"
#include "app/TanvelAudioEngine.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/events/Touch.h"
#include "engine/render/NineSliceSprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Harness.h"
#include "music/XianLayer.h"
#include "tests/app/ScriptedHostTable.h"
#include "tests/home/StringTestSupport.h"
#include "tests/music/StringsTestSupport.h"

namespace {

using engine::TouchPhase;
using engine::Vec2;

// The expected heights follow inset + 10 + squeeze * (60 + spacing) * k, where squeeze is (1280 -
// 2 * inset) / 1280. The inset shrinks the pitch of the rows but not the margin of 10.
TEST(NewHomeStringStackLayoutTest, RowsStandSixtyApartPlusTheSpacingSqueezedBetweenTheInsets) {
  struct Case {
    int k;
    float inset;
    float spacing;
    float y;
  };
  // For k 20, inset 40 and spacing 20, squeeze is 1200 / 1280 = 0.9375, so the row stands at 40 +
  // 10 + 0.9375 * 80 * 20 = 1550.
  const Case cases[] = {
      {0, 0, 0, 10},     {1, 0, 0, 70},      {20, 0, 0, 1210},    {0, 40, 0, 50},      {1, 40, 0, 106.25f},
      {20, 40, 0, 1175}, {1, 0, 10, 80},     {20, 0, 60, 2410},   {20, 40, 20, 1550},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "k " << c.k << ", inset " << c.inset << ", spacing " << c.spacing);
    EXPECT_FLOAT_EQ(NewHomeStringStack::rowY(c.k, c.inset, 1280, c.spacing), c.y);
  }
}

TEST(NewHomeStringStackLayoutTest, APinchSpacesByAQuarterOfTheFingersSpreadWithinZeroToSixty) {
  struct Case {
    float spacing;
    float before;
    float after;
    float result;
  };
  // A spread from 200 to 240 adds 40 / 4 = 10. The cases from 50 and 59 reach 75 and 61 and are
  // cut to 60, while 200 to 100 from spacing 0 would give -25 and is held at 0.
  const Case cases[] = {{0, 200, 240, 10}, {10, 240, 200, 0},  {0, 200, 100, 0},
                        {50, 100, 200, 60}, {30, 300, 300, 30}, {59, 0, 8, 60}};
  for (const Case& c : cases) {
    EXPECT_EQ(NewHomeStringStack::spacingAfterPinch(c.spacing, c.before, c.after), c.result)
        << c.spacing << " " << c.before << " -> " << c.after;
  }
}

// Each test calls build itself, so that it can choose the inset first. The counters and the bubble
// flag stand in for the menu that the stack talks to through its hooks.
class NewHomeStringStackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TanvelApp::addSearchPaths();
    tanvel::testing::freshHostWithTable();
    TanvelAudioEngine::resetForTests();
    PlatformUtils::getInstance()->resetForTests();
  }
  // The harness is reset before the reference taken in build is dropped. Clearing stack_
  // afterwards lets this run twice in a row, which the row layout test relies on when it rebuilds
  // for each inset.
  void TearDown() override {
    harness_.reset();
    if (stack_) stack_->release();
    stack_ = nullptr;
    TanvelAudioEngine::resetForTests();
    PlatformUtils::getInstance()->resetForTests();
  }

  // The inset goes into PlatformUtils before the stack is created, because create takes only the
  // parent and the screen size. The extra retain keeps stack_ valid for the test until TearDown
  // releases it.
  void build(float inset = 0) {
    PlatformUtils::getInstance()->setEdgeTB(inset);
    engine::Scene* scene = engine::Scene::create();
    home_ = engine::Layer::create();
    scene->addChild(home_);
    base_ = engine::Layer::create();
    home_->addChild(base_, 0, 0);
    stack_ = NewHomeStringStack::create(base_, 720, 1280);
    stack_->retain();
    // The first and the last hook both answer with bubbleShowing_, so a test switches the two
    // together. The middle hooks only count how often the stack calls them.
    stack_->setHooks({[this] { return bubbleShowing_; }, [this] { ++idleResets_; }, [this] { ++folds_; },
                      [this] { return bubbleShowing_; }});
    stack_->addTanvel(0);
    stack_->changeUI();
    tanvel::testing::listenFor(home_, stack_);
    harness_.director().runWithScene(scene);
    harness_.step();
  }

  // One event of several touches, in engine coordinates.
  void touches(TouchPhase phase, const std::vector<int>& ids, const std::vector<Vec2>& points) {
    // The frame that follows each event lets its effects run before the next expectation, so every
    // call here also advances running actions by one step.
    harness_.director().getView().touchesInDesignUnits(phase, ids, points);
    harness_.step();
  }
  // Two fingers in the strip whose vertical distance grows by `spread` in
  // one move, then lift.
  void pinch(float spread, float x = 50) {
    // The fingers start 200 apart and each moves by half the spread, so pinch(40) goes from 200 to
    // 240 and should change the spacing by 10. Both lifts are sent, which leaves no finger of the
    // pinch down.
    touches(TouchPhase::Began, {1}, {{x, 400}});
    touches(TouchPhase::Began, {2}, {{x, 600}});
    touches(TouchPhase::Moved, {1, 2}, {{x, 400 - spread / 2}, {x, 600 + spread / 2}});
    touches(TouchPhase::Ended, {1}, {{x, 400 - spread / 2}});
    touches(TouchPhase::Ended, {2}, {{x, 600 + spread / 2}});
  }
  engine::Node* container() const { return stack_->getRowContainer(); }
  // Gives null when no child has the tag or when the child is not an XianLayer, so callers that
  // are not sure of the row check it first.
  XianLayer* row(int xian) const {
    return dynamic_cast<XianLayer*>(container()->getChildByTag(NewHomeStringStack::kTagFirstRow + xian));
  }

  engine::testing::Harness harness_;
  engine::Layer* home_ = nullptr;
  engine::Layer* base_ = nullptr;
  NewHomeStringStack* stack_ = nullptr;
  bool bubbleShowing_ = false;
  int idleResets_ = 0;
  int folds_ = 0;
};

TEST_F(NewHomeStringStackTest, TwentyOneRowsStackFromStringTwentyAtTheBottom) {
  for (float inset : {0.0f, 40.0f}) {
    SCOPED_TRACE(inset);
    // The fixture has already been set up once when the test body starts, so each round first
    // takes that state down and then starts afresh with its own inset.
    TearDown();
    SetUp();
    build(inset);
    const float squeeze = (1280 - 2 * inset) / 1280;
    ASSERT_NE(container(), nullptr);
    EXPECT_EQ(container()->getLocalZOrder(), 172);
    EXPECT_EQ(container()->getPosition(), Vec2(0, 0));
    EXPECT_EQ(container()->getChildrenCount(), 21);
    for (int xian = 0; xian < 21; ++xian) {
      XianLayer* r = row(xian);
      ASSERT_NE(r, nullptr) << xian;
      EXPECT_EQ(r->getXianIndex(), xian);
      EXPECT_EQ(r->getLocalZOrder(), 171);
      // String 20 is the lowest row (k = 0) and string 0 the highest (k = 20). With inset 40 the
      // pitch is 56.25, which puts string 20 at 50 and string 0 at 1175.
      EXPECT_FLOAT_EQ(r->getPositionY(), inset + 10 + squeeze * 60 * static_cast<float>(20 - xian));
      EXPECT_EQ(r->getPositionX(), 0);
      EXPECT_FLOAT_EQ(r->getScaleY(), squeeze);
    }
    // The height is 21 rows of 60, squeezed: 1260 without an inset and 1181.25 with 40. At spacing
    // 0 the largest height equals this base height.
    EXPECT_FLOAT_EQ(stack_->getBaseXianLayerHeight(), squeeze * 1260);
    EXPECT_FLOAT_EQ(stack_->getMaxXianLayerHeight(), squeeze * 1260);
    struct Picture {
      int tag;
      const char* name;
      int z;
    };
    for (const Picture& p : {Picture{1, "bg_wood_new.jpg", 1}, Picture{2, "bg_left_new.png", 2},
                             Picture{3, "bg_right.png", 3}, Picture{NewHomeStringStack::kTagPhoenix, "bg_phenix.png", 1}}) {
      engine::Node* node = base_->getChildByTag(p.tag);
      ASSERT_NE(node, nullptr) << p.name;
      EXPECT_EQ(pictureOf(node), p.name);
      EXPECT_EQ(node->getLocalZOrder(), p.z);
    }
    // The wood covers the screen right of the strip: 960 x 1280 scaled by the
    // larger of 670 / 960 and 1280 / 1280.
    EXPECT_FLOAT_EQ(base_->getChildByTag(1)->getScale(), 1);
    EXPECT_EQ(base_->getChildByTag(1)->getPosition(), Vec2(410, 640));
    EXPECT_FLOAT_EQ(base_->getChildByTag(NewHomeStringStack::kTagPhoenix)->getScale(), 0.9f);
    EXPECT_EQ(base_->getChildByTag(2)->getPosition(), Vec2(0, 1280));
    EXPECT_EQ(base_->getChildByTag(3)->getPosition(), Vec2(720, 1280));
  }
}

TEST_F(NewHomeStringStackTest, TwoFingersInTheStripChangeTheSpacing) {
  build();
  pinch(40);
  EXPECT_EQ(stack_->getXianDistance(), 10);
  // Only the 20 gaps between the 21 rows grow, so a spacing of 10 adds 200 and not 210.
  EXPECT_EQ(stack_->getMaxXianLayerHeight(), 1260 + 200);
  for (int k = 0; k <= 20; ++k) EXPECT_EQ(row(20 - k)->getPositionY(), 10 + 70 * k) << k;
  auto* slider = dynamic_cast<engine::NineSliceSprite*>(row(5)->getChildByTag(XianLayer::kTagSlider));
  ASSERT_NE(slider, nullptr);
  // The slider grows with the pitch of the rows: 48 at a pitch of 60 becomes 56 at 70.
  EXPECT_FLOAT_EQ(slider->getContentSize().height, 70.0f / 60 * 48);

  // 10 + 400 / 4 would be 110, so this pinch ends at the upper limit of 60.
  pinch(400);
  EXPECT_EQ(stack_->getXianDistance(), 60);
  pinch(-150);
  EXPECT_FLOAT_EQ(stack_->getXianDistance(), 60 - 37.5f);
  // The fingers pass each other here, ending at 550 and 450, and the remaining spacing of 22.5
  // falls to the lower limit of 0.
  pinch(-300);
  EXPECT_EQ(stack_->getXianDistance(), 0);
  EXPECT_EQ(row(0)->getPositionY(), 1210);

  // Not pinches: a finger outside the strip, or a third finger down.
  pinch(40, 97);
  EXPECT_EQ(stack_->getXianDistance(), 0);
  // Finger 3 is never lifted in this test, so the two fingers of the next pinch make three down
  // and the spacing must stay as it is.
  touches(TouchPhase::Began, {3}, {{600, 100}});
  pinch(40);
  EXPECT_EQ(stack_->getXianDistance(), 0);
  EXPECT_FALSE(stack_->getIsPinchMode());
}

TEST_F(NewHomeStringStackTest, OneFingerInTheStripScrollsWithinTheExtraHeight) {
  build();
  // At spacing 0 the stack cannot move.
  touches(TouchPhase::Began, {1}, {{50, 600}});
  touches(TouchPhase::Moved, {1}, {{50, 570}});
  EXPECT_EQ(container()->getPositionY(), 0);
  touches(TouchPhase::Ended, {1}, {{50, 570}});

  EXPECT_TRUE(stack_->getIsScrolled()) << "even a scroll that moved nothing counts";

  // So, once the rows are spaced, the pinch's last lift settles the stack by
  // half the height of string 20's line: (10 + 30) / 2.
  pinch(80);
  ASSERT_EQ(stack_->getXianDistance(), 20);
  harness_.step(13);
  // The scroll range is the extra height, 20 gaps * 20 = 400, so the container can stand anywhere
  // from -400 to 0.
  ASSERT_EQ(container()->getPositionY(), -20);
  struct Step {
    float toY;
    float containerY;
  };
  touches(TouchPhase::Began, {1}, {{50, 600}});
  // Each move adds the distance from the finger's previous position: -20 - 30 gives -50, then -470
  // is cut at -400 and +910 at 0. Distance beyond a limit is forgotten, since otherwise the last
  // move of -300 could not bring the container to exactly -300.
  for (const Step& step : {Step{570, -50}, Step{100, -400}, Step{90, -400}, Step{1000, 0}, Step{700, -300}}) {
    touches(TouchPhase::Moved, {1}, {{50, step.toY}});
    EXPECT_EQ(container()->getPositionY(), step.containerY) << "finger at " << step.toY;
  }
  // Outside the strip nothing scrolls.
  touches(TouchPhase::Moved, {1}, {{96, 650}});
  EXPECT_EQ(container()->getPositionY(), -300);

  // A second finger down and up: the stack waits for the last one.
  touches(TouchPhase::Began, {2}, {{600, 100}});
  touches(TouchPhase::Ended, {2}, {{600, 100}});
  // Twenty frames are more than the thirteen that a settling gets elsewhere in this test, so an
  // unmoved container shows that none has begun while finger 1 is down.
  harness_.step(20);
  EXPECT_EQ(container()->getPositionY(), -300);

  // The last finger settles the stack by half the height of the lowest string
  // line still above the bottom edge: string 16's, at -300 + 330 + 30 = 60.
  touches(TouchPhase::Ended, {1}, {{96, 650}});
  harness_.step(13);
  EXPECT_EQ(container()->getPositionY(), -330);
  EXPECT_EQ(container()->getNumberOfRunningActions(), 0);
}

TEST_F(NewHomeStringStackTest, TouchesFoldTheMenuUnlessTheyOnlyHideTheBubble) {
  build();
  touches(TouchPhase::Began, {1}, {{600, 600}});
  EXPECT_EQ(idleResets_, 1);
  EXPECT_EQ(folds_, 1);
  touches(TouchPhase::Moved, {1}, {{610, 600}});
  EXPECT_EQ(idleResets_, 2);
  EXPECT_EQ(folds_, 2);
  touches(TouchPhase::Ended, {1}, {{610, 600}});
  EXPECT_EQ(idleResets_, 2) << "a lift leaves the menu alone";

  // Under a showing bubble the fingers are still counted and a pinch still
  // spaces the rows, but nothing folds and nothing scrolls.
  bubbleShowing_ = true;
  pinch(40);
  EXPECT_EQ(folds_, 2);
  // The pinch sends two begins and one move, which take the count from 2 to 5. Its two lifts add
  // nothing.
  EXPECT_EQ(idleResets_, 5);
  EXPECT_EQ(stack_->getXianDistance(), 10);
  EXPECT_EQ(stack_->getTouchesDown(), 0);
  touches(TouchPhase::Began, {1}, {{50, 600}});
  touches(TouchPhase::Moved, {1}, {{50, 570}});
  // A spacing of 10 leaves 200 of scroll range, so it is the bubble and not the range that keeps
  // the container at 0.
  EXPECT_EQ(container()->getPositionY(), 0);
}

TEST_F(NewHomeStringStackTest, ACancelNeverLeavesTheFingerCountBelowZero) {
  build();
  // Two touches that began before the home was on screen are cancelled.
  auto* early = new engine::Touch(7, {50, 100}, {50, 1180});
  // The second point has the same spot with y counted from the opposite edge: 1280 - 200 = 1080.
  // The test owns both touches and releases them after the handler returns.
  auto* earlier = new engine::Touch(8, {50, 200}, {50, 1080});
  stack_->onTouchesCancelled({early, earlier});
  early->release();
  earlier->release();
  // If the count had dropped to -2, the two fingers of the next pinch would only bring it back to
  // 0 and would not be taken for a pinch.
  EXPECT_EQ(stack_->getTouchesDown(), 0);
  pinch(40);
  EXPECT_EQ(stack_->getXianDistance(), 10) << "the next two-finger pinch still works";
}

TEST_F(NewHomeStringStackTest, ARowUnderTheFingerPlaysAsTheStackMoves) {
  build();
  engine::ScriptedJniHost& host = tanvel::testing::freshHostWithTable();
  tanvel::testing::VoiceCalls voices(host);
  // No one-finger scroll comes before this pinch, so its last lift settles nothing. The drag from
  // 900 to 800 therefore starts at 0 and ends at -100.
  pinch(80);
  touches(TouchPhase::Began, {1}, {{50, 900}});
  touches(TouchPhase::Moved, {1}, {{50, 800}});
  ASSERT_EQ(container()->getPositionY(), -100);
  // Discards the voice calls made so far, so that the final take holds only what the second finger
  // causes.
  voices.take();
  // String 10's line: -100 + 10 + 80 * 10 + 30 = 740.
  touches(TouchPhase::Began, {2}, {{600, 740}});
  touches(TouchPhase::Ended, {2}, {{600, 740}});
  EXPECT_EQ(voices.take(), std::vector<std::string>{"playSimple(10, 1, 1, false)"});
}

}  // namespace
