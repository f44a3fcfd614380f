/*
 * Creates the three kinds of listener, whose constructors are private, and passes each new object
 * through autoreleased before returning it.
 */
#include "engine/events/EventListener.h"

#include "engine/base/Create.h"

namespace engine {

TouchOneByOneListener* TouchOneByOneListener::create() { return autoreleased(new TouchOneByOneListener); }

TouchAllAtOnceListener* TouchAllAtOnceListener::create() { return autoreleased(new TouchAllAtOnceListener); }

KeyListener* KeyListener::create() { return autoreleased(new KeyListener); }

}  // namespace engine
