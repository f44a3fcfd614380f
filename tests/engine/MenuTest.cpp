/*
 * Drives menus with simulated touches and checks which item is activated, how items look
 * meanwhile, and what gets past the menu. The fixture builds a running scene of layer and menu;
 * addItem makes items whose callback appends the sender to activations, and a listener on the
 * layer counts the touches the menu leaves alone. Tests that send several touches clear those
 * records between cases, so each count belongs to one case. The later tests cover sprite, image
 * and toggle items and the defaults of a menu.
 */
#include "engine/render/Menu.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/render/MenuItem.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Harness.h"
#include "tests/engine/TouchProbe.h"
#include "tests/engine/TestSupport.h"

using engine::Menu;
using engine::MenuItem;
using engine::Size;
using engine::Vec2;

namespace {

// A scene with a layer holding a menu, and a catch-all swallowing listener
// on the layer below the menu (as a dialog has), counting what reaches it.
class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scene = engine::Scene::create();
    layer = engine::Layer::create();
    scene->addChild(layer);
    // The listener sits on the menu's parent, so it counts only touches that the menu above it did
    // not take.
    enginetest::countTouchesReaching(layer, &touchesBelow);
    menu = Menu::create();
    layer->addChild(menu);
    harness.director().runWithScene(scene);
    harness.step();
  }

  // A plain item of 100 x 50 centred at (200, 300): x 150..250, y 275..325.
  MenuItem* addItem(Vec2 position = Vec2(200, 300), Size size = Size(100, 50)) {
    // Only the sender's address is kept, for comparing; the list does not own the items.
    MenuItem* item = MenuItem::create([this](engine::Ref* sender) { activations.push_back(sender); });
    item->setContentSize(size);
    item->setPosition(position);
    menu->addChild(item);
    return item;
  }

  // Declared first, so it is ready before SetUp makes any node and is destroyed after the other
  // members.
  engine::testing::Harness harness{std::string(TANVEL_TEST_FIXTURES) + "/images"};
  engine::Scene* scene = nullptr;
  engine::Layer* layer = nullptr;
  Menu* menu = nullptr;
  std::vector<engine::Ref*> activations;
  int touchesBelow = 0;
};

struct Gesture {
  const char* what;
  // A path of one point is a plain tap without any move.
  std::vector<Vec2> path;  // down at the first point, moves, up at the last
  int activations;
  int below;  // touches the listener under the menu received
};

TEST_F(MenuTest, ActivatesOnReleaseInsideTheSameItem) {
  const Gesture gestures[] = {
      {"tap inside", {{200, 300}}, 1, 0},
      {"tap on the corner", {{150, 275}}, 1, 0},  // edges count as inside
      {"tap just outside", {{149.5f, 300}}, 0, 1},
      {"release outside", {{200, 300}, {400, 300}}, 0, 0},
      {"out and back", {{200, 300}, {400, 300}, {210, 310}}, 1, 0},
      {"release on another item", {{200, 300}, {200, 500}}, 0, 0},
  };
  MenuItem* item = addItem();
  MenuItem* other = addItem(Vec2(200, 500));
  for (const Gesture& g : gestures) {
    SCOPED_TRACE(g.what);
    activations.clear();
    touchesBelow = 0;
    harness.touchDown(1, g.path.front().x, g.path.front().y);
    if (g.path.size() > 1) {
      // Holds for each longer path, since all of them start at (200, 300), on the item.
      EXPECT_TRUE(item->isSelected());
      // The last point is moved to and then released at, as a real finger would do.
      for (size_t i = 1; i < g.path.size(); ++i) harness.touchMove(1, g.path[i].x, g.path[i].y);
    }
    harness.touchUp(1, g.path.back().x, g.path.back().y);
    EXPECT_EQ(static_cast<int>(activations.size()), g.activations);
    if (g.activations) {
      EXPECT_EQ(activations[0], item);
    }
    // A tap at x 149.5 misses the edge at 150 and falls through. A touch that began on the item
    // stays with the menu even when it is released outside, so nothing below sees it.
    EXPECT_EQ(touchesBelow, g.below);
    EXPECT_FALSE(item->isSelected());
    EXPECT_FALSE(other->isSelected());
  }

  // Moving off shows the normal look, moving back the selected one.
  harness.touchDown(2, 200, 300);
  EXPECT_TRUE(item->isSelected());
  harness.touchMove(2, 400, 300);
  EXPECT_FALSE(item->isSelected());
  harness.touchMove(2, 200, 300);
  EXPECT_TRUE(item->isSelected());
  harness.touchCancel(2, 200, 300);
  EXPECT_FALSE(item->isSelected());
}

TEST_F(MenuTest, HiddenOrDisabledThingsTakeNoTouch) {
  MenuItem* item = addItem();
  struct Case {
    const char* what;
    // Called with true and then with false in each case, so every row leaves the tree usable for
    // the next.
    std::function<void(bool)> set;  // true = the blocking state
  };
  const Case cases[] = {
      {"hidden item", [&](bool on) { item->setVisible(!on); }},
      {"disabled item", [&](bool on) { item->setEnabled(!on); }},
      {"disabled menu", [&](bool on) { menu->setEnabled(!on); }},
      {"hidden menu", [&](bool on) { menu->setVisible(!on); }},
      {"hidden ancestor", [&](bool on) { layer->setVisible(!on); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    activations.clear();
    c.set(true);
    harness.tap(200, 300);
    EXPECT_TRUE(activations.empty());
    c.set(false);
    harness.tap(200, 300);
    // The second tap shows that undoing the state is enough to make the item work again, and that
    // the first tap failed because of that state alone.
    EXPECT_EQ(activations.size(), 1u);
  }

  // Hidden while pressed: the release activates nothing.
  activations.clear();
  harness.touchDown(1, 200, 300);
  // The press was accepted while the item was visible, so visibility has to count again at the
  // release.
  item->setVisible(false);
  harness.touchUp(1, 200, 300);
  EXPECT_TRUE(activations.empty());
}

TEST_F(MenuTest, TopmostItemWinsWhereItemsOverlap) {
  MenuItem* lower = addItem();
  MenuItem* upper = addItem(Vec2(220, 300));
  // The items span x 150..250 and 170..270, so 230 lies in both. With equal z order the one added
  // later is on top.
  harness.tap(230, 300);
  ASSERT_EQ(activations.size(), 1u);
  EXPECT_EQ(activations[0], upper);
  // A z order below the other's 0 puts it underneath, though it was added later.
  upper->setLocalZOrder(-1);
  harness.tap(230, 300);
  ASSERT_EQ(activations.size(), 2u);
  EXPECT_EQ(activations[1], lower);
}

TEST_F(MenuTest, HitTestThroughScaledAndRotatedParents) {
  // Scaled: a plain node at (100, 100) scaled by 2 holds a second menu whose
  // 20 x 20 item sits at (50, 50): world x and y 180..220.
  engine::Node* panel = engine::Node::create();
  panel->setPosition(100, 100);
  panel->setScale(2);
  Menu* scaledMenu = Menu::create();
  panel->addChild(scaledMenu);
  layer->addChild(panel);
  MenuItem* small = MenuItem::create([this](engine::Ref* s) { activations.push_back(s); });
  small->setContentSize(Size(20, 20));
  small->setPosition(50, 50);
  scaledMenu->addChild(small);

  // Rotated 180 degrees about its left-middle anchor, an item at (300, 800)
  // reaches left: x 200..300.
  MenuItem* arrow = addItem(Vec2(300, 800), Size(100, 40));
  // The anchor is the point placed at (300, 800). Unrotated, the item would span x 300..400; half
  // a turn about its left edge swings it to 200..300.
  arrow->setAnchorPoint(Vec2(0, 0.5f));
  arrow->setRotation(180);

  // Each pair has one point that hits only if the transform is applied and one that hits only if
  // it is ignored. The unscaled small item would span 140..160, so (150, 150) must miss.
  const struct {
    Vec2 at;
    engine::Ref* expected;
  } taps[] = {
      {{215, 215}, small}, {{150, 150}, nullptr},  // where the unscaled item would be
      {{250, 800}, arrow}, {{350, 800}, nullptr},  // where the unrotated item would be
  };
  for (const auto& t : taps) {
    SCOPED_TRACE(std::to_string(t.at.x) + "," + std::to_string(t.at.y));
    activations.clear();
    harness.tap(t.at.x, t.at.y);
    // A null expectation means that no item may be activated at all.
    EXPECT_EQ(activations.size(), t.expected ? 1u : 0u);
    if (!activations.empty()) {
      EXPECT_EQ(activations[0], t.expected);
    }
  }
}

TEST_F(MenuTest, ACallbackMayRemoveItsWholeDialog) {
  int tag = 0;
  engine::Layer* dialog = layer;
  MenuItem* item = MenuItem::create([&](engine::Ref* sender) {
    dialog->removeFromParent();  // the layer, the menu and the item go
    // Reading the tag after the removal requires the item to stay alive until its callback
    // returns, though its parent has let go of it.
    tag = static_cast<MenuItem*>(sender)->getTag();
  });
  item->setTag(42);
  item->setContentSize(Size(100, 100));
  item->setPosition(200, 300);
  menu->addChild(item);
  harness.tap(200, 300);
  EXPECT_EQ(tag, 42);
  harness.step();
  harness.tap(200, 300);  // nothing left to take it
}

TEST_F(MenuTest, SpriteItemsShowTheirState) {
  engine::Sprite* normal = engine::Sprite::create("valid.jpg");
  engine::Sprite* selected = engine::Sprite::create("valid.png");
  engine::Sprite* disabled = engine::Sprite::create("valid.png");
  auto* item = engine::MenuItemSprite::create(normal, selected, disabled, nullptr);
  ASSERT_NE(item, nullptr);
  // The size comes from the normal picture, 24 x 16, not from the 5 x 3 picture used for the other
  // two states.
  EXPECT_EQ(item->getContentSize(), Size(24, 16));
  EXPECT_EQ(normal->getParent(), item);
  // The picture's anchor and position are both set to the corner, so that it covers the item
  // exactly.
  EXPECT_EQ(normal->getAnchorPoint(), Vec2(0, 0));
  EXPECT_EQ(normal->getPosition(), Vec2(0, 0));
  EXPECT_TRUE(item->isCascadeOpacityEnabled());

  // In the order normal, selected, disabled; exactly one is visible in each state checked below.
  auto shown = [&] {
    return std::vector<bool>{normal->isVisible(), selected->isVisible(), disabled->isVisible()};
  };
  EXPECT_EQ(shown(), (std::vector<bool>{true, false, false}));
  item->selected();
  EXPECT_EQ(shown(), (std::vector<bool>{false, true, false}));
  item->unselected();
  item->setEnabled(false);
  EXPECT_EQ(shown(), (std::vector<bool>{false, false, true}));
  item->setEnabled(true);

  // The item's size follows a new normal picture.
  engine::Sprite* wider = engine::Sprite::create("valid.jpg", engine::Rect(0, 0, 60, 30));
  item->setNormalImage(wider);
  EXPECT_EQ(item->getContentSize(), Size(60, 30));
  // The replaced picture is detached from the item, not just hidden.
  EXPECT_EQ(normal->getParent(), nullptr);

  // One node given as both pictures serves as the normal one only.
  enginetest::LogCapture log;
  engine::Sprite* both = engine::Sprite::create("valid.png");
  // A node can have only one parent and one visibility, so it cannot stand for two states. The
  // second use is dropped with one log line.
  auto* single = engine::MenuItemSprite::create(both, both, nullptr);
  ASSERT_NE(single, nullptr);
  EXPECT_EQ(single->getNormalImage(), both);
  EXPECT_EQ(single->getSelectedImage(), nullptr);
  single->selected();
  // With no selected picture the normal one stays visible, so the item does not vanish while
  // pressed.
  EXPECT_TRUE(both->isVisible());
  EXPECT_EQ(log.lines().size(), 1u);

  auto* image = engine::MenuItemImage::create("valid.png", "valid.jpg", nullptr);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->getContentSize(), Size(5, 3));

  // Opacity passes layer -> menu -> item -> picture, and stops at a sprite.
  menu->addChild(image);
  auto* picture = static_cast<engine::Sprite*>(image->getNormalImage());
  engine::Sprite* onPicture = engine::Sprite::create("valid.png");
  picture->addChild(onPicture);
  layer->setOpacity(128);
  EXPECT_EQ(picture->getDisplayedOpacity(), 128);
  // The sprite takes on the 128 but does not hand it to its own child, which stays at 255.
  EXPECT_EQ(onPicture->getDisplayedOpacity(), 255);
}

TEST_F(MenuTest, ToggleAdvancesBeforeItsCallback) {
  std::vector<int> seen;
  MenuItem* off = MenuItem::create();
  off->setContentSize(Size(80, 40));
  MenuItem* on = MenuItem::create();
  on->setContentSize(Size(90, 40));
  // The callback reads the index from its sender, so seen shows whether the index had already
  // moved on when the callback ran.
  auto* toggle = engine::MenuItemToggle::create(
      [&](engine::Ref* sender) { seen.push_back(static_cast<engine::MenuItemToggle*>(sender)->getSelectedIndex()); },
      {off, on});
  ASSERT_NE(toggle, nullptr);
  toggle->setPosition(200, 300);
  menu->addChild(toggle);
  EXPECT_EQ(toggle->getSelectedIndex(), 0);
  EXPECT_EQ(toggle->getContentSize(), Size(80, 40));
  EXPECT_EQ(off->getParent(), toggle);

  harness.tap(200, 300);
  harness.tap(200, 300);
  // The first tap goes from 0 to 1 and the second wraps round to 0.
  EXPECT_EQ(seen, (std::vector<int>{1, 0}));

  // Setting the index shows the item without calling back.
  toggle->setSelectedIndex(1);
  EXPECT_EQ(toggle->getSelectedItem(), on);
  EXPECT_EQ(on->getParent(), toggle);
  // Only the shown item is a child of the toggle; the other is detached until its turn comes.
  EXPECT_EQ(off->getParent(), nullptr);
  EXPECT_EQ(toggle->getContentSize(), Size(90, 40));
  enginetest::LogCapture log;
  // The valid indexes are 0 and 1. Anything outside is refused with a log line and leaves the
  // index at 1.
  toggle->setSelectedIndex(2);
  toggle->setSelectedIndex(-1);
  EXPECT_EQ(toggle->getSelectedIndex(), 1);
  EXPECT_EQ(log.lines().size(), 2u);
  EXPECT_EQ(seen.size(), 2u);
}

TEST_F(MenuTest, DefaultsOfAMenu) {
  // A menu as large as the window, placed at the origin with its anchor ignored, makes item
  // positions equal to those of its layer. That is why the tests can tap at the very numbers they
  // give to setPosition.
  EXPECT_EQ(menu->getContentSize(), harness.director().getWinSize());
  EXPECT_TRUE(menu->isIgnoreAnchorPointForPosition());
  EXPECT_EQ(menu->getPosition(), Vec2(0, 0));
  EXPECT_TRUE(menu->isCascadeOpacityEnabled());
  EXPECT_TRUE(menu->isCascadeColorEnabled());

  // Items given at creation; a menu removed and added again still works.
  MenuItem* item = MenuItem::create([this](engine::Ref* s) { activations.push_back(s); });
  item->setContentSize(Size(50, 50));
  item->setPosition(100, 100);
  // The null entry is skipped and does not make creation fail.
  Menu* second = Menu::create({item, nullptr});
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(item->getParent(), second);
  layer->addChild(second);
  // Removal drops the parent's reference, so the menu is held across the gap and released once the
  // layer owns it again.
  second->retain();
  second->removeFromParent();
  layer->addChild(second);
  second->release();
  harness.tap(100, 100);
  // Exactly one activation: being added twice must leave the menu taking touches again, but not
  // handling each one twice.
  EXPECT_EQ(activations.size(), 1u);
}

}  // namespace
