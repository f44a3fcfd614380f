#pragma once

#include <cstdint>

namespace engine {

// The one wall clock. It never moves with frames: tests that need both step
// frames and move the clock themselves.
class WallClock {
 public:
  static WallClock& instance();
  // Manual, at the given time.
  static void resetForTests(int64_t millis = kTestStartMillis);

  // Milliseconds since the epoch.
  int64_t nowMillis() const;
  // Whole seconds: floor(nowMillis / 1000), also before the epoch.
  int64_t nowSeconds() const;

  // Stops at the given time until advanced or switched back to the system.
  void setManual(int64_t millis);
  // Moves a manual clock; on the system clock it is logged and ignored.
  void advance(int64_t millis);
  void useSystem();
  bool isManual() const { return manual_; }

  // 2023-11-14 22:13:20 UTC.
  static constexpr int64_t kTestStartMillis = 1700000000000;

 private:
  WallClock() = default;
  bool manual_ = false;
  int64_t manualMillis_ = 0;
};

// floor(millis / 1000), also for negative times.
int64_t floorSeconds(int64_t millis);

}  // namespace engine
