#include "engine/events/EventListener.h"

namespace engine {

TouchOneByOneListener* TouchOneByOneListener::create() {
  auto* listener = new TouchOneByOneListener;
  listener->autorelease();
  return listener;
}

TouchAllAtOnceListener* TouchAllAtOnceListener::create() {
  auto* listener = new TouchAllAtOnceListener;
  listener->autorelease();
  return listener;
}

KeyListener* KeyListener::create() {
  auto* listener = new KeyListener;
  listener->autorelease();
  return listener;
}

}  // namespace engine
