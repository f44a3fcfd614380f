#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/RefString.h"
#include "engine/services/NotificationCentre.h"

using engine::NotificationCentre;
using engine::Ref;
using engine::RefString;

namespace {

std::vector<std::string> calls;

// An observer that records its calls and then runs whatever the test asks.
struct Watcher : Ref {
  explicit Watcher(std::string n) : name(std::move(n)) {}
  void onNote(Ref* object) {
    calls.push_back(name + (object ? ":" + static_cast<RefString*>(object)->getString() : ""));
    if (action) action();
  }
  std::string name;
  std::function<void()> action;
};

// Posts about itself from its destructor, as a dying owner telling others.
struct Farewell : Ref {
  ~Farewell() override { NotificationCentre::instance().postNotification("bye", this); }
};

class NotificationCentreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    NotificationCentre::resetForTests();
    calls.clear();
    liveBefore = Ref::liveCount();
  }
  void TearDown() override {
    NotificationCentre::resetForTests();
    EXPECT_EQ(Ref::liveCount(), liveBefore);
  }
  NotificationCentre& centre = NotificationCentre::instance();
  long liveBefore = 0;
};

}  // namespace

TEST_F(NotificationCentreTest, PostWalksASnapshotInRegistrationOrder) {
  auto* a = new Watcher("a");
  auto* b = new Watcher("b");
  auto* c = new Watcher("c");
  auto* d = new Watcher("d");
  // a removes c (not run yet) and adds d: neither runs in this post.
  a->action = [&] {
    centre.removeObserver(c, "n");
    centre.addObserver(d, &Watcher::onNote, "n");
  };
  // b removes itself while it runs.
  b->action = [&] { centre.removeObserver(b, "n"); };
  centre.addObserver(a, &Watcher::onNote, "n");
  centre.addObserver(b, &Watcher::onNote, "n");
  centre.addObserver(c, &Watcher::onNote, "n");

  centre.postNotification("n");
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));

  calls.clear();
  centre.postNotification("n");
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "d"}));

  for (Watcher* w : {a, b, c, d}) w->release();
  EXPECT_EQ(centre.observerCount(), 0);
}

TEST_F(NotificationCentreTest, OneObserverPerTargetAndNameAndObjectFilter) {
  auto* w = new Watcher("w");
  auto* mine = new RefString("mine");
  auto* other = new RefString("other");
  centre.addObserver(w, &Watcher::onNote, "n");
  centre.addObserver(w, &Watcher::onNote, "n");  // ignored
  centre.addObserver(w, &Watcher::onNote, "filtered", mine);
  Watcher* none = nullptr;
  centre.addObserver(none, &Watcher::onNote, "n");  // refused
  EXPECT_EQ(centre.observerCount(), 2);

  centre.postNotification("n");
  centre.postNotification("filtered", other);
  centre.postNotification("filtered");
  centre.postNotification("filtered", mine);
  centre.postNotification("unknown");
  EXPECT_EQ(calls, (std::vector<std::string>{"w", "w:mine"}));

  centre.removeObserver(w, "absent");
  centre.removeAllObservers(w);
  centre.postNotification("n");
  EXPECT_EQ(calls.size(), 2u);
  for (Ref* r : std::vector<Ref*>{w, mine, other}) r->release();
}

TEST_F(NotificationCentreTest, DestroyedObserversAreNeverCalled) {
  auto* first = new Watcher("first");
  auto* doomed = new Watcher("doomed");
  // The first handler destroys a later observer in the middle of the post.
  first->action = [&] {
    if (doomed) doomed->release();
    doomed = nullptr;
  };
  centre.addObserver(first, &Watcher::onNote, "n");
  centre.addObserver(doomed, &Watcher::onNote, "n");
  centre.postNotification("n");
  EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
  EXPECT_EQ(centre.observerCount(), 1);

  // A destroyed filter object can never be posted again: its observer goes too.
  auto* object = new RefString("o");
  centre.addObserver(first, &Watcher::onNote, "filtered", object);
  object->release();
  EXPECT_FALSE(centre.hasObserver(first, "filtered"));
  first->release();
  EXPECT_EQ(centre.observerCount(), 0);
}

TEST_F(NotificationCentreTest, TargetAndObjectLiveThroughTheCall) {
  auto* self = new Watcher("self");
  auto* object = new RefString("o");
  // The handler drops the last outside references to both, then uses them.
  self->action = [&] {
    self->release();
    object->release();
    calls.push_back(self->name + object->getString());
  };
  centre.addObserver(self, &Watcher::onNote, "n");
  centre.postNotification("n", object);
  EXPECT_EQ(calls, (std::vector<std::string>{"self:o", "selfo"}));
  // Both die once the call returns, and the dead target leaves the centre.
  EXPECT_EQ(centre.observerCount(), 0);
}

TEST_F(NotificationCentreTest, HandlersMayPostAgainAndDyingObjectsMayPost) {
  auto* outer = new Watcher("outer");
  auto* inner = new Watcher("inner");
  outer->action = [&] { centre.postNotification("inner"); };
  inner->action = [&] { centre.addObserver(inner, &Watcher::onNote, "outer"); };
  centre.addObserver(outer, &Watcher::onNote, "outer");
  centre.addObserver(inner, &Watcher::onNote, "inner");
  centre.postNotification("outer");
  // inner joined "outer" during the post: not called by it.
  EXPECT_EQ(calls, (std::vector<std::string>{"outer", "inner"}));

  // An object posting itself from its destructor is passed along, not
  // retained back to life; a target inside its destructor is not called.
  auto* farewell = new Farewell;
  int byes = 0;
  centre.addObserver(outer, [&](Ref* o) { byes += o == farewell ? 1 : 100; }, "bye");
  centre.addObserver(farewell, [&](Ref*) { calls.push_back("self"); }, "bye");
  farewell->release();
  EXPECT_EQ(byes, 1);
  EXPECT_EQ(calls.back(), "inner");
  outer->release();
  inner->release();
}
