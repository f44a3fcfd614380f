#pragma once

#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {

class Texture;

// A texture and the rectangle of it that a sprite shows (picture pixels,
// origin at the picture's top-left, y down).
class SpriteFrame : public Ref {
 public:
  // Null when the picture is missing or cannot be decoded.
  static SpriteFrame* create(const std::string& name, const Rect& rect);
  static SpriteFrame* create(Texture* texture, const Rect& rect);
  ~SpriteFrame() override;

  Texture* getTexture() const { return texture_; }
  const Rect& getRect() const { return rect_; }

 private:
  SpriteFrame() = default;
  bool init(Texture* texture, const Rect& rect);

  Texture* texture_ = nullptr;  // retained
  Rect rect_;
};

}  // namespace engine
