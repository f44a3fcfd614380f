#pragma once

#include <functional>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/events/Event.h"

namespace engine {

class Node;
class Touch;

// A set of handlers registered with the event dispatcher for one node; it
// hears events only while that node is running and visible in the tree.
class EventListener : public Ref {
 public:
  enum class Type { TouchOneByOne, TouchAllAtOnce, Keyboard };

  Type getType() const { return type_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  bool isEnabled() const { return enabled_; }
  Node* getNode() const { return node_; }
  bool isRegistered() const { return registered_; }

 protected:
  explicit EventListener(Type type) : type_(type) {}

 private:
  friend class EventDispatcher;
  Type type_;
  bool enabled_ = true;
  bool registered_ = false;
  bool paused_ = false;
  Node* node_ = nullptr;
};

// Each touch on its own. onTouchBegan returning true claims the touch: the
// claimer then gets its moves and end. A swallowing claim keeps the touch
// from every listener below.
class TouchOneByOneListener : public EventListener {
 public:
  static TouchOneByOneListener* create();

  void setSwallowTouches(bool swallow) { swallowTouches_ = swallow; }
  bool isSwallowTouches() const { return swallowTouches_; }

  std::function<bool(Touch*, Event*)> onTouchBegan;
  std::function<void(Touch*, Event*)> onTouchMoved;
  std::function<void(Touch*, Event*)> onTouchEnded;
  std::function<void(Touch*, Event*)> onTouchCancelled;

 private:
  TouchOneByOneListener() : EventListener(Type::TouchOneByOne) {}
  bool swallowTouches_ = false;
};

// Every touch nobody swallowed, several per event; never swallows.
class TouchAllAtOnceListener : public EventListener {
 public:
  static TouchAllAtOnceListener* create();

  std::function<void(const std::vector<Touch*>&, Event*)> onTouchesBegan;
  std::function<void(const std::vector<Touch*>&, Event*)> onTouchesMoved;
  std::function<void(const std::vector<Touch*>&, Event*)> onTouchesEnded;
  std::function<void(const std::vector<Touch*>&, Event*)> onTouchesCancelled;

 private:
  TouchAllAtOnceListener() : EventListener(Type::TouchAllAtOnce) {}
};

class KeyListener : public EventListener {
 public:
  static KeyListener* create();

  std::function<void(KeyCode, Event*)> onKeyPressed;
  std::function<void(KeyCode, Event*)> onKeyReleased;

 private:
  KeyListener() : EventListener(Type::Keyboard) {}
};

}  // namespace engine
