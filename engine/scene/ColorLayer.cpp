/*
 * Builds a layer of one colour by storing it in the node's own colour and opacity. Each way of
 * creating one ends in the initWithColor that takes a size; the shorter forms fill in transparent
 * black or the window size.
 */
#include "engine/scene/ColorLayer.h"

#include "engine/base/Create.h"
#include "engine/scene/Director.h"

namespace engine {

ColorLayer* ColorLayer::create() {
  return twoPhaseCreate(new ColorLayer, [](ColorLayer* layer) { return layer->init(); });
}

ColorLayer* ColorLayer::create(const Color4B& color) {
  return twoPhaseCreate(new ColorLayer, [&](ColorLayer* layer) { return layer->initWithColor(color); });
}

ColorLayer* ColorLayer::create(const Color4B& color, float width, float height) {
  return twoPhaseCreate(new ColorLayer,
                        [&](ColorLayer* layer) { return layer->initWithColor(color, width, height); });
}

bool ColorLayer::init() { return initWithColor(Color4B(0, 0, 0, 0)); }

bool ColorLayer::initWithColor(const Color4B& color) {
  // The window size is read once here; this class does not follow later changes.
  const Size window = Director::instance().getWinSize();
  return initWithColor(color, window.width, window.height);
}

bool ColorLayer::initWithColor(const Color4B& color, float width, float height) {
  if (!Layer::init()) return false;
  setCascadeOpacityEnabled(false);
  setColor(Color3B(color.r, color.g, color.b));
  setOpacity(color.a);
  setContentSize(Size(width, height));
  return true;
}

Color4B ColorLayer::getColor4B() const {
  // Put together from the node's current values, so later setColor and setOpacity calls show up in
  // it.
  const Color3B& rgb = getColor();
  return {rgb.r, rgb.g, rgb.b, getOpacity()};
}

}  // namespace engine
