/*
 * Sizes a layer from the director's window size, read once in init, so a later change of that size
 * leaves existing layers alone.
 */
#include "engine/scene/Layer.h"

#include "engine/base/Create.h"
#include "engine/scene/Director.h"

namespace engine {

Layer* Layer::create() {
  return twoPhaseCreate(new Layer, [](Layer* layer) { return layer->init(); });
}

bool Layer::init() {
  setAnchorPoint(Vec2::ANCHOR_MIDDLE);
  setIgnoreAnchorPointForPosition(true);
  setCascadeOpacityEnabled(true);
  setContentSize(Director::instance().getWinSize());
  return true;
}

}  // namespace engine
