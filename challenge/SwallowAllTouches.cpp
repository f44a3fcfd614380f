/*
 * Builds the touch listener, moves the handler into it and sets it up fully before handing it to
 * the shared event dispatcher.
 */
#include "challenge/SwallowAllTouches.h"

#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"

void swallowAllTouches(engine::Node* node, std::function<bool(engine::Touch*, engine::Event*)> began) {
  engine::TouchOneByOneListener* listener = engine::TouchOneByOneListener::create();
  listener->setSwallowTouches(true);
  listener->onTouchBegan = std::move(began);
  engine::EventDispatcher::instance().addListener(listener, node);
}
