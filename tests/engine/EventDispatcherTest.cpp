/*
 * Checks which listeners receive a touch or key, in what order, and what becomes of a delivery
 * when nodes, scenes or listeners change before or during it. Helpers attach listeners to nodes of
 * the running scene, and these write a line per call into the journal that the tests compare. A
 * touch is offered first to the one-by-one listeners, front to back, where one may claim it and,
 * if set to swallow, keep it; what is left goes to the all-at-once listeners. Scene changes need a
 * step before they show.
 */
#include <gtest/gtest.h>

#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/events/Touch.h"
#include "engine/platform/View.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Harness.h"
#include "tests/engine/TestSupport.h"

using namespace engine;

namespace {

class EventDispatcherTest : public ::testing::Test {
 protected:
  // The step makes the requested scene the running one, so scene() has something to return from
  // the first line of a test.
  EventDispatcherTest() {
    h.director().runWithScene(Scene::create());
    h.step();
  }
  // Asks the director anew on each call, so after a push or replace it gives the new scene.
  Scene* scene() { return h.director().getRunningScene(); }
  Node* add(Node* parent, int z = 0) {
    Node* node = Node::create();
    parent->addChild(node, z);
    return node;
  }

  // A one-by-one listener that journals every call under its name.
  TouchOneByOneListener* oneByOne(Node* node, const std::string& name, bool claim, bool swallow) {
    auto* listener = TouchOneByOneListener::create();
    listener->setSwallowTouches(swallow);
    // The returned value decides the rest: a listener that answers false gets no moved, ended or
    // cancelled call for that touch. The name is captured by value because the listener outlives
    // this helper.
    listener->onTouchBegan = [this, name, claim](Touch* t, Event*) {
      journal.push_back(name + " began " + std::to_string(t->getId()));
      return claim;
    };
    listener->onTouchMoved = [this, name](Touch*, Event*) { journal.push_back(name + " moved"); };
    listener->onTouchEnded = [this, name](Touch*, Event*) { journal.push_back(name + " ended"); };
    listener->onTouchCancelled = [this, name](Touch*, Event*) { journal.push_back(name + " cancelled"); };
    EventDispatcher::instance().addListener(listener, node);
    return listener;
  }

  TouchAllAtOnceListener* allAtOnce(Node* node, const std::string& name) {
    auto* listener = TouchAllAtOnceListener::create();
    // Builds one handler per phase. Capturing the phase as a bare pointer is fine, as the callers
    // below pass string literals.
    auto note = [this, name](const char* phase) {
      return [this, name, phase](const std::vector<Touch*>& touches, Event*) {
        // Notes the number of touches, not their ids, because one call may carry several.
        journal.push_back(name + " " + phase + " x" + std::to_string(touches.size()));
      };
    };
    listener->onTouchesBegan = note("began");
    listener->onTouchesMoved = note("moved");
    listener->onTouchesEnded = note("ended");
    listener->onTouchesCancelled = note("cancelled");
    EventDispatcher::instance().addListener(listener, node);
    return listener;
  }

  KeyListener* keys(Node* node, const std::string& name, bool stop = false) {
    auto* listener = KeyListener::create();
    listener->onKeyPressed = [this, name](KeyCode code, Event*) {
      journal.push_back(name + " pressed " + std::to_string(static_cast<int>(code)));
    };
    listener->onKeyReleased = [this, name, stop](KeyCode code, Event* event) {
      journal.push_back(name + " released " + std::to_string(static_cast<int>(code)));
      // Stops the release alone; the press still travels on to the listeners behind.
      if (stop) event->stopPropagation();
    };
    EventDispatcher::instance().addListener(listener, node);
    return listener;
  }

  std::vector<std::string> journal;
  engine::testing::Harness h;
};

using Lines = std::vector<std::string>;

// The dialog lies in front, claims the touch and swallows it, so neither the lower one-by-one
// listener nor the all-at-once one hears any phase of it.
TEST_F(EventDispatcherTest, SwallowingClaimKeepsTheTouchFromEverythingBelowBeganToEnd) {
  Node* home = add(scene());
  allAtOnce(home, "strings");
  Node* lower = add(scene(), 1);
  oneByOne(lower, "lower", true, false);
  Node* dialog = add(scene(), 10);
  TouchOneByOneListener* modal = oneByOne(dialog, "dialog", true, true);

  h.touchDown(1, 100, 100);
  h.touchMove(1, 110, 100);
  h.touchUp(1, 120, 100);
  EXPECT_EQ(journal, (Lines{"dialog began 1", "dialog moved", "dialog ended"}));

  // Not claiming passes the touch on; a non-swallowing claim lets others see it.
  journal.clear();
  // Swapping the handler works on the registered listener. Its swallow flag is still set but has
  // no effect without a claim, so the touch goes on to "lower" and then to "strings".
  modal->onTouchBegan = [this](Touch*, Event*) {
    journal.push_back("dialog declines");
    return false;
  };
  h.tap(50, 50, 2);
  EXPECT_EQ(journal, (Lines{"dialog declines", "lower began 2", "strings began x1", "lower ended", "strings ended x1"}));
}

// What is drawn last is asked first. Within the dialog, the child with z 0 is drawn over its
// parent and the one with z -1 behind it, so the order is menu, dialog, backdrop. Of two siblings
// with equal z the later one comes first, while two listeners on one node keep the order in which
// they were added. No listener claims, so the touch reaches them all.
TEST_F(EventDispatcherTest, SceneGraphOrderIsTheReverseOfDrawingOrder) {
  Node* base = add(scene(), 0);
  Node* dialog = add(scene(), 5);
  Node* menu = add(dialog, 0);
  Node* backdrop = add(dialog, -1);
  Node* later = add(scene(), 0);
  Node* top = add(scene(), 9);
  for (auto [node, name] : std::vector<std::pair<Node*, std::string>>{
           {base, "base"}, {dialog, "dialog"}, {menu, "menu"}, {backdrop, "backdrop"}, {later, "later"}, {top, "top"}}) {
    oneByOne(node, name, false, false);
  }
  oneByOne(dialog, "dialog second", false, false);
  h.touchDown(3, 10, 10);
  EXPECT_EQ(journal, (Lines{"top began 3", "menu began 3", "dialog began 3", "dialog second began 3",
                            "backdrop began 3", "later began 3", "base began 3"}));
}

// The order found for one event holds only while the tree and the listeners
// stay as they were: each change shows in the next event.
TEST_F(EventDispatcherTest, EachChangeOfTheTreeOrTheListenersShowsInTheNextEvent) {
  Node* a = add(scene(), 1);
  Node* b = add(scene(), 2);
  Node* holder = add(scene(), 3);
  oneByOne(a, "a", false, false);
  oneByOne(b, "b", false, false);
  // The listeners decline each touch, so no ended lines appear and the result is simply the order
  // of asking.
  auto touch = [&](int id) {
    journal.clear();
    h.touchDown(id, 0, 0);
    h.touchUp(id, 0, 0);
    return journal;
  };
  EXPECT_EQ(touch(1), (Lines{"b began 1", "a began 1"}));
  // Lifts a from below b to above it, and above the holder at 3 as well.
  a->setLocalZOrder(4);
  EXPECT_EQ(touch(2), (Lines{"a began 2", "b began 2"}));
  Node* c = add(holder);
  oneByOne(c, "c", false, false);
  // c has z 0 within its holder, but the holder's 3 places it between a at 4 and b at 2.
  EXPECT_EQ(touch(3), (Lines{"a began 3", "c began 3", "b began 3"}));
  holder->setVisible(false);
  EXPECT_EQ(touch(4), (Lines{"a began 4", "b began 4"}));
  holder->setVisible(true);
  c->removeFromParent();
  // The holder has one child again, as before, so the number of children alone would not reveal
  // the change.
  holder->addChild(Node::create());
  EXPECT_EQ(touch(5), (Lines{"a began 5", "b began 5"}));
  Node* d = add(holder);
  oneByOne(d, "d", false, false);
  // Without cleanup b keeps its listener, so it is heard again in its new place: behind the
  // holder's other children because of z -1.
  b->removeFromParentAndCleanup(false);
  holder->addChild(b, -1);
  EXPECT_EQ(touch(6), (Lines{"a began 6", "d began 6", "b began 6"}));
}

TEST_F(EventDispatcherTest, AllAtOnceListenersShareUnclaimedTouchesAndMovesCarryEveryMovedTouch) {
  Node* rows = add(scene());
  allAtOnce(rows, "row");
  Node* home = add(scene(), -1);
  auto* pinch = TouchAllAtOnceListener::create();
  std::vector<size_t> moveSizes;
  std::vector<bool> previousExact;
  std::map<int, Vec2> last;
  pinch->onTouchesBegan = [&](const std::vector<Touch*>& touches, Event*) {
    // Remembers where each finger was last reported, to compare with what the touch itself gives
    // as its previous location.
    for (Touch* t : touches) last[t->getId()] = t->getLocation();
  };
  pinch->onTouchesMoved = [&](const std::vector<Touch*>& touches, Event*) {
    moveSizes.push_back(touches.size());
    for (Touch* t : touches) {
      // Compared exactly, without tolerance: the previous location must be the very value
      // delivered before, not one converted a second time with a rounding difference.
      previousExact.push_back(t->getPreviousLocation() == last[t->getId()]);
      last[t->getId()] = t->getLocation();
    }
  };
  EventDispatcher::instance().addListener(pinch, home);

  h.touchDown(1, 100.3f, 200.7f);
  h.touchDown(2, 300.1f, 400.9f);
  View& view = h.director().getView();
  // Both fingers move in a single call, so listeners get one event with two touches, not two
  // events.
  view.touchesInDesignUnits(TouchPhase::Moved, {1, 2}, {Vec2(101.1f, 203.3f), Vec2(299.9f, 410.2f)});
  view.touchesInDesignUnits(TouchPhase::Moved, {1, 2}, {Vec2(103.7f, 207.1f), Vec2(297.3f, 415.5f)});
  const float xs[] = {150.5f};
  const float ys[] = {777.25f};
  const int ids[] = {2};
  view.touchesMoved(1, ids, xs, ys);  // frame pixels: converted once, by the same scale
  // Two moves with both fingers and one with finger 2 alone. That makes 2 + 2 + 1 = 5 touches,
  // hence the five comparisons below.
  EXPECT_EQ(moveSizes, (std::vector<size_t>{2, 2, 1}));
  EXPECT_EQ(previousExact, std::vector<bool>(5, true));
  // The two presses came as separate events, so each began call carries a single touch.
  EXPECT_EQ(journal, (Lines{"row began x1", "row began x1", "row moved x2", "row moved x2", "row moved x1"}));
}

TEST_F(EventDispatcherTest, HiddenExitedAndCoveredListenersHearNothing) {
  Node* hiddenCard = add(scene(), 3);
  // Would claim and swallow if it were asked, so any mistake here silences "home" and shows at
  // once.
  oneByOne(hiddenCard, "hidden card", true, true);
  hiddenCard->setVisible(false);
  Node* panel = add(scene(), 2);
  // The listener's own node is visible; its hidden parent must be enough to keep it out.
  oneByOne(add(panel), "legend", true, true);
  panel->setVisible(false);
  Node* home = add(scene());
  oneByOne(home, "home", true, false);
  keys(home, "home");

  h.tap(10, 10);
  EXPECT_EQ(journal, (Lines{"home began 0", "home ended"}));

  journal.clear();
  // The covered scene keeps its listeners, but they hear neither touch nor key until the pop below
  // brings the scene back.
  h.director().pushScene(Scene::create());
  h.step();
  h.tap(10, 10);
  h.backKey();
  EXPECT_TRUE(journal.empty());
  h.director().popScene();
  h.step();
  h.backKey();
  EXPECT_EQ(journal, (Lines{"home pressed 6", "home released 6"}));

  journal.clear();
  // Even without cleanup, a node taken out of the running scene must hear nothing.
  home->removeFromParentAndCleanup(false);
  h.tap(10, 10);
  EXPECT_TRUE(journal.empty());
}

// Touch 4 belongs to the dialog from its start, so its end may not reach "strings", although the
// dialog has removed itself by then. Touch 5 begins after the removal and goes to "strings" in
// full.
TEST_F(EventDispatcherTest, SwallowedTouchStaysSwallowedAfterItsClaimerIsRemoved) {
  allAtOnce(add(scene()), "strings");
  Node* dialog = add(scene(), 10);
  auto* listener = TouchOneByOneListener::create();
  listener->setSwallowTouches(true);
  listener->onTouchBegan = [](Touch*, Event*) { return true; };
  listener->onTouchEnded = [&](Touch*, Event*) {
    dialog->removeFromParent();
    journal.push_back("dialog closed");
  };
  EventDispatcher::instance().addListener(listener, dialog);

  h.touchDown(4, 1, 1);
  h.touchMove(4, 2, 2);
  h.touchUp(4, 3, 3);
  h.touchDown(5, 1, 1);
  // The handler above refers to this variable, not to a copy of it. With the dialog gone, it has
  // no part in touch 5.
  dialog = nullptr;
  h.touchUp(5, 1, 1);
  EXPECT_EQ(journal, (Lines{"dialog closed", "strings began x1", "strings ended x1"}));
}

TEST_F(EventDispatcherTest, SceneChangeAndBackgroundCancelEveryActiveTouch) {
  Node* home = add(scene());
  // Claims without swallowing, so both listeners hold both touches when the scene changes.
  oneByOne(home, "claimer", true, false);
  allAtOnce(home, "strings");
  h.touchDown(1, 5, 5);
  h.touchDown(2, 6, 6);
  journal.clear();

  h.director().replaceScene(Scene::create());
  h.step();
  // The one-by-one listener is told once per touch, the all-at-once listener once with both
  // touches.
  EXPECT_EQ(journal, (Lines{"claimer cancelled", "claimer cancelled", "strings cancelled x2"}));
  EXPECT_EQ(EventDispatcher::instance().getActiveTouchCount(), 0);

  // The fingers still down on the new scene: ignored until they begin again.
  journal.clear();
  Node* next = add(scene());
  oneByOne(next, "next", true, false);
  // The ids were forgotten with the cancellation, so moves and releases of fingers still on the
  // glass find no touch to belong to. A new press with the same id starts afresh.
  h.touchMove(1, 7, 7);
  h.touchUp(2, 7, 7);
  EXPECT_TRUE(journal.empty());
  h.touchDown(1, 8, 8);
  EXPECT_EQ(journal, (Lines{"next began 1"}));
  EventDispatcher::instance().cancelAllTouches();
  EXPECT_EQ(journal.back(), "next cancelled");
}

// In all three kinds of change the cancel calls must come before the old scene exits, so that
// handlers find their node still running and can tidy up on it.
TEST_F(EventDispatcherTest, PushPopAndReplaceCancelTouchesWhileTheOldSceneStillRuns) {
  const struct {
    const char* what;
    bool pushFirst;  // the touch goes down on a pushed scene
    std::function<void()> change;
  } changes[] = {
      {"push", false, [this] { h.director().pushScene(Scene::create()); }},
      {"pop", true, [this] { h.director().popScene(); }},
      {"replace", false, [this] { h.director().replaceScene(Scene::create()); }},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.what);
    // The pop case needs a second scene on the stack, with the touch on the one that will be
    // removed.
    if (c.pushFirst) {
      h.director().pushScene(Scene::create());
      h.step();
    }
    Node* home = add(scene());
    auto* claimer = TouchOneByOneListener::create();
    claimer->onTouchBegan = [](Touch*, Event*) { return true; };
    // The node is captured by value because the variable lasts for one pass of the loop, while the
    // rest is taken by reference.
    claimer->onTouchCancelled = [&, home](Touch*, Event*) {
      journal.push_back(home->isRunning() ? "cancelled on stage" : "cancelled off stage");
    };
    EventDispatcher::instance().addListener(claimer, home);
    auto* strings = TouchAllAtOnceListener::create();
    strings->onTouchesCancelled = [&, home](const std::vector<Touch*>&, Event*) {
      journal.push_back(home->isRunning() ? "strings cancelled on stage" : "strings cancelled off stage");
    };
    EventDispatcher::instance().addListener(strings, home);

    journal.clear();
    h.touchDown(7, 50, 50);
    c.change();
    h.step();
    EXPECT_EQ(journal, (Lines{"cancelled on stage", "strings cancelled on stage"}));
    EXPECT_EQ(EventDispatcher::instance().getActiveTouchCount(), 0);
  }
}

// The press goes through all three visible listeners from z 304 down to 0. The release ends at the
// selector, which stops it, so neither the song page nor home gets one.
TEST_F(EventDispatcherTest, BackKeyGoesFrontToBackUntilStopped) {
  keys(add(scene(), 301), "song page");
  keys(add(scene(), 304), "selector", true);
  keys(add(scene(), 0), "home");
  Node* hidden = add(scene(), 400);  // a hidden selector stops nothing
  keys(hidden, "hidden", true);
  hidden->setVisible(false);
  h.backKey();
  EXPECT_EQ(journal, (Lines{"selector pressed 6", "song page pressed 6", "home pressed 6", "selector released 6"}));
}

// A delivery made from inside a handler has its own snapshot: the outer one
// goes on over the listeners it started with.
TEST_F(EventDispatcherTest, ADispatchInsideAHandlerLeavesTheOuterDeliveryWhole) {
  Node* top = add(scene(), 2);
  Node* middle = add(scene(), 1);
  Node* bottom = add(scene());
  keys(bottom, "bottom keys");
  auto* listener = TouchOneByOneListener::create();
  // Touch 1 triggers a key and a second touch from inside its own delivery. The id check keeps
  // touch 7, which comes through this same handler, from starting another round.
  listener->onTouchBegan = [&](Touch* touch, Event*) {
    journal.push_back("top began " + std::to_string(touch->getId()));
    if (touch->getId() == 1) {
      h.backKey();
      h.touchDown(7, 0, 0);
    }
    return false;
  };
  EventDispatcher::instance().addListener(listener, top);
  oneByOne(middle, "middle", false, false);
  allAtOnce(bottom, "bottom");
  h.touchDown(1, 0, 0);
  // The key and touch 7 run to their end inside the first call of touch 1. After that the outer
  // delivery resumes with "middle" and "bottom", skipping no one and asking no one twice.
  EXPECT_EQ(journal, (Lines{"top began 1", "bottom keys pressed 6", "bottom keys released 6", "top began 7",
                            "middle began 7", "bottom began x1", "middle began 1", "bottom began x1"}));
}

TEST_F(EventDispatcherTest, HandlersMayRemoveTheirOwnNodeOrAddListenersDuringDispatch) {
  Node* dialog = add(scene(), 5);
  Node* below = add(scene());
  auto* listener = TouchOneByOneListener::create();
  listener->onTouchBegan = [&](Touch*, Event*) {
    dialog->removeFromParent();  // the dispatcher holds it for the call
    // Registered during the delivery, so it is not part of it: the journal below shows the dialog
    // alone for touch 1, and the new listener starts with touch 2.
    oneByOne(below, "added meanwhile", true, false);
    journal.push_back("dialog " + std::to_string(dialog->getLocalZOrder()));
    return false;
  };
  EventDispatcher::instance().addListener(listener, dialog);
  h.touchDown(1, 0, 0);
  EXPECT_EQ(journal, (Lines{"dialog 5"}));
  h.touchDown(2, 0, 0);
  EXPECT_EQ(journal.back(), "added meanwhile began 2");

  enginetest::LogCapture logs;
  h.touchDown(2, 0, 0);  // already down
  h.touchUp(9, 0, 0);    // never began
  // Each of the two impossible inputs leaves one log line and is otherwise ignored.
  EXPECT_EQ(logs.lines().size(), 2u);
}

}  // namespace
