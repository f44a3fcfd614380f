/*
 * Shows a modal hint with a picture and two answers over a dimmed screen, and hides it once
 * answered. The factory stores the owner before building the panel. The panel is stacked upwards
 * from a computed bottom edge, and the picture, buttons and close icon are then placed from the
 * bottom of its head. Each press tells the owner first and hides the hint afterwards, and the same
 * visibility flag decides whether touches are still taken.
 */
#include "practice/TipsTouchError.h"

#include "challenge/SwallowAllTouches.h"
#include "engine/base/Create.h"
#include "engine/render/Label.h"
#include "engine/render/Menu.h"
#include "engine/render/MenuItem.h"
#include "engine/render/NineSliceSprite.h"
#include "engine/scene/Director.h"
#include "practice/PracticeDialogPieces.h"

namespace {

// Rising order of the hint's own children: dimmer, then panel pieces, then the picture and the
// menu.
constexpr int kDimmerZ = 1;
constexpr int kPanelZ = 2;
constexpr int kContentZ = 101;

// The panel, stacked from the bottom: a foot, five body pieces and a head,
// all 632 wide, centred on a height of 640.
constexpr float kPanelWidth = 632;
// Used only for centring. The pieces themselves reach 461 + 155 = 616, so the stack ends 24 short
// of this height.
constexpr float kPanelHeightForCentring = 640;
constexpr float kFootHeight = 61;
constexpr float kBodyHeight = 80;
constexpr int kBodyPieces = 5;
constexpr float kHeadHeight = 155;
constexpr float kHeadBottom = kFootHeight + kBodyPieces * kBodyHeight;  // 461

// The close icon's top-right corner from the head's bottom middle.
constexpr engine::Vec2 kCloseCorner{270, 88};
constexpr engine::Size kButtonSize{456, 64};
constexpr float kPictureGap = 28;  // between the picture and the first button
constexpr float kButtonGap = 24;
constexpr float kButtonFontSize = 28;
constexpr engine::Color4B kButtonText{50, 11, 13, 255};

const engine::Vec2 kStandOnBottom{0.5f, 0};
const engine::Vec2 kHangFromTop{0.5f, 1};

}  // namespace

TipsTouchError* TipsTouchError::create() {
  return engine::twoPhaseCreate(new TipsTouchError, [](TipsTouchError* hint) { return hint->init(); });
}

// Use this to get a working hint: create() alone gives a layer that takes touches but has no
// panel, no buttons and no owner. Returns null when creation fails.
TipsTouchError* TipsTouchError::createLayer(TipsTouchErrorDeleagte* delegate) {
  TipsTouchError* hint = create();
  if (!hint) return nullptr;
  hint->delegate = delegate;
  hint->initBaseUI();
  return hint;
}

bool TipsTouchError::init() {
  if (!engine::Layer::init()) return false;
  const engine::Director& director = engine::Director::instance();
  visibleSize = director.getVisibleSize();
  visibleOrigin = director.getVisibleOrigin();
  swallowAllTouches(this, [this](engine::Touch* touch, engine::Event* event) { return onTouchBegan(touch, event); });
  return true;
}

bool TipsTouchError::onTouchBegan(engine::Touch*, engine::Event*) { return isVisible(); }

// The cast drops the fraction towards zero: 1280 gives 320, 1281 gives 320.5 and so 320. A height
// under 640 gives a negative lift, so 600 puts the panel 20 below the visible bottom.
int TipsTouchError::panelLift(float visibleHeight) {
  return static_cast<int>((visibleHeight - kPanelHeightForCentring) / 2);
}

void TipsTouchError::initBaseUI() {
  // The visible origin is added to both, because the visible area need not start at (0, 0).
  const float cx = visibleOrigin.x + visibleSize.width / 2;
  const float bottom = visibleOrigin.y + static_cast<float>(panelLift(visibleSize.height));

  practicedialog::addDimmer(this, visibleSize, kDimmerZ);
  // A piece whose picture is missing is left out. The others keep their places, since each y comes
  // from the constants and not from the piece before.
  const auto piece = [&](const char* picture, float height, float y) {
    if (engine::NineSliceSprite* sprite = practicedialog::stretched(picture, engine::Size(kPanelWidth, height))) {
      sprite->setAnchorPoint(kStandOnBottom);
      sprite->setPosition(cx, y);
      addChild(sprite, kPanelZ);
    }
  };
  piece("bg_foot.png", kFootHeight, bottom);
  for (int k = 0; k < kBodyPieces; ++k) {
    piece("bg_content.png", kBodyHeight, bottom + kFootHeight + static_cast<float>(k) * kBodyHeight);
  }
  const float headBottom = bottom + kHeadBottom;
  piece("bg_head.png", kHeadHeight, headBottom);

  engine::Node* picture =
      practicedialog::addPicture(this, "pic_popup_area.png", kHangFromTop, engine::Vec2(cx, headBottom), kContentZ);
  // Without the picture the height is 0, and the buttons move up to 28 below the head's bottom.
  const float pictureHeight = picture ? picture->getContentSize().height : 0;

  engine::Menu* menu = engine::Menu::create();
  menu->setPosition(0, 0);
  closeButton = practicedialog::addButton(menu, "icon_popup_close_black.png", engine::Vec2(1, 1),
                                          engine::Vec2(cx + kCloseCorner.x, headBottom + kCloseCorner.y),
                                          [this](engine::Ref* sender) { onTipsTouchErrorDown(sender); });

  // Makes one answer button with its top edge at `top`. The handler is a member pointer called on
  // this hint, so an override in a subclass is the one that runs.
  const auto answer = [&](const char* text, float top, void (TipsTouchError::*handler)(engine::Ref*)) -> engine::Node* {
    engine::NineSliceSprite* normal = practicedialog::stretched("bg_button_popup_1.png", kButtonSize);
    engine::NineSliceSprite* selected = practicedialog::stretched("bg_button_popup_1.png", kButtonSize);
    // Without the normal picture there is no button, and the matching getter returns null.
    if (!normal) return nullptr;
    engine::MenuItemSprite* button = engine::MenuItemSprite::create(
        normal, selected, [this, handler](engine::Ref* sender) { (this->*handler)(sender); });
    button->setAnchorPoint(kHangFromTop);
    button->setPosition(cx, top);
    practicedialog::addText(button, text, kButtonFontSize, kButtonText, engine::Vec2(0.5f, 0.5f),
                            engine::Vec2(kButtonSize.width / 2, kButtonSize.height / 2), 0,
                            engine::TextHAlignment::Center);
    menu->addChild(button);
    return button;
  };
  // Tops are counted downwards from the picture. The second button's top is 64 + 24 = 88 under the
  // first one's.
  const float firstTop = headBottom - pictureHeight - kPictureGap;
  noMoreButton = answer(kNoMoreText, firstTop, &TipsTouchError::onTipsTouchErrorUp);
  understoodButton =
      answer(kUnderstoodText, firstTop - kButtonSize.height - kButtonGap, &TipsTouchError::onTipsTouchErrorDown);
  addChild(menu, kContentZ);
}

// The hint is still visible while the owner is told, and it is used again after the call, so the
// owner must not destroy it in there.
void TipsTouchError::onTipsTouchErrorUp(engine::Ref*) {
  if (delegate) delegate->onTipsTouchErrorUp();
  setVisible(false);
}

void TipsTouchError::onTipsTouchErrorDown(engine::Ref*) {
  if (delegate) delegate->onTipsTouchErrorDown();
  setVisible(false);
}
