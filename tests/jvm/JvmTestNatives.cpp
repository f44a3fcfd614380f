// Natives of the real-JVM integration test (tanvel.jvmtest.JvmHostTest). This
// small library links libtanvel.so and drives it from inside a native call,
// as the host's frame step does, so every host call goes through the real
// bridge into the Java host.
#include <jni.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <memory>

#include "app/HostCallbacks.h"
#include "app/PFHTTPRequest.h"
#include "app/PlatformUtils.h"
#include "engine/jni/JniBridge.h"
#include "engine/jni/JniShim.h"

namespace {

constexpr const char* kHost = PlatformUtils::kHostClass;

// A static method's name and its JNI descriptor. Both must match exactly for a lookup to succeed,
// so a changed parameter or return type counts as unresolved just like a changed name.
struct Row {
  const char* name;
  const char* signature;
};

// Every host method of the library's contract, as the contract writes them.
constexpr Row kHostMethods[] = {
    {"transToLessonHall", "(I)V"},
    {"transToSetting", "()V"},
    {"transToSongLib", "()V"},
    {"transToShop", "()V"},
    {"transToShortLink", "(Ljava/lang/String;)V"},
    {"transToLogin", "()V"},
    {"transToShareApp",
     "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"},
    {"onUmengEvent", "(Ljava/lang/String;Ljava/lang/String;)V"},
    {"onSongLibPlayEnd", "()V"},
    {"showToast", "(Ljava/lang/String;)V"},
    {"handleSimpleRecommendPW", "(Ljava/lang/String;I)V"},
    {"cancelSimpleRecommendPW", "()V"},
    {"hideLoadingHolder", "()V"},
    {"handleAgreement", "(Z)V"},
    {"onBoutiqueCourseEnd", "()V"},
    {"onSongChallengeSummaryEnd", "()V"},
    {"appClose", "()V"},
    {"onGuideStart", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"},
    {"getIsInReview", "()Z"},
    {"getAdTipsLoading", "()Ljava/lang/String;"},
    {"getSystemAds", "()Ljava/lang/String;"},
    {"getUserId", "()I"},
    {"getSystemConfigTips", "()Ljava/lang/String;"},
    {"getConfigGuide", "()Ljava/lang/String;"},
    {"homePageType", "()I"},
    {"setHomePageType", "(I)V"},
    {"isNoviceNo", "()Z"},
    {"isSkillOn", "()Z"},
    {"getCurrentTimbre", "()I"},
    {"getCurrentTuning", "()I"},
    {"getSongConfDefault", "()Ljava/lang/String;"},
    {"getUserCoin", "()I"},
    {"setUserCoin", "(I)V"},
    {"getLoginUserPortrait", "()I"},
    {"getLoginUserNickname", "()Ljava/lang/String;"},
    {"getEdgeTB", "()I"},
    {"startGetRequest", "(JLjava/lang/String;Ljava/lang/String;)J"},
    {"startPostRequest", "(JLjava/lang/String;Ljava/lang/String;Ljava/lang/String;)J"},
    {"setSoundVolume", "(IF)V"},
    {"setSoundPitch", "(IF)V"},
    {"stopSound", "(I)V"},
    {"pauseSoundAll", "()V"},
    {"resumeSoundAll", "()V"},
    {"playSimple", "(IFFZ)I"},
    {"getSoundLoadingProgressNecessary", "()I"},
    {"getSoundLoadingProgressAll", "()I"},
};

// The leading x keeps an empty text visible as a word of its own, so the fields after it do not
// shift. "A" becomes x41.
std::string hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out = "x";
  // The loop variable must be unsigned: a byte such as 0xE5 held in a signed char would be
  // negative, and its shift would give an index outside the digits.
  for (unsigned char c : bytes) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}

// %g drops trailing zeros, so 1.5 prints as 1.5 and 2.0 as 2. It keeps six significant digits,
// which is enough for short test values but not for long ones.
std::string num(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", value);
  return buffer;
}

// A float passed as it is matches this template better than the double overload and would print as
// 1.500000, so callers cast floats to double first. A bool comes out as 1 or 0.
template <class T>
std::string num(T value) {
  return std::to_string(value);
}

// The returned array is a local reference that belongs to the calling native method, which hands
// it straight back to Java.
jobjectArray toJavaArray(JNIEnv* env, const std::vector<std::string>& lines) {
  jclass stringClass = env->FindClass("java/lang/String");
  jobjectArray array = env->NewObjectArray(static_cast<jsize>(lines.size()), stringClass, nullptr);
  for (size_t i = 0; i < lines.size(); ++i) {
    jstring line = engine::jni::toJava(env, lines[i]);
    env->SetObjectArrayElement(array, static_cast<jsize>(i), line);
    // Each line's reference is dropped once the array holds the string, so a long list does not
    // fill the VM's table of local references.
    env->DeleteLocalRef(line);
  }
  env->DeleteLocalRef(stringClass);
  return array;
}

// Copies the bytes without any text conversion, so what Java encoded reaches the library
// unchanged. A null array gives an empty string.
std::string fromBytes(JNIEnv* env, jbyteArray bytes) {
  if (!bytes) return std::string();
  const jsize length = env->GetArrayLength(bytes);
  std::string text(static_cast<size_t>(length), '\0');
  env->GetByteArrayRegion(bytes, 0, length, reinterpret_cast<jbyte*>(text.data()));
  return text;
}

// The counterpart of fromBytes: the library's bytes go back to Java as they are, and Java does the
// decoding.
jbyteArray toBytes(JNIEnv* env, const std::string& text) {
  jbyteArray bytes = env->NewByteArray(static_cast<jsize>(text.size()));
  env->SetByteArrayRegion(bytes, 0, static_cast<jsize>(text.size()),
                          reinterpret_cast<const jbyte*>(text.data()));
  return bytes;
}

// Keeps a call that gave no result apart from one that returned zero: an empty optional reads
// "missing", a zero reads "0".
template <class T>
std::string orMissing(const std::optional<T>& value) {
  return value ? num(*value) : "missing";
}

// Renders every callback with all of its arguments, texts as hex bytes, so
// the Java side can check each position.
class RecordingSink : public HostCallbackSink {
 public:
  // Holds one line per callback in order of arrival. The lines pile up until takeCallbacks copies
  // and clears them.
  std::vector<std::string> records;

  void onRequestSuccess(const RequestAnswer& a) override {
    add({"onRequestSuccess", num(a.handle), num(a.requestId), hex(a.url), hex(a.tag), hex(a.body),
         a.flag ? "true" : "false"});
  }
  void onRequestFailed(const RequestAnswer& a) override {
    add({"onRequestFailed", num(a.handle), num(a.requestId), hex(a.url), hex(a.tag),
         a.flag ? "true" : "false"});
  }
  void onAgreementConfirm() override { add({"onAgreementConfirm"}); }
  void onSongPartSelected(const SongPartPick& p) override {
    add({"onSongPartSelected", num(p.mode), num(p.part), hex(p.partText1), hex(p.partText2),
         hex(p.partText3), hex(p.digitalAudio), num(p.puId), num(p.boutiqueCourseId), hex(p.name),
         hex(p.segment), num(p.versionCode)});
  }
  // The word order here is what the Java side compares against, so adding, dropping or moving a
  // field means changing the expected lines there too. The float goes through double to get the
  // short %g form.
  void onSongLibSelected(const SongLibPick& p) override {
    add({"onSongLibSelected", num(p.idSong), hex(p.digitalAudio), num(p.puId),
         num(p.boutiqueCourseId), num(static_cast<double>(p.unusedFloat)), num(p.favorite),
         num(p.unused1), num(p.unused2), num(p.unused3), num(p.unused4), hex(p.name),
         hex(p.subName), hex(p.videoLink), hex(p.segment), hex(p.unusedText),
         hex(p.groupingTags), num(p.versionCode), num(p.challenge), num(p.difficulty)});
  }
  void onSettingEnd() override { add({"onSettingEnd"}); }
  void showSkillLoading() override { add({"showSkillLoading"}); }
  void onSystemConfigLoaded() override { add({"onSystemConfigLoaded"}); }
  void onVideoGuideComplete() override { add({"onVideoGuideComplete"}); }
  void onShareSuccess() override { add({"onShareSuccess"}); }
  void onShareFail() override { add({"onShareFail"}); }
  void onSongChallengeSummary() override { add({"onSongChallengeSummary"}); }

 private:
  // Joins the words with single spaces. Hex texts contain no space and are never empty, so
  // splitting a line at spaces gives back each argument at its position.
  void add(const std::vector<std::string>& words) {
    std::string line;
    for (const std::string& word : words) line += (line.empty() ? "" : " ") + word;
    records.push_back(line);
  }
};

// A function-local static stays alive after the native call that installs it returns, so the
// pointer given to HostCallbacks remains valid for callbacks in later calls.
RecordingSink& recorder() {
  static RecordingSink sink;
  return sink;
}

engine::JniBridge& bridge() { return engine::JniBridge::instance(); }

// One live request of the library's request layer and what its answer did.
class OutcomeDelegate : public PFHTTPRequestDelegate {
 public:
  // Only the kind of the parsed document is kept, since an array is enough to show that the answer
  // went through the parser. A later answer would overwrite an earlier one.
  void pfRequestDidFinished(PFHTTPRequestImpl*, const rapidjson::Document& document, const std::string&) override {
    outcome = document.IsArray() ? "finished array" : "finished other";
  }
  void pfRequestDidFailed(PFHTTPRequestImpl*, const std::string&) override { outcome = "failed"; }
  std::string outcome = "none";
};

// The request is given this object's address and outlives the native call that opens it, so the
// delegate cannot be a local there.
OutcomeDelegate& outcomeDelegate() {
  static OutcomeDelegate delegate;
  return delegate;
}

// Holds the single open request between openRequest and closeRequest, which are separate native
// calls. It is null before the first open and after a close.
std::unique_ptr<PFHTTPRequest>& liveRequest() {
  static std::unique_ptr<PFHTTPRequest> request;
  return request;
}

}  // namespace

extern "C" {

// Looks up each listed method without calling it and returns name plus descriptor for those the
// class lacks. An empty array means the whole list resolved.
JNIEXPORT jobjectArray JNICALL Java_tanvel_jvmtest_JvmHostTest_unresolvedHostMethods(JNIEnv* env,
                                                                                    jclass) {
  std::vector<std::string> unresolved;
  jclass host = env->FindClass(kHost);
  if (!host) {
    // A failed FindClass leaves an exception pending, and building the result array needs further
    // JNI calls, so the exception has to be cleared first.
    env->ExceptionClear();
    return toJavaArray(env, {"class " + std::string(kHost)});
  }
  for (const Row& row : kHostMethods) {
    if (!env->GetStaticMethodID(host, row.name, row.signature)) {
      // A failed lookup also throws. Clearing the exception here lets the loop go on and report
      // every unresolved method instead of stopping at the first.
      env->ExceptionClear();
      unresolved.push_back(std::string(row.name) + row.signature);
    }
  }
  env->DeleteLocalRef(host);
  return toJavaArray(env, unresolved);
}

// Every operation once, with distinct arguments; getter results come back.
JNIEXPORT jobjectArray JNICALL Java_tanvel_jvmtest_JvmHostTest_callEveryOperation(JNIEnv* env,
                                                                                 jclass) {
  PlatformUtils& p = *PlatformUtils::getInstance();
  std::vector<std::string> results;
  p.transToLessonHall(0);
  p.transToSetting();
  p.transToSongLib();
  p.transToShop();
  p.transToShortLink("http://127.0.0.1:18080/web/tasks/challenge");
  p.transToLogin();
  p.transToShareApp("link", "", "message", "title", "picture");
  p.onUmengEvent("SongsTool", "fold");
  p.onSongLibPlayEnd();
  p.showToast("toast");
  p.handleSimpleRecommendPW("SONG", 42);
  p.cancelSimpleRecommendPW();
  p.hideLoadingHolder();
  p.handleAgreement(true);
  p.onBoutiqueCourseEnd();
  p.onSongChallengeSummaryEnd();
  p.appClose();
  p.onGuideStart("video", "image", "title", "detail");
  p.postFavor(42, 1);
  results.push_back("getIsConfigSynced=" + num(p.getIsConfigSynced()));
  results.push_back("getIsInReview=" + num(p.getIsInReview()));
  results.push_back("getAdTipsLoading=" + hex(p.getAdTipsLoading()));
  results.push_back("getSystemAds=" + hex(p.getSystemAds()));
  results.push_back("getUserId=" + num(p.getUserId()));
  results.push_back("getSystemConfigTips=" + hex(p.getSystemConfigTips()));
  results.push_back("getConfigGuide=" + hex(p.getConfigGuide()));
  results.push_back("homePageType=" + num(p.homePageType()));
  // Set after homePageType has been read, so the result above shows the host's own value and not
  // this 1. setUserCoin below follows getUserCoin for the same reason.
  p.setHomePageType(1);
  results.push_back("isNoviceNo=" + num(p.isNoviceNo()));
  results.push_back("isSkillOn=" + num(p.isSkillOn()));
  results.push_back("getCurrentTimbre=" + num(p.getCurrentTimbre()));
  results.push_back("getCurrentTuning=" + num(p.getCurrentTuning()));
  results.push_back("getSongConfDefault=" + hex(p.getSongConfDefault()));
  results.push_back("getUserCoin=" + num(p.getUserCoin()));
  p.setUserCoin(381);
  results.push_back("getLoginUserPortrait=" + num(p.getLoginUserPortrait()));
  results.push_back("getLoginUserNickname=" + hex(p.getLoginUserNickname()));
  results.push_back("getUnsafeHeight=" + num(static_cast<double>(p.getUnsafeHeight())));

  // The request layer and the voice engine call theirs through the bridge.
  const int64_t handleGet = 7;
  const int64_t handlePost = 8;
  results.push_back("startGetRequest=" +
                    orMissing(bridge().callStaticLong(kHost, "startGetRequest",
                                                      "(JLjava/lang/String;Ljava/lang/String;)J",
                                                      {handleGet, "http://127.0.0.1:18080/song?id=42",
                                                       "TAG_SONG"})));
  results.push_back(
      "startPostRequest=" +
      orMissing(bridge().callStaticLong(
          kHost, "startPostRequest", "(JLjava/lang/String;Ljava/lang/String;Ljava/lang/String;)J",
          {handlePost, "http://127.0.0.1:18080/song/challenge/enter", "challengeEnter",
           "{\"props\":[],\"userId\":1001}"})));
  // The two floats differ from each other and the flag is true, so swapped or dropped arguments
  // would show on the Java side.
  results.push_back("playSimple=" + orMissing(bridge().callStaticInt(
                                        kHost, "playSimple", "(IFFZ)I", {3, 1.25f, 0.75f, true})));
  // Both calls name sound 1 but carry different values, 0.5 and 1.5, so a volume that arrived as a
  // pitch would be noticed.
  bridge().callStaticVoid(kHost, "setSoundVolume", "(IF)V", {1, 0.5f});
  bridge().callStaticVoid(kHost, "setSoundPitch", "(IF)V", {1, 1.5f});
  bridge().callStaticVoid(kHost, "stopSound", "(I)V", {1});
  bridge().callStaticVoid(kHost, "pauseSoundAll", "()V");
  bridge().callStaticVoid(kHost, "resumeSoundAll", "()V");
  results.push_back("getSoundLoadingProgressNecessary=" +
                    orMissing(bridge().callStaticInt(kHost, "getSoundLoadingProgressNecessary", "()I")));
  results.push_back("getSoundLoadingProgressAll=" +
                    orMissing(bridge().callStaticInt(kHost, "getSoundLoadingProgressAll", "()I")));
  return toJavaArray(env, results);
}

// The getters and starts that a reduced or throwing host lacks.
JNIEXPORT jobjectArray JNICALL Java_tanvel_jvmtest_JvmHostTest_probeDefaults(JNIEnv* env, jclass) {
  PlatformUtils& p = *PlatformUtils::getInstance();
  // A void call has no result to report. It comes first, so the getters after it also show that a
  // failed call does not disturb the next ones.
  p.showToast("nobody shows this");
  // The elements of a braced list are evaluated from left to right, so the host is called in the
  // order written here.
  std::vector<std::string> results = {
      "getUserId=" + num(p.getUserId()),
      "isSkillOn=" + num(p.isSkillOn()),
      "startGetRequest=" +
          orMissing(bridge().callStaticLong(kHost, "startGetRequest",
                                            "(JLjava/lang/String;Ljava/lang/String;)J",
                                            {int64_t{9}, "http://127.0.0.1:18080/song", "TAG"})),
      "playSimple=" +
          orMissing(bridge().callStaticInt(kHost, "playSimple", "(IFFZ)I", {0, 1.0f, 1.0f, false})),
      "getCurrentTuning=" + num(p.getCurrentTuning()),
  };
  return toJavaArray(env, results);
}

JNIEXPORT jlong JNICALL Java_tanvel_jvmtest_JvmHostTest_startGet(JNIEnv* env, jclass, jlong handle,
                                                              jstring url, jstring tag) {
  const auto id = bridge().callStaticLong(kHost, "startGetRequest",
                                          "(JLjava/lang/String;Ljava/lang/String;)J",
                                          {int64_t{handle}, engine::jni::toUtf8(env, url),
                                           engine::jni::toUtf8(env, tag)});
  // A call without a result comes back as -999, so Java can tell it from an id that the host
  // returned.
  return id.value_or(-999);
}

// A thread the VM does not know has no environment: the bridge must not
// attach it, and the call counts as missing.
JNIEXPORT jint JNICALL Java_tanvel_jvmtest_JvmHostTest_userIdFromOtherThread(JNIEnv*, jclass) {
  jint userId = 0;
  // The thread writes into this function's local variable, so the join has to come before the
  // return: it keeps the reference valid and makes the written value visible here.
  std::thread other([&userId] { userId = PlatformUtils::getInstance()->getUserId(); });
  other.join();
  return userId;
}

// Takes the text as raw bytes and not as a jstring, so the only string conversion on the way to
// the host is the one the library makes itself.
JNIEXPORT void JNICALL Java_tanvel_jvmtest_JvmHostTest_showToast(JNIEnv* env, jclass,
                                                               jbyteArray utf8) {
  PlatformUtils::getInstance()->showToast(fromBytes(env, utf8));
}

// Hands the nickname back as bytes for the same reason: Java sees exactly what the library holds
// after its own conversion from the host's string.
JNIEXPORT jbyteArray JNICALL Java_tanvel_jvmtest_JvmHostTest_nickname(JNIEnv* env, jclass) {
  return toBytes(env, PlatformUtils::getInstance()->getLoginUserNickname());
}

// Many host calls inside one native call, as a long frame makes them.
JNIEXPORT jint JNICALL Java_tanvel_jvmtest_JvmHostTest_manyCalls(JNIEnv*, jclass, jint count) {
  PlatformUtils& p = *PlatformUtils::getInstance();
  jint done = 0;
  for (jint i = 0; i < count; ++i) {
    // Local references last until the native method returns, so any that a call left behind would
    // add up over the rounds of this one call.
    p.onUmengEvent("HomeEnter", "");
    if (!p.getLoginUserNickname().empty() && p.getUserId() > 0) ++done;
  }
  return done;
}

// Sends the library's callbacks to the recorder from here on. Lines recorded earlier are kept, so
// a test that wants a fresh start takes them first.
JNIEXPORT void JNICALL Java_tanvel_jvmtest_JvmHostTest_recordCallbacks(JNIEnv*, jclass) {
  HostCallbacks::setSink(&recorder());
}

JNIEXPORT jobjectArray JNICALL Java_tanvel_jvmtest_JvmHostTest_takeCallbacks(JNIEnv* env, jclass) {
  // The lines are copied into the Java array before the clear, so each one is handed over once and
  // the next take starts empty.
  jobjectArray array = toJavaArray(env, recorder().records);
  recorder().records.clear();
  return array;
}

// Starts a GET through the request layer; returns its handle and host id.
JNIEXPORT jlongArray JNICALL Java_tanvel_jvmtest_JvmHostTest_openRequest(JNIEnv* env, jclass, jstring url) {
  // Reset before the request starts, so an outcome left by an earlier request cannot be taken for
  // this one's.
  outcomeDelegate().outcome = "none";
  // The new request is built before the assignment destroys one that is still open, so opening
  // twice leaves only the second.
  liveRequest() = std::make_unique<PFHTTPRequest>(&outcomeDelegate(), "TAG_DEPTH");
  liveRequest()->startGetRequest(engine::jni::toUtf8(env, url), true);
  // The cast is unchecked and relies on the request using the Android implementation, which is the
  // class that offers both ids.
  auto* impl = static_cast<PFHTTPRequestImplAndroid*>(liveRequest()->getImpl());
  // The order is part of the contract with Java: the library's handle first, the host's request id
  // second.
  const jlong ids[] = {impl->getHandle(), impl->getHostRequestId()};
  jlongArray array = env->NewLongArray(2);
  env->SetLongArrayRegion(array, 0, 2, ids);
  return array;
}

// What the answer did, and the request closed.
JNIEXPORT jstring JNICALL Java_tanvel_jvmtest_JvmHostTest_closeRequest(JNIEnv* env, jclass) {
  // Destroys the request, and does nothing if none is open. The outcome lives in the delegate, so
  // it can still be read afterwards and stays "none" when no answer has come.
  liveRequest().reset();
  return env->NewStringUTF(outcomeDelegate().outcome.c_str());
}

}  // extern "C"
