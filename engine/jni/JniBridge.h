#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/jni/JniArg.h"
#include "engine/jni/JniBackend.h"

namespace engine {

class ScriptedJniHost;

// Calls static methods of the Java host by class path, name and exact JNI
// signature. The class and the method are looked up at every call and nothing
// is cached. A call fails (false / nullopt) when the lookup fails, the host
// throws, the calling thread has no usable environment, or the arguments do
// not match the signature; the bridge logs the class, method and signature,
// and callers use their default.
class JniBridge {
 public:
  static JniBridge& instance();

  bool callStaticVoid(const std::string& className, const std::string& name,
                      const std::string& signature, const JniArgs& args = {});
  std::optional<int32_t> callStaticInt(const std::string& className, const std::string& name,
                                       const std::string& signature, const JniArgs& args = {});
  // True for any non-zero value.
  std::optional<bool> callStaticBool(const std::string& className, const std::string& name,
                                     const std::string& signature, const JniArgs& args = {});
  std::optional<int64_t> callStaticLong(const std::string& className, const std::string& name,
                                        const std::string& signature, const JniArgs& args = {});
  // A null Java string reads as "".
  std::optional<std::string> callStaticString(const std::string& className,
                                              const std::string& name,
                                              const std::string& signature,
                                              const JniArgs& args = {});

  void setBackend(std::unique_ptr<JniBackend> backend);
  // The real JVM (the default): calls go to the VM kept at load time.
  void useJavaVm();
  // These three live with the scripted host in the test support library
  // (engine_testing), so the shipped library carries no test double.
  // Installs a fresh, empty scripted host and returns it.
  ScriptedJniHost& useScriptedHost();
  // The installed scripted host, or null when another backend is in use.
  ScriptedJniHost* scriptedHost();
  // Back to a fresh, empty scripted host: unit tests never reach a JVM.
  void resetForTests();

 private:
  JniBridge();
  std::optional<JniOutcome> call(const std::string& className, const std::string& name,
                                 const std::string& signature, JniType expected,
                                 const JniArgs& args);

  std::unique_ptr<JniBackend> backend_;
  ScriptedJniHost* scripted_ = nullptr;
};

}  // namespace engine
