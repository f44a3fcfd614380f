#include "engine/scene/Scene.h"

#include "engine/base/Create.h"
#include "engine/scene/Director.h"

namespace engine {

Scene* Scene::create() {
  return twoPhaseCreate(new Scene, [](Scene* scene) { return scene->init(); });
}

bool Scene::init() {
  setAnchorPoint(Vec2::ANCHOR_MIDDLE);
  setIgnoreAnchorPointForPosition(true);
  setContentSize(Director::instance().getWinSize());
  return true;
}

}  // namespace engine
