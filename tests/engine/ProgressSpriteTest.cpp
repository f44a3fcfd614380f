/*
 * Checks the state of a sprite that shows part of its picture by percentage, and the action that
 * animates that percentage. The first test sets and reads properties without a scene; the second
 * needs a running scene and stepped frames, since actions advance with them.
 */
#include "engine/render/ProgressSprite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Harness.h"

using engine::ProgressSprite;

namespace {

class ProgressSpriteTest : public ::testing::Test {
 protected:
  engine::testing::Harness harness{std::string(TANVEL_TEST_FIXTURES) + "/images"};
};

TEST_F(ProgressSpriteTest, BarAndRadialState) {
  EXPECT_EQ(ProgressSprite::create(nullptr), nullptr);
  ProgressSprite* bar = ProgressSprite::create(engine::Sprite::create("valid.jpg"));
  ASSERT_NE(bar, nullptr);
  // The size is taken from the wrapped sprite, so the bar can be laid out like the picture it
  // shows.
  EXPECT_EQ(bar->getContentSize(), engine::Size(24, 16));
  EXPECT_EQ(bar->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));
  EXPECT_EQ(bar->getPercentage(), 0);

  // The health bar: grows to the right from the left edge.
  bar->setType(ProgressSprite::Type::Bar);
  bar->setMidpoint(engine::Vec2(0, 0));
  bar->setBarChangeRate(engine::Vec2(1, 0));
  bar->setAnchorPoint(engine::Vec2(0, 0.5f));
  EXPECT_EQ(bar->getType(), ProgressSprite::Type::Bar);
  EXPECT_EQ(bar->getMidpoint(), engine::Vec2(0, 0));
  EXPECT_EQ(bar->getBarChangeRate(), engine::Vec2(1, 0));

  // Values outside 0 to 100 stop at the nearer end. NaN compares false with everything, so a plain
  // pair of comparisons could let it through; it must become 0.
  const struct {
    float given, kept;
  } clamps[] = {{100, 100}, {37.5f, 37.5f}, {-5, 0}, {150, 100}, {NAN, 0}};
  for (const auto& c : clamps) {
    bar->setPercentage(c.given);
    EXPECT_EQ(bar->getPercentage(), c.kept) << c.given;
  }
}

TEST_F(ProgressSpriteTest, ProgressToRunsFromTheCurrentValueToTheTarget) {
  engine::Scene* scene = engine::Scene::create();
  ProgressSprite* ring = ProgressSprite::create(engine::Sprite::create("valid.png"));
  ring->setPercentage(40);
  scene->addChild(ring);
  harness.director().runWithScene(scene);
  harness.step();

  ring->runAction(engine::ProgressTo::create(1.0f, 100));
  harness.step(30);
  // The action starts from the 40 found on the node, so halfway it is 40 + 60 * 0.5.
  EXPECT_NEAR(ring->getPercentage(), 70, 1e-3);
  harness.step(30);
  EXPECT_EQ(ring->getPercentage(), 100);  // exactly

  // Another node: the action only takes its time.
  engine::Node* plain = engine::Node::create();
  scene->addChild(plain);
  plain->runAction(engine::ProgressTo::create(0.1f, 50));
  // The action lasts 6 frames; on a node without a percentage it must still end rather than fail
  // or linger.
  harness.step(10);
  EXPECT_EQ(plain->getNumberOfRunningActions(), 0);
}

}  // namespace
