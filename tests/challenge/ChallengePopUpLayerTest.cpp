/*
 * Checks the shared challenge pop-up frame through a subclass that adds nothing, so whatever is
 * found on screen comes from the base. A test creates a dialog, shows it under a tag on the
 * fixture's opener, then reads back its child nodes or sends touches. Positions are compared in
 * world units on a 720 by 1280 screen, whose centre (360, 640) is also the panel's.
 */
#include <gtest/gtest.h>

#include <string>

#include "challenge/ChallengePopUpLayer.h"
#include "engine/render/Menu.h"
#include "engine/render/MenuItem.h"
#include "engine/render/NineSliceSprite.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Layer.h"
#include "tests/challenge/DialogTestSupport.h"

namespace {

// The base with nothing of its own on the panel.
class BareDialog : public ChallengePopUpLayer {
 public:
  // Returns null when the frame cannot be set up. On success the dialog is autoreleased, so it has
  // to be shown before the pool drains or it is gone.
  static BareDialog* create(const std::string& title, const engine::Size& size) {
    auto* dialog = new BareDialog;
    if (!dialog->initWithFrame(title, size)) {
      delete dialog;
      return nullptr;
    }
    dialog->autorelease();
    return dialog;
  }
};

class ChallengePopUpLayerTest : public dialogtest::DialogTest {
 protected:
  static engine::Sprite* innerFill(ChallengePopUpLayer* dialog) {
    for (engine::Node* child : dialog->getPanel()->getChildren()) {
      if (auto* sprite = dynamic_cast<engine::Sprite*>(child)) return sprite;
    }
    return nullptr;
  }
  // Takes the first direct child that is a Sprite. This identifies the title only as long as the
  // dimmer and the panel are not Sprites themselves; the missing-title test depends on that too.
  static engine::Sprite* titleSprite(ChallengePopUpLayer* dialog) {
    for (engine::Node* child : dialog->getChildren()) {
      if (auto* sprite = dynamic_cast<engine::Sprite*>(child)) return sprite;
    }
    return nullptr;
  }
  // The cast is unchecked: it relies on the close menu's first child being the button.
  static engine::MenuItem* closeButton(ChallengePopUpLayer* dialog) {
    return static_cast<engine::MenuItem*>(dialog->getCloseMenu()->getChildren().at(0));
  }
};

TEST_F(ChallengePopUpLayerTest, TheFrameDimsTheScreenAndCentresAPanelOfTheGivenSize) {
  struct Case {
    engine::Size size;
    bool filled;
  };
  // The two panels at least 720 high have no inner fill, the three lower ones do, even the one
  // wider than 560.
  const Case cases[] = {
      {{560, 720}, false}, {{560, 304}, true}, {{596, 516}, true}, {{560, 418}, true}, {{600, 800}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.size.width) + " x " + std::to_string(c.size.height));
    BareDialog* dialog = BareDialog::create("icon_popup_title_lack.png", c.size);
    show(dialog, 3900);

    auto* dimmer = dynamic_cast<engine::ColorLayer*>(dialog->getChildren().at(0));
    ASSERT_NE(dimmer, nullptr);
    EXPECT_EQ(dimmer->getColor4B(), engine::Color4B(0, 0, 0, 128));
    EXPECT_EQ(dimmer->getContentSize(), engine::Size(720, 1280));

    auto* panel = dynamic_cast<engine::NineSliceSprite*>(dialog->getPanel());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getTextureRect(), engine::Rect(0, 0, 560, 720));
    // The insets leave a border of 8 on all sides: 8 + 544 + 8 = 560 and 8 + 704 + 8 = 720.
    EXPECT_EQ(panel->getCapInsets(), engine::Rect(8, 8, 544, 704));
    EXPECT_EQ(panel->getContentSize(), c.size);
    EXPECT_EQ(dialogtest::worldPoint(panel), engine::Vec2(360, 640));

    engine::Sprite* fill = innerFill(dialog);
    EXPECT_EQ(fill != nullptr, c.filled);
    if (fill) {
      EXPECT_EQ(fill->getTextureRect(), engine::Rect(8, 8, c.size.width - 16, c.size.height - 16));
      EXPECT_EQ(dialogtest::worldPoint(fill), engine::Vec2(360, 640));
    }

    // The title hangs on the dialog, 68 below the panel's top edge.
    engine::Sprite* title = titleSprite(dialog);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getTexture(), engine::TextureCache::instance().addImage("icon_popup_title_lack.png"));
    // For a height of 304 this is 640 + 152 - 68 = 724.
    EXPECT_EQ(title->getPosition(), engine::Vec2(360, 640 + c.size.height / 2 - 68));

    // The close button's top-right corner sits 8 inside the panel's.
    engine::MenuItem* close = closeButton(dialog);
    EXPECT_EQ(dialogtest::worldPoint(close, {1, 1}),
              engine::Vec2(360 + c.size.width / 2 - 8, 640 + c.size.height / 2 - 8));
    // Takes the dialog down before the next size is shown, so dialogs do not pile up on the
    // opener.
    dialog->removeFromParent();
  }
}

TEST_F(ChallengePopUpLayerTest, NoTitleOrAMissingTitlePictureLeavesOnlyTheTitleOut) {
  for (const char* title : {"", "no_such_title.png"}) {
    BareDialog* dialog = BareDialog::create(title, {560, 304});
    ASSERT_NE(dialog, nullptr) << title;
    show(dialog, 12);
    EXPECT_EQ(titleSprite(dialog), nullptr) << title;
    EXPECT_EQ(dialog->getCloseMenu()->getChildrenCount(), 1);
    tap(closeButton(dialog));
    EXPECT_EQ(opener->getChildByTag(12), nullptr) << title;
  }
}

TEST_F(ChallengePopUpLayerTest, TouchesOutsideThePanelEndAtTheDialogAndOnlyTheCloseButtonCloses) {
  BareDialog* dialog = BareDialog::create("icon_popup_title_task.png", {560, 304});
  show(dialog, 3018);
  // A 560 by 304 panel covers x 80 to 640 and y 488 to 792, so the third point lies just above it,
  // not at a screen edge.
  for (const engine::Vec2& outside : {engine::Vec2(10, 10), engine::Vec2(700, 1270), engine::Vec2(360, 900)}) {
    tapAt(outside);
  }
  tapAt({360, 640});  // on the panel, away from the button
  EXPECT_EQ(touchesBelow, 0);
  EXPECT_EQ(opener->getChildByTag(3018), dialog);

  tap(closeButton(dialog));
  EXPECT_EQ(opener->getChildByTag(3018), nullptr);
  // The same corner that was swallowed before now reaches the layer below, which shows that the
  // block went away with the dialog.
  tapAt({10, 10});
  EXPECT_EQ(touchesBelow, 2);
}

}  // namespace
