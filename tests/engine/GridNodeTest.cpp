/*
 * Runs a ripple on a grid node one frame at a time and checks when its grid appears, what it holds
 * and when it is removed. The fixture puts the node in a running scene, and its helper chains a
 * one-second ripple with a step that clears the grid. A default step is 1/60 s, so 60 steps
 * complete the ripple.
 */
#include "engine/render/GridNode.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Harness.h"
#include "engine/time/CompositeActions.h"
#include "engine/time/InstantActions.h"
#include "tests/engine/TestSupport.h"

using engine::GridNode;

namespace {

class GridNodeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Scene* scene = engine::Scene::create();
    grid = GridNode::create();
    scene->addChild(grid);
    harness.director().runWithScene(scene);
    harness.step();
  }

  // The ripple as the painted surfaces run it: stop what runs, ripple for
  // 1 s, then clear the grid.
  void ripple(engine::Vec2 centre) {
    // Without this, the clearing step of an earlier ripple would still be pending and would remove
    // the new ripple's grid too soon.
    grid->stopAllActions();
    grid->runAction(engine::Sequence::create(
        {engine::RippleEffect::create(1.0f, engine::Size(16, 16), centre, 300, 4, 0.4f * 300),
         engine::CallWithNode::create([](engine::Node* node) { static_cast<GridNode*>(node)->setGrid(nullptr); })}));
  }

  engine::testing::Harness harness;
  GridNode* grid = nullptr;
};

TEST_F(GridNodeTest, RippleStoresItsParametersAndIsClearedAfterOneSecond) {
  ripple(engine::Vec2(100, 200));
  ASSERT_NE(grid->getGrid(), nullptr);  // made active as the ripple starts
  harness.step();
  const engine::Grid::Ripple& r = grid->getGrid()->getRipple();
  EXPECT_EQ(grid->getGrid()->getGridSize(), engine::Size(16, 16));
  EXPECT_EQ(r.centre, engine::Vec2(100, 200));
  EXPECT_EQ(r.radius, 300);
  EXPECT_EQ(r.waves, 4);
  EXPECT_FLOAT_EQ(r.amplitude, 120);
  EXPECT_EQ(r.duration, 1.0f);
  harness.step(29);
  // One step plus 29 makes 30 of 60, hence half way.
  EXPECT_NEAR(grid->getGrid()->getProgress(), 0.5f, 1e-4);
  harness.step(29);
  EXPECT_NE(grid->getGrid(), nullptr);
  harness.step(1);  // 1 s after the first step
  EXPECT_EQ(grid->getGrid(), nullptr);
}

TEST_F(GridNodeTest, StopAllActionsCancelsTheRippleAndItsClearing) {
  ripple(engine::Vec2(1, 1));
  harness.step(30);
  engine::Grid* first = grid->getGrid();
  ASSERT_NE(first, nullptr);
  grid->stopAllActions();
  harness.step(60);
  // Stopping drops the whole sequence, so the grid remains and its progress stays where step 30
  // left it.
  EXPECT_EQ(grid->getGrid(), first);  // nothing came to clear it
  EXPECT_NEAR(first->getProgress(), 0.5f, 1e-4);

  // A new ripple while one runs starts over with its own grid.
  ripple(engine::Vec2(2, 2));
  harness.step(30);
  ripple(engine::Vec2(3, 3));
  harness.step();
  EXPECT_EQ(grid->getGrid()->getRipple().centre, engine::Vec2(3, 3));
  // The replaced ripple was 30 steps in, so its clearing would have fallen within these 59 steps.
  // The grid surviving them shows that only the new sequence counts; step 60 then clears it.
  harness.step(58);
  EXPECT_NE(grid->getGrid(), nullptr);
  harness.step();
  EXPECT_EQ(grid->getGrid(), nullptr);
}

// A plain node has no grid to ripple, but the action still takes its full time so that whatever
// follows it in a sequence runs on schedule. Half a second is 30 steps: 29 fall short and 31 are
// past it. The log names the effect.
TEST_F(GridNodeTest, OnAnotherNodeARippleOnlyWaits) {
  enginetest::LogCapture log;
  engine::Node* plain = engine::Node::create();
  grid->addChild(plain);
  bool called = false;
  plain->runAction(engine::Sequence::create(
      {engine::RippleEffect::create(0.5f, engine::Size(16, 16), engine::Vec2(), 10, 1, 1),
       engine::Call::create([&] { called = true; })}));
  harness.step(29);
  EXPECT_FALSE(called);
  harness.step(2);
  EXPECT_TRUE(called);
  EXPECT_TRUE(log.contains("RippleEffect"));
}

}  // namespace
