#pragma once

#include "engine/base/RefVector.h"
#include "engine/scene/Node.h"

namespace engine {

// Keeps a node and every node above it alive for the length of a scope. A
// widget's callback (a menu button's, a list row's) belongs to the dialog or
// layer that holds the widget and may remove that holder: the holder is
// freed only after the call returns.
class RetainAncestors {
 public:
  explicit RetainAncestors(Node* node) {
    for (Node* walk = node; walk; walk = walk->getParent()) held_.pushBack(walk);
  }
  RetainAncestors(const RetainAncestors&) = delete;
  RetainAncestors& operator=(const RetainAncestors&) = delete;

 private:
  RefVector<Node> held_;
};

}  // namespace engine
