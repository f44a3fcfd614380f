// The one JNI_OnLoad of the library: the engine owns it, so the app never
// needs to know which VM it runs in. It keeps the VM for the bridge and
// registers the engine's entry points on the engine's own Java class.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/jni/JniBridge.h"
#include "engine/jni/JniShim.h"
#include "engine/platform/DeploymentSettings.h"
#include "engine/platform/Entry.h"
#include "engine/platform/HeldLog.h"

#ifndef TANVEL_ENGINE_NATIVE_CLASS
#error "TANVEL_ENGINE_NATIVE_CLASS comes from the build (engine/CMakeLists.txt)"
#endif

namespace {

// The Java strings are local references that end with this native call, so the engine is given
// UTF-8 copies. A null string arrives as "".
void JNICALL nativeStart(JNIEnv* env, jclass, jint frameWidth, jint frameHeight, jstring assetRoot,
                         jstring writablePath) {
  engine::entry::start(frameWidth, frameHeight, engine::jni::toUtf8(env, assetRoot),
                       engine::jni::toUtf8(env, writablePath));
}

void JNICALL nativeStep(JNIEnv*, jclass, jfloat dt) { engine::entry::step(dt); }

// The three arrays are parallel: ids {4, 9}, xs {10, 50} and ys {20, 60} describe touch 4 at (10,
// 20) and touch 9 at (50, 60). The whole batch is dropped when they do not line up.
void JNICALL nativeTouches(JNIEnv* env, jclass, jint phase, jintArray ids, jfloatArray xs,
                           jfloatArray ys) {
  // Must come before GetArrayLength, which does not accept a null array.
  if (!ids || !xs || !ys) {
    engine::log("EngineNative.touches: null array ignored");
    return;
  }
  const jsize count = env->GetArrayLength(ids);
  if (env->GetArrayLength(xs) != count || env->GetArrayLength(ys) != count) {
    engine::log("EngineNative.touches: arrays of different lengths ignored");
    return;
  }
  std::vector<int> touchIds(static_cast<size_t>(count));
  std::vector<float> touchXs(static_cast<size_t>(count));
  std::vector<float> touchYs(static_cast<size_t>(count));
  // The ids are read as jint, the type the VM writes, and converted to int below, so the code does
  // not depend on the two being the same type.
  std::vector<jint> rawIds(static_cast<size_t>(count));
  env->GetIntArrayRegion(ids, 0, count, rawIds.data());
  env->GetFloatArrayRegion(xs, 0, count, touchXs.data());
  env->GetFloatArrayRegion(ys, 0, count, touchYs.data());
  // One check covers all three reads. If any of them raised an exception the buffers may be
  // incomplete, so no touches are passed on.
  if (engine::jni::clearPendingException(env, "reading touches")) return;
  std::copy(rawIds.begin(), rawIds.end(), touchIds.begin());
  engine::entry::touches(phase, touchIds, touchXs, touchYs);
}

void JNICALL nativeKey(JNIEnv*, jclass, jint code, jboolean pressed) {
  engine::entry::key(code, engine::jni::toBool(pressed));
}

void JNICALL nativeBackground(JNIEnv*, jclass) { engine::entry::background(); }
void JNICALL nativeForeground(JNIEnv*, jclass) { engine::entry::foreground(); }
void JNICALL nativeStop(JNIEnv*, jclass) { engine::entry::stop(); }

// The host hands an int[] of width x height; the frame is drawn straight into
// it, so no pixel is copied twice.
jboolean JNICALL nativeDrawFrame(JNIEnv* env, jclass, jintArray argb, jint width, jint height) {
  // Null and size are tested before the length is read. The product is taken in 64 bits: 65536 x
  // 65536 would wrap to 0 in 32 bits and match an empty array, but here it is 4294967296 and
  // matches none.
  if (!argb || width <= 0 || height <= 0 ||
      env->GetArrayLength(argb) != static_cast<jlong>(width) * height) {
    engine::log("EngineNative.drawFrame: the array does not hold %dx%d pixels", width, height);
    return JNI_FALSE;
  }
  // The VM may give a direct pointer or a copy of the array, so pixels must go back through the
  // release below on either outcome.
  jint* pixels = env->GetIntArrayElements(argb, nullptr);
  if (!pixels) {
    engine::jni::clearPendingException(env, "pinning the frame");
    return JNI_FALSE;
  }
  const bool drawn = engine::entry::drawFrame(reinterpret_cast<uint32_t*>(pixels), width, height);
  // Mode 0 writes a possible copy back to the Java array and frees it; JNI_ABORT frees it without
  // writing back, as there is no new frame to show. With a direct pointer, anything already drawn
  // stays in the array.
  env->ReleaseIntArrayElements(argb, pixels, drawn ? 0 : JNI_ABORT);
  return drawn ? JNI_TRUE : JNI_FALSE;
}

void JNICALL nativeHoldLog(JNIEnv*, jclass) { engine::entry::holdLog(); }

// Returns null when the array itself cannot be made. When a single line cannot be made the loop
// stops, and that element and the ones after it stay null.
jobjectArray JNICALL nativeTakeLog(JNIEnv* env, jclass) {
  const std::vector<std::string> lines = engine::entry::takeLog();
  jclass stringClass = env->FindClass("java/lang/String");
  if (engine::jni::clearPendingException(env, "looking up String") || !stringClass) return nullptr;
  jobjectArray out = env->NewObjectArray(static_cast<jsize>(lines.size()), stringClass, nullptr);
  // The array keeps its own hold on the element class, so this reference is no longer needed.
  env->DeleteLocalRef(stringClass);
  if (engine::jni::clearPendingException(env, "making the log array") || !out) return nullptr;
  for (size_t i = 0; i < lines.size(); ++i) {
    jstring line = engine::jni::toJava(env, lines[i]);
    if (engine::jni::clearPendingException(env, "making a log line") || !line) break;
    env->SetObjectArrayElement(out, static_cast<jsize>(i), line);
    // Released on each pass, so a log of 5000 lines holds one line reference at a time instead of
    // filling the VM's local reference table.
    env->DeleteLocalRef(line);
  }
  return out;
}

void JNICALL nativeSetting(JNIEnv* env, jclass, jstring name, jstring value) {
  engine::setDeploymentSetting(engine::jni::toUtf8(env, name), engine::jni::toUtf8(env, value));
}

// Each entry ties a Java method name and descriptor to its function. The descriptor must agree
// with the C++ parameters after the environment and class: "([III)Z" is an int array and two ints
// returning boolean, as in nativeDrawFrame. The VM cannot check the function pointer, so change
// both sides together.
const JNINativeMethod kEntryNatives[] = {
    {const_cast<char*>("start"), const_cast<char*>("(IILjava/lang/String;Ljava/lang/String;)V"),
     reinterpret_cast<void*>(nativeStart)},
    {const_cast<char*>("step"), const_cast<char*>("(F)V"), reinterpret_cast<void*>(nativeStep)},
    {const_cast<char*>("touches"), const_cast<char*>("(I[I[F[F)V"),
     reinterpret_cast<void*>(nativeTouches)},
    {const_cast<char*>("key"), const_cast<char*>("(IZ)V"), reinterpret_cast<void*>(nativeKey)},
    {const_cast<char*>("background"), const_cast<char*>("()V"),
     reinterpret_cast<void*>(nativeBackground)},
    {const_cast<char*>("foreground"), const_cast<char*>("()V"),
     reinterpret_cast<void*>(nativeForeground)},
    {const_cast<char*>("stop"), const_cast<char*>("()V"), reinterpret_cast<void*>(nativeStop)},
    {const_cast<char*>("drawFrame"), const_cast<char*>("([III)Z"),
     reinterpret_cast<void*>(nativeDrawFrame)},
    {const_cast<char*>("holdLog"), const_cast<char*>("()V"), reinterpret_cast<void*>(nativeHoldLog)},
    {const_cast<char*>("takeLog"), const_cast<char*>("()[Ljava/lang/String;"),
     reinterpret_cast<void*>(nativeTakeLog)},
    {const_cast<char*>("setting"), const_cast<char*>("(Ljava/lang/String;Ljava/lang/String;)V"),
     reinterpret_cast<void*>(nativeSetting)},
};

// A VM without the engine's class (a host that only answers calls) still gets
// a working bridge; it just cannot drive frames.
void registerEntryNatives(JNIEnv* env) {
  // During JNI_OnLoad, FindClass searches with the loader of the class that loaded the library, so
  // an app's own class can be found here.
  jclass engineClass = env->FindClass(TANVEL_ENGINE_NATIVE_CLASS);
  if (engine::jni::clearPendingException(env, "looking up the engine's entry class") ||
      !engineClass) {
    engine::log("JNI_OnLoad: no class %s; the engine's entry points stay unregistered",
                TANVEL_ENGINE_NATIVE_CLASS);
    return;
  }
  const jint count = static_cast<jint>(sizeof kEntryNatives / sizeof kEntryNatives[0]);
  if (env->RegisterNatives(engineClass, kEntryNatives, count) != JNI_OK) {
    // A name or descriptor that the Java class does not declare leaves an exception pending. It is
    // cleared so that loading the library still succeeds.
    engine::jni::clearPendingException(env, "registering the engine's entry points");
    engine::log("JNI_OnLoad: could not register the entry points on %s", TANVEL_ENGINE_NATIVE_CLASS);
  }
  env->DeleteLocalRef(engineClass);
}

}  // namespace

// The VM calls this once while loading the library. It keeps the VM first, because the JVM backend
// asks for it on every call. The returned version is the one the JVM backend also requests, and it
// is returned even when no entry points were registered.
extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
  engine::jni::setJavaVm(vm);
  engine::JniBridge::instance().useJavaVm();
  JNIEnv* env = nullptr;
  if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) == JNI_OK && env) {
    registerEntryNatives(env);
  }
  return JNI_VERSION_1_6;
}
