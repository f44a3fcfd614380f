// The one JNI_OnLoad of the library: the engine owns it, so the app never
// needs to know which VM it runs in.
#include "engine/base/Log.h"
#include "engine/jni/JniBridge.h"
#include "engine/jni/JniShim.h"

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
  engine::jni::setJavaVm(vm);
  engine::JniBridge::instance().useJavaVm();
  return JNI_VERSION_1_6;
}
