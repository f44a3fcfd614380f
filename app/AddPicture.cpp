#include "app/AddPicture.h"

#include "engine/base/Log.h"
#include "engine/render/Sprite.h"

engine::Sprite* addPicture(const char* who, engine::Node* parent, const std::string& picture,
                           const engine::Vec2& anchor, const engine::Vec2& position, int z, int tag) {
  engine::Sprite* sprite = engine::Sprite::create(picture);
  if (!sprite) {
    engine::log("%s: no picture %s, left out", who, picture.c_str());
    return nullptr;
  }
  sprite->setAnchorPoint(anchor);
  sprite->setPosition(position);
  parent->addChild(sprite, z, tag);
  return sprite;
}
