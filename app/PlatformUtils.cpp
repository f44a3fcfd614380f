/*
 * Calls to the Java host go through four helpers, one for each result kind: void, bool, int and
 * text. A member supplies the Java method name, and for void calls also the JNI signature and
 * arguments; the helper adds the host class, and the getters' helpers turn a missing answer into a
 * default. A misspelt name therefore still compiles and shows up as a call without effect or as a
 * default value. The edge inset is the one state kept here: launch derives it from getUnsafeHeight
 * and stores it with setEdgeTB before layouts read it.
 */
#include "app/PlatformUtils.h"

#include "engine/jni/JniBridge.h"

namespace {

constexpr const char* kNoArgs = "()V";
constexpr const char* kText = "(Ljava/lang/String;)V";
constexpr const char* kTextResult = "()Ljava/lang/String;";

// Defaults when the host lacks a getter. The technique switch is the only
// boolean that defaults to true.
constexpr bool kConfigSyncedAlways = true;
constexpr bool kInReviewDefault = false;
// With -1 a caller can tell a missing getter from a host that answers 0.
constexpr int kUserIdDefault = -1;
constexpr int kHomePageTypeDefault = 0;
constexpr bool kNoviceNoDefault = false;
constexpr bool kSkillOnDefault = true;
constexpr int kTimbreDefault = 0;
constexpr int kTuningDefault = 0;
constexpr int kUserCoinDefault = 0;
constexpr int kPortraitDefault = 0;
constexpr int kUnsafeHeightDefault = 0;

engine::JniBridge& bridge() { return engine::JniBridge::instance(); }

// The values in args must match the signature in number, order and type; the empty default goes
// with "()V".
void callVoid(const char* name, const char* signature, const engine::JniArgs& args = {}) {
  bridge().callStaticVoid(PlatformUtils::kHostClass, name, signature, args);
}

bool callBool(const char* name, bool fallback) {
  // The fallback applies when the bridge returns no value; a real answer of false is kept. For
  // isSkillOn, a host without the method gives true, while one that answers false gives false.
  return bridge().callStaticBool(PlatformUtils::kHostClass, name, "()Z").value_or(fallback);
}

int callInt(const char* name, int fallback) {
  return bridge().callStaticInt(PlatformUtils::kHostClass, name, "()I").value_or(fallback);
}

std::string callText(const char* name) {
  // A missing method and a host that returns empty text look the same to the caller.
  return bridge().callStaticString(PlatformUtils::kHostClass, name, kTextResult).value_or("");
}

}  // namespace

PlatformUtils* PlatformUtils::getInstance() {
  // Created at the first call and held by pointer, so no destructor runs at exit and the
  // destructors of other statics can still use it.
  static PlatformUtils* instance = new PlatformUtils();
  return instance;
}

void PlatformUtils::transToLessonHall(int page) { callVoid("transToLessonHall", "(I)V", {page}); }
void PlatformUtils::transToSetting() { callVoid("transToSetting", kNoArgs); }
void PlatformUtils::transToSongLib() { callVoid("transToSongLib", kNoArgs); }
void PlatformUtils::transToShop() { callVoid("transToShop", kNoArgs); }
void PlatformUtils::transToShortLink(const std::string& link) {
  callVoid("transToShortLink", kText, {link});
}
void PlatformUtils::transToLogin() { callVoid("transToLogin", kNoArgs); }

void PlatformUtils::transToShareApp(const std::string& link, const std::string& second,
                                    const std::string& message, const std::string& title,
                                    const std::string& pictureUrl) {
  // The two literals join into one signature with five strings, four and one, matching the five
  // values below in order.
  callVoid("transToShareApp",
           "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;"
           "Ljava/lang/String;)V",
           {link, second, message, title, pictureUrl});
}

void PlatformUtils::onUmengEvent(const std::string& name, const std::string& value) {
  callVoid("onUmengEvent", "(Ljava/lang/String;Ljava/lang/String;)V", {name, value});
}

void PlatformUtils::onSongLibPlayEnd() { callVoid("onSongLibPlayEnd", kNoArgs); }
void PlatformUtils::showToast(const std::string& text) { callVoid("showToast", kText, {text}); }

void PlatformUtils::handleSimpleRecommendPW(const std::string& kind, int id) {
  callVoid("handleSimpleRecommendPW", "(Ljava/lang/String;I)V", {kind, id});
}

void PlatformUtils::cancelSimpleRecommendPW() { callVoid("cancelSimpleRecommendPW", kNoArgs); }
void PlatformUtils::hideLoadingHolder() { callVoid("hideLoadingHolder", kNoArgs); }
void PlatformUtils::handleAgreement(bool show) { callVoid("handleAgreement", "(Z)V", {show}); }
void PlatformUtils::onBoutiqueCourseEnd() { callVoid("onBoutiqueCourseEnd", kNoArgs); }
void PlatformUtils::onSongChallengeSummaryEnd() { callVoid("onSongChallengeSummaryEnd", kNoArgs); }
void PlatformUtils::appClose() { callVoid("appClose", kNoArgs); }

void PlatformUtils::onGuideStart(const std::string& video, const std::string& image,
                                 const std::string& title, const std::string& detail) {
  callVoid("onGuideStart",
           "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
           {video, image, title, detail});
}

void PlatformUtils::postFavor(int /*songId*/, int /*on*/) {}

bool PlatformUtils::getIsConfigSynced() { return kConfigSyncedAlways; }
bool PlatformUtils::getIsInReview() { return callBool("getIsInReview", kInReviewDefault); }
std::string PlatformUtils::getAdTipsLoading() { return callText("getAdTipsLoading"); }
std::string PlatformUtils::getSystemAds() { return callText("getSystemAds"); }
int PlatformUtils::getUserId() { return callInt("getUserId", kUserIdDefault); }
std::string PlatformUtils::getSystemConfigTips() { return callText("getSystemConfigTips"); }
std::string PlatformUtils::getConfigGuide() { return callText("getConfigGuide"); }
int PlatformUtils::homePageType() { return callInt("homePageType", kHomePageTypeDefault); }
// Nothing is kept on this side: the next homePageType asks the host again, so with a host that
// lacks both methods, setting 2 still reads back as 0.
void PlatformUtils::setHomePageType(int type) { callVoid("setHomePageType", "(I)V", {type}); }
bool PlatformUtils::isNoviceNo() { return callBool("isNoviceNo", kNoviceNoDefault); }
bool PlatformUtils::isSkillOn() { return callBool("isSkillOn", kSkillOnDefault); }
int PlatformUtils::getCurrentTimbre() { return callInt("getCurrentTimbre", kTimbreDefault); }
int PlatformUtils::getCurrentTuning() { return callInt("getCurrentTuning", kTuningDefault); }
std::string PlatformUtils::getSongConfDefault() { return callText("getSongConfDefault"); }
int PlatformUtils::getUserCoin() { return callInt("getUserCoin", kUserCoinDefault); }
void PlatformUtils::setUserCoin(int coins) { callVoid("setUserCoin", "(I)V", {coins}); }
int PlatformUtils::getLoginUserPortrait() {
  return callInt("getLoginUserPortrait", kPortraitDefault);
}
std::string PlatformUtils::getLoginUserNickname() { return callText("getLoginUserNickname"); }

// Returns device pixels, which launch scales to design units before storing them: a height of 90
// on a frame 1080 wide becomes 90 * 0.8 * 720 / 1080 = 48.
float PlatformUtils::getUnsafeHeight() {
  // The C++ getEdgeTB is the stored inset; only this one asks the host.
  return static_cast<float>(callInt("getEdgeTB", kUnsafeHeightDefault));
}

// Stored as given, without a range check; until the first call getEdgeTB returns 0.
void PlatformUtils::setEdgeTB(float inset) { edgeTB_ = inset; }
float PlatformUtils::getEdgeTB() const { return edgeTB_; }
void PlatformUtils::startConfigSynced() {}
void PlatformUtils::resetForTests() { edgeTB_ = 0.0f; }
