#pragma once

#include "engine/scene/Node.h"

namespace engine {

// The root of a tree the director shows: window-sized, its position is its
// lower-left corner. The running scene sits at the origin unscaled, so world
// coordinates are design coordinates with y up.
class Scene : public Node {
 public:
  static Scene* create();
  // A scene holding `content`; an empty one when content is null, so a screen
  // that failed to build still leaves the director something to show.
  static Scene* createWith(Node* content);
  bool init() override;
};

}  // namespace engine
