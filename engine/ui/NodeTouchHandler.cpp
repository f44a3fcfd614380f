/*
 * Keeps one retained touch listener for a node and makes a new one whenever the old is no longer
 * registered.
 */
#include "engine/ui/NodeTouchHandler.h"

#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"

namespace engine {

NodeTouchHandler::~NodeTouchHandler() {
  if (listener_) listener_->release();
}

void NodeTouchHandler::attach(Node* node, const Handlers& handlers) {
  handlers_ = handlers;
  // Handlers passed while the listener is still registered are only stored; they take effect with
  // the next listener made.
  if (listener_ && listener_->isRegistered()) return;
  if (listener_) listener_->release();
  listener_ = TouchOneByOneListener::create();
  listener_->retain();
  listener_->setSwallowTouches(true);
  listener_->onTouchBegan = handlers_.began;
  listener_->onTouchMoved = handlers_.moved;
  listener_->onTouchEnded = handlers_.ended;
  listener_->onTouchCancelled = handlers_.cancelled;
  EventDispatcher::instance().addListener(listener_, node);
}

}  // namespace engine
