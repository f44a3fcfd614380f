/*
 * Ties a node to a rectangle of a texture and keeps its content size equal to that rectangle's
 * size. The creators that take a picture end in the initWithTexture overload with a rectangle,
 * whether they start from a file name, a texture or a frame. Every change of picture goes through
 * replaceTexture, which keeps the reference count right, and every change of region through
 * setTextureRect.
 */
#include "engine/render/Sprite.h"

#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"

namespace engine {
namespace {

Rect wholePicture(const Texture* texture) { return Rect(Vec2::ZERO, texture->getContentSize()); }

// The caller's name only labels the log line. The texture is returned without taking a reference;
// replaceTexture does that once the sprite keeps it.
Texture* loadTexture(const std::string& name, const char* caller) {
  Texture* texture = TextureCache::instance().addImage(name);
  if (!texture) log("%s: cannot load \"%s\"", caller, name.c_str());
  return texture;
}

}  // namespace

Sprite::Sprite() { setAnchorPoint(Vec2::ANCHOR_MIDDLE); }

Sprite::~Sprite() {
  if (texture_) texture_->release();
}

Sprite* Sprite::create() {
  return twoPhaseCreate(new Sprite, [](Sprite* sprite) { return sprite->init(); });
}

Sprite* Sprite::create(const std::string& name) {
  return twoPhaseCreate(new Sprite, [&](Sprite* sprite) { return sprite->initWithFile(name); });
}

Sprite* Sprite::create(const std::string& name, const Rect& rect) {
  return twoPhaseCreate(new Sprite, [&](Sprite* sprite) { return sprite->initWithFile(name, rect); });
}

Sprite* Sprite::createWithTexture(Texture* texture) {
  return twoPhaseCreate(new Sprite, [&](Sprite* sprite) { return sprite->initWithTexture(texture); });
}

Sprite* Sprite::createWithTexture(Texture* texture, const Rect& rect) {
  return twoPhaseCreate(new Sprite, [&](Sprite* sprite) { return sprite->initWithTexture(texture, rect); });
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
  return twoPhaseCreate(new Sprite, [&](Sprite* sprite) { return sprite->initWithSpriteFrame(frame); });
}

bool Sprite::init() { return Node::init(); }

bool Sprite::initWithFile(const std::string& name) {
  Texture* texture = loadTexture(name, "Sprite::initWithFile");
  return texture && initWithTexture(texture);
}

bool Sprite::initWithFile(const std::string& name, const Rect& rect) {
  Texture* texture = loadTexture(name, "Sprite::initWithFile");
  return texture && initWithTexture(texture, rect);
}

bool Sprite::initWithTexture(Texture* texture) {
  // Checked here as well as in the overload, because wholePicture reads the texture's size first.
  if (!texture) {
    log("Sprite::initWithTexture: null texture");
    return false;
  }
  return initWithTexture(texture, wholePicture(texture));
}

bool Sprite::initWithTexture(Texture* texture, const Rect& rect) {
  if (!texture) {
    log("Sprite::initWithTexture: null texture");
    return false;
  }
  if (!init()) return false;
  replaceTexture(texture);
  setTextureRect(rect);
  return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
  if (!frame) {
    log("Sprite::initWithSpriteFrame: null frame");
    return false;
  }
  return initWithTexture(frame->getTexture(), frame->getRect());
}

void Sprite::replaceTexture(Texture* texture) {
  if (texture == texture_) return;
  // The new texture is retained before the old one is released, so that it survives if the old one
  // held its last reference. Callers have to rule out null beforehand.
  texture->retain();
  if (texture_) texture_->release();
  texture_ = texture;
}

void Sprite::setTexture(Texture* texture) {
  if (!texture) {
    log("Sprite::setTexture: null texture ignored");
    return;
  }
  const bool hadPicture = texture_ != nullptr;
  replaceTexture(texture);
  // Only a sprite that had no picture takes the whole of the new one. Otherwise the rectangle
  // stays, so a swapped texture shows the same region of its own pixels.
  if (!hadPicture) setTextureRect(wholePicture(texture));
}

bool Sprite::setTextureByName(const std::string& name) {
  Texture* texture = loadTexture(name, "Sprite::setTextureByName");
  // A failed load leaves the present picture and rectangle as they were. On success the rectangle
  // is reset to the whole picture, unlike in setTexture.
  if (!texture) return false;
  replaceTexture(texture);
  setTextureRect(wholePicture(texture));
  return true;
}

void Sprite::setTextureRect(const Rect& rect) {
  rect_ = rect;
  // This overwrites a content size set by hand, so a custom size has to be set again after each
  // change of region.
  setContentSize(rect.size);
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
  if (!frame) {
    log("Sprite::setSpriteFrame: null frame ignored");
    return;
  }
  replaceTexture(frame->getTexture());
  setTextureRect(frame->getRect());
}

}  // namespace engine
