// The host's callbacks: static natives of com.oakenstage.jni.NativeHelper.
// JNI links them by name alone, so each parameter list here must match the
// Java declaration exactly; the integration test sends a distinct value
// through every argument to prove it. Each shim copies its arguments at once
// and calls the plain C++ function: directly on the engine thread, through
// the engine-thread queue from any other.
#include "app/HostCallbacks.h"
#include "engine/jni/JniShim.h"

using engine::jni::deliverOnEngineThread;
using engine::jni::toBool;
using engine::jni::toUtf8;

extern "C" {

// JNI looks for this exact exported name, so extern "C" is needed: a mangled C++ name would not be
// found and the Java call would throw UnsatisfiedLinkError. The env belongs to the calling thread
// and the jstrings are local references that end with this call, so the texts are turned into
// UTF-8 here, before the work is handed on.
JNIEXPORT void JNICALL Java_com_oakenstage_jni_NativeHelper_onRequestSuccess(
    JNIEnv* env, jclass, jlong handle, jlong requestId, jstring url, jstring tag, jstring body,
    jboolean flag) {
  RequestAnswer answer;
  // Handle and request id are both jlong, so swapping them still compiles; keep them in the order
  // Java declares.
  answer.handle = handle;
  answer.requestId = requestId;
  answer.url = toUtf8(env, url);
  answer.tag = toUtf8(env, tag);
  answer.body = toUtf8(env, body);
  answer.flag = toBool(flag);
  // Captured by value, because the queued call may run after this function has returned and its
  // locals are gone.
  deliverOnEngineThread([answer] { HostCallbacks::onRequestSuccess(answer); });
}

// A failure has no body argument, so answer.body keeps whatever RequestAnswer starts it with, and
// flag sits one place earlier than in onRequestSuccess.
JNIEXPORT void JNICALL Java_com_oakenstage_jni_NativeHelper_onRequestFailed(
    JNIEnv* env, jclass, jlong handle, jlong requestId, jstring url, jstring tag, jboolean flag) {
  RequestAnswer answer;
  answer.handle = handle;
  answer.requestId = requestId;
  answer.url = toUtf8(env, url);
  answer.tag = toUtf8(env, tag);
  answer.flag = toBool(flag);
  deliverOnEngineThread([answer] { HostCallbacks::onRequestFailed(answer); });
}

// With no arguments to copy, the plain function itself is handed over in place of a lambda.
JNIEXPORT void JNICALL Java_com_oakenstage_jni_NativeHelper_onAgreementConfirm(JNIEnv*, jclass) {
  deliverOnEngineThread(HostCallbacks::onAgreementConfirm);
}

// partText1 to digitalAudio are four jstrings in a row, and name and segment are two more. The
// compiler cannot notice two of them exchanged, so compare the order with the Java declaration
// after an edit.
JNIEXPORT void JNICALL Java_com_oakenstage_jni_NativeHelper_onSongPartSelected(
    JNIEnv* env, jclass, jint mode, jlong part, jstring partText1, jstring partText2,
    jstring partText3, jstring digitalAudio, jlong puId, jlong boutiqueCourseId, jstring name,
    jstring segment, jint versionCode) {
  SongPartPick pick;
  pick.mode = mode;
  pick.part = part;
  pick.partText1 = toUtf8(env, partText1);
  pick.partText2 = toUtf8(env, partText2);
  pick.partText3 = toUtf8(env, partText3);
  pick.digitalAudio = toUtf8(env, digitalAudio);
  pick.puId = puId;
  pick.boutiqueCourseId = boutiqueCourseId;
  pick.name = toUtf8(env, name);
  pick.segment = toUtf8(env, segment);
  pick.versionCode = versionCode;
  deliverOnEngineThread([pick] { HostCallbacks::onSongPartSelected(pick); });
}

// The unused parameters hold their places in the argument list. If unused1 were dropped here but
// kept in Java, the integers after it would move up by one: name would receive the value of
// unused4, and toUtf8 would take that integer for a string reference.
JNIEXPORT void JNICALL Java_com_oakenstage_jni_NativeHelper_onSongLibSelected(
    JNIEnv* env, jclass, jlong idSong, jstring digitalAudio, jlong puId, jlong boutiqueCourseId,
    jfloat unusedFloat, jint favorite, jint unused1, jint unused2, jint unused3, jint unused4,
    jstring name, jstring subName, jstring videoLink, jstring segment, jstring unusedText,
    jstring groupingTags, jint versionCode, jint challenge, jint difficulty) {
  SongLibPick pick;
  pick.idSong = idSong;
  pick.digitalAudio = toUtf8(env, digitalAudio);
  pick.puId = puId;
  pick.boutiqueCourseId = boutiqueCourseId;
  pick.unusedFloat = unusedFloat;
  pick.favorite = favorite;
  pick.unused1 = unused1;
  pick.unused2 = unused2;
  pick.unused3 = unused3;
  pick.unused4 = unused4;
  pick.name = toUtf8(env, name);
  pick.subName = toUtf8(env, subName);
  pick.videoLink = toUtf8(env, videoLink);
  pick.segment = toUtf8(env, segment);
  pick.unusedText = toUtf8(env, unusedText);
  pick.groupingTags = toUtf8(env, groupingTags);
  pick.versionCode = versionCode;
  pick.challenge = challenge;
  pick.difficulty = difficulty;
  deliverOnEngineThread([pick] { HostCallbacks::onSongLibSelected(pick); });
}

JNIEXPORT void JNICALL Java_com_oakenstage_jni_NativeHelper_onSettingEnd(JNIEnv*, jclass) {
  deliverOnEngineThread(HostCallbacks::onSettingEnd);
}

JNIEXPORT void JNICALL Java_com_oakenstage_jni_NativeHelper_showSkillLoading(JNIEnv*, jclass) {
  deliverOnEngineThread(HostCallbacks::showSkillLoading);
}

JNIEXPORT void JNICALL Java_com_oakenstage_jni_NativeHelper_onSystemConfigLoaded(JNIEnv*, jclass) {
  deliverOnEngineThread(HostCallbacks::onSystemConfigLoaded);
}

JNIEXPORT void JNICALL Java_com_oakenstage_jni_NativeHelper_onVideoGuideComplete(JNIEnv*, jclass) {
  deliverOnEngineThread(HostCallbacks::onVideoGuideComplete);
}

// Java reports the outcome by choosing between this native and onShareFail; neither carries a
// reason.
JNIEXPORT void JNICALL Java_com_oakenstage_jni_NativeHelper_onShareSuccess(JNIEnv*, jclass) {
  deliverOnEngineThread(HostCallbacks::onShareSuccess);
}

JNIEXPORT void JNICALL Java_com_oakenstage_jni_NativeHelper_onShareFail(JNIEnv*, jclass) {
  deliverOnEngineThread(HostCallbacks::onShareFail);
}

JNIEXPORT void JNICALL Java_com_oakenstage_jni_NativeHelper_onSongChallengeSummary(JNIEnv*,
                                                                                  jclass) {
  deliverOnEngineThread(HostCallbacks::onSongChallengeSummary);
}

}  // extern "C"
