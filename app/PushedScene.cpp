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
  const engine::Node* root = layer;
  while (root->getParent()) root = root->getParent();
  return engine::Director::instance().getRunningScene() == root && layer->isRunning();
}

bool popSceneOf(engine::Node* layer) {
  if (!isSceneOnTop(layer)) {
    engine::log("popSceneOf: the scene is not on top, nothing popped");
    return false;
  }
  engine::Director::instance().popScene();
  return true;
}
