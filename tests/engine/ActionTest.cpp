/*
 * Checks the timing and end values of actions by running them on real nodes, with the harness
 * stepping frames of a chosen length. The fixture starts a scene, staged() adds nodes to it, and
 * framesUntil() counts frames up to an end call. The tests cover exact end values, the frame of
 * the first step, time carried from one action to the next, order on one node, easing, and actions
 * or updates that remove their own node. Expected frame numbers come from total duration times 60,
 * rounded up.
 */
#include <gtest/gtest.h>

#include "engine/base/Create.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Harness.h"
#include "engine/time/CompositeActions.h"
#include "engine/time/EaseActions.h"
#include "engine/time/InstantActions.h"
#include "engine/time/IntervalActions.h"
#include "tests/engine/TestSupport.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.0f / 60;

class ActionTest : public ::testing::Test {
 protected:
  // The step lets the scene start, so that staged() finds a running scene to add to.
  ActionTest() {
    h.director().runWithScene(Scene::create());
    h.step();
  }
  // The scene keeps the node alive. A test that looks at a node after its removal has to retain it
  // first.
  Node* staged(const Vec2& position = Vec2::ZERO) {
    Node* node = Node::create();
    node->setPosition(position);
    h.director().getRunningScene()->addChild(node);
    return node;
  }
  // Frames of 1/60 s until `done` turns true; -1 if it never does.
  int framesUntil(const bool& done, int limit = 1000) {
    // Steps before it looks, so the smallest result is 1. `done` is a reference because the action
    // changes the caller's variable during the step.
    for (int frame = 1; frame <= limit; ++frame) {
      h.step(1, kFrame);
      if (done) return frame;
    }
    return -1;
  }
  engine::testing::Harness h;
};

// The comparisons are exact on purpose: the last step has to set the target itself, since a sum of
// per-frame portions would drift by some float error.
TEST_F(ActionTest, TweensEndExactlyOnTheirTargets) {
  const Vec2 target(123.456f, -7.89f);
  for (float dt : {kFrame, 0.033f, 0.007f}) {
    Node* node = staged(Vec2(1.1f, 2.2f));
    node->setOpacity(3);
    node->runAction(MoveTo::create(0.1f, target));
    node->runAction(ScaleTo::create(0.1f, 1.37f, 0.61f));
    node->runAction(FadeTo::create(0.1f, 201));
    Node* other = staged(Vec2(5, 5));
    other->runAction(MoveBy::create(0.1f, Vec2(0.3f, -0.7f)));
    // Even at the shortest dt, 40 x 0.007 = 0.28 s is well past the 0.1 s the actions take.
    h.step(40, dt);
    EXPECT_EQ(node->getPosition(), target) << dt;
    EXPECT_EQ(node->getScaleX(), 1.37f) << dt;
    EXPECT_EQ(node->getScaleY(), 0.61f) << dt;
    EXPECT_EQ(node->getOpacity(), 201) << dt;
    EXPECT_EQ(other->getPosition(), Vec2(5, 5) + Vec2(0.3f, -0.7f)) << dt;
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);
  }
  // Halfway opacity is rounded to the nearest byte.
  EXPECT_EQ(interpolateOpacity(0, 255, 0.5f), 128);
  // 255 - 135 x 0.5 = 187.5, which becomes 188: a half goes up when fading down too.
  EXPECT_EQ(interpolateOpacity(255, 120, 0.5f), 188);
}

TEST_F(ActionTest, FirstStepComesInTheFirstTickAfterRunWithThatTicksDt) {
  Node* node = staged();
  node->runAction(MoveBy::create(1, Vec2(60, 0)));
  h.step(1, 0.25f);
  // A quarter of a second at 60 units per second gives 15.
  EXPECT_FLOAT_EQ(node->getPositionX(), 15);

  // Started in the queue step: stepped in that same frame's tick.
  Node* queued = staged();
  h.director().runOnEngineThread([&] { queued->runAction(MoveBy::create(1, Vec2(60, 0))); });
  h.step(1, 0.5f);
  EXPECT_FLOAT_EQ(queued->getPositionX(), 30);

  // Started from inside another action's call: first stepped next frame.
  Node* chained = staged();
  chained->runAction(Call::create([&] { chained->runAction(MoveBy::create(1, Vec2(60, 0))); }));
  h.step(1, 0.5f);
  // The move was added during this frame's pass and has had no step yet, so the node is still at
  // its start.
  EXPECT_EQ(chained->getPositionX(), 0);
  h.step(1, 0.5f);
  EXPECT_FLOAT_EQ(chained->getPositionX(), 30);

  // A short delay then removal: present after the press, gone after one frame.
  Node* flash = staged();
  flash->runAction(Sequence::create({Delay::create(0.016f), RemoveFromParent::create()}));
  EXPECT_NE(flash->getParent(), nullptr);
  // Leaving the scene may drop the last reference, and getParent() is still called after that. The
  // delay of 0.016 s is shorter than one frame of about 0.0167 s, so the removal runs in the same
  // step.
  flash->retain();
  h.step(1, kFrame);
  EXPECT_EQ(flash->getParent(), nullptr);
  flash->release();
}

TEST_F(ActionTest, ZeroAndNegativeDurationsFinishOnTheFirstStep) {
  Node* node = staged(Vec2(10, 10));
  bool called = false;
  // The call records the position at the moment it runs, which proves that the move had already
  // landed within the same step.
  node->runAction(Sequence::create({MoveTo::create(-0.5f, Vec2(40, 40)), CallWithNode::create([&](Node* n) {
                                      called = n->getPosition() == Vec2(40, 40);
                                    })}));
  node->runAction(Sequence::create({Delay::create(-1), FadeTo::create(0, 9)}));
  h.step(1, kFrame);
  EXPECT_TRUE(called);
  EXPECT_EQ(node->getOpacity(), 9);
  EXPECT_EQ(node->getNumberOfRunningActions(), 0);

  // Nothing in the repeated action takes time: once per step, never a hang.
  int calls = 0;
  node->runAction(RepeatForever::create(Sequence::create({Delay::create(0), Call::create([&] { ++calls; })})));
  node->runAction(Repeat::create(Call::create([&] { calls += 100; }), 3));
  node->runAction(Repeat::create(Call::create([&] { calls += 10000; }), 0));
  h.step(4, kFrame);
  // The endless repeat adds 1 in each of the 4 steps, and three repeats add 100 each. A repeat
  // count of 0 must not run at all, or 10000 would show up in the sum.
  EXPECT_EQ(calls, 4 + 300);
}

// Time left over when one action ends has to go to the next. A move of 0.048 s takes 2.88 frames;
// if each of the 20 moves were rounded up to 3 frames, the wobble would end in frame 60, while
// 0.96 x 60 = 57.6 gives 58.
TEST_F(ActionTest, SequencesCarryLeftoverTimeSoEndCallsComeOnTime) {
  struct Case {
    const char* what;
    std::function<Action*(Node*, bool*)> make;
    int frame;  // the 1/60 s frame in which the end call runs
  };
  const Case cases[] = {
      {"wobble 10 x (0.048 + 0.048) = 0.96 s",
       [](Node* n, bool* done) {
         const Vec2 p = n->getPosition();
         Action* one = Sequence::create({MoveTo::create(0.048f, p + Vec2(0, 0.5f)), MoveTo::create(0.048f, p - Vec2(0, 0.5f))});
         return Sequence::create({Repeat::create(one, 10), Call::create([done] { *done = true; })});
       },
       58},
      {"countdown digit 0.64 s",
       [](Node*, bool* done) {
         // 0.04 + 0.5 + 0.1 = 0.64 s, or 38.4 frames, so the call comes in frame 39.
         return Sequence::create({Parallel::create({ScaleTo::create(0.04f, 1.0f), FadeIn::create(0.04f)}),
                                  Delay::create(0.5f),
                                  Parallel::create({ScaleTo::create(0.1f, 1.2f), FadeOut::create(0.1f)}),
                                  Call::create([done] { *done = true; })});
       },
       39},
      {"poem cycle 5 s",
       [](Node*, bool* done) {
         // 1 + 3 + 1 s ends exactly on a frame border, so this row also fails if rounding in the
         // summed dt pushes the end to frame 301.
         return Sequence::create({Parallel::create({FadeIn::create(1), MoveBy::create(1, Vec2(0, 40))}),
                                  MoveBy::create(3, Vec2(0, 120)),
                                  Parallel::create({FadeOut::create(1), MoveBy::create(1, Vec2(0, 40))}),
                                  CallWithNode::create([done](Node*) { *done = true; }),
                                  RemoveFromParent::create()});
       },
       300},
      {"judgement picture 0.7 s",
       [](Node*, bool* done) {
         // The fade and the scaling run one after the other, 0.2 s each. The last part takes 0.3 s
         // on both of its branches, so the total is 0.7 s, or 42 frames.
         return Sequence::create(
             {FadeIn::create(0.2f), ScaleTo::create(0.2f, 1.0f),
              Parallel::create({MoveBy::create(0.3f, Vec2(0, 30)),
                                Sequence::create({Delay::create(0.1f), FadeOut::create(0.2f)})}),
              Call::create([done] { *done = true; }), RemoveFromParent::create()});
       },
       42},
  };
  for (const Case& c : cases) {
    Node* node = staged(Vec2(100, 200));
    bool done = false;
    node->runAction(c.make(node, &done));
    EXPECT_EQ(framesUntil(done), c.frame) << c.what;
  }
}

// Both targets are computed once from the starting point, so ten repeats do not add up any drift.
// The last move aims at p - (0, 0.5), and that is where the node comes to rest.
TEST_F(ActionTest, WobbleEndsWhereItStartedAndCountdownEndsFadedAndScaled) {
  Node* part = staged(Vec2(100, 200));
  const Vec2 p = part->getPosition();
  Action* one = Sequence::create({MoveTo::create(0.048f, p + Vec2(0, 0.5f)), MoveTo::create(0.048f, p - Vec2(0, 0.5f))});
  part->runAction(Repeat::create(one, 10));
  Node* digit = staged();
  digit->setOpacity(0);
  digit->runAction(Sequence::create({Parallel::create({ScaleTo::create(0.04f, 1.0f), FadeIn::create(0.04f)}),
                                     Delay::create(0.5f),
                                     Parallel::create({ScaleTo::create(0.1f, 1.2f), FadeOut::create(0.1f)})}));
  h.step(60, kFrame);
  EXPECT_EQ(part->getPosition(), p - Vec2(0, 0.5f));
  EXPECT_EQ(digit->getOpacity(), 0);
  EXPECT_EQ(digit->getScale(), 1.2f);
}

TEST_F(ActionTest, TagZeroIsRealAndASequenceMayStopItselfFromItsOwnCall) {
  enginetest::LogCapture logs;
  Node* node = staged();
  bool ranAfterStop = false;
  // The sequence is stopped and its node removed while the sequence itself is being stepped; the
  // call after this one must not run. The delay of 0.02 s ends in the second of the three frames.
  Action* wobble = Sequence::create({Delay::create(0.02f), CallWithNode::create([](Node* n) {
                                       n->stopActionByTag(0);
                                       n->removeFromParent();
                                     }),
                                     Call::create([&] { ranAfterStop = true; })});
  wobble->setTag(0);
  node->runAction(wobble);
  EXPECT_EQ(node->getActionByTag(0), wobble);
  EXPECT_EQ(node->getActionByTag(-1), nullptr);
  h.step(3, kFrame);
  EXPECT_FALSE(ranAfterStop);

  Node* other = staged();
  other->stopActionByTag(-1);
  other->stopActionByTag(7);
  Action* lone = Delay::create(1);
  other->stopAction(lone);
  other->runAction(lone);
  other->runAction(lone);  // an action runs once
  EXPECT_EQ(other->getNumberOfRunningActions(), 1);
  // The capture was opened at the top of the test, so the total of four covers the first half as
  // well. It matches the four calls on `other` that had nothing to stop or started a running
  // action again.
  EXPECT_EQ(logs.lines().size(), 4u);
}

// Both actions write the opacity in every frame, and the one started last writes last.
TEST_F(ActionTest, ActionsOnOneNodeStepInStartOrderSoTheLaterFadeWins) {
  Node* tip = staged();
  tip->runAction(RepeatForever::create(
      Sequence::create({FadeTo::create(0.5f, 150), FadeTo::create(0.5f, 100)})));  // breathing
  h.step(10, kFrame);
  tip->runAction(FadeTo::create(0.5f, 0));
  // Read before the next step, because the fade has to start from the opacity at the time it was
  // run. Taken at its first step, the value would already have been moved by the breathing.
  const uint8_t start = tip->getOpacity();
  for (int frame = 1; frame <= 30; ++frame) {
    h.step(1, kFrame);
    // Frame 30 reaches 0.5 s, the full duration; the limit keeps float error from taking t above
    // 1.
    const double t = std::min(1.0, frame * static_cast<double>(kFrame) / 0.5);
    EXPECT_EQ(tip->getOpacity(), interpolateOpacity(start, 0, static_cast<float>(t))) << frame;
  }
}

// The columns follow t^rate, t^(1/rate) and, up to the middle, half of (2t)^rate. At t = 0.25 and
// rate 2 that gives 0.0625, 0.5 and 0.5 x 0.25 = 0.125.
TEST_F(ActionTest, EaseCurves) {
  struct Case {
    float t;
    float rate;
    float in, out, inOut;
  };
  const Case cases[] = {
      {0, 2, 0, 0, 0},
      {0.25f, 2, 0.0625f, 0.5f, 0.125f},
      {0.5f, 2, 0.25f, 0.70710678f, 0.5f},
      {1, 2, 1, 1, 1},
      {0, 3, 0, 0, 0},
      {0.25f, 3, 0.015625f, 0.62996052f, 0.0625f},
      {0.5f, 3, 0.125f, 0.79370053f, 0.5f},
      {1, 3, 1, 1, 1},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(easeIn(c.t, c.rate), c.in, 1e-6) << c.t << " " << c.rate;
    EXPECT_NEAR(easeOut(c.t, c.rate), c.out, 1e-6) << c.t << " " << c.rate;
    EXPECT_NEAR(easeInOut(c.t, c.rate), c.inOut, 1e-6) << c.t << " " << c.rate;
  }
  // The second half mirrors the first: 1 - 0.5 x (2 x 0.25)^2 = 0.875.
  EXPECT_FLOAT_EQ(easeInOut(0.75f, 2), 0.875f);

  // Through an action: a quarter of the way in, ease-in at rate 2 shows t^2.
  Node* glow = staged();
  glow->runAction(EaseIn::create(MoveTo::create(1, Vec2(100, 0)), 2));
  glow->runAction(EaseOut::create(ScaleTo::create(1, 3), 3));
  h.step(1, 0.25f);
  EXPECT_FLOAT_EQ(glow->getPositionX(), 6.25f);
  h.step(1, 0.75f);
  // 0.25 + 0.75 is exactly 1 in binary, so the action has ended and an exact comparison holds.
  EXPECT_EQ(glow->getPositionX(), 100);
  EXPECT_EQ(glow->getScale(), 3);
}

TEST_F(ActionTest, RemovingTheNodeInsideItsOwnActionCallOrUpdateIsSafe) {
  // Run under the sanitizer build: the node must outlive each callback.
  Node* node = staged();
  int tagAfter = 0;
  node->setTag(41);
  node->runAction(Sequence::create({Delay::create(0.01f), CallWithNode::create([&](Node* n) {
                                      n->removeFromParent();
                                      // Reads the node after its removal, which works only if
                                      // something still holds it during the call.
                                      tagAfter = n->getTag();
                                    })}));
  node->runAction(MoveBy::create(1, Vec2(1, 1)));  // stopped by the cleanup in the same pass

  class SelfRemover : public Node {
   public:
    static SelfRemover* create() {
      return twoPhaseCreate(new SelfRemover, [](SelfRemover* s) { return s->init(); });
    }
    void update(float) override {
      // The member write below comes after the removal, so whoever calls update() has to keep the
      // node alive until it returns.
      removeFromParent();
      seen = getTag();
    }
    int seen = 0;
  };
  SelfRemover* remover = SelfRemover::create();
  remover->setTag(42);
  // Keeps the remover readable after the steps; the release at the end of the test balances it.
  remover->retain();
  h.director().getRunningScene()->addChild(remover);
  remover->scheduleUpdate();

  const long before = Ref::liveCount();
  h.step(2, kFrame);
  EXPECT_EQ(tagAfter, 41);
  EXPECT_EQ(remover->seen, 42);
  EXPECT_FALSE(Scheduler::instance().isUpdateScheduled(remover));
  // The remover is still retained, so the drop has to come from other objects, such as the first
  // node and its actions.
  EXPECT_LT(Ref::liveCount(), before);
  remover->release();
}

}  // namespace
