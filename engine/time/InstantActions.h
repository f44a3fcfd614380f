#pragma once

#include <functional>

#include "engine/time/Action.h"

namespace engine {

// Calls a function, once.
class Call : public InstantAction {
 public:
  static Call* create(std::function<void()> function);

 private:
  explicit Call(std::function<void()> function) : function_(std::move(function)) {}
  void execute() override;
  std::function<void()> function_;
};

// Calls a function with the target node, once.
class CallWithNode : public InstantAction {
 public:
  static CallWithNode* create(std::function<void(Node*)> function);

 private:
  explicit CallWithNode(std::function<void(Node*)> function) : function_(std::move(function)) {}
  void execute() override;
  std::function<void(Node*)> function_;
};

// Removes the target from its parent with cleanup; a target without a parent
// stays as it is.
class RemoveFromParent : public InstantAction {
 public:
  static RemoveFromParent* create();

 private:
  RemoveFromParent() = default;
  void execute() override;
};

}  // namespace engine
