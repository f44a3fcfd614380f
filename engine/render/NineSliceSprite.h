#pragma once

#include <string>

#include "engine/scene/Node.h"

namespace engine {

class Texture;

// A picture drawn in nine parts: the corners keep their size and the centre
// (the cap insets) stretches to fill the preferred size. Rectangles are in
// picture pixels from the top-left corner. Children are placed in its
// content coordinates.
class NineSliceSprite : public Node {
 public:
  // The whole picture with the middle third of each direction as centre.
  static NineSliceSprite* create(const std::string& name);
  static NineSliceSprite* create(const std::string& name, const Rect& capInsets);
  static NineSliceSprite* create(const std::string& name, const Rect& rect, const Rect& capInsets);
  // The whole of a loaded picture: no file lookup. Null for a null texture.
  static NineSliceSprite* createWithTexture(Texture* texture, const Rect& capInsets);
  ~NineSliceSprite() override;

  virtual bool initWithFile(const std::string& name, const Rect& rect, const Rect& capInsets);
  virtual bool initWithTexture(Texture* texture, const Rect& rect, const Rect& capInsets);

  // The preferred size is the content size; one smaller than the caps is
  // kept as given.
  void setPreferredSize(const Size& size) { setContentSize(size); }
  const Size& getPreferredSize() const { return getContentSize(); }

  Texture* getTexture() const { return texture_; }
  const Rect& getTextureRect() const { return rect_; }
  // Relative to the texture rectangle's origin.
  const Rect& getCapInsets() const { return capInsets_; }
  const Size& getOriginalSize() const { return rect_.size; }

  // The centre that create(name) uses for a picture rectangle of this size.
  static Rect defaultCapInsets(const Size& size);

 protected:
  NineSliceSprite();

 private:
  Texture* texture_ = nullptr;  // retained
  Rect rect_;
  Rect capInsets_;
};

}  // namespace engine
