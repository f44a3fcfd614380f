#pragma once

#include <functional>

#include "app/PushedScene.h"

namespace engine {
class Node;
}

// A home hears "onSettingTanvelEnd" for as long as it lives, also while a
// pushed scene (practice, score view, challenge home) covers it. Only the
// home on top may act on it: a covered home that switched homes would replace
// the scene above it, which then never tells the host it ended, and the stale
// homes left beneath would each answer the next close. A covered home keeps
// the close and answers it when it next enters.
class SettingsEndWatch {
 public:
  // From the observer: runs `act` at once when `home` is the scene on top
  // and no scene change is waiting; otherwise keeps it for the next entry.
  void heard(const engine::Node* home, const std::function<void()>& act);
  // From the end of the home's onEnter: a close kept meanwhile runs now.
  void entered(const std::function<void()>& act);
  bool isPending() const { return pending_; }

 private:
  bool pending_ = false;
};
