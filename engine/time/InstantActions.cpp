#include "engine/time/InstantActions.h"

#include "engine/scene/Node.h"

namespace engine {

Call* Call::create(std::function<void()> function) {
  auto* action = new Call(std::move(function));
  action->autorelease();
  return action;
}

void Call::execute() {
  // Copied: the call may stop and free this very action through its node.
  auto function = function_;
  if (function) function();
}

CallWithNode* CallWithNode::create(std::function<void(Node*)> function) {
  auto* action = new CallWithNode(std::move(function));
  action->autorelease();
  return action;
}

void CallWithNode::execute() {
  auto function = function_;
  if (function) function(target_);
}

RemoveFromParent* RemoveFromParent::create() {
  auto* action = new RemoveFromParent;
  action->autorelease();
  return action;
}

void RemoveFromParent::execute() {
  if (target_) target_->removeFromParent();
}

}  // namespace engine
