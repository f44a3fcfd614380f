/*
 * Settles which part of a texture a stretchable picture uses and where its centre lies. Every
 * factory ends in initWithTexture(), the file-based ones after fetching the texture from the
 * cache. The picture's rect is fixed first, because the cap insets are checked against its size
 * and the default centre is derived from it.
 */
#include "engine/render/NineSliceSprite.h"

#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"

namespace engine {
namespace {

// A null rect asks for the whole picture or the default centre.
bool isNull(const Rect& rect) { return rect.size.width == 0 && rect.size.height == 0 && rect.origin == Vec2::ZERO; }

// Edges may touch, so a centre as large as the picture fits. In a 30 x 30 picture, a centre at x
// 10 with width 25 ends at 35 and is refused. Negative sizes are tested separately, as the far
// edges alone would let them pass.
bool insideOf(const Rect& inner, const Size& outer) {
  return inner.getMinX() >= 0 && inner.getMinY() >= 0 && inner.size.width >= 0 && inner.size.height >= 0 &&
         inner.getMaxX() <= outer.width && inner.getMaxY() <= outer.height;
}

}  // namespace

NineSliceSprite::NineSliceSprite() { setAnchorPoint(Vec2::ANCHOR_MIDDLE); }

NineSliceSprite::~NineSliceSprite() {
  if (texture_) texture_->release();
}

NineSliceSprite* NineSliceSprite::create(const std::string& name) { return create(name, Rect(), Rect()); }

NineSliceSprite* NineSliceSprite::create(const std::string& name, const Rect& capInsets) {
  return create(name, Rect(), capInsets);
}

NineSliceSprite* NineSliceSprite::create(const std::string& name, const Rect& rect, const Rect& capInsets) {
  return twoPhaseCreate(new NineSliceSprite,
                        [&](NineSliceSprite* sprite) { return sprite->initWithFile(name, rect, capInsets); });
}

Rect NineSliceSprite::defaultCapInsets(const Size& size) {
  // A 90 x 60 picture gets a 30 x 20 centre at (30, 20).
  return Rect(size.width / 3, size.height / 3, size.width / 3, size.height / 3);
}

NineSliceSprite* NineSliceSprite::createWithTexture(Texture* texture, const Rect& capInsets) {
  return twoPhaseCreate(new NineSliceSprite,
                        [&](NineSliceSprite* sprite) { return sprite->initWithTexture(texture, Rect(), capInsets); });
}

bool NineSliceSprite::initWithFile(const std::string& name, const Rect& rect, const Rect& capInsets) {
  Texture* texture = TextureCache::instance().addImage(name);
  if (!texture) {
    log("NineSliceSprite: cannot load \"%s\"", name.c_str());
    return false;
  }
  return initWithTexture(texture, rect, capInsets);
}

bool NineSliceSprite::initWithTexture(Texture* texture, const Rect& rect, const Rect& capInsets) {
  if (!texture) {
    log("NineSliceSprite: no texture");
    return false;
  }
  const std::string& name = texture->getPath();
  if (!init()) return false;
  // The sprite's own reference, given back in the destructor.
  texture->retain();
  texture_ = texture;
  rect_ = isNull(rect) ? Rect(Vec2::ZERO, texture->getContentSize()) : rect;
  // The insets count from the corner of rect_, not of the texture: for a rect at (100, 0) sized 30
  // x 30, the middle third is (10, 10, 10, 10).
  if (isNull(capInsets)) {
    capInsets_ = defaultCapInsets(rect_.size);
  } else if (insideOf(capInsets, rect_.size)) {
    capInsets_ = capInsets;
  } else {
    // A centre outside the picture cannot be drawn; the middle third can.
    log("NineSliceSprite: cap insets (%g, %g, %g, %g) do not fit \"%s\"; using the middle third", capInsets.origin.x,
        capInsets.origin.y, capInsets.size.width, capInsets.size.height, name.c_str());
    capInsets_ = defaultCapInsets(rect_.size);
  }
  // The node starts at the picture's own size.
  setContentSize(rect_.size);
  return true;
}

}  // namespace engine
