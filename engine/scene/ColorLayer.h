#pragma once

#include "engine/scene/Layer.h"

namespace engine {

// A layer filled with one colour: node colour = the RGB, node opacity = the
// alpha. Its alpha is its own: nothing cascades to its children.
class ColorLayer : public Layer {
 public:
  static ColorLayer* create();
  static ColorLayer* create(const Color4B& color);
  static ColorLayer* create(const Color4B& color, float width, float height);

  bool init() override;
  // Window-sized.
  virtual bool initWithColor(const Color4B& color);
  virtual bool initWithColor(const Color4B& color, float width, float height);

  Color4B getColor4B() const;
};

}  // namespace engine
