/*
 * Checks how scene-graph nodes order their children, enter and leave the stage, survive misuse,
 * convert coordinates and pass on opacity and color. The fixture puts an empty scene on stage
 * through a harness that moves time by whole frames, sixty to a second. Tests that need enter,
 * timers or actions hang nodes on that scene, while the others work on detached nodes held by the
 * pool. One helper node writes its lifecycle into the fixture's journal, and a helper layer fails
 * its init on purpose.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/base/Create.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Harness.h"
#include "engine/time/IntervalActions.h"
#include "tests/engine/TestSupport.h"

using namespace engine;

namespace {

class NodeTest : public ::testing::Test {
 protected:
  NodeTest() {
    h.director().runWithScene(Scene::create());
    h.step();
  }
  Scene* scene() { return h.director().getRunningScene(); }
  // Declared before the harness: scenes still write to it while it resets.
  std::vector<std::string> journal;
  // Members die in reverse order of declaration, so the harness goes first, while the journal is
  // still there for the nodes it tears down.
  engine::testing::Harness h;
};

// Journals its lifecycle; its pause()/resume() overrides skip the base, as
// some app classes do.
class Probe : public Node {
 public:
  // The pool holds the new node until the next step, so a test that steps must first give it a
  // parent or retain it. The journal is borrowed and must outlive the node, whose destructor still
  // writes to it.
  static Probe* create(std::string name, std::vector<std::string>* journal) {
    return twoPhaseCreate(new Probe(std::move(name), journal), [](Probe* p) { return p->init(); });
  }
  ~Probe() override { note("dies"); }
  // Noted before the base call, which enters the children, so a parent's line comes before theirs.
  // onExit() notes after its base call, for the opposite order.
  void onEnter() override {
    note("enter");
    Node::onEnter();
  }
  void onExit() override {
    Node::onExit();
    note("exit");
  }
  void cleanup() override {
    note("cleanup");
    Node::cleanup();
  }
  // With the base skipped, timers and actions would never wake if entering relied on this virtual
  // call.
  void pause() override { note("virtual pause"); }
  void resume() override { note("virtual resume"); }

 private:
  Probe(std::string name, std::vector<std::string>* journal) : name_(std::move(name)), journal_(journal) {}
  void note(const char* what) { journal_->push_back(name_ + " " + what); }
  std::string name_;
  std::vector<std::string>* journal_;
};

class FailingLayer : public Layer {
 public:
  static FailingLayer* create(int* calls) {
    return twoPhaseCreate(new FailingLayer(calls), [](FailingLayer* l) { return l->init(); });
  }
  // Collects a child, a timer and a running action before failing, so that create has something of
  // each kind to undo.
  bool init() override {
    Layer::init();
    addChild(Node::create());
    // The timer captures this: had it outlived the failed create, it would tick on a dead layer.
    schedule([this](float) { ++*calls_; }, "tick");
    runAction(FadeOut::create(1));
    return false;
  }

 private:
  explicit FailingLayer(int* calls) : calls_(calls) {}
  int* calls_;
};

std::vector<int> tagsOf(const Node* parent) {
  std::vector<int> tags;
  for (Node* child : parent->getChildren()) tags.push_back(child->getTag());
  return tags;
}

// Children are put in order in batches; whatever the mix of additions,
// reorders, removals and reads, every read sees z then arrival, as a plain
// insertion after every child of a z not greater would give.
TEST_F(NodeTest, ChildOrderHoldsThroughAnyMixOfAddsReordersRemovalsAndReads) {
  // No frame is stepped in this test, so the pool keeps the parent and the removed children alive
  // without a retain.
  Node* parent = Node::create();
  struct Entry {
    int z;
    Node* node;
  };
  std::vector<Entry> model;  // in child order
  // Walks past every entry whose z is not greater, then inserts: z 0 into {-1, 0, 0, 2} lands at
  // index 3, just before the 2.
  auto place = [&](int z, Node* node) {
    auto at = model.begin();
    while (at != model.end() && at->z <= z) ++at;
    model.insert(at, {z, node});
  };
  auto modelTags = [&] {
    std::vector<int> tags;
    for (const Entry& entry : model) tags.push_back(entry.node->getTag());
    return tags;
  };
  unsigned seed = 7;
  // Gives 0 to range - 1; range must not be 0. The high bits are used because the low bits of such
  // a generator repeat after short cycles. With the fixed seed, a failing step fails again on the
  // next run.
  auto next = [&](size_t range) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) % range);
  };
  int tag = 0;
  for (int step = 0; step < 600; ++step) {
    const int op = next(10);
    // Of ten draws, five add, two reorder, one removes, one reads the whole order and one looks up
    // a tag. An empty model always adds, which also keeps next() from dividing by zero.
    if (op < 5 || model.empty()) {
      const int z = next(7) - 3;
      Node* child = Node::create();
      // Tags are never reused, so a list of tags identifies the nodes and a lookup by tag has one
      // right answer.
      parent->addChild(child, z, tag++);
      place(z, child);
      continue;
    }
    const auto picked = model.begin() + next(model.size());
    Node* child = picked->node;
    if (op < 7) {
      const int z = next(7) - 3;
      // Erased before being placed again, so the child lands behind its equals as a new arrival.
      // The erase invalidates picked, which is why child was copied out first.
      model.erase(picked);
      child->setLocalZOrder(z);
      place(z, child);
    } else if (op < 8) {
      model.erase(picked);
      parent->removeChild(child);
    } else if (op < 9) {
      // Whole reads are rare on purpose: several changes pile up between two of them. The assert
      // stops at the first difference, since later steps would only repeat it.
      ASSERT_EQ(tagsOf(parent), modelTags()) << "step " << step;
    } else {
      EXPECT_EQ(parent->getChildByTag(child->getTag()), child);
    }
  }
  EXPECT_EQ(tagsOf(parent), modelTags());
  EXPECT_EQ(parent->getChildrenCount(), static_cast<long>(model.size()));
}

TEST_F(NodeTest, DefaultsOfEachKind) {
  Node* node = Node::create();
  EXPECT_EQ(node->getTag(), -1);
  EXPECT_EQ(node->getAnchorPoint(), Vec2::ZERO);
  EXPECT_EQ(node->getContentSize(), Size::ZERO);
  EXPECT_FALSE(node->isIgnoreAnchorPointForPosition());
  EXPECT_FALSE(node->isCascadeOpacityEnabled());
  EXPECT_EQ(node->getOpacity(), 255);
  EXPECT_EQ(node->getColor(), Color3B::WHITE);
  EXPECT_TRUE(node->isVisible());
  EXPECT_FALSE(node->isRunning());

  Layer* layer = Layer::create();
  // The centre anchor is ignored for position, so a layer is placed by its lower-left corner, yet
  // it still scales about its centre.
  EXPECT_EQ(layer->getAnchorPoint(), Vec2(0.5f, 0.5f));
  EXPECT_TRUE(layer->isIgnoreAnchorPointForPosition());
  EXPECT_TRUE(layer->isCascadeOpacityEnabled());

  ColorLayer* dimmer = ColorLayer::create(Color4B(10, 20, 30, 120), 300, 40);
  // The alpha of the given color becomes the node's opacity. As it does not cascade, children on a
  // dimmer stay fully opaque.
  EXPECT_EQ(dimmer->getOpacity(), 120);
  EXPECT_EQ(dimmer->getColor(), Color3B(10, 20, 30));
  EXPECT_EQ(dimmer->getContentSize(), Size(300, 40));
  EXPECT_FALSE(dimmer->isCascadeOpacityEnabled());
}

TEST_F(NodeTest, CreateGivesNullAndLeaksNothingWhenInitFails) {
  const long before = Ref::liveCount();
  int calls = 0;
  EXPECT_EQ(FailingLayer::create(&calls), nullptr);
  // Frames must pass before the checks: they drain the pool, and a timer left behind would get its
  // chance to tick.
  h.step(3);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(Ref::liveCount(), before);
}

TEST_F(NodeTest, ChildrenSortByZThenArrivalAndLookupFindsTheFirst) {
  Node* parent = Node::create();
  const int zs[] = {0, -1, 0, 2, 0, -1};
  for (int i = 0; i < 6; ++i) parent->addChild(Node::create(), zs[i], i);
  // By z: tags 1 and 5 at -1, then 0, 2 and 4 at 0, then 3 at 2.
  EXPECT_EQ(tagsOf(parent), (std::vector<int>{1, 5, 0, 2, 4, 3}));

  // A new z order is a new arrival: after every child of equal z.
  parent->getChildByTag(0)->setLocalZOrder(0);
  EXPECT_EQ(tagsOf(parent), (std::vector<int>{1, 5, 2, 4, 0, 3}));
  parent->reorderChild(parent->getChildByTag(3), -1);
  EXPECT_EQ(tagsOf(parent), (std::vector<int>{1, 5, 3, 2, 4, 0}));

  Node* twin = Node::create();
  // The twin shares tag 2 but sorts last with z 5, so the lookup must stop at the older child at
  // index 3.
  parent->addChild(twin, 5, 2);
  EXPECT_EQ(parent->getChildByTag(2), parent->getChildren().at(3));
  EXPECT_EQ(parent->getChildByTag(99), nullptr);
  parent->addChild(Node::create(), 0, std::string("named"));
  EXPECT_EQ(parent->getChildByName("named")->getLocalZOrder(), 0);
}

TEST_F(NodeTest, MisuseOfTheTreeIsLoggedAndHarmless) {
  enginetest::LogCapture logs;
  Node* parent = Node::create();
  Node* child = Node::create();
  Node* stranger = Node::create();
  parent->addChild(child);

  parent->addChild(nullptr);
  stranger->addChild(child);     // already has a parent
  child->addChild(parent);       // would make a cycle
  parent->addChild(parent);      // itself
  parent->removeChild(stranger); // not a child
  parent->removeChild(nullptr);
  parent->removeChildByTag(1234);  // absent: silent
  stranger->removeFromParent();    // no parent: silent
  child->removeFromParent();
  child->removeFromParent();  // a second removal does nothing

  EXPECT_EQ(parent->getChildrenCount(), 0);
  EXPECT_EQ(stranger->getChildrenCount(), 0);
  EXPECT_EQ(child->getParent(), nullptr);
  // One line for each of the four refused adds and the two refused removeChild() calls; the calls
  // marked silent and the repeated removal add none.
  EXPECT_EQ(logs.lines().size(), 6u);
}

TEST_F(NodeTest, RemovalExitsThenCleansUpThenCutsTheLink) {
  Probe* outer = Probe::create("outer", &journal);
  outer->addChild(Probe::create("inner", &journal));
  scene()->addChild(outer);
  EXPECT_EQ(journal, (std::vector<std::string>{"outer enter", "inner enter"}));
  journal.clear();
  // Without this step the pool would still hold both nodes, and the "dies" lines would be missing
  // after the removal.
  h.step();  // the pool lets go of its hold

  outer->removeFromParent();
  // Exit runs from the children up, cleanup from the parent down. The outer node dies first
  // because its own destructor body runs before the base lets go of the children.
  EXPECT_EQ(journal, (std::vector<std::string>{"inner exit", "outer exit", "outer cleanup", "inner cleanup",
                                               "outer dies", "inner dies"}));
}

TEST_F(NodeTest, TimersActionsAndListenersMadeBeforeEnterStartOnEnterAndPauseOnExit) {
  Probe* node = Probe::create("node", &journal);
  // The node is stepped without a parent and taken off stage twice, so the test needs a hold of
  // its own until the release at the end.
  node->retain();
  int ticks = 0;
  int keys = 0;
  node->schedule([&](float) { ++ticks; }, "tick");
  node->runAction(MoveBy::create(1, Vec2(60, 0)));
  auto* listener = KeyListener::create();
  listener->onKeyReleased = [&](KeyCode, Event*) { ++keys; };
  EventDispatcher::instance().addListener(listener, node);

  // Off stage, frames and keys must leave no trace, nor be made up for after entering.
  h.step(5);
  h.backKey();
  EXPECT_EQ(ticks, 0);
  EXPECT_EQ(node->getPositionX(), 0);
  EXPECT_EQ(keys, 0);

  scene()->addChild(node);
  h.step(30);
  h.backKey();
  // One tick a frame, from the first frame on stage. Thirty frames are half of the one-second
  // move, so x is 30 of 60.
  EXPECT_EQ(ticks, 30);
  EXPECT_NEAR(node->getPositionX(), 30, 0.01);
  EXPECT_EQ(keys, 1);

  // Off stage without cleanup: everything stands still, and comes back.
  node->removeFromParentAndCleanup(false);
  h.step(10);
  h.backKey();
  EXPECT_EQ(ticks, 30);
  EXPECT_NEAR(node->getPositionX(), 30, 0.01);
  EXPECT_EQ(keys, 1);
  scene()->addChild(node);
  // A single frame tells resuming from restarting or catching up: the count goes from 30 to 31,
  // and the same action is still running.
  h.step(1);
  EXPECT_EQ(ticks, 31);
  EXPECT_EQ(node->getNumberOfRunningActions(), 1);

  // Enter and exit never went through the virtual pause()/resume().
  for (const std::string& line : journal) EXPECT_EQ(line.find("virtual"), std::string::npos) << line;
  // Unlike the removal without cleanup above, this one drops the timer and the action, even though
  // the node itself is still retained.
  node->removeFromParent();
  EXPECT_EQ(node->getNumberOfRunningActions(), 0);
  EXPECT_FALSE(node->isScheduled("tick"));
  node->release();
}

TEST_F(NodeTest, LayerRowScaledOnYKeepsItsLineAndAZeroSizedNodeScalesAboutItsPosition) {
  // A row layer of (w, 60) whose position is its lower-left corner: the
  // string line at local y 30 stays at y + 30 whatever the y scale.
  Layer* row = Layer::create();
  row->setContentSize(Size(600, 60));
  row->setPosition(40, 500);
  for (float scale : {1.0f, 0.5f, 1.8f}) {
    // The pivot is the layer's centre, local (300, 30), which sits at world y 530. Local y 0 lies
    // 30 * scale below it: 515 at 0.5 and 476 at 1.8.
    row->setScaleY(scale);
    EXPECT_FLOAT_EQ(row->convertToWorldSpace(Vec2(0, 30)).y, 530) << scale;
    EXPECT_FLOAT_EQ(row->convertToWorldSpace(Vec2(0, 0)).y, 530 - 30 * scale) << scale;
  }

  Node* holder = Node::create();
  holder->setPosition(300, 200);
  Node* child = Node::create();
  child->setPosition(-104, 0);
  holder->addChild(child);
  // With no size the pivot is the position itself, so the child's offset shrinks to -72.8 and its
  // x becomes 227.2.
  holder->setScale(0.7f);
  EXPECT_FLOAT_EQ(child->convertToWorldSpace(Vec2::ZERO).x, 300 - 104 * 0.7f);
  EXPECT_FLOAT_EQ(holder->convertToWorldSpace(Vec2::ZERO).x, 300);

  // A child's position counts from its parent's lower-left corner, whatever
  // the parent's anchor.
  Node* card = Node::create();
  card->setContentSize(Size(200, 100));
  card->setAnchorPoint(Vec2(0.5f, 0.5f));
  card->setPosition(360, 640);
  Node* corner = Node::create();
  card->addChild(corner);
  // Half the card's size off its position: 360 - 100 and 640 - 50.
  EXPECT_EQ(corner->convertToWorldSpace(Vec2::ZERO), Vec2(260, 590));
}

TEST_F(NodeTest, ConversionsGoThroughAMovedScaledRotatedChain) {
  Node* parent = Node::create();
  parent->setPosition(100, 200);
  parent->setScale(2);
  parent->setRotation(90);  // clockwise: local +x points down
  Node* child = Node::create();
  child->setPosition(10, 5);
  child->setScale(0.5f);
  parent->addChild(child);
  scene()->addChild(parent);

  // Scale, then rotation, then position: (10, 5) doubles to (20, 10), turns clockwise to (10, -20)
  // and moves to (110, 180).
  EXPECT_EQ(parent->convertToWorldSpace(Vec2(10, 5)), Vec2(110, 180));
  // The child's own step comes first: (4, 6) halves to (2, 3) and moves to (12, 8), which the
  // parent then maps to (116, 176).
  EXPECT_EQ(child->convertToWorldSpace(Vec2(4, 6)), Vec2(116, 176));
  EXPECT_EQ(child->convertToNodeSpace(Vec2(116, 176)), Vec2(4, 6));
  const Vec2 back = child->convertToNodeSpace(child->convertToWorldSpace(Vec2(-3.5f, 12.25f)));
  EXPECT_NEAR(back.x, -3.5f, 1e-4);
  EXPECT_NEAR(back.y, 12.25f, 1e-4);

  // A collapsed scale cannot be inverted: no point maps into the node.
  child->setScaleX(0);
  // Asks for no particular value, just a point outside a huge rectangle, so that a hit test on a
  // collapsed node fails.
  EXPECT_FALSE(Rect(-1e6f, -1e6f, 2e6f, 2e6f).containsPoint(child->convertToNodeSpace(Vec2(116, 176))));
}

TEST_F(NodeTest, BoundingBoxIncludesAnchorScaleAndRotation) {
  struct Case {
    Vec2 anchor;
    bool ignoreAnchor;
    float scaleX, scaleY, rotation;
    Rect expected;
  };
  // In the third case 100x50 doubles to 200x100, and the quarter turn swaps the sides to 100x200
  // around (200, 300). In the last, the corner stays at (200, 300) for placing but the pivot is
  // the centre (250, 325), so the halved box starts at (225, 312.5).
  const Case cases[] = {
      {{0, 0}, false, 1, 1, 0, {200, 300, 100, 50}},
      {{0.5f, 0.5f}, false, 1, 1, 0, {150, 275, 100, 50}},
      {{0.5f, 0.5f}, false, 2, 2, 90, {150, 200, 100, 200}},
      {{0.5f, 0.5f}, false, 2, 1, 180, {100, 275, 200, 50}},
      {{0.5f, 0.5f}, true, 1, 1, 0, {200, 300, 100, 50}},
      {{0.5f, 0.5f}, true, 0.5f, 0.5f, 0, {225, 312.5f, 50, 25}},
  };
  for (const Case& c : cases) {
    Node* node = Node::create();
    node->setContentSize(Size(100, 50));
    node->setPosition(200, 300);
    node->setAnchorPoint(c.anchor);
    node->setIgnoreAnchorPointForPosition(c.ignoreAnchor);
    node->setScaleX(c.scaleX);
    node->setScaleY(c.scaleY);
    node->setRotation(c.rotation);
    const Rect box = node->getBoundingBox();
    EXPECT_EQ(box, c.expected) << box.origin.x << "," << box.origin.y << " " << box.size.width << "x"
                               << box.size.height;
  }
}

TEST_F(NodeTest, OpacityCascadesOnlyThroughNodesThatPassItOn) {
  Layer* layer = Layer::create();
  // Set before there are children: a node added later must pick up the opacity already in force
  // above it.
  layer->setOpacity(0);
  Node* menu = Node::create();
  // Plain nodes do not cascade by default; without this the layer's opacity would stop at the
  // menu.
  menu->setCascadeOpacityEnabled(true);
  Node* picture = Node::create();
  layer->addChild(menu);
  menu->addChild(picture);
  EXPECT_EQ(picture->getDisplayedOpacity(), 0);
  layer->setOpacity(128);
  EXPECT_EQ(menu->getDisplayedOpacity(), 128);
  EXPECT_EQ(picture->getDisplayedOpacity(), 128);

  ColorLayer* dimmer = ColorLayer::create(Color4B(0, 0, 0, 120));
  Node* dialog = Node::create();
  dimmer->addChild(dialog);
  EXPECT_EQ(dialog->getDisplayedOpacity(), 255);

  Node* plain = Node::create();
  plain->setOpacity(10);
  Node* label = Node::create();
  plain->addChild(label);
  EXPECT_EQ(label->getDisplayedOpacity(), 255);

  plain->setCascadeColorEnabled(true);
  plain->setColor(Color3B(255, 0, 128));
  label->setColor(Color3B(128, 255, 255));
  // Channels multiply as fractions of 255: 255 * 128 / 255 is 128, 0 wipes out green, and 128 *
  // 255 / 255 is 128.
  EXPECT_EQ(label->getDisplayedColor(), Color3B(128, 0, 128));
}

TEST_F(NodeTest, VisibleInTreeNeedsEveryAncestor) {
  Node* outer = Node::create();
  Node* inner = Node::create();
  outer->addChild(inner);
  EXPECT_TRUE(inner->isVisibleInTree());
  outer->setVisible(false);
  // Hiding an ancestor leaves the node's own flag alone; just the answer for the whole tree
  // changes.
  EXPECT_TRUE(inner->isVisible());
  EXPECT_FALSE(inner->isVisibleInTree());
}

}  // namespace
