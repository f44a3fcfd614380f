/*
 * Gives the time either from the system clock or from a stored value that only setManual and
 * advance change; callers share one object, so a switch of mode changes the time for all of them.
 */
#include "engine/base/WallClock.h"

#include <chrono>

#include "engine/base/Log.h"

namespace engine {

WallClock& WallClock::instance() {
  static WallClock* clock = new WallClock;
  return *clock;
}

void WallClock::resetForTests(int64_t millis) { instance().setManual(millis); }

int64_t WallClock::nowMillis() const {
  if (manual_) return manualMillis_;
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

int64_t WallClock::nowSeconds() const { return floorSeconds(nowMillis()); }

void WallClock::setManual(int64_t millis) {
  manual_ = true;
  manualMillis_ = millis;
}

void WallClock::advance(int64_t millis) {
  if (!manual_) {
    log("WallClock::advance: the clock follows the system; call setManual first");
    return;
  }
  manualMillis_ += millis;
}

void WallClock::useSystem() { manual_ = false; }

int64_t floorSeconds(int64_t millis) {
  int64_t seconds = millis / 1000;
  // Division rounds toward zero: -1500 gives -1 with remainder -500, so one more is taken off to
  // reach -2.
  if (millis % 1000 < 0) --seconds;
  return seconds;
}

}  // namespace engine
