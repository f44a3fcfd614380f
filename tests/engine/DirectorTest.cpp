/*
 * Steps the Director frame by frame through the test harness and checks what happens within a
 * frame and in which order: queued work, the tick, scene changes, drawing and the release of
 * pooled objects. Scenes and small probe objects write their life events into a journal, which the
 * tests compare with the expected sequence. Scene changes are requests that take effect during a
 * frame, so the tests step before they look for the result.
 */
#include <gtest/gtest.h>

#include <limits>
#include <thread>

#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/testing/Harness.h"
#include "engine/time/InstantActions.h"
#include "engine/time/IntervalActions.h"
#include "tests/engine/SceneProbe.h"
#include "tests/engine/TestSupport.h"

using namespace engine;
using enginetest::ProbeScene;

namespace {

// Makes the draining of the autorelease pool visible: a new object starts with one reference,
// autorelease() hands that one to the pool, and the destructor writes the line when the pool lets
// go.
struct Mortal : Ref {
  explicit Mortal(std::vector<std::string>* journal) : journal_(journal) {}
  ~Mortal() override { journal_->push_back("pool drained"); }
  std::vector<std::string>* journal_;
};

class DirectorTest : public ::testing::Test {
 protected:
  Director& director() { return h.director(); }
  // Declared before the harness: scenes still write to it while it resets.
  std::vector<std::string> journal;
  engine::testing::Harness h;
};

// The whole order of one frame is pinned here. The timer asks for the new scene during the tick,
// yet the change waits until the tick is over and still comes before the draw, so the hook sees
// the new scene in the same frame.
TEST_F(DirectorTest, OneFrameRunsQueueTickSceneChangeDrawThenDrain) {
  ProbeScene* old = ProbeScene::create("old", &journal);
  director().runWithScene(old);
  h.step();
  journal.clear();

  Node* node = Node::create();
  old->addChild(node);
  Node* early = Node::create();
  Node* late = Node::create();
  old->addChild(early);
  old->addChild(late);
  director().runOnEngineThread([&] { journal.push_back("queue"); });
  node->runAction(Call::create([&] { journal.push_back("action"); }));
  // Registered in the opposite order to the one expected, so the result proves that the lower
  // priority number runs first, not the earlier registration.
  Scheduler::instance().scheduleUpdateCallback([&](float) { journal.push_back("update 5"); }, late, 5, false);
  Scheduler::instance().scheduleUpdateCallback([&](float) { journal.push_back("update -1"); }, early, -1, false);
  // A delay of 0 lets the timer fire in the coming frame, after both update callbacks.
  node->scheduleOnce(
      [&](float) {
        journal.push_back("timer");
        director().replaceScene(ProbeScene::create("new", &journal));
        (new Mortal(&journal))->autorelease();
      },
      0, "switch");
  director().setDrawHook([&](Scene* running) {
    // The pointer is just compared, not followed: the old scene has been destroyed by the time
    // this hook runs.
    journal.push_back(running == old ? "draw old" : "draw new");
  });

  h.step();

  const std::vector<std::string> expected = {"queue",     "action",     "update -1", "update 5",
                                             "timer",     "old exit",   "new enter", "old cleanup",
                                             "old dies",  "draw new",   "pool drained"};
  EXPECT_EQ(journal, expected);
}

// While paused, the update, the timer and the action must stand still, but the posted function,
// the key, the scene change and the pool go on working.
TEST_F(DirectorTest, PauseStopsTheTickButNotQueueEventsScenesOrDrain) {
  director().runWithScene(Scene::create());
  h.step();
  Scene* scene = director().getRunningScene();
  Node* node = Node::create();
  node->retain();  // to read after its scene is gone
  scene->addChild(node);
  int updates = 0, timers = 0, keys = 0, queued = 0;
  Scheduler::instance().scheduleUpdateCallback([&](float) { ++updates; }, node, 0, false);
  // Ten default steps of 1/60 s make about 0.17 s, long enough for this timer to fire if the pause
  // did not hold it.
  node->schedule([&](float) { ++timers; }, "t", 0.05f);
  node->runAction(MoveTo::create(1, Vec2(100, 0)));
  auto* listener = KeyListener::create();
  listener->onKeyReleased = [&](KeyCode, Event*) { ++keys; };
  EventDispatcher::instance().addListener(listener, node);

  director().pause();
  director().runOnEngineThread([&] { ++queued; });
  (new Node)->autorelease();
  const long live = Ref::liveCount();
  director().replaceScene(Scene::create());
  // Sent before the step, while the old scene is still the running one and its listener can hear
  // the key.
  h.backKey();
  h.step(10);

  EXPECT_EQ(updates, 0);
  EXPECT_EQ(timers, 0);
  EXPECT_EQ(queued, 1);
  EXPECT_EQ(keys, 1);
  EXPECT_NE(director().getRunningScene(), scene);
  // The count was taken before the replacement scene was made. One scene is added since, but the
  // old scene and the pooled node are gone, so the total must fall.
  EXPECT_LT(Ref::liveCount(), live);
  EXPECT_EQ(director().getDeltaTime(), 0);
  EXPECT_EQ(node->getPositionX(), 0);  // its action never stepped
  node->release();
}

TEST_F(DirectorTest, FirstTickAfterResumeGetsZeroAndResumeWhileRunningChangesNothing) {
  Node* clock = Node::create();
  // No parent holds this node, so the test keeps its own reference across the frames.
  clock->retain();
  std::vector<float> dts;
  Scheduler::instance().scheduleUpdateCallback([&](float dt) { dts.push_back(dt); }, clock, 0, false);

  h.step(1, 0.25f);
  director().resume();  // not paused: no effect
  h.step(1, 0.25f);
  director().pause();
  h.step(3, 0.25f);
  director().resume();
  // However long the pause lasted, the first tick after it gets 0, so nothing jumps ahead by five
  // seconds.
  h.step(1, 5.0f);  // the background time
  h.step(1, 0.25f);
  // A negative step is passed on as 0, and so is the NaN below; otherwise one bad value would
  // spoil the total time.
  h.step(1, -1.0f);
  h.step(1, std::numeric_limits<float>::quiet_NaN());

  // Three paused frames leave no entry here but do count as frames: 1 + 1 + 3 + 1 + 1 + 1 + 1 = 9.
  // The time adds up to three steps of 0.25.
  EXPECT_EQ(dts, (std::vector<float>{0.25f, 0.25f, 0.0f, 0.25f, 0.0f, 0.0f}));
  EXPECT_EQ(director().getTotalFrames(), 9);
  EXPECT_DOUBLE_EQ(director().getTotalTime(), 0.75);
  clock->release();
}

TEST_F(DirectorTest, QueueRunsInOrderAndItemsPostedMeanwhileWaitForTheNextFrame) {
  director().runOnEngineThread([&] {
    journal.push_back("a");
    // Posted while the queue is being run, so it belongs to the next frame. Were it run at once, a
    // function that posts itself again would keep the frame from ending.
    director().runOnEngineThread([&] { journal.push_back("c"); });
  });
  director().runOnEngineThread([&] { journal.push_back("b"); });
  std::thread worker([&] {
    EXPECT_FALSE(director().isEngineThread());
    director().runOnEngineThread([&] { journal.push_back("worker"); });
  });
  // Joining before the step fixes the order: the worker's item is surely queued, and behind "b".
  worker.join();
  EXPECT_TRUE(director().isEngineThread());
  // Even on the engine thread a posted function is deferred, not called on the spot.
  EXPECT_TRUE(journal.empty());

  h.step();
  EXPECT_EQ(journal, (std::vector<std::string>{"a", "b", "worker"}));
  h.step();
  EXPECT_EQ(journal.back(), "c");
}

TEST_F(DirectorTest, AutoreleasedObjectLivesToTheEndOfTheNextFrameRetainedOneSurvives) {
  auto* dropped = new Mortal(&journal);
  dropped->autorelease();
  auto* kept = new Mortal(&journal);
  kept->autorelease();
  kept->retain();
  // Runs at the start of the frame, before the pool is drained, so both objects must still be
  // alive.
  director().runOnEngineThread([&] { EXPECT_TRUE(journal.empty()); });
  h.step();
  EXPECT_EQ(journal, std::vector<std::string>{"pool drained"});
  // One reference from creation plus one from retain() makes 2, and the drain takes 1 away. The
  // release below destroys the object.
  EXPECT_EQ(kept->getReferenceCount(), 1u);
  kept->release();
}

TEST_F(DirectorTest, PushCoversAndPopRevealsTheSceneBelow) {
  ProbeScene* home = ProbeScene::create("home", &journal);
  director().runWithScene(home);
  h.step();
  Node* idle = Node::create();
  home->addChild(idle);
  int ticks = 0;
  // Without an interval the timer fires once per frame, so ticks counts the frames in which the
  // scene was ticked.
  idle->schedule([&](float) { ++ticks; }, "idle");
  h.step();
  EXPECT_EQ(ticks, 1);
  idle->runAction(MoveBy::create(1, Vec2(60, 0)));

  journal.clear();
  EXPECT_FALSE(director().hasPendingSceneChanges());
  director().pushScene(ProbeScene::create("play", &journal));
  EXPECT_EQ(director().getRunningScene(), home);  // pending until the frame applies it
  EXPECT_TRUE(director().hasPendingSceneChanges());
  h.step(5);
  EXPECT_FALSE(director().hasPendingSceneChanges());
  // A covered scene exits but is neither cleaned up nor destroyed, which is why its timer and
  // action can go on later.
  EXPECT_EQ(journal, (std::vector<std::string>{"home exit", "play enter"}));
  EXPECT_EQ(ticks, 2);  // the tick before the push applied, then it stands still
  // The action covers 60 units in one second, so one frame of 1/60 s moves the node by 1. The four
  // frames under the pushed scene add nothing.
  EXPECT_FLOAT_EQ(idle->getPositionX(), 1);
  EXPECT_EQ(director().getSceneStackSize(), 2);

  journal.clear();
  director().popScene();
  h.step();
  // The popped scene is gone for good before the one below enters again.
  EXPECT_EQ(journal, (std::vector<std::string>{"play exit", "play cleanup", "play dies", "home enter"}));
  EXPECT_EQ(director().getRunningScene(), home);
  EXPECT_EQ(ticks, 2);  // the revealed scene's timers run again from the next tick
  EXPECT_FLOAT_EQ(idle->getPositionX(), 1);
  h.step();
  EXPECT_EQ(ticks, 3);
  EXPECT_FLOAT_EQ(idle->getPositionX(), 2);
}

TEST_F(DirectorTest, PopFromOnEnterAppliesNextFrameAndTheLastSceneStays) {
  enginetest::LogCapture logs;
  director().runWithScene(ProbeScene::create("home", &journal));
  h.step();
  ProbeScene* empty = ProbeScene::create("empty", &journal);
  // Called while the push is being applied. The pop must wait for the next frame, so the scene
  // that asked for it still runs after this step.
  empty->onEnterHook = [&] { director().popScene(); };
  director().pushScene(empty);
  h.step();
  EXPECT_EQ(director().getRunningScene(), empty);
  h.step();
  EXPECT_EQ(director().getSceneStackSize(), 1);
  EXPECT_EQ(journal.back(), "home enter");

  // Four requests that must be refused, each with its own log line: popping the last scene,
  // starting a second first scene, pushing a scene already on the stack, and replacing with null.
  // The stack stays at one.
  director().popScene();
  director().runWithScene(Scene::create());
  director().pushScene(director().getRunningScene());
  director().replaceScene(nullptr);
  h.step();
  EXPECT_EQ(director().getSceneStackSize(), 1);
  EXPECT_TRUE(logs.contains("the last scene stays"));
  EXPECT_TRUE(logs.contains("a scene runs already"));
  EXPECT_TRUE(logs.contains("on the stack already"));
  EXPECT_TRUE(logs.contains("null scene refused"));
}

TEST_F(DirectorTest, FixedHeightViewGivesWindowSizeAndConvertsFramePixels) {
  struct Case {
    float frameW, frameH, winW;
  };
  // The view is 1280 units high and its width follows the frame's shape: 1080 x 1920 gives 1080 *
  // 1280 / 1920 = 720, and 1536 x 2048 gives 960.
  const Case cases[] = {{1080, 1920, 720}, {1080, 2340, 1080.0f * 1280 / 2340}, {1536, 2048, 960}};
  for (const Case& c : cases) {
    director().getView().setFrameSize(c.frameW, c.frameH);
    EXPECT_FLOAT_EQ(director().getWinSize().width, c.winW);
    EXPECT_EQ(director().getWinSize(), director().getVisibleSize());
    EXPECT_EQ(director().getVisibleOrigin(), Vec2::ZERO);
    // Objects made without a size take the window's size at that moment, so new ones are created
    // for each frame size.
    EXPECT_EQ(Layer::create()->getContentSize(), director().getWinSize());
    EXPECT_EQ(Scene::create()->getContentSize(), director().getWinSize());
    EXPECT_EQ(ColorLayer::create(Color4B(0, 0, 0, 120))->getContentSize(), director().getWinSize());
  }
  EXPECT_NEAR(director().getWinSize().width, 960, 0);
  director().getView().setFrameSize(1080, 2340);
  EXPECT_NEAR(director().getWinSize().width, 590.77f, 0.01f);
  EXPECT_EQ(director().getWinSize().height, 1280);

  // Frame pixels (top-left origin) to world (y up) and view (y down).
  const View& view = director().getView();
  // At 1280 / 2340 units per pixel, (234, 468) becomes (128, 256) with y down. World y counts from
  // the bottom, hence 1280 - 256 = 1024.
  const Vec2 world = view.frameToWorld(Vec2(234, 468));
  EXPECT_FLOAT_EQ(world.x, 234 * 1280.0f / 2340);
  EXPECT_FLOAT_EQ(world.y, 1280 - 468 * 1280.0f / 2340);
  EXPECT_FLOAT_EQ(view.frameToView(Vec2(234, 468)).y, 468 * 1280.0f / 2340);
}

}  // namespace
