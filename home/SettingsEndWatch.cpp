/*
 * Runs the action for a settings close at once or remembers it in one flag, so several closes
 * heard while covered run it once on entry.
 */
#include "home/SettingsEndWatch.h"

#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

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
  // Cleared before act, so a close kept during act is not wiped afterwards.
  pending_ = false;
  act();
}
