#pragma once

#include <set>
#include <string>
#include <vector>

#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/jni/ScriptedJniHost.h"

namespace tanvel::testing {

// The voice commands the host received (and no other call), as
// "name(arg, ...)". A fade shows as
// one "fade(id)" in the step it begins; its later volume steps and the stop at
// its end are left out, so a script reads as what the player did.
class VoiceCalls {
 public:
  explicit VoiceCalls(engine::ScriptedJniHost& host) : host_(&host) {}
  std::vector<std::string> take();

 private:
  engine::ScriptedJniHost* host_;
  std::set<int> fading_;
};

// An all-at-once touch listener on node that hands every event to the
// instrument's four handlers, as a home does.
template <class Instrument>
void listenFor(engine::Node* node, Instrument* instrument) {
  engine::TouchAllAtOnceListener* listener = engine::TouchAllAtOnceListener::create();
  listener->onTouchesBegan = [instrument](const auto& touches, engine::Event*) { instrument->onTouchesBegan(touches); };
  listener->onTouchesMoved = [instrument](const auto& touches, engine::Event*) { instrument->onTouchesMoved(touches); };
  listener->onTouchesEnded = [instrument](const auto& touches, engine::Event*) { instrument->onTouchesEnded(touches); };
  listener->onTouchesCancelled = [instrument](const auto& touches, engine::Event*) {
    instrument->onTouchesCancelled(touches);
  };
  engine::EventDispatcher::instance().addListener(listener, node);
}

}  // namespace tanvel::testing
