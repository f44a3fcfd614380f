#pragma once

// For the bridge and the exported native shims only: JNI types stop here.
#include <jni.h>

#include <functional>
#include <string>

namespace engine::jni {

// The VM kept by JNI_OnLoad; null before the library was loaded by a JVM.
JavaVM* javaVm();
void setJavaVm(JavaVM* vm);

// A Java string as UTF-8 (our own conversion); a null string reads as "".
std::string toUtf8(JNIEnv* env, jstring text);

// A new local Java string from the UTF-8 bytes up to the first NUL; invalid
// bytes become U+FFFD. Null only when the VM is out of memory (an exception is
// then pending).
jstring toJava(JNIEnv* env, const std::string& text);

inline bool toBool(jboolean value) { return value != JNI_FALSE; }

// For a callback's work once its arguments are copied: runs it at once on the
// engine thread; from any other thread it waits in the engine-thread queue
// and runs at the next frame.
void deliverOnEngineThread(std::function<void()> work);

// When a Java exception is pending: logs it with the context, clears it and
// returns true. Native code never returns to the VM or makes another call
// with one pending.
bool clearPendingException(JNIEnv* env, const char* context);

}  // namespace engine::jni
