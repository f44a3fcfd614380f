/*
 * Both functions climb from a layer through its parents to the root and compare that root with the
 * director's running scene, so a layer detached from its scene does not match.
 */
#include "app/PushedScene.h"

#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

bool isSceneOnTop(const engine::Node* layer) {
  if (!layer || !layer->isRunning()) return false;
  const engine::Node* root = layer;
  while (root->getParent()) root = root->getParent();
  const engine::Director& director = engine::Director::instance();
  return director.getRunningScene() == root && !director.hasPendingSceneChanges();
}

bool popSceneOf(engine::Node* layer) {
  // The layer must not be null: the climb reads it at once.
  engine::Node* root = layer;
  while (root->getParent()) root = root->getParent();
  engine::Director& director = engine::Director::instance();
  if (director.getRunningScene() != root || !layer->isRunning()) {
    engine::log("popSceneOf: the scene is not on top, nothing popped");
    return false;
  }
  director.popScene();
  return true;
}
