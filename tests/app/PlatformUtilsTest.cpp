/*
 * Checks what the Java host sees when native code goes through PlatformUtils, using a scripted
 * host in place of a real one. Two tables drive the broad tests: one lists calls that send
 * something and return nothing, the other lists getters with a scripted answer and a fallback.
 * Each table is walked once with the host answering and once with methods removed, with throwing
 * hosts tried as well. The remaining tests pin down single rules, such as text conversion and
 * operations that stay on the native side. Host and PlatformUtils are shared singletons, so both
 * are reset around each test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/PlatformUtils.h"
#include "engine/jni/JniBridge.h"
#include "engine/jni/ScriptedJniHost.h"
#include "tests/app/ScriptedHostTable.h"

namespace {

using engine::JniArg;
using engine::JniArgs;

constexpr const char* kHost = PlatformUtils::kHostClass;
constexpr const char* kFiveTexts =
    "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V";
constexpr const char* kFourTexts =
    "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V";

// Gives each test a newly scripted host with the full method table and a reset PlatformUtils, so
// removed methods, scripted answers and a stored edge inset do not carry over from one test to the
// next.
class PlatformUtilsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host_ = &tanvel::testing::freshHostWithTable();
    utils().resetForTests();
  }
  void TearDown() override {
    engine::JniBridge::instance().resetForTests();
    utils().resetForTests();
  }

  static PlatformUtils& utils() { return *PlatformUtils::getInstance(); }
  engine::ScriptedJniHost& host() { return *host_; }

 private:
  engine::ScriptedJniHost* host_ = nullptr;
};

// One call without a result: send makes it through PlatformUtils, and the other fields are what
// the host must record. The name doubles as the key by which a test removes the method from the
// host.
struct CommandCase {
  const char* name;
  const char* signature;
  std::function<void(PlatformUtils&)> send;
  JniArgs args;
};

// The arguments use the types that the signature asks for, so handleAgreement expects a bool for Z
// and setUserCoin an int for I. A new command needs a row here and one in the host table.
const std::vector<CommandCase>& commandCases() {
  static const std::vector<CommandCase> cases = {
      {"transToLessonHall", "(I)V", [](PlatformUtils& p) { p.transToLessonHall(0); }, {0}},
      {"transToSetting", "()V", [](PlatformUtils& p) { p.transToSetting(); }, {}},
      {"transToSongLib", "()V", [](PlatformUtils& p) { p.transToSongLib(); }, {}},
      {"transToShop", "()V", [](PlatformUtils& p) { p.transToShop(); }, {}},
      {"transToShortLink", "(Ljava/lang/String;)V",
       [](PlatformUtils& p) { p.transToShortLink("http://127.0.0.1:18080/web/tasks/challenge"); },
       {"http://127.0.0.1:18080/web/tasks/challenge"}},
      {"transToLogin", "()V", [](PlatformUtils& p) { p.transToLogin(); }, {}},
      {"transToShareApp", kFiveTexts,
       [](PlatformUtils& p) { p.transToShareApp("link", "", "message", "title", "picture"); },
       {"link", "", "message", "title", "picture"}},
      {"onUmengEvent", "(Ljava/lang/String;Ljava/lang/String;)V",
       [](PlatformUtils& p) { p.onUmengEvent("SongsTool", "fold"); }, {"SongsTool", "fold"}},
      {"onSongLibPlayEnd", "()V", [](PlatformUtils& p) { p.onSongLibPlayEnd(); }, {}},
      {"showToast", "(Ljava/lang/String;)V", [](PlatformUtils& p) { p.showToast("没有了"); },
       {"没有了"}},
      {"handleSimpleRecommendPW", "(Ljava/lang/String;I)V",
       [](PlatformUtils& p) { p.handleSimpleRecommendPW("SONG", 42); }, {"SONG", 42}},
      {"cancelSimpleRecommendPW", "()V", [](PlatformUtils& p) { p.cancelSimpleRecommendPW(); }, {}},
      {"hideLoadingHolder", "()V", [](PlatformUtils& p) { p.hideLoadingHolder(); }, {}},
      {"handleAgreement", "(Z)V", [](PlatformUtils& p) { p.handleAgreement(true); }, {true}},
      {"onBoutiqueCourseEnd", "()V", [](PlatformUtils& p) { p.onBoutiqueCourseEnd(); }, {}},
      {"onSongChallengeSummaryEnd", "()V", [](PlatformUtils& p) { p.onSongChallengeSummaryEnd(); },
       {}},
      {"appClose", "()V", [](PlatformUtils& p) { p.appClose(); }, {}},
      {"onGuideStart", kFourTexts,
       [](PlatformUtils& p) { p.onGuideStart("video", "image", "title", "detail"); },
       {"video", "image", "title", "detail"}},
      {"setHomePageType", "(I)V", [](PlatformUtils& p) { p.setHomePageType(2); }, {2}},
      {"setUserCoin", "(I)V", [](PlatformUtils& p) { p.setUserCoin(380); }, {380}},
  };
  return cases;
}

TEST_F(PlatformUtilsTest, CommandsSendTheirMethodSignatureAndArgumentsInOrder) {
  for (const CommandCase& c : commandCases()) {
    // Forgetting the earlier calls lets the count of 1 below prove that this command alone made a
    // single call.
    host().clearCalls();
    c.send(utils());
    ASSERT_EQ(host().calls().size(), 1u) << c.name;
    const auto& call = host().calls()[0];
    EXPECT_EQ(call.className, kHost) << c.name;
    EXPECT_EQ(call.name, c.name);
    EXPECT_EQ(call.signature, c.signature) << c.name;
    EXPECT_EQ(call.args, c.args) << c.name;
  }
}

// A missing or throwing host method must cost nothing but the call itself: no crash, and later
// commands still go out.
TEST_F(PlatformUtilsTest, CommandsAreNoOpsWhenTheHostLacksThemOrThrows) {
  for (const CommandCase& c : commandCases()) {
    host().remove(kHost, c.name);
    c.send(utils());
    // Each name occurs once in the table and the host is new, so a count of 1 means that the
    // command did try to find its method instead of skipping it.
    EXPECT_EQ(host().lookups(kHost, c.name), 1) << c.name << " is still looked up";
  }
  EXPECT_TRUE(host().calls().empty());

  // The loop above removed the commands from the host, so the table is registered again before
  // showToast can be scripted to throw.
  tanvel::testing::registerHostTable(host());
  host().find(kHost, "showToast")->throws();
  utils().showToast("still running");
  // Sent right after the throwing toast: one recorded call shows that the exception did not block
  // the next command.
  utils().transToShop();
  EXPECT_EQ(host().callsTo(kHost, "transToShop").size(), 1u);
}

// One getter with the host's answer and the value expected when the host gives none. The two
// differ in each row, so a test can tell a real answer from a fallback.
struct GetterCase {
  const char* name;
  const char* signature;
  std::function<JniArg(PlatformUtils&)> read;
  JniArg scripted;
  JniArg missingDefault;
};

// The getEdgeTB row is read through getUnsafeHeight, which turns the host's int into a float. That
// is why its fallback is 0.0f while its scripted answer is the int 96.
const std::vector<GetterCase>& getterCases() {
  static const std::vector<GetterCase> cases = {
      {"getIsInReview", "()Z", [](PlatformUtils& p) { return JniArg(p.getIsInReview()); },
       JniArg(true), JniArg(false)},
      {"getAdTipsLoading", "()Ljava/lang/String;",
       [](PlatformUtils& p) { return JniArg(p.getAdTipsLoading()); }, JniArg("练习小贴士"),
       JniArg("")},
      {"getSystemAds", "()Ljava/lang/String;",
       [](PlatformUtils& p) { return JniArg(p.getSystemAds()); }, JniArg("{\"home\":[]}"),
       JniArg("")},
      {"getUserId", "()I", [](PlatformUtils& p) { return JniArg(p.getUserId()); }, JniArg(1001),
       JniArg(-1)},
      {"getSystemConfigTips", "()Ljava/lang/String;",
       [](PlatformUtils& p) { return JniArg(p.getSystemConfigTips()); }, JniArg("{\"home\":[{}]}"),
       JniArg("")},
      {"getConfigGuide", "()Ljava/lang/String;",
       [](PlatformUtils& p) { return JniArg(p.getConfigGuide()); }, JniArg("{\"courseId\":3}"),
       JniArg("")},
      {"homePageType", "()I", [](PlatformUtils& p) { return JniArg(p.homePageType()); },
       JniArg(2), JniArg(0)},
      {"isNoviceNo", "()Z", [](PlatformUtils& p) { return JniArg(p.isNoviceNo()); }, JniArg(true),
       JniArg(false)},
      {"isSkillOn", "()Z", [](PlatformUtils& p) { return JniArg(p.isSkillOn()); }, JniArg(false),
       JniArg(true)},
      {"getCurrentTimbre", "()I", [](PlatformUtils& p) { return JniArg(p.getCurrentTimbre()); },
       JniArg(3), JniArg(0)},
      {"getCurrentTuning", "()I", [](PlatformUtils& p) { return JniArg(p.getCurrentTuning()); },
       JniArg(9), JniArg(0)},
      {"getSongConfDefault", "()Ljava/lang/String;",
       [](PlatformUtils& p) { return JniArg(p.getSongConfDefault()); }, JniArg("segment"),
       JniArg("")},
      {"getUserCoin", "()I", [](PlatformUtils& p) { return JniArg(p.getUserCoin()); },
       JniArg(380), JniArg(0)},
      {"getLoginUserPortrait", "()I",
       [](PlatformUtils& p) { return JniArg(p.getLoginUserPortrait()); }, JniArg(4063833),
       JniArg(0)},
      {"getLoginUserNickname", "()Ljava/lang/String;",
       [](PlatformUtils& p) { return JniArg(p.getLoginUserNickname()); }, JniArg("古筝🎵"),
       JniArg("")},
      {"getEdgeTB", "()I", [](PlatformUtils& p) { return JniArg(p.getUnsafeHeight()); },
       JniArg(96), JniArg(0.0f)},
  };
  return cases;
}

TEST_F(PlatformUtilsTest, GettersReturnTheHostsValueAskedAfreshEachTime) {
  for (const GetterCase& c : getterCases()) {
    host().clearCalls();
    host().find(kHost, c.name)->returns(c.scripted);
    const JniArg value = c.read(utils());
    // The second read has its result dropped; it is made only so that the counts below can show a
    // second question to the host.
    c.read(utils());
    if (std::string(c.name) == "getEdgeTB") {
      EXPECT_EQ(value, JniArg(96.0f)) << "device pixels, int to float";
    } else {
      EXPECT_EQ(value, c.scripted) << c.name;
    }
    const auto calls = host().callsTo(kHost, c.name);
    ASSERT_EQ(calls.size(), 2u) << c.name << ": nothing may be cached";
    EXPECT_EQ(calls[0].signature, c.signature) << c.name;
    EXPECT_TRUE(calls[0].args.empty()) << c.name;
    // Two reads give two lookups as well as two calls, so the method itself is not remembered
    // between reads either.
    EXPECT_EQ(host().lookups(kHost, c.name), 2) << c.name;
  }
}

TEST_F(PlatformUtilsTest, GettersFallBackToTheirDefaultsWhenMissingOrThrowing) {
  for (const GetterCase& c : getterCases()) {
    // An answer and an exception are scripted together, so the exception has to win: getUserId
    // must give -1 here, not 1001.
    host().find(kHost, c.name)->returns(c.scripted).throws();
    EXPECT_EQ(c.read(utils()), c.missingDefault) << c.name << " throwing";
    host().remove(kHost, c.name);
    EXPECT_EQ(c.read(utils()), c.missingDefault) << c.name << " missing";
  }
  // With the whole class gone the fallbacks must still hold, which is a step earlier than a single
  // missing method.
  host().removeClass(kHost);
  EXPECT_TRUE(utils().isSkillOn()) << "the only boolean that defaults to true";
  EXPECT_EQ(utils().getUserId(), -1);
}

// Covers answers that are odd but not failures: a boolean outside 0 and 1, a null text, and a text
// with a trailing space.
TEST_F(PlatformUtilsTest, HostAnswersAreReadByTheBridgeRules) {
  host().find(kHost, "isNoviceNo")->returns(JniArg(2));
  host().find(kHost, "getLoginUserNickname")->returns(JniArg::nullText());
  host().find(kHost, "getSongConfDefault")->returns(JniArg("segment "));
  EXPECT_TRUE(utils().isNoviceNo()) << "any non-zero boolean is true";
  EXPECT_EQ(utils().getLoginUserNickname(), "") << "null reads as empty";
  EXPECT_EQ(utils().getSongConfDefault(), "segment ") << "handed over unchanged";
}

// These operations are handled without the host, so neither a call nor, for getEdgeTB, a lookup
// may show up.
TEST_F(PlatformUtilsTest, OperationsWithoutAHostMethodMakeNoCall) {
  EXPECT_TRUE(utils().getIsConfigSynced());
  utils().postFavor(42, 1);
  utils().startConfigSynced();
  EXPECT_EQ(utils().getEdgeTB(), 0.0f) << "0 before launch stores the inset";
  // The inset stored here is separate from the host method of the same name, which getUnsafeHeight
  // asks. Storing 42.5 and reading 42.5 back involves no host call.
  utils().setEdgeTB(42.5f);
  EXPECT_EQ(utils().getEdgeTB(), 42.5f);
  EXPECT_TRUE(host().calls().empty());
  EXPECT_EQ(host().lookups(kHost, "getEdgeTB"), 0) << "getEdgeTB never reaches the host";
}

TEST_F(PlatformUtilsTest, TextArgumentsAreCutAtNulAndNeverNull) {
  utils().showToast("");
  // The length 10 is needed to get past the NUL: two characters of three UTF-8 bytes make 6, the
  // NUL is the 7th byte, and one more character fills 8 to 10. The host must receive only the
  // first 6 bytes.
  utils().showToast(std::string("收藏\0成功", 10));
  utils().onUmengEvent("HomeEnter", "");
  const auto toasts = host().callsTo(kHost, "showToast");
  ASSERT_EQ(toasts.size(), 2u);
  EXPECT_EQ(toasts[0].args[0], JniArg(""));
  EXPECT_EQ(toasts[1].args[0], JniArg("收藏"));
  EXPECT_EQ(host().callsTo(kHost, "onUmengEvent")[0].args[1], JniArg(""));
}

}  // namespace
