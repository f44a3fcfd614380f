#include "app/PushedScene.h"

#include <utility>

#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

void listenForBackKey(engine::Node* layer, std::function<void()> onBack) {
  auto* keys = engine::KeyListener::create();
  keys->onKeyReleased = [onBack = std::move(onBack)](engine::KeyCode code, engine::Event*) {
    if (code == engine::KeyCode::Back) onBack();
  };
  engine::EventDispatcher::instance().addListener(keys, layer);
}

bool isSceneOnTop(const engine::Node* layer) {
  if (!layer || !layer->isRunning()) return false;
  const engine::Node* root = layer;
  while (root->getParent()) root = root->getParent();
  const engine::Director& director = engine::Director::instance();
  return director.getRunningScene() == root && !director.hasPendingSceneChanges();
}

bool popSceneOf(engine::Node* layer) {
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
