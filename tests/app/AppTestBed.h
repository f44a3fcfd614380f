#pragma once

#include <string>
#include <vector>

#include "engine/jni/JniArg.h"
#include "engine/jni/ScriptedJniHost.h"
#include "engine/testing/Harness.h"

namespace tanvel::testing {

// A fresh engine and host for the app's scenes: the whole host table, the
// app's search paths over the placeholder assets, and every app singleton
// the scenes touch back at its start.
class AppTestBed {
 public:
  AppTestBed();
  ~AppTestBed();

  // What a host getter answers from now on.
  void hostSays(const std::string& method, engine::JniArg value);
  // Each host call since the last clear, as "name(arg, arg)".
  std::vector<std::string> calls() const;
  // The calls of the named methods only.
  std::vector<std::string> calls(const std::vector<std::string>& names) const;
  // The analytics events, as "name/value".
  std::vector<std::string> events() const;
  void clearCalls() { host.clearCalls(); }

  void step(int frames = 1, float dt = 1.0f / 60) { harness.step(frames, dt); }

  engine::testing::Harness harness;
  engine::ScriptedJniHost& host;
};

}  // namespace tanvel::testing
