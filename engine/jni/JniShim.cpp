/*
 * Holds the JNI helpers shared by the bridge's JVM backend and the exported entry points: the kept
 * VM, string conversion, exception clearing and handing work to the engine thread. Strings cross
 * as UTF-16 and are converted here. clearPendingException and toUtf8 use each other, one to
 * describe an exception and the other to check its read.
 */
#include "engine/jni/JniShim.h"

#include <atomic>

#include "engine/base/Log.h"
#include "engine/jni/Utf.h"
#include "engine/scene/Director.h"

namespace engine::jni {
namespace {

// Atomic because the thread that loads the library stores the VM and other threads may read it.
std::atomic<JavaVM*>& keptVm() {
  static std::atomic<JavaVM*> vm{nullptr};
  return vm;
}

}  // namespace

JavaVM* javaVm() { return keptVm().load(); }
void setJavaVm(JavaVM* vm) { keptVm().store(vm); }

std::string toUtf8(JNIEnv* env, jstring text) {
  if (!env || !text) return std::string();
  const jsize length = env->GetStringLength(text);
  std::u16string units(static_cast<size_t>(length > 0 ? length : 0), u'\0');
  if (length > 0) env->GetStringRegion(text, 0, length, reinterpret_cast<jchar*>(units.data()));
  if (clearPendingException(env, "reading a Java string")) return std::string();
  return utf16ToUtf8(units);
}

jstring toJava(JNIEnv* env, const std::string& text) {
  if (!env) return nullptr;
  const std::u16string units = utf8ToUtf16(text);
  // Takes an explicit length, so the units need no terminator.
  return env->NewString(reinterpret_cast<const jchar*>(units.data()),
                        static_cast<jsize>(units.size()));
}

void deliverOnEngineThread(std::function<void()> work) {
  Director& director = Director::instance();
  if (director.isEngineThread()) {
    work();
  } else {
    director.runOnEngineThread(std::move(work));
  }
}

bool clearPendingException(JNIEnv* env, const char* context) {
  if (!env || !env->ExceptionCheck()) return false;
  // The reference must be taken before the clear, after which the VM no longer reports the
  // exception. The clear must then come before FindClass, which may not run with one pending.
  jthrowable thrown = env->ExceptionOccurred();
  env->ExceptionClear();
  std::string what = "a Java exception";
  // The description needs calls of its own; any failure there is cleared too.
  if (thrown) {
    jclass objectClass = env->FindClass("java/lang/Object");
    jmethodID toString =
        objectClass ? env->GetMethodID(objectClass, "toString", "()Ljava/lang/String;") : nullptr;
    if (toString) {
      auto description = static_cast<jstring>(env->CallObjectMethod(thrown, toString));
      if (env->ExceptionCheck()) {
        env->ExceptionClear();
      } else if (description) {
        what = toUtf8(env, description);
        env->DeleteLocalRef(description);
      }
    } else if (env->ExceptionCheck()) {
      env->ExceptionClear();
    }
    if (objectClass) env->DeleteLocalRef(objectClass);
    env->DeleteLocalRef(thrown);
  }
  log("JNI: %s while %s (cleared)", what.c_str(), context ? context : "calling the host");
  return true;
}

}  // namespace engine::jni
