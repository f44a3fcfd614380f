/*
 * Drives the scheduler frame by frame through the harness and checks when timers fire, what dt
 * they get, and what happens when a callback changes the timers or the node tree. The fixture puts
 * a scene on stage first, because a node's timers run only once the node has entered; the tests
 * then add nodes to it, step a chosen number of frames and read what the callbacks recorded. Later
 * tests register a plain Ref and a node without a parent directly with Scheduler::instance(),
 * which needs no scene.
 */
#include <gtest/gtest.h>

#include "engine/base/Create.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Harness.h"
#include "tests/engine/TestSupport.h"

using namespace engine;

namespace {

class SchedulerTest : public ::testing::Test {
 protected:
  SchedulerTest() {
    h.director().runWithScene(Scene::create());
    h.step();
  }
  // A node on stage, so its timers run.
  Node* staged() {
    Node* node = Node::create();
    h.director().getRunningScene()->addChild(node);
    return node;
  }
  engine::testing::Harness h;
};

// A class with member-function timers, as app code writes them.
class Ticker : public Node {
 public:
  static Ticker* create() {
    return twoPhaseCreate(new Ticker, [](Ticker* t) { return t->init(); });
  }
  void tick(float dt) { calls.push_back(dt); }
  void stopSelf(float) {
    // Counted before unscheduling, so a second call would show even if the removal failed.
    ++selfCalls;
    unschedule(&Ticker::stopSelf);
  }
  std::vector<float> calls;
  int selfCalls = 0;
};

TEST_F(SchedulerTest, IntervalTimerCallsOncePerReachedIntervalWithTheGatheredTime) {
  struct Case {
    const char* what;
    std::vector<float> frames;
    std::vector<float> calls;
  };
  const float f60 = 1.0f / 60;
  const float f120 = 1.0f / 120;
  // The expected floats are compared exactly, so the sum is made in double and then rounded. With
  // the 0.016 interval one 120 Hz frame (0.0083) falls short and two (0.0167) reach it; a 0.1 s
  // frame covers six intervals but still gives one call.
  const Case cases[] = {
      {"60 Hz: every frame with the frame's dt", {f60, f60, f60}, {f60, f60, f60}},
      {"120 Hz: every second frame with the sum",
       {f120, f120, f120, f120},
       {static_cast<float>(double(f120) + f120), static_cast<float>(double(f120) + f120)}},
      {"a long frame: once, no catch-up", {0.1f, f60}, {0.1f, f60}},
      {"dt 0 frames gather nothing", {0, 0, f60}, {f60}},
  };
  for (const Case& c : cases) {
    // A new ticker for each case, so no gathered time carries over from the one before.
    Ticker* ticker = Ticker::create();
    h.director().getRunningScene()->addChild(ticker);
    ticker->schedule(&Ticker::tick, 0.016f);
    for (float dt : c.frames) h.step(1, dt);
    EXPECT_EQ(ticker->calls, c.calls) << c.what;
    ticker->removeFromParent();
  }
}

TEST_F(SchedulerTest, DelayRepeatAndScheduleOnce) {
  Node* node = staged();
  std::vector<float> repeated;
  node->schedule([&](float dt) { repeated.push_back(dt); }, "r", 0.5f, 2, 1.0f);
  int once = 0;
  node->scheduleOnce([&](float) { ++once; }, 0.25f, "once");
  // 2.5 s in all, well past the last repeat due at 2.0 s, so rounding in the summed 0.1 steps
  // cannot lose a call.
  h.step(25, 0.1f);
  // 1 + 2 calls: the first after the 1 s delay, then every 0.5 s.
  ASSERT_EQ(repeated.size(), 3u);
  EXPECT_NEAR(repeated[0], 1.0f, 1e-5);
  EXPECT_NEAR(repeated[1], 0.5f, 1e-5);
  EXPECT_EQ(once, 1);
  EXPECT_FALSE(node->isScheduled("r"));
  EXPECT_FALSE(node->isScheduled("once"));
}

TEST_F(SchedulerTest, ReschedulingUpdatesTheTimerAndUnschedulingInsideItsCallbackIsSafe) {
  Ticker* ticker = Ticker::create();
  h.director().getRunningScene()->addChild(ticker);
  ticker->schedule(&Ticker::tick);  // every frame
  h.step(2);
  ticker->schedule(&Ticker::tick, 0.05f);  // the same key: updated, not doubled
  h.step(6);
  // Two calls from the first two frames, then two more: at 1/60 s a frame, 0.05 s is reached every
  // third frame of the six. A second timer under the same key would add to this.
  EXPECT_EQ(ticker->calls.size(), 2u + 2u);

  ticker->schedule(&Ticker::stopSelf);
  h.step(3);
  EXPECT_EQ(ticker->selfCalls, 1);
  EXPECT_FALSE(ticker->isScheduled(&Ticker::stopSelf));
  // Removing one member-function timer leaves the other on the same node alone, as each function
  // is its own key.
  EXPECT_TRUE(ticker->isScheduled(&Ticker::tick));

  // A timer removing its own node: the node outlives the call.
  Node* doomed = staged();
  bool after = false;
  doomed->schedule(
      [&, doomed](float) {
        doomed->removeFromParent();
        after = doomed->getParent() == nullptr;
      },
      "bye");
  h.step(2);
  EXPECT_TRUE(after);

  enginetest::LogCapture logs;
  ticker->unschedule("never scheduled");
  EXPECT_TRUE(logs.contains("no such timer"));
}

// The callback replaced by its own re-scheduling still runs to its end with
// what it captured; the replacement is called from the next tick on.
TEST_F(SchedulerTest, ATimerReschedulingItsOwnKeyFinishesItsCallWithItsOwnCaptures) {
  Node* node = staged();
  std::vector<std::string> journal;
  const std::string first(40, 'a');  // long enough to live on the heap
  node->schedule(
      [&, node, first](float) {
        node->schedule([&](float) { journal.push_back("second"); }, "tick");
        journal.push_back(first.substr(0, 3));
      },
      "tick");
  // The first tick runs the original callback to its end, giving "aaa"; the next two run the
  // replacement.
  h.step(3);
  EXPECT_EQ(journal, (std::vector<std::string>{"aaa", "second", "second"}));
}

TEST_F(SchedulerTest, ScheduledInsideACallbackStartsNextTick) {
  Node* node = staged();
  std::vector<std::string> journal;
  node->schedule(
      [&](float) {
        journal.push_back("outer");
        node->schedule([&](float) { journal.push_back("inner"); }, "inner");
      },
      "outer");
  h.step();
  EXPECT_EQ(journal, std::vector<std::string>{"outer"});
  h.step();
  // In the second tick "outer" sets the "inner" key again before inner's turn. That timer already
  // exists by then, so it still fires in this tick.
  EXPECT_EQ(journal, (std::vector<std::string>{"outer", "outer", "inner"}));
}

TEST_F(SchedulerTest, OnceOnANodeNotYetRunningCountsFromEnterAndPausedTargetsGatherNothing) {
  Node* home = Node::create();
  // Nothing else holds the node while it has no parent, and the 120 frames below would outlast its
  // autoreleased reference.
  home->retain();
  int shown = 0;
  home->scheduleOnce([&](float) { ++shown; }, 1.0f, "showMainPop");
  // Two seconds, twice the delay, yet nothing fires: the delay starts to count only when the node
  // enters the scene.
  h.step(120);
  EXPECT_EQ(shown, 0);
  h.director().getRunningScene()->addChild(home);
  h.step(59);
  EXPECT_EQ(shown, 0);
  h.step(1);
  EXPECT_EQ(shown, 1);
  // The scene holds the node by now, so the test can give up its own reference.
  home->release();

  Node* idle = staged();
  std::vector<float> calls;
  idle->schedule([&](float dt) { calls.push_back(dt); }, "idle", 0.5f);
  // 15 frames gather 0.25 s, half the interval. The 300 paused frames must add nothing, and 15
  // more after resuming complete 0.5 s. One call with dt near 0.5 shows that the first half was
  // kept and the pause left out.
  h.step(15);
  Scheduler::instance().pauseTarget(idle);
  EXPECT_TRUE(Scheduler::instance().isTargetPaused(idle));
  h.step(300);
  Scheduler::instance().resumeTarget(idle);
  h.step(15);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_NEAR(calls[0], 0.5f, 1e-4);
}

// A clock that is no node, as the players are: it uses the scheduler itself.
struct Player : Ref {
  void update(float dt) { updates.push_back(dt); }
  void onTimer(float dt) { timers.push_back(dt); }
  std::vector<float> updates;
  std::vector<float> timers;
};

TEST_F(SchedulerTest, TargetsOutsideAnySceneRunFromTheFirstFrameAndStandStillWhilePaused) {
  h.reset();  // no scene at all
  auto* player = new Player;
  Scheduler::instance().scheduleUpdate(player, 0, false);
  Scheduler::instance().schedule(&Player::onTimer, player, 0.016f, Scheduler::REPEAT_FOREVER, 0, false);
  h.step(3);
  EXPECT_EQ(player->updates.size(), 3u);
  EXPECT_EQ(player->timers.size(), 3u);
  h.director().pause();
  h.step(3);
  EXPECT_EQ(player->updates.size(), 3u);
  h.director().resume();
  h.step(1);
  // The first frame after resume still calls update, but with a dt of 0, so the time spent paused
  // never reaches the target as one big step.
  EXPECT_EQ(player->updates.back(), 0.0f);
  EXPECT_EQ(player->timers.size(), 3u);  // a dt of 0 does not reach 0.016
  EXPECT_TRUE(Scheduler::instance().isScheduled(&Player::onTimer, player));
  Scheduler::instance().unschedule(&Player::onTimer, player);
  EXPECT_FALSE(Scheduler::instance().isScheduled(&Player::onTimer, player));
  player->release();
}

TEST_F(SchedulerTest, DestroyedTargetsTimersVanish) {
  auto* owner = new Node;
  int calls = 0;
  // Interval 0 fires on each frame, so a timer that outlived its owner would raise the count in
  // the three steps after the release.
  Scheduler::instance().schedule([&](float) { ++calls; }, owner, "k", 0, Scheduler::REPEAT_FOREVER, 0, false);
  h.step();
  // The node has no parent and the test holds its only reference from new, so this destroys it
  // provided the scheduler does not retain its targets.
  owner->release();
  h.step(3);
  EXPECT_EQ(calls, 1);
}

}  // namespace
