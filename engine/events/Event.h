#pragma once

#include <vector>

namespace engine {

class Node;
class Touch;

// Key codes pass as the host's numbers; Back is the Android back key.
enum class KeyCode : int {
  Back = 6,
};

enum class TouchPhase : int {
  Began = 0,
  Moved = 1,
  Ended = 2,
  Cancelled = 3,
};

// One delivery to the listeners; stopPropagation() ends it.
class Event {
 public:
  enum class Type { Touch, Keyboard };

  explicit Event(Type type) : type_(type) {}
  virtual ~Event() = default;

  Type getType() const { return type_; }
  void stopPropagation() { stopped_ = true; }
  bool isStopped() const { return stopped_; }
  // The node of the listener being called.
  Node* getCurrentTarget() const { return currentTarget_; }
  void setCurrentTarget(Node* node) { currentTarget_ = node; }

 private:
  Type type_;
  bool stopped_ = false;
  Node* currentTarget_ = nullptr;
};

class EventTouch : public Event {
 public:
  // The list belongs to the dispatcher and outlives the delivery; the event
  // only points at it, so delivering allocates nothing.
  EventTouch(TouchPhase phase, const std::vector<Touch*>& touches)
      : Event(Type::Touch), phase_(phase), touches_(&touches) {}
  EventTouch(TouchPhase, std::vector<Touch*>&&) = delete;
  TouchPhase getPhase() const { return phase_; }
  const std::vector<Touch*>& getTouches() const { return *touches_; }

 private:
  TouchPhase phase_;
  const std::vector<Touch*>* touches_;
};

class EventKeyboard : public Event {
 public:
  EventKeyboard(KeyCode code, bool pressed) : Event(Type::Keyboard), code_(code), pressed_(pressed) {}
  KeyCode getKeyCode() const { return code_; }
  bool isPressed() const { return pressed_; }

 private:
  KeyCode code_;
  bool pressed_;
};

}  // namespace engine
