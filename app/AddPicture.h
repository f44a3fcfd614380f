#pragma once

#include <string>

#include "engine/base/Geometry.h"

namespace engine {
class Node;
class Sprite;
}  // namespace engine

// A sprite of the picture with this anchor and position, added to `parent` at
// `z` under `tag`. A picture that cannot be loaded is logged under the
// caller's name `who` and left out (null), so the rest of a screen still builds.
engine::Sprite* addPicture(const char* who, engine::Node* parent, const std::string& picture,
                           const engine::Vec2& anchor, const engine::Vec2& position, int z = 0, int tag = -1);
