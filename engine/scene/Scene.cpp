/*
 * Builds the window-sized root. createWith adds its content through addChild, which refuses a node
 * that already has a parent, so the scene then stays empty.
 */
#include "engine/scene/Scene.h"

#include "engine/base/Create.h"
#include "engine/scene/Director.h"

namespace engine {

Scene* Scene::create() {
  return twoPhaseCreate(new Scene, [](Scene* scene) { return scene->init(); });
}

Scene* Scene::createWith(Node* content) {
  Scene* scene = create();
  if (scene && content) scene->addChild(content);
  return scene;
}

bool Scene::init() {
  setAnchorPoint(Vec2::ANCHOR_MIDDLE);
  setIgnoreAnchorPointForPosition(true);
  setContentSize(Director::instance().getWinSize());
  return true;
}

}  // namespace engine
