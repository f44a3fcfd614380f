#pragma once

#include <string>

#include "engine/jni/JniArg.h"

namespace engine {

// One static-method call as the bridge hands it to a backend, after the
// signature was parsed and the arguments checked against it.
struct JniCall {
  const std::string& className;
  const std::string& name;
  const std::string& signature;
  const JniSignature& parsed;
  const JniArgs& args;
};

// What came back: ok is false when the class or method was not found, the
// host threw, or no environment was usable. value is meaningless for void.
struct JniOutcome {
  bool ok = false;
  JniArg value = JniArg::nullText();
  // Why the call failed, for the bridge's one log line ("no such method").
  const char* failure = "";
};

// Where calls go: the real JVM, or the scripted host of unit tests.
class JniBackend {
 public:
  virtual ~JniBackend() = default;
  virtual JniOutcome invoke(const JniCall& call) = 0;
};

}  // namespace engine
