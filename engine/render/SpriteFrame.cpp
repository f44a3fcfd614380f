/*
 * Pairs a texture with a rectangle of it: creating by name fetches the texture from the cache and
 * passes it to the other overload, which builds the frame in two phases and fails on null.
 */
#include "engine/render/SpriteFrame.h"

#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"

namespace engine {

SpriteFrame* SpriteFrame::create(const std::string& name, const Rect& rect) {
  Texture* texture = TextureCache::instance().addImage(name);
  if (!texture) {
    log("SpriteFrame: cannot load %s", name.c_str());
    return nullptr;
  }
  return create(texture, rect);
}

SpriteFrame* SpriteFrame::create(Texture* texture, const Rect& rect) {
  return twoPhaseCreate(new SpriteFrame, [&](SpriteFrame* frame) { return frame->init(texture, rect); });
}

SpriteFrame::~SpriteFrame() {
  if (texture_) texture_->release();
}

bool SpriteFrame::init(Texture* texture, const Rect& rect) {
  if (!texture) {
    log("SpriteFrame: null texture");
    return false;
  }
  // The frame holds its own reference until its destructor, so the texture survives being dropped
  // from the cache.
  texture->retain();
  texture_ = texture;
  rect_ = rect;
  return true;
}

}  // namespace engine
