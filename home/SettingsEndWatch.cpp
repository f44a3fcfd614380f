#include "home/SettingsEndWatch.h"

#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

bool isSceneOnTop(const engine::Node* layer) {
  if (!layer || !layer->isRunning()) return false;
  const engine::Node* root = layer;
  while (root->getParent()) root = root->getParent();
  const engine::Director& director = engine::Director::instance();
  return director.getRunningScene() == root && !director.hasPendingSceneChanges();
}

void SettingsEndWatch::heard(const engine::Node* home, const std::function<void()>& act) {
  if (!isSceneOnTop(home)) {
    engine::log("SettingsEndWatch: the home is not on top; the settings close waits for its return");
    pending_ = true;
    return;
  }
  pending_ = false;
  act();
}

void SettingsEndWatch::entered(const std::function<void()>& act) {
  if (!pending_) return;
  pending_ = false;
  act();
}
