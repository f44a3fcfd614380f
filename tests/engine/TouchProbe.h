#pragma once

#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/scene/Node.h"

namespace enginetest {

// A swallowing catch-all listener on a node (as a dialog has under its
// menus and tables), counting the touches that reach it.
inline void countTouchesReaching(engine::Node* node, int* count) {
  auto* listener = engine::TouchOneByOneListener::create();
  listener->setSwallowTouches(true);
  listener->onTouchBegan = [count](engine::Touch*, engine::Event*) {
    ++*count;
    return true;
  };
  engine::EventDispatcher::instance().addListener(listener, node);
}

}  // namespace enginetest
