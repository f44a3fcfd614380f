#pragma once

#include "engine/jni/JniBackend.h"

namespace engine {

// Calls into the real JVM kept at load time. Only the engine thread calls it:
// the thread that steps frames is a Java thread inside a native call, so it has
// an environment, and FindClass uses its class's loader. The backend never
// attaches a thread; a thread without an environment fails the call.
class JvmBackend : public JniBackend {
 public:
  JniOutcome invoke(const JniCall& call) override;
};

}  // namespace engine
