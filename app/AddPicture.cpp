/*
 * Builds sprites and hangs them on a parent node in one call. Both functions load first and return
 * null before touching the parent, so a failed load leaves the tree as it was; otherwise they
 * place the sprite, add it and hand it back for further changes.
 */
#include "app/AddPicture.h"

#include "app/ServiceSettings.h"
#include "app/SpriteWeb.h"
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
  // The parent is used unchecked, so it must not be null.
  parent->addChild(sprite, z, tag);
  return sprite;
}

SpriteWeb* addAvatar(const char* who, engine::Node* parent, int portrait, const std::string& size,
                     const engine::Vec2& anchor, const engine::Vec2& position, int z, int tag) {
  static constexpr const char* kDefaultAvatar = "bg_challenge_avatar_default.png";
  SpriteWeb* avatar = SpriteWeb::spriteWithFile(kDefaultAvatar);
  if (!avatar) {
    engine::log("%s: no picture %s, no avatar", who, kDefaultAvatar);
    return nullptr;
  }
  // The bundled default is already showing here, so a slow download leaves no gap.
  avatar->setImageWith(ServiceSettings::attachmentUrl(portrait, size), kDefaultAvatar, kDefaultAvatar);
  avatar->setAnchorPoint(anchor);
  avatar->setPosition(position);
  parent->addChild(avatar, z, tag);
  return avatar;
}
