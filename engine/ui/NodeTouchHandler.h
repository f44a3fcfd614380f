#pragma once

#include <functional>

namespace engine {

class Event;
class Node;
class Touch;
class TouchOneByOneListener;

// The swallowing one-by-one touch listener of a widget node (menus, table
// views). It is registered when the widget is made, so it starts when the
// node enters, and registered afresh on a later entry when a removal with
// cleanup has taken it away.
class NodeTouchHandler {
 public:
  struct Handlers {
    std::function<bool(Touch*, Event*)> began;
    std::function<void(Touch*, Event*)> moved;
    std::function<void(Touch*, Event*)> ended;
    std::function<void(Touch*, Event*)> cancelled;
  };

  NodeTouchHandler() = default;
  ~NodeTouchHandler();
  NodeTouchHandler(const NodeTouchHandler&) = delete;
  NodeTouchHandler& operator=(const NodeTouchHandler&) = delete;

  // Call from the widget's init (with its handlers) and from its onEnter.
  void attach(Node* node, const Handlers& handlers);
  void attach(Node* node) { attach(node, handlers_); }

 private:
  Handlers handlers_;
  TouchOneByOneListener* listener_ = nullptr;  // retained
};

}  // namespace engine
