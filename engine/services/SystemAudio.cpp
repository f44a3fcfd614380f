/*
 * Keeps one never-destroyed object whose counts a reset clears in place, so references stay valid.
 */
#include "engine/services/SystemAudio.h"

namespace engine {

SystemAudio& SystemAudio::instance() {
  static SystemAudio* audio = new SystemAudio;
  return *audio;
}

void SystemAudio::resetForTests() { instance() = SystemAudio(); }

}  // namespace engine
