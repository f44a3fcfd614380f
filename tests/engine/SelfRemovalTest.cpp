#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Create.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/render/Menu.h"
#include "engine/render/MenuItem.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/services/NotificationCentre.h"
#include "engine/testing/Harness.h"
#include "engine/time/CompositeActions.h"
#include "engine/time/InstantActions.h"
#include "engine/time/IntervalActions.h"
#include "engine/ui/TableView.h"

using namespace engine;

namespace {

// A modal dialog as the app builds them: a layer whose own members handle
// its button, its list, its timers, its actions and its listeners. Each
// handler closes the dialog (removal with cleanup) and then reads a member,
// as a handler that tells its owner after closing does.
class Dialog : public Layer, public TableViewDataSource, public TableViewDelegate {
 public:
  static Dialog* create(std::vector<std::string>* journal) {
    return twoPhaseCreate(new Dialog(journal), [](Dialog* d) { return d->init(); });
  }
  ~Dialog() override { journal_->push_back("dies"); }

  void close() {
    removeFromParent();
    journal_->push_back(name_ + " closed");
  }
  void update(float) override { close(); }
  void onNote(Ref*) { close(); }

  ssize_t numberOfCellsInTableView(TableView*) override { return 1; }
  Size tableCellSizeForIndex(TableView*, ssize_t) override { return Size(200, 100); }
  TableViewCell* tableCellAtIndex(TableView*, ssize_t) override { return TableViewCell::create(); }
  void tableCellTouched(TableView*, TableViewCell*) override { close(); }

 private:
  explicit Dialog(std::vector<std::string>* journal) : journal_(journal) {}
  std::vector<std::string>* journal_;
  std::string name_ = "dialog";
};

class SelfRemovalTest : public ::testing::Test {
 protected:
  SelfRemovalTest() {
    h.director().runWithScene(Scene::create());
    h.step();
  }
  std::vector<std::string> journal;
  engine::testing::Harness h;
};

struct Case {
  const char* what;
  // Given the dialog on stage, arms its handler and returns what sets it off.
  std::function<std::function<void()>(Dialog*, engine::testing::Harness&)> arm;
};

TEST_F(SelfRemovalTest, ADialogClosedInsideItsOwnHandlerDiesAfterTheHandlerReturns) {
  // Under the sanitizer build a dialog freed inside its handler is a use
  // after free; in every build the journal shows it dying too early.
  const Case cases[] = {
      {"button of its menu",
       [](Dialog* d, engine::testing::Harness& h) {
         MenuItem* button = MenuItem::create([d](Ref*) { d->close(); });
         button->setContentSize(Size(100, 100));
         button->setPosition(300, 300);
         d->addChild(Menu::create({button}));
         h.step();  // the pool lets go of the button and its menu
         return [&h] { h.tap(300, 300); };
       }},
      {"row of its list",
       [](Dialog* d, engine::testing::Harness& h) {
         TableView* list = TableView::create(d, Size(200, 100));
         list->setDelegate(d);
         list->setPosition(500, 500);
         d->addChild(list);
         h.step();
         return [&h] { h.tap(600, 550); };
       }},
      {"its update", [](Dialog* d, engine::testing::Harness& h) {
         d->scheduleUpdate();
         return [&h] { h.step(); };
       }},
      {"its timer", [](Dialog* d, engine::testing::Harness& h) {
         d->scheduleOnce([d](float) { d->close(); }, 0, "close");
         return [&h] { h.step(); };
       }},
      {"the end call of its action", [](Dialog* d, engine::testing::Harness& h) {
         d->runAction(Sequence::create({Delay::create(0.016f), CallWithNode::create([](Node* n) {
                                          static_cast<Dialog*>(n)->close();
                                        })}));
         return [&h] { h.step(); };
       }},
      {"its touch listener", [](Dialog* d, engine::testing::Harness& h) {
         auto* listener = TouchOneByOneListener::create();
         listener->setSwallowTouches(true);
         listener->onTouchBegan = [](Touch*, Event*) { return true; };
         listener->onTouchEnded = [d](Touch*, Event*) { d->close(); };
         EventDispatcher::instance().addListener(listener, d);
         return [&h] { h.tap(10, 10); };
       }},
      {"its back key", [](Dialog* d, engine::testing::Harness& h) {
         auto* listener = KeyListener::create();
         listener->onKeyReleased = [d](KeyCode, Event*) { d->close(); };
         EventDispatcher::instance().addListener(listener, d);
         return [&h] { h.backKey(); };
       }},
      {"its notification", [](Dialog* d, engine::testing::Harness&) {
         NotificationCentre::instance().addObserver(d, &Dialog::onNote, "close");
         return [] { NotificationCentre::instance().postNotification("close"); };
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    journal.clear();
    Dialog* dialog = Dialog::create(&journal);
    h.director().getRunningScene()->addChild(dialog, 10);
    h.step();  // now only the scene holds the dialog
    const std::function<void()> trigger = c.arm(dialog, h);
    const long live = Ref::liveCount();
    trigger();
    EXPECT_EQ(journal, (std::vector<std::string>{"dialog closed", "dies"}));
    EXPECT_LT(Ref::liveCount(), live);
    EXPECT_EQ(h.director().getRunningScene()->getChildrenCount(), 0);
  }
}

}  // namespace
