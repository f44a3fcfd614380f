#include "engine/time/InstantActions.h"

#include "engine/base/Create.h"
#include "engine/scene/Node.h"

namespace engine {

Call* Call::create(std::function<void()> function) { return autoreleased(new Call(std::move(function))); }

void Call::execute() {
  // Copied: the call may stop and free this very action through its node.
  auto function = function_;
  if (function) function();
}

CallWithNode* CallWithNode::create(std::function<void(Node*)> function) { return autoreleased(new CallWithNode(std::move(function))); }

void CallWithNode::execute() {
  auto function = function_;
  if (function) function(target_);
}

RemoveFromParent* RemoveFromParent::create() { return autoreleased(new RemoveFromParent); }

void RemoveFromParent::execute() {
  if (target_) target_->removeFromParent();
}

}  // namespace engine
