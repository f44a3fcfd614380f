/*
 * Builds the shared frame of the challenge dialogs and offers subclasses helpers to fill it.
 * initWithFrame runs init, which measures the visible area and takes the touches, then stores the
 * title and size and calls addUIElements, which creates the panel and its close menu. The helpers
 * for footers and reward rows add to those two nodes, so they may run only after initWithFrame has
 * succeeded. Pictures that fail to load are logged and replaced or skipped, so the dialog still
 * opens.
 */
#include "challenge/ChallengePopUpLayer.h"

#include "app/PlatformUtils.h"
#include "app/ServiceSettings.h"
#include "app/SpriteWeb.h"
#include "challenge/DataChallengeSummary.h"
#include "challenge/SwallowAllTouches.h"
#include "engine/base/Log.h"
#include "engine/base/RefArray.h"
#include "engine/base/RefString.h"
#include "engine/render/Label.h"
#include "engine/render/Menu.h"
#include "engine/render/MenuItem.h"
#include "engine/render/NineSliceSprite.h"
#include "engine/render/Sprite.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Director.h"

namespace {

constexpr const char* kFillPicture = "bg_challenge_songs.png";
constexpr const char* kClosePicture = "btn_popup_close.png";
constexpr const char* kCouponPicture = "icon_description_coupon.png";
constexpr const char* kLinkPicture = "icon_description.png";
// The link button's picture: a 40 x 40 cut whose middle columns stretch.
constexpr engine::Rect kLinkRect{0, 0, 40, 40};
constexpr engine::Rect kLinkCentre{20, 0, 20, 40};
constexpr float kItemFontSize = 24;
constexpr float kLinkFontSize = 20;
// Opacity runs to 255, so 153 is 60 percent; the footer's 77 is about 30 percent.
constexpr uint8_t kLinkOpacity = 153;
constexpr float kLinkPadding = 24;  // left of the button text, and the button's extra width
constexpr float kLinkGap = 12;      // between the item text and its button
constexpr float kLinkRise = 6;      // the button's top above the item's
constexpr float kFooterFontSize = 20;
constexpr float kFooterY = 24;
constexpr uint8_t kFooterOpacity = 77;

}  // namespace

bool ChallengePopUpLayer::init() {
  if (!engine::Layer::init()) return false;
  visibleSize = engine::Director::instance().getVisibleSize();
  swallowAllTouches(this, [this](engine::Touch* touch, engine::Event* event) { return onTouchBegan(touch, event); });
  return true;
}

bool ChallengePopUpLayer::initWithFrame(const std::string& title, const engine::Size& size) {
  if (!init()) return false;
  // Both values must be stored before addUIElements, which reads them to size the panel and to
  // place the title and close button.
  titleImage = title;
  panelSize = size;
  return addUIElements();
}

bool ChallengePopUpLayer::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

// Removal with cleanup may drop the last reference the scene holds, so an override should touch no
// members after calling this unless something else keeps the dialog alive.
void ChallengePopUpLayer::onPopClose(engine::Ref*) { removeFromParentAndCleanup(true); }

// Adds the dimmer first, then the panel and the title, so that each lies over the one before. The
// result is true even when pictures are missing.
bool ChallengePopUpLayer::addUIElements() {
  addChild(engine::ColorLayer::create(kDimmer, visibleSize.width, visibleSize.height));

  // Without its frame the dialog is still made: the sign-in reward, for one,
  // is claimed only through its buttons.
  if (engine::NineSliceSprite* frame = engine::NineSliceSprite::create(kFramePicture, kPanelRect, kPanelCentre)) {
    frame->setPreferredSize(panelSize);
    panel = frame;
  } else {
    engine::log("ChallengePopUpLayer: no frame picture %s; the panel is drawn without it", kFramePicture);
    panel = engine::Node::create();
    panel->setContentSize(panelSize);
  }
  // Either kind of panel has panelSize as its size and is centred by its middle, so the children
  // below are placed the same way with or without the frame picture.
  panel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  panel->setPosition(visibleSize.width / 2, visibleSize.height / 2);
  addChild(panel);

  if (panelSize.width < kFullPanel.width || panelSize.height < kFullPanel.height) {
    // The fill leaves the frame's border free on all sides: a 560 x 400 panel gets a 544 x 384 cut
    // starting at (8, 8), centred at (280, 200). Being smaller in one direction is enough to get
    // it.
    const engine::Rect fill(kBorder, kBorder, panelSize.width - 2 * kBorder, panelSize.height - 2 * kBorder);
    if (engine::Sprite* inner = engine::Sprite::create(kFillPicture, fill)) {
      inner->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
      inner->setPosition(panelSize.width / 2, panelSize.height / 2);
      panel->addChild(inner);
    } else {
      engine::log("ChallengePopUpLayer: no fill picture %s", kFillPicture);
    }
  }

  // On the dialog, not the panel: it stands above the frame's top edge region.
  if (!titleImage.empty()) {
    if (engine::Sprite* title = engine::Sprite::create(titleImage)) {
      title->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
      // In a visible height of 1136, a 720-high panel has its top edge at 568 + 360 = 928, which
      // puts the title's centre at 860.
      title->setPosition(visibleSize.width / 2, visibleSize.height / 2 + panelSize.height / 2 - kTitleDrop);
      addChild(title);
    } else {
      engine::log("ChallengePopUpLayer: no title picture %s, left out", titleImage.c_str());
    }
  }

  closeMenu = engine::Menu::create();
  // At the panel's origin, so that button positions in this menu are panel coordinates. The link
  // buttons of addRewardItemRow share the menu and depend on this.
  closeMenu->setPosition(0, 0);
  panel->addChild(closeMenu);
  // Anchored by its top-right corner just inside the border: at (552, 712) on a 560 x 720 panel.
  addButton(closeMenu, kClosePicture, engine::Vec2(1, 1),
            engine::Vec2(panelSize.width - kBorder, panelSize.height - kBorder),
            [this](engine::Ref* sender) { onPopClose(sender); });
  return true;
}

engine::MenuItem* ChallengePopUpLayer::addButton(engine::Menu* menu, const std::string& picture,
                                                 const engine::Vec2& anchor, const engine::Vec2& position,
                                                 std::function<void(engine::Ref*)> press) {
  engine::MenuItemImage* item = engine::MenuItemImage::create(picture, picture, std::move(press));
  if (!item) {
    engine::log("ChallengePopUpLayer: no button picture %s, button left out", picture.c_str());
    return nullptr;
  }
  item->setAnchorPoint(anchor);
  item->setPosition(position);
  // The menu holds the item from here on; the returned pointer is only for further adjustment and
  // gives the caller no reference of its own.
  menu->addChild(item);
  return item;
}

engine::Label* ChallengePopUpLayer::addText(engine::Node* parent, const std::string& text, float fontSize,
                                            const engine::Vec2& anchor, const engine::Vec2& position) {
  engine::Label* label = engine::Label::createWithSystemFont(text, kFontName, fontSize);
  label->setTextColor(kTextColor);
  label->setAnchorPoint(anchor);
  label->setPosition(position);
  parent->addChild(label);
  return label;
}

void ChallengePopUpLayer::openTasksPage() {
  PlatformUtils::getInstance()->transToShortLink(ServiceSettings::webAddress() + kTasksPagePath);
}

const std::string& ChallengePopUpLayer::textAt(const engine::RefArray* texts, long i) {
  // The result is a reference, so the empty text must outlive the call. A found text lives in its
  // array element: copy it if the array may be released.
  static const std::string none;
  const auto* text = texts ? dynamic_cast<const engine::RefString*>(texts->at(i)) : nullptr;
  return text ? text->getString() : none;
}

engine::Label* ChallengePopUpLayer::addFooter() {
  engine::Label* footer =
      addText(panel, kFooter, kFooterFontSize, engine::Vec2(0.5f, 0), engine::Vec2(panelSize.width / 2, kFooterY));
  footer->setOpacity(kFooterOpacity);
  return footer;
}

// Places the row downwards from `top`, in panel coordinates. The picture, text and button are
// independent: a missing picture leaves the text where it was.
void ChallengePopUpLayer::addRewardItemRow(const DataChallengeRewardItem& item, float pictureX, float textX, float top,
                                           std::function<void(engine::Ref*, const std::string&)> openLink) {
  if (SpriteWeb* picture = SpriteWeb::spriteWithFile(kCouponPicture)) {
    picture->setImageWith(item.icon, kCouponPicture, kCouponPicture);
    picture->setAnchorPoint(engine::Vec2(0, 1));
    picture->setPosition(pictureX, top);
    panel->addChild(picture);
  } else {
    engine::log("ChallengePopUpLayer: no picture %s, reward item without one", kCouponPicture);
  }
  // The label is kept because its measured width decides where the link button starts.
  engine::Label* detail = addText(panel, item.detail, kItemFontSize, engine::Vec2(0, 1), engine::Vec2(textX, top));
  if (item.linkBtn.empty()) return;

  engine::NineSliceSprite* frame = engine::NineSliceSprite::create(kLinkPicture, kLinkRect, kLinkCentre);
  if (!frame) {
    engine::log("ChallengePopUpLayer: no picture %s, link button left out", kLinkPicture);
    return;
  }
  engine::Label* text = engine::Label::createWithSystemFont(item.linkBtn, kFontName, kLinkFontSize);
  text->setTextColor(kTextColor);
  text->setOpacity(kLinkOpacity);
  // The text is created before the frame is sized because the width follows from it: an 80-wide
  // text gives a 104-wide button, with the text starting at 24.
  frame->setPreferredSize(engine::Size(text->getContentSize().width + kLinkPadding, kLinkRect.size.height));
  // The link is copied since `item` is only borrowed and may be gone when the button is pressed.
  // Here `openLink` is the parameter, which hides the static method of that name; it must hold a
  // callable, as the press calls it unchecked.
  engine::MenuItemSprite* button = engine::MenuItemSprite::create(
      frame, nullptr,
      [url = item.linkUrl, openLink = std::move(openLink)](engine::Ref* sender) { openLink(sender, url); });
  button->setAnchorPoint(engine::Vec2(0, 1));
  // With textX 100, a 200-wide text and top 300, the button's top-left corner is at (312, 306).
  button->setPosition(textX + detail->getContentSize().width + kLinkGap, top + kLinkRise);
  text->setAnchorPoint(engine::Vec2(0, 0.5f));
  text->setPosition(kLinkPadding, button->getContentSize().height / 2);
  button->addChild(text);
  closeMenu->addChild(button);
}

void ChallengePopUpLayer::openLink(const std::string& url) {
  if (url.empty()) return;
  PlatformUtils::getInstance()->transToShortLink(url);
}

engine::RefArray* ChallengePopUpLayer::retainedOrNull(engine::RefArray* array) {
  // Arrays from the challenge listeners are autoreleased, so a dialog that keeps one needs this
  // reference and owes one release for it.
  if (array) array->retain();
  return array;
}
