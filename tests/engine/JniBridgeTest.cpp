/*
 * Checks calls from C++ to static Java methods without a running VM, with a scripted host that
 * answers for registered methods and records what it is asked. A call is checked against its
 * signature, then looked up, then invoked; failure at any of these stages gives false or an empty
 * result. The recorded lookups and calls show how far it got. The bridge is a singleton, so the
 * fixture installs a fresh host for each test and resets it afterwards. The final test covers work
 * coming back to the engine thread.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/jni/JniBridge.h"
#include "engine/jni/JniShim.h"
#include "engine/jni/ScriptedJniHost.h"
#include "engine/testing/Harness.h"

namespace {

using engine::JniArg;
using engine::JniBridge;
using engine::JniType;
using engine::ScriptedJniHost;

constexpr const char* kHost = "org/example/Host";

class JniBridgeTest : public ::testing::Test {
 protected:
  void SetUp() override { host_ = &JniBridge::instance().useScriptedHost(); }
  void TearDown() override { JniBridge::instance().resetForTests(); }

  JniBridge& bridge() { return JniBridge::instance(); }
  ScriptedJniHost& host() { return *host_; }

 private:
  // Points at a host the bridge hands out, so it is usable only while the scripted backend is in
  // place.
  ScriptedJniHost* host_ = nullptr;
};

TEST(JniSignature, ParsesTheShapesTheHostUsesAndRefusesOthers) {
  const auto request = engine::parseJniSignature("(JLjava/lang/String;Ljava/lang/String;)J");
  ASSERT_TRUE(request);
  EXPECT_EQ(request->parameters,
            (std::vector<JniType>{JniType::Long, JniType::String, JniType::String}));
  EXPECT_EQ(request->result, JniType::Long);

  const auto pluck = engine::parseJniSignature("(IFFZ)I");
  ASSERT_TRUE(pluck);
  EXPECT_EQ(pluck->parameters,
            (std::vector<JniType>{JniType::Int, JniType::Float, JniType::Float, JniType::Bool}));

  // Refused are arrays, doubles, classes other than String, void as a parameter, text after the
  // result type, and signatures with a piece left out, such as the closing semicolon of a class
  // name.
  for (const char* bad : {"", "()", "V", "(I", "(V)V", "([I)V", "(Ljava/lang/Object;)V", "()VV",
                          "(D)V", "()Ljava/lang/String"}) {
    EXPECT_FALSE(engine::parseJniSignature(bad)) << bad;
  }
}

TEST_F(JniBridgeTest, EveryCallLooksUpAgainAndIsRecordedInOrder) {
  // The last argument is the default answer, used once the queued 17 and 18 have been given out.
  host().add(kHost, "play", "(IFFZ)I", JniArg(-1)).returnsInOrder({JniArg(17), JniArg(18)});
  host().add(kHost, "note", "(Ljava/lang/String;I)V");

  // The C++ type of each literal selects the argument kind, so 1.5f and true match F and Z where
  // 1.5 or 1 would not.
  EXPECT_EQ(bridge().callStaticInt(kHost, "play", "(IFFZ)I", {5, 1.5f, 0.25f, true}), 17);
  EXPECT_TRUE(bridge().callStaticVoid(kHost, "note", "(Ljava/lang/String;I)V", {"SONG", 42}));
  EXPECT_EQ(bridge().callStaticInt(kHost, "play", "(IFFZ)I", {6, 1.0f, 1.0f, false}), 18);
  // The sequence is used up; the registered default answers from now on.
  EXPECT_EQ(bridge().callStaticInt(kHost, "play", "(IFFZ)I", {6, 1.0f, 1.0f, false}), -1);

  // Three calls made three lookups: a method found once is not kept for the next call.
  EXPECT_EQ(host().lookups(kHost, "play"), 3);
  ASSERT_EQ(host().calls().size(), 4u);
  const auto& first = host().calls()[0];
  EXPECT_EQ(first.name, "play");
  EXPECT_EQ(first.signature, "(IFFZ)I");
  EXPECT_EQ(first.args, (engine::JniArgs{5, 1.5f, 0.25f, true}));
  EXPECT_EQ(first.result, JniArg(17));
  EXPECT_EQ(host().calls()[1].args, (engine::JniArgs{"SONG", 42}));
}

TEST_F(JniBridgeTest, MissingClassMethodOrSignatureFailsTheCall) {
  host().add(kHost, "getUserId", "()I", JniArg(1001));

  EXPECT_FALSE(bridge().callStaticInt(kHost, "getUserCoin", "()I"));
  EXPECT_FALSE(bridge().callStaticInt("org/example/Other", "getUserId", "()I"));
  // Same name, other signature: Java would not find it either.
  EXPECT_FALSE(bridge().callStaticLong(kHost, "getUserId", "()J"));
  // Failed lookups are counted as well. The single one for getUserId is the "()J" attempt, since
  // the call on the other class is counted under that class.
  EXPECT_EQ(host().lookups(kHost, "getUserCoin"), 1);
  EXPECT_EQ(host().lookups(kHost, "getUserId"), 1);

  host().removeClass(kHost);
  EXPECT_FALSE(bridge().callStaticInt(kHost, "getUserId", "()I"));
  // A method that was never found is never invoked, so nothing is recorded as a call.
  EXPECT_TRUE(host().calls().empty());
}

TEST_F(JniBridgeTest, ThrowingMethodFailsLikeAMissingOne) {
  host().add(kHost, "isSkillOn", "()Z", JniArg(true)).throws();
  host().add(kHost, "showToast", "(Ljava/lang/String;)V").throws();

  EXPECT_FALSE(bridge().callStaticBool(kHost, "isSkillOn", "()Z"));
  EXPECT_FALSE(bridge().callStaticVoid(kHost, "showToast", "(Ljava/lang/String;)V", {"hi"}));
  // A throwing method was found and invoked, so unlike a missing one it does appear among the
  // calls.
  ASSERT_EQ(host().calls().size(), 2u);
  EXPECT_TRUE(host().calls()[0].threw);

  // The same method answers once it stops throwing, which shows that an earlier exception does not
  // affect later calls.
  host().find(kHost, "isSkillOn")->throws(false);
  EXPECT_EQ(bridge().callStaticBool(kHost, "isSkillOn", "()Z"), true);
}

TEST_F(JniBridgeTest, ArgumentsThatDoNotMatchTheSignatureNeverReachTheHost) {
  host().add(kHost, "start", "(JLjava/lang/String;)J", JniArg(int64_t{1}));
  host().add(kHost, "flag", "()Z", JniArg(true));
  host().add(kHost, "ints", "([I)V");

  // A 64-bit variable is needed because a plain 7 is an int and would not match J.
  const int64_t handle = 7;
  EXPECT_FALSE(bridge().callStaticLong(kHost, "start", "(JLjava/lang/String;)J", {7, "u"}))
      << "an int where a long is declared";
  EXPECT_FALSE(bridge().callStaticLong(kHost, "start", "(JLjava/lang/String;)J", {handle}))
      << "too few arguments";
  EXPECT_FALSE(bridge().callStaticLong(kHost, "start", "(JLjava/lang/String;)J", {"u", handle}))
      << "wrong order";
  // The method is registered and its signature is valid, but it declares a boolean while the
  // caller asks for an int.
  EXPECT_FALSE(bridge().callStaticInt(kHost, "flag", "()Z")) << "result type differs";
  EXPECT_FALSE(bridge().callStaticVoid(kHost, "ints", "([I)V")) << "unsupported type";
  // No lookup took place, so these calls were turned down before the host was asked.
  EXPECT_EQ(host().lookups(kHost, "start"), 0);
  EXPECT_EQ(host().lookups(kHost, "flag"), 0);

  // The right types in the right order go through, so the failures above came from the arguments
  // and not from the registration.
  EXPECT_EQ(bridge().callStaticLong(kHost, "start", "(JLjava/lang/String;)J", {handle, "u"}), 1);
}

TEST_F(JniBridgeTest, UnusualResultsReadAsTheHostRulesSay) {
  host().add(kHost, "flag", "()Z").returns(JniArg(2));
  host().add(kHost, "name", "()Ljava/lang/String;").returns(JniArg::nullText());
  // The byte FF cannot occur in UTF-8, so it is read as the replacement character, EF BF BD.
  host().add(kHost, "bad", "()Ljava/lang/String;").returns(JniArg("ok\xFF"));
  // No answer is scripted for this one, so a call that needs an int fails instead of yielding
  // zero.
  host().add(kHost, "unanswered", "()I");

  EXPECT_EQ(bridge().callStaticBool(kHost, "flag", "()Z"), true) << "any non-zero is true";
  EXPECT_EQ(bridge().callStaticString(kHost, "name", "()Ljava/lang/String;"), "")
      << "a null string reads as empty";
  EXPECT_EQ(bridge().callStaticString(kHost, "bad", "()Ljava/lang/String;"), "ok\xEF\xBF\xBD");
  EXPECT_FALSE(bridge().callStaticInt(kHost, "unanswered", "()I"));
}

TEST_F(JniBridgeTest, TextArgumentsArriveAsJavaSeesThem) {
  host().add(kHost, "show", "(Ljava/lang/String;)V");
  // The explicit length 3 keeps the zero byte inside the string; the text then arrives cut at that
  // byte, as "a". The four-byte character has to arrive whole.
  for (const std::string& text : {std::string(), std::string("a\0b", 3), std::string("中文"),
                                  std::string("\xF0\x9F\x8E\xB5"), std::string("\xFF")}) {
    bridge().callStaticVoid(kHost, "show", "(Ljava/lang/String;)V", {text});
  }
  const auto shown = host().callsTo(kHost, "show");
  // The results of the calls are not checked above; five records show that each text got through,
  // even the malformed one.
  ASSERT_EQ(shown.size(), 5u);
  EXPECT_EQ(shown[0].args[0], JniArg("")) << "empty, never null";
  EXPECT_EQ(shown[1].args[0], JniArg("a"));
  EXPECT_EQ(shown[2].args[0], JniArg("中文"));
  EXPECT_EQ(shown[3].args[0], JniArg("\xF0\x9F\x8E\xB5"));
  EXPECT_EQ(shown[4].args[0], JniArg("\xEF\xBF\xBD"));
}

TEST_F(JniBridgeTest, RealVmBackendWithoutAVmFailsEveryCall) {
  // This replaces the scripted host, so host() must not be used after it. With no VM to attach to,
  // each call fails, and the string call gives no value at all, which differs from the empty text
  // read for a Java null.
  bridge().useJavaVm();
  EXPECT_EQ(bridge().scriptedHost(), nullptr);
  EXPECT_FALSE(bridge().callStaticVoid(kHost, "transToShop", "()V"));
  EXPECT_FALSE(bridge().callStaticString(kHost, "name", "()Ljava/lang/String;"));
}

}  // namespace

namespace {

TEST(JniShim, CallbackWorkRunsAtOnceOnTheEngineThreadAndNextFrameFromAnother) {
  engine::testing::Harness harness;
  harness.step();
  std::vector<std::string> order;

  engine::jni::deliverOnEngineThread([&] { order.push_back("engine thread"); });
  std::thread other([&] { engine::jni::deliverOnEngineThread([&] { order.push_back("other thread"); }); });
  // Joining first means the other thread has finished handing over its work before the list is
  // read, so its absence there shows the work is waiting for a frame.
  other.join();
  EXPECT_EQ(order, std::vector<std::string>{"engine thread"});

  harness.step();
  EXPECT_EQ(order, (std::vector<std::string>{"engine thread", "other thread"}));
}

}  // namespace
