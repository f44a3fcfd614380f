#pragma once

#include <string>

#include "engine/scene/Node.h"

namespace engine {

class SpriteFrame;
class Texture;

// A node that shows a rectangle of a picture. Its content size is the
// rectangle's size; the rectangle is in picture pixels with its origin at
// the picture's top-left corner, y down, and may reach past the picture
// (the outside draws transparent).
class Sprite : public Node {
 public:
  // No picture yet: content size 0 x 0.
  static Sprite* create();
  // A bare asset name (through the search paths) or an absolute path (the
  // writable folder). Null when the file is missing or cannot be decoded.
  static Sprite* create(const std::string& name);
  static Sprite* create(const std::string& name, const Rect& rect);
  static Sprite* createWithTexture(Texture* texture);
  static Sprite* createWithTexture(Texture* texture, const Rect& rect);
  static Sprite* createWithSpriteFrame(SpriteFrame* frame);
  ~Sprite() override;

  bool init() override;
  virtual bool initWithFile(const std::string& name);
  virtual bool initWithFile(const std::string& name, const Rect& rect);
  virtual bool initWithTexture(Texture* texture);
  virtual bool initWithTexture(Texture* texture, const Rect& rect);
  virtual bool initWithSpriteFrame(SpriteFrame* frame);

  // Replaces the picture only: rectangle, content size, position, scale and
  // anchor stay (a sprite that had no picture takes the whole new one).
  virtual void setTexture(Texture* texture);
  // Loads a picture and shows all of it: the rectangle and the content size
  // become the new picture's. On failure nothing changes and it is false.
  bool setTextureByName(const std::string& name);
  // Also sets the content size to the rectangle's size.
  virtual void setTextureRect(const Rect& rect);
  virtual void setSpriteFrame(SpriteFrame* frame);

  Texture* getTexture() const { return texture_; }
  const Rect& getTextureRect() const { return rect_; }

 protected:
  Sprite();

 private:
  void replaceTexture(Texture* texture);

  Texture* texture_ = nullptr;  // retained
  Rect rect_;
};

}  // namespace engine
