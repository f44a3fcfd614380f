#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/render/Label.h"
#include "engine/render/Menu.h"
#include "engine/render/MenuItem.h"
#include "engine/render/NineSliceSprite.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/ProgressSprite.h"
#include "engine/render/Sprite.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Harness.h"
#include "engine/time/IntervalActions.h"
#include "engine/ui/TableView.h"

using namespace engine;

namespace {

struct NoRows : TableViewDataSource {
  ssize_t numberOfCellsInTableView(TableView*) override { return 0; }
  Size tableCellSizeForIndex(TableView*, ssize_t) override { return Size(); }
  TableViewCell* tableCellAtIndex(TableView*, ssize_t) override { return nullptr; }
};

class CascadeTest : public ::testing::Test {
 protected:
  engine::testing::Harness h{std::string(TANVEL_TEST_FIXTURES) + "/images"};
};

// Who passes opacity and colour on to its children, as a kind's default.
// App code sets children's opacity itself wherever a sprite, a label or a
// dimmer fades, and relies on a layer, a menu and its items fading together.
TEST_F(CascadeTest, DefaultsOfEveryKind) {
  NoRows rows;
  const struct {
    const char* kind;
    std::function<Node*()> make;
    bool opacity, color;
  } kinds[] = {
      {"Node", [] { return Node::create(); }, false, false},
      {"Sprite", [] { return Sprite::create("valid.png"); }, false, false},
      {"Label", [] { return Label::createWithSystemFont("text", "Arial", 20); }, false, false},
      {"NineSliceSprite", [] { return NineSliceSprite::create("valid.jpg"); }, false, false},
      {"ColorLayer", [] { return ColorLayer::create(Color4B(0, 0, 0, 120)); }, false, false},
      {"ProgressSprite", [] { return ProgressSprite::create(Sprite::create("valid.png")); }, false, false},
      {"ParticleEmitter",
       [] { return ParticleEmitter::create(std::string(TANVEL_TEST_FIXTURES) + "/particles/rate.plist"); }, false,
       false},
      {"TableView", [&rows] { return TableView::create(&rows, Size(100, 100)); }, false, false},
      {"Layer", [] { return Layer::create(); }, true, false},
      {"Menu", [] { return Menu::create(); }, true, true},
      {"MenuItem", [] { return MenuItem::create(); }, true, true},
      {"MenuItemSprite", [] { return MenuItemSprite::create(Sprite::create("valid.png"), nullptr, nullptr); }, true,
       true},
      {"MenuItemImage", [] { return MenuItemImage::create("valid.png", "", nullptr); }, true, true},
      {"MenuItemToggle", [] { return MenuItemToggle::create(nullptr, {MenuItem::create()}); }, true, true},
  };
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.kind);
    Node* node = k.make();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->isCascadeOpacityEnabled(), k.opacity);
    EXPECT_EQ(node->isCascadeColorEnabled(), k.color);

    // What a child shows under the parent's fade and tint.
    Node* child = Node::create();
    node->addChild(child);
    node->setOpacity(102);
    node->setColor(Color3B(0, 51, 255));
    EXPECT_EQ(child->getDisplayedOpacity(), k.opacity ? 102 : 255);
    EXPECT_EQ(child->getDisplayedColor(), k.color ? Color3B(0, 51, 255) : Color3B::WHITE);
  }
}

// The ad bubble: a plain layer made at opacity 0 and faded in holds a menu
// whose item holds the 9-slice pictures and the text; all of it fades in
// with the layer, frame by frame. A sprite on a picture keeps its own.
TEST_F(CascadeTest, LayerMenuItemAndPicturesFadeInTogether) {
  Scene* scene = Scene::create();
  h.director().runWithScene(scene);
  h.step();

  Layer* bubble = Layer::create();
  bubble->setOpacity(0);
  NineSliceSprite* normal = NineSliceSprite::create("valid.jpg", Rect(10, 6, 4, 4));
  NineSliceSprite* pressed = NineSliceSprite::create("valid.jpg", Rect(10, 6, 4, 4));
  ASSERT_TRUE(normal && pressed);
  MenuItemSprite* item = MenuItemSprite::create(normal, pressed, nullptr);
  Label* text = Label::createWithSystemFont("去看看", "Arial", 24);
  text->setTextColor(Color4B(74, 27, 27, 153));
  item->addChild(text);
  Sprite* badge = Sprite::create("valid.png");
  normal->addChild(badge);
  bubble->addChild(Menu::create({item}));
  scene->addChild(bubble);

  EXPECT_EQ(normal->getDisplayedOpacity(), 0);
  EXPECT_EQ(text->getDisplayedTextAlpha(), 0);

  bubble->runAction(FadeTo::create(0.5f, 255));
  for (int frame = 1; frame <= 30; ++frame) {
    h.step();
    const uint8_t shown = bubble->getOpacity();
    ASSERT_EQ(normal->getDisplayedOpacity(), shown) << frame;
    ASSERT_EQ(pressed->getDisplayedOpacity(), shown) << frame;
    ASSERT_EQ(text->getDisplayedOpacity(), shown) << frame;
    ASSERT_NEAR(text->getDisplayedTextAlpha(), 153.0 * shown / 255, 0.5) << frame;
    ASSERT_EQ(badge->getDisplayedOpacity(), 255) << frame;
    if (frame == 15) {
      EXPECT_GT(shown, 0);
      EXPECT_LT(shown, 255);
    }
  }
  EXPECT_EQ(normal->getDisplayedOpacity(), 255);
  EXPECT_EQ(text->getDisplayedTextAlpha(), 153);
}

}  // namespace
