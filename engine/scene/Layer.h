#pragma once

#include "engine/scene/Node.h"

namespace engine {

// A window-sized node whose position is its lower-left corner; it passes its
// opacity on to its children. Listeners are registered on it by its users.
class Layer : public Node {
 public:
  static Layer* create();
  bool init() override;
};

}  // namespace engine
