#pragma once

#include <set>
#include <string>
#include <vector>

#include "engine/jni/ScriptedJniHost.h"

namespace engine {
class Node;
}

namespace tanvel::testing {

// Every folder of the placeholder manifest as a search path, as the app's
// start-up registers them.
void addManifestSearchPaths();

// The picture a sprite shows ("" for none): the file name without its folder.
std::string pictureOf(const engine::Node* node);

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

}  // namespace tanvel::testing
