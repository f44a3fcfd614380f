/*
 * Carries out one bridge call on the real VM: it gets this thread's environment, opens a local
 * reference frame, finds the class and method, converts the arguments, calls and copies the result
 * out. Each step that can raise a Java exception is followed by a check that clears it, and the
 * first failure ends the call with a short reason. The result is a plain C++ value, so nothing
 * returned depends on the frame, which closes on every path.
 */
#include "engine/jni/JvmBackend.h"

#include <vector>

#include "engine/jni/JniShim.h"

namespace engine {
namespace {

// The outcome keeps the pointer and not a copy, so the reason must outlive it; the callers pass
// string literals.
JniOutcome failed(const char* why) {
  JniOutcome outcome;
  outcome.failure = why;
  return outcome;
}

// Everything the call creates lives in one local frame, released before the
// call returns: a frame step is one long native call for the VM, and one frame
// can make dozens of host calls.
class LocalFrame {
 public:
  // A failed push leaves no frame of ours, so the destructor must not pop, or it would release the
  // caller's references.
  LocalFrame(JNIEnv* env, jint capacity) : env_(env), pushed_(env->PushLocalFrame(capacity) == 0) {}
  ~LocalFrame() {
    if (pushed_) env_->PopLocalFrame(nullptr);
  }
  LocalFrame(const LocalFrame&) = delete;
  LocalFrame& operator=(const LocalFrame&) = delete;
  bool pushed() const { return pushed_; }

 private:
  JNIEnv* env_;
  bool pushed_;
};

// Sets the one member of each jvalue that matches the argument's kind. A jvalue carries no type of
// its own and the VM reads it by the method's signature, which is why the bridge compares
// arguments and signature beforehand.
bool buildValues(JNIEnv* env, const JniCall& call, std::vector<jvalue>& values) {
  values.resize(call.args.size());
  for (size_t i = 0; i < call.args.size(); ++i) {
    const JniArg& arg = call.args[i];
    jvalue& value = values[i];
    switch (arg.kind()) {
      case JniArg::Kind::Int:
        value.i = arg.asInt();
        break;
      case JniArg::Kind::Float:
        value.f = arg.asFloat();
        break;
      case JniArg::Kind::Bool:
        value.z = arg.asBool() ? JNI_TRUE : JNI_FALSE;
        break;
      case JniArg::Kind::Long:
        value.j = arg.asLong();
        break;
      case JniArg::Kind::Text:
      case JniArg::Kind::NullText:
        // "" reaches the host as an empty string, never as null.
        value.l = jni::toJava(env, arg.kind() == JniArg::Kind::Text ? arg.asText() : std::string());
        // The strings already made are left to the caller's local frame.
        if (!value.l) return false;
        break;
    }
  }
  return true;
}

}  // namespace

JniOutcome JvmBackend::invoke(const JniCall& call) {
  JavaVM* vm = jni::javaVm();
  if (!vm) return failed("no Java VM (library not loaded by a JVM)");
  JNIEnv* env = nullptr;
  if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK || !env) {
    return failed("no JNI environment on this thread");
  }
  // Something of ours left pending would make every JNI call below undefined.
  jni::clearPendingException(env, "entering a host call");

  // Room for one reference per argument, should all be strings, plus some for the class and a
  // returned string: two arguments ask for 6.
  LocalFrame frame(env, static_cast<jint>(call.args.size()) + 4);
  if (!frame.pushed()) {
    jni::clearPendingException(env, "making room for local references");
    return failed("no room for local references");
  }

  jclass hostClass = env->FindClass(call.className.c_str());
  if (jni::clearPendingException(env, "looking up the host class") || !hostClass) {
    return failed("no such class");
  }
  jmethodID method = env->GetStaticMethodID(hostClass, call.name.c_str(), call.signature.c_str());
  if (jni::clearPendingException(env, "looking up the host method") || !method) {
    return failed("no such method");
  }

  std::vector<jvalue> values;
  if (!buildValues(env, call, values)) {
    jni::clearPendingException(env, "making a Java string");
    return failed("could not make a Java string");
  }
  const jvalue* argv = values.empty() ? nullptr : values.data();

  JniOutcome outcome;
  switch (call.parsed.result) {
    case JniType::Void:
      env->CallStaticVoidMethodA(hostClass, method, argv);
      break;
    case JniType::Int:
      outcome.value = JniArg(static_cast<int32_t>(env->CallStaticIntMethodA(hostClass, method, argv)));
      break;
    case JniType::Float:
      outcome.value = JniArg(static_cast<float>(env->CallStaticFloatMethodA(hostClass, method, argv)));
      break;
    case JniType::Bool:
      outcome.value = JniArg(env->CallStaticBooleanMethodA(hostClass, method, argv) != JNI_FALSE);
      break;
    case JniType::Long:
      outcome.value = JniArg(static_cast<int64_t>(env->CallStaticLongMethodA(hostClass, method, argv)));
      break;
    case JniType::String: {
      auto text = static_cast<jstring>(env->CallStaticObjectMethodA(hostClass, method, argv));
      // Converting the text makes more JNI calls, which are not allowed with an exception pending,
      // so this leaves it to the check after the switch.
      if (env->ExceptionCheck()) break;
      // Copied at once; the local reference goes with the frame.
      outcome.value = text ? JniArg(jni::toUtf8(env, text)) : JniArg::nullText();
      break;
    }
  }
  // After a throw the returned value means nothing, so the outcome filled above is dropped.
  if (jni::clearPendingException(env, "in a host method")) return failed("the host threw");
  outcome.ok = true;
  return outcome;
}

}  // namespace engine
