#pragma once

#include <string>

#include "engine/base/Geometry.h"

namespace engine {
class Node;
class Sprite;
}  // namespace engine
class SpriteWeb;

// A sprite of the picture with this anchor and position, added to `parent` at
// `z` under `tag`. A picture that cannot be loaded is logged under the
// caller's name `who` and left out (null), so the rest of a screen still builds.
engine::Sprite* addPicture(const char* who, engine::Node* parent, const std::string& picture,
                           const engine::Vec2& anchor, const engine::Vec2& position, int z = 0, int tag = -1);

// The default avatar, showing the portrait the service serves at `size` (such
// as "60x60") once it downloads, placed and added like a picture; null (logged
// under `who`) when the default avatar cannot be loaded.
SpriteWeb* addAvatar(const char* who, engine::Node* parent, int portrait, const std::string& size,
                     const engine::Vec2& anchor, const engine::Vec2& position, int z = 0, int tag = -1);
