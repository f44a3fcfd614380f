/*
 * Builds engine nodes for the practice dialogs: pictures, texts, buttons, dimmers and the frame of
 * a result card. The add functions set anchor and position, attach the node to the parent or menu
 * they are given and return it for further changes. pictureOrStandIn and stretched return a node
 * without a parent, which the caller has to attach. No state is kept between calls, and
 * addResultCard is composed from the smaller functions.
 */
#include "practice/PracticeDialogPieces.h"

#include "app/AddPicture.h"
#include "engine/base/Log.h"
#include "engine/render/Label.h"
#include "engine/render/Menu.h"
#include "engine/render/MenuItem.h"
#include "engine/render/NineSliceSprite.h"
#include "engine/render/Sprite.h"
#include "engine/scene/ColorLayer.h"

namespace practicedialog {

engine::Node* addPicture(engine::Node* parent, const std::string& picture, const engine::Vec2& anchor,
                         const engine::Vec2& position, int z) {
  // The leading :: picks the global function; without it the name would resolve to this
  // namespace's own addPicture. The added first argument names the dialogs to that function.
  return ::addPicture("practice dialog", parent, picture, anchor, position, z);
}

engine::Node* pictureOrStandIn(const std::string& picture) {
  if (engine::Sprite* sprite = engine::Sprite::create(picture)) return sprite;
  engine::log("practice dialog: no picture %s, an empty stand-in", picture.c_str());
  engine::Node* standIn = engine::Node::create();
  standIn->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  return standIn;
}

engine::NineSliceSprite* stretched(const std::string& picture, const engine::Size& size) {
  engine::NineSliceSprite* sprite = engine::NineSliceSprite::create(picture);
  if (!sprite) {
    engine::log("practice dialog: no picture %s, left out", picture.c_str());
    return nullptr;
  }
  // The size is set here, but anchor, position and parent are left to the caller.
  sprite->setPreferredSize(size);
  return sprite;
}

engine::Label* addText(engine::Node* parent, const std::string& text, float fontSize, const engine::Color4B& colour,
                       const engine::Vec2& anchor, const engine::Vec2& position, int z,
                       engine::TextHAlignment align) {
  engine::Label* label = engine::Label::createWithSystemFont(text, kFontName, fontSize, engine::Size::ZERO, align);
  label->setTextColor(colour);
  label->setAnchorPoint(anchor);
  label->setPosition(position);
  parent->addChild(label, z);
  return label;
}

engine::MenuItem* addButton(engine::Menu* menu, const std::string& picture, const engine::Vec2& anchor,
                            const engine::Vec2& position, std::function<void(engine::Ref*)> press) {
  // The callback is moved into the item, so `press` must not be used after this line.
  engine::MenuItemImage* item = engine::MenuItemImage::create(picture, picture, std::move(press));
  if (!item) {
    engine::log("practice dialog: no button picture %s, button left out", picture.c_str());
    return nullptr;
  }
  item->setAnchorPoint(anchor);
  item->setPosition(position);
  menu->addChild(item);
  return item;
}

engine::Node* addDimmer(engine::Node* parent, const engine::Size& size, int z) {
  engine::ColorLayer* dimmer = engine::ColorLayer::create(kDimmer, size.width, size.height);
  parent->addChild(dimmer, z);
  return dimmer;
}

engine::Label* addFigure(engine::Node* parent, const std::string& font, const std::string& text, float fontSize,
                         engine::TextHAlignment align, const engine::Color4B& colour, const engine::Vec2& anchor,
                         const engine::Vec2& position, int z, engine::TextVAlignment vAlign) {
  engine::Label* label = engine::Label::createWithBitmapFont(font, text, align);
  // The font is a loaded resource and can be missing, so this label is checked before use and
  // callers must expect null.
  if (!label) {
    engine::log("practice dialog: no font %s, the figure \"%s\" is left out", font.c_str(), text.c_str());
    return nullptr;
  }
  label->setBitmapFontSize(fontSize);
  label->setAlignment(align, vAlign);
  // The colour is split because Color3B has no alpha: red, green and blue go to the colour, and
  // alpha goes to the opacity.
  label->setColor(engine::Color3B(colour.r, colour.g, colour.b));
  label->setOpacity(colour.a);
  label->setAnchorPoint(anchor);
  label->setPosition(position);
  parent->addChild(label, z);
  return label;
}

engine::Node* addResultCard(engine::Node* layer, const engine::Size& visibleSize, const engine::Size& cardSize,
                            float capOffset, int z, int dimmerZ) {
  const engine::Vec2 centre(0.5f, 0.5f);
  const engine::Vec2 middle(visibleSize.width / 2, visibleSize.height / 2);
  addDimmer(layer, visibleSize, dimmerZ);
  engine::Node* card = engine::Sprite::create("bg_window.png", engine::Rect(0, 0, cardSize.width, cardSize.height));
  if (!card) {
    engine::log("practice dialog: no picture bg_window.png, the card is an empty stand-in");
    card = engine::Node::create();
    card->setContentSize(cardSize);
  }
  card->setAnchorPoint(centre);
  card->setPosition(middle);
  layer->addChild(card, z);
  // The caps are children of the layer, not of the card, so moving, hiding or removing the
  // returned card leaves them where they are. A cap that cannot be loaded does not stop the card.
  addPicture(layer, "bg_window_up_s.png", centre, engine::Vec2(middle.x, middle.y + capOffset), z);
  addPicture(layer, "bg_window_down_s.png", centre, engine::Vec2(middle.x, middle.y - capOffset), z);
  return card;
}

}  // namespace practicedialog
