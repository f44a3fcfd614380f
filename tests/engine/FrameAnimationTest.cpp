/*
 * Checks which frame an animation shows at a given time, first as plain index arithmetic and then
 * on a sprite stepped through a running scene. The sprite's texture rect is read back after each
 * step, and its x value identifies the frame on show.
 */
#include "engine/render/FrameAnimation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Harness.h"
#include "engine/time/CompositeActions.h"
#include "engine/time/InstantActions.h"

using engine::FrameAnimation;
using engine::PlayFrames;
using engine::Rect;
using engine::SpriteFrame;

namespace {

TEST(PlayFrames, FrameIndexForProgress) {
  // The index is progress times frame count, rounded down and held to the last frame: 0.99 of 4
  // gives 3.96, so 3, while 1 of 4 would give 4 and is held at 3. With no frames the answer is -1.
  const struct {
    float t;
    int frames, index;
  } cases[] = {{0, 4, 0}, {0.24f, 4, 0}, {0.25f, 4, 1}, {0.99f, 4, 3}, {1, 4, 3}, {0.5f, 14, 7}, {1, 1, 0}, {0.5f, 0, -1}};
  for (const auto& c : cases) {
    EXPECT_EQ(PlayFrames::frameIndexAt(c.t, c.frames), c.index) << c.t << " of " << c.frames;
  }
}

class FrameAnimationTest : public ::testing::Test {
 protected:
  engine::testing::Harness harness{std::string(TANVEL_TEST_FIXTURES) + "/images"};
};

TEST_F(FrameAnimationTest, PlaysEachFrameForItsDelayAndKeepsTheLast) {
  engine::Scene* scene = engine::Scene::create();
  engine::Sprite* sprite = engine::Sprite::create("valid.png");
  scene->addChild(sprite);
  harness.director().runWithScene(scene);
  harness.step();

  // Four frames told apart by their rects, 0.1 s each.
  std::vector<SpriteFrame*> frames;
  for (int i = 0; i < 4; ++i) frames.push_back(SpriteFrame::create("valid.jpg", Rect(i, 0, 10, 10)));
  frames.insert(frames.begin() + 2, nullptr);  // a frame that failed to load is left out
  FrameAnimation* animation = FrameAnimation::create(frames, 0.1f);
  // Five entries went in and the null one was dropped, so the duration is 4 x 0.1 s, not 0.5 s.
  ASSERT_EQ(animation->getFrames().size(), 4);
  EXPECT_FLOAT_EQ(animation->getDuration(), 0.4f);

  bool ended = false;
  sprite->runAction(engine::Sequence::create({PlayFrames::create(animation), engine::Call::create([&] { ended = true; })}));
  std::vector<float> shownX;
  for (int frame = 0; frame < 8; ++frame) {
    harness.step(1, 0.05f);
    shownX.push_back(sprite->getTextureRect().origin.x);
  }
  // After step n the time is n x 0.05 s: step 2 reaches 0.1 s and shows frame 1, step 6 reaches
  // 0.3 s and shows frame 3. Step 8 completes the 0.4 s and lets the sequence reach its call.
  EXPECT_EQ(shownX, (std::vector<float>{0, 1, 1, 2, 2, 3, 3, 3}));
  EXPECT_TRUE(ended);
  // The sprite takes its size from the frame's rect, not from the picture it was created with.
  EXPECT_EQ(sprite->getContentSize(), engine::Size(10, 10));
  harness.step(10);
  EXPECT_EQ(sprite->getTextureRect().origin.x, 3);

  // The life-shield animation: 14 frames of 0.0625 s.
  std::vector<SpriteFrame*> fourteen(14, SpriteFrame::create("valid.png", Rect(0, 0, 400, 400)));
  EXPECT_FLOAT_EQ(FrameAnimation::create(fourteen, 0.0625f)->getDuration(), 0.875f);
  EXPECT_EQ(PlayFrames::create(nullptr), nullptr);
}

}  // namespace
