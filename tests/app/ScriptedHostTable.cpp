/*
 * Describes the host class that PlatformUtils talks to as a table, and installs that table in a
 * scripted host for tests. Methods first get fixed default answers; those that start requests or
 * play sounds then get counters, so that each start yields a usable id. Tests normally take a
 * ready host, run the code and read back the recorded calls, either directly or as short text
 * lines.
 */
#include "tests/app/ScriptedHostTable.h"

#include <memory>

#include "app/PlatformUtils.h"
#include "engine/jni/JniBridge.h"

namespace tanvel::testing {

using engine::JniArg;

// Methods whose signature ends in V have no default, since they return nothing; the others carry
// one of the returned type. Most getter defaults equal what PlatformUtils falls back to, so a test
// must script another value to prove that the host was asked.
const std::vector<HostMethodRow>& hostMethodTable() {
  static const std::vector<HostMethodRow> rows = {
      {"transToLessonHall", "(I)V", std::nullopt},
      {"transToSetting", "()V", std::nullopt},
      {"transToSongLib", "()V", std::nullopt},
      {"transToShop", "()V", std::nullopt},
      {"transToShortLink", "(Ljava/lang/String;)V", std::nullopt},
      {"transToLogin", "()V", std::nullopt},
      {"transToShareApp",
       "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/"
       "String;)V",
       std::nullopt},
      {"onUmengEvent", "(Ljava/lang/String;Ljava/lang/String;)V", std::nullopt},
      {"onSongLibPlayEnd", "()V", std::nullopt},
      {"showToast", "(Ljava/lang/String;)V", std::nullopt},
      {"handleSimpleRecommendPW", "(Ljava/lang/String;I)V", std::nullopt},
      {"cancelSimpleRecommendPW", "()V", std::nullopt},
      {"hideLoadingHolder", "()V", std::nullopt},
      {"handleAgreement", "(Z)V", std::nullopt},
      {"onBoutiqueCourseEnd", "()V", std::nullopt},
      {"onSongChallengeSummaryEnd", "()V", std::nullopt},
      {"appClose", "()V", std::nullopt},
      {"onGuideStart",
       "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
       std::nullopt},
      {"getIsInReview", "()Z", JniArg(false)},
      {"getAdTipsLoading", "()Ljava/lang/String;", JniArg("")},
      {"getSystemAds", "()Ljava/lang/String;", JniArg("")},
      {"getUserId", "()I", JniArg(-1)},
      {"getSystemConfigTips", "()Ljava/lang/String;", JniArg("")},
      {"getConfigGuide", "()Ljava/lang/String;", JniArg("")},
      {"homePageType", "()I", JniArg(0)},
      {"setHomePageType", "(I)V", std::nullopt},
      {"isNoviceNo", "()Z", JniArg(false)},
      {"isSkillOn", "()Z", JniArg(true)},
      {"getCurrentTimbre", "()I", JniArg(0)},
      {"getCurrentTuning", "()I", JniArg(0)},
      {"getSongConfDefault", "()Ljava/lang/String;", JniArg("")},
      {"getUserCoin", "()I", JniArg(0)},
      {"setUserCoin", "(I)V", std::nullopt},
      {"getLoginUserPortrait", "()I", JniArg(0)},
      {"getLoginUserNickname", "()Ljava/lang/String;", JniArg("")},
      {"getEdgeTB", "()I", JniArg(0)},
      {"startGetRequest", "(JLjava/lang/String;Ljava/lang/String;)J", JniArg(int64_t{0})},
      {"startPostRequest", "(JLjava/lang/String;Ljava/lang/String;Ljava/lang/String;)J",
       JniArg(int64_t{0})},
      {"setSoundVolume", "(IF)V", std::nullopt},
      {"setSoundPitch", "(IF)V", std::nullopt},
      {"stopSound", "(I)V", std::nullopt},
      {"pauseSoundAll", "()V", std::nullopt},
      {"resumeSoundAll", "()V", std::nullopt},
      {"playSimple", "(IFFZ)I", JniArg(-1)},
      {"getSoundLoadingProgressNecessary", "()I", JniArg(0)},
      {"getSoundLoadingProgressAll", "()I", JniArg(0)},
  };
  return rows;
}

// Can be called again on the same host to bring back methods that a test removed. The counters are
// created on each call, so ids then start at 1 again.
void registerHostTable(engine::ScriptedJniHost& host) {
  for (const HostMethodRow& row : hostMethodTable()) {
    host.add(PlatformUtils::kHostClass, row.name, row.signature, row.missingDefault);
  }
  // Like any stand-in host: request ids and sound ids are unique, from 1 up,
  // never reused (0 and -1 mean "none" to the library).
  auto nextRequestId = std::make_shared<int64_t>(0);
  // GET and POST share one counter: a GET that receives 1 is followed by a POST that receives 2,
  // so an id names one request whatever its kind.
  for (const char* start : {"startGetRequest", "startPostRequest"}) {
    host.find(PlatformUtils::kHostClass, start)->respondsWith([nextRequestId](const engine::JniArgs&) {
      // Incrementing before use makes the first id 1, never the 0 that means none. The lambda
      // holds a shared_ptr, so the counter outlives this function.
      return JniArg(++*nextRequestId);
    });
  }
  auto nextSoundId = std::make_shared<int32_t>(0);
  host.find(PlatformUtils::kHostClass, "playSimple")->respondsWith([nextSoundId](const engine::JniArgs&) {
    return JniArg(++*nextSoundId);
  });
}

// The bridge provides the host and the caller gets only a reference, so it must not be used after
// the bridge has been reset.
engine::ScriptedJniHost& freshHostWithTable() {
  engine::ScriptedJniHost& host = engine::JniBridge::instance().useScriptedHost();
  registerHostTable(host);
  return host;
}

std::string callLine(const engine::ScriptedJniHost::Call& call) {
  std::string line = call.name + "(";
  // The separator is added before each argument but the first, so two arguments read as name(a, b)
  // and a call without any as transToShop().
  for (size_t i = 0; i < call.args.size(); ++i) line += (i ? ", " : "") + call.args[i].describe();
  return line + ")";
}

std::vector<std::string> takeCallLines(engine::ScriptedJniHost& host) {
  std::vector<std::string> lines;
  for (const auto& call : host.calls()) lines.push_back(callLine(call));
  // Clearing after reading means that the next call returns only what happened in between, which
  // lets a test check a flow step by step.
  host.clearCalls();
  return lines;
}

}  // namespace tanvel::testing
