/*
 * Turns a typed request for a static Java method into one checked call on the current backend and
 * converts the answer back to a C++ value. Each typed method names the result type it expects and
 * goes through call(), which parses the signature, checks result type and arguments, and only then
 * invokes the backend. A refusal or failure is logged and becomes false or nullopt. The bridge is
 * a single shared instance that owns its backend, and scripted_ is a plain pointer into that
 * backend when it is a scripted host.
 */
#include "engine/jni/JniBridge.h"

#include "engine/base/Log.h"
#include "engine/jni/JvmBackend.h"

namespace engine {
namespace {

// Names follow the Java spelling, since they only appear in the log line about a mismatched result
// type.
const char* typeName(JniType type) {
  switch (type) {
    case JniType::Int:
      return "int";
    case JniType::Float:
      return "float";
    case JniType::Bool:
      return "boolean";
    case JniType::Long:
      return "long";
    case JniType::String:
      return "String";
    case JniType::Void:
      return "void";
  }
  // Reached only by a value outside the enum; it keeps the log's %s from getting a null pointer.
  return "?";
}

// The counts are compared first, so the loop can index both lists with i. A signature of (JZ)V
// with one argument is refused here without looking at a type.
bool argsFit(const JniSignature& signature, const JniArgs& args) {
  if (signature.parameters.size() != args.size()) return false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (!jniArgFits(args[i], signature.parameters[i])) return false;
  }
  return true;
}

}  // namespace

JniBridge& JniBridge::instance() {
  // Built on first use, which the language makes safe even when two threads arrive together.
  static JniBridge bridge;
  return bridge;
}

// Starting with a backend, together with setBackend refusing null, means backend_ is never null
// and call() can use it unchecked.
JniBridge::JniBridge() : backend_(std::make_unique<JvmBackend>()) {}

void JniBridge::setBackend(std::unique_ptr<JniBackend> backend) {
  if (!backend) {
    log("JniBridge::setBackend: null backend ignored");
    return;
  }
  backend_ = std::move(backend);
  // The old backend was destroyed by the assignment above, and scripted_ may have pointed into it.
  // useScriptedHost sets the pointer again after this returns.
  scripted_ = nullptr;
}

void JniBridge::useJavaVm() { setBackend(std::make_unique<JvmBackend>()); }

std::optional<JniOutcome> JniBridge::call(const std::string& className, const std::string& name,
                                          const std::string& signature, JniType expected,
                                          const JniArgs& args) {
  // Misuse is refused before anything reaches the host.
  const std::optional<JniSignature> parsed = parseJniSignature(signature);
  if (!parsed) {
    log("JNI: unsupported signature %s.%s%s", className.c_str(), name.c_str(), signature.c_str());
    return std::nullopt;
  }
  // The backend picks its Java call by the parsed result type, so a method declared to return int
  // must not be asked for through callStaticLong.
  if (parsed->result != expected) {
    log("JNI: %s.%s%s returns %s, called for %s", className.c_str(), name.c_str(),
        signature.c_str(), typeName(parsed->result), typeName(expected));
    return std::nullopt;
  }
  if (!argsFit(*parsed, args)) {
    log("JNI: arguments do not match %s.%s%s", className.c_str(), name.c_str(), signature.c_str());
    return std::nullopt;
  }
  // The call holds references to the caller's strings and to parsed, so it is valid only while
  // this invoke runs and a backend must copy what it keeps.
  const JniOutcome outcome = backend_->invoke({className, name, signature, *parsed, args});
  if (!outcome.ok) {
    log("JNI: %s: %s.%s%s", outcome.failure, className.c_str(), name.c_str(), signature.c_str());
    return std::nullopt;
  }
  return outcome;
}

bool JniBridge::callStaticVoid(const std::string& className, const std::string& name,
                               const std::string& signature, const JniArgs& args) {
  return call(className, name, signature, JniType::Void, args).has_value();
}

std::optional<int32_t> JniBridge::callStaticInt(const std::string& className,
                                                const std::string& name,
                                                const std::string& signature,
                                                const JniArgs& args) {
  const auto outcome = call(className, name, signature, JniType::Int, args);
  if (!outcome) return std::nullopt;
  // The JVM backend builds an Int for an int method, but a scripted host can answer with any kind,
  // so the kind is checked before the value is read.
  if (outcome->value.kind() != JniArg::Kind::Int) {
    log("JNI: %s.%s%s gave %s for an int", className.c_str(), name.c_str(), signature.c_str(),
        outcome->value.describe().c_str());
    return std::nullopt;
  }
  return outcome->value.asInt();
}

std::optional<bool> JniBridge::callStaticBool(const std::string& className,
                                              const std::string& name,
                                              const std::string& signature, const JniArgs& args) {
  const auto outcome = call(className, name, signature, JniType::Bool, args);
  if (!outcome) return std::nullopt;
  // A host may hand back any byte for a boolean; every non-zero one is true.
  if (outcome->value.kind() == JniArg::Kind::Int) return outcome->value.asInt() != 0;
  if (outcome->value.kind() != JniArg::Kind::Bool) {
    log("JNI: %s.%s%s gave %s for a boolean", className.c_str(), name.c_str(), signature.c_str(),
        outcome->value.describe().c_str());
    return std::nullopt;
  }
  return outcome->value.asBool();
}

std::optional<int64_t> JniBridge::callStaticLong(const std::string& className,
                                                 const std::string& name,
                                                 const std::string& signature,
                                                 const JniArgs& args) {
  const auto outcome = call(className, name, signature, JniType::Long, args);
  if (!outcome) return std::nullopt;
  if (outcome->value.kind() == JniArg::Kind::Long) return outcome->value.asLong();
  // An int widens without loss, so a scripted answer of 5, which is an Int, reads as 5 here as
  // well as 7L reads as 7.
  if (outcome->value.kind() == JniArg::Kind::Int) return outcome->value.asInt();
  log("JNI: %s.%s%s gave %s for a long", className.c_str(), name.c_str(), signature.c_str(),
      outcome->value.describe().c_str());
  return std::nullopt;
}

std::optional<std::string> JniBridge::callStaticString(const std::string& className,
                                                       const std::string& name,
                                                       const std::string& signature,
                                                       const JniArgs& args) {
  const auto outcome = call(className, name, signature, JniType::String, args);
  if (!outcome) return std::nullopt;
  // A null result and an empty one look the same to the caller; only nullopt means that the call
  // failed.
  if (outcome->value.kind() == JniArg::Kind::NullText) return std::string();
  if (outcome->value.kind() != JniArg::Kind::Text) {
    log("JNI: %s.%s%s gave %s for a String", className.c_str(), name.c_str(), signature.c_str(),
        outcome->value.describe().c_str());
    return std::nullopt;
  }
  return outcome->value.asText();
}

}  // namespace engine
