/*
 * Checks what the challenge manager sends to the host and how it treats what comes back. Requests
 * are captured by the fixture instead of going out; a test then answers or fails a captured one
 * and looks at the recorder's list of listener calls, at the manager's fields or at the stored
 * queue. The last tests cover the prop switches, whose total price goes into the enter request.
 */
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "app/ServiceSettings.h"
#include "challenge/ChallengePropData.h"
#include "challenge/DataChallengeSummary.h"
#include "tests/challenge/ChallengeTestSupport.h"

namespace {

using challengetest::addProp;
using challengetest::ChallengeTest;

// Gives up the reference from new once the manager has the summary, so it lives on through the
// manager's own reference.
void holdSummary(ChallengeManager& m, int id) {
  auto* summary = new DataChallengeSummary;
  summary->id = id;
  m.setSummary(summary);
  summary->release();
}

struct RequestCase {
  const char* name;
  std::function<void(ChallengeManager&)> send;
  const char* method;
  const char* path;  // after the base address
  const char* tag;
  const char* body;
  // Points at the manager's member that holds the running request of this kind, so one loop can
  // check them all.
  PFHTTPRequest* ChallengeManager::*slot;
};

// Every request with its exact URL, method, tag and body, as the host sees it.
TEST_F(ChallengeTest, EachRequestSendsItsExactTexts) {
  // The bodies are compared as text, so the order of members matters as well as their values. An
  // enter body has a summaryId only when a summary is held.
  const RequestCase cases[] = {
      {"info",
       [](ChallengeManager& m) {
         m.songId = 42;
         m.getSongChallengeInfo();
       },
       "GET", "/song/challenge?songId=42", "challengeInfo", "", &ChallengeManager::infoRequest},
      {"info sends any song id as is",
       [](ChallengeManager& m) {
         m.songId = -3;
         m.getSongChallengeInfo();
       },
       "GET", "/song/challenge?songId=-3", "challengeInfo", "", &ChallengeManager::infoRequest},
      {"summary", [](ChallengeManager& m) { m.getSongChallengeSummary(); }, "GET",
       "/song/challenge/summary?instrument=32", "challengeSummary", "", &ChallengeManager::summaryRequest},
      {"enter with a summary and two props",
       [](ChallengeManager& m) {
         holdSummary(m, 7);
         m.songId = 42;
         m.ticket = 0;
         m.cost = 0;
         // Props 3 and 5 are switched on and not owned, so the cost is 10 + 20 = 30; prop 4 is
         // offered but off, and its 99 stays out.
         m.turnOnProp(addProp(m, 3, "key1", 10, 0));
         addProp(m, 4, "key2", 99, 0);
         m.turnOnProp(addProp(m, 5, "key3", 20, -1));
         m.startChallenge();
       },
       "POST", "/song/challenge/enter", "challengeEnter",
       R"({"summaryId":7,"props":[3,5],"userId":1001,"songId":42,"cost":30})", &ChallengeManager::enterRequest},
      {"enter from the song library, nothing switched on",
       [](ChallengeManager& m) {
         m.songId = 42;
         // One ticket covers the entry, so the 15 is not charged.
         m.ticket = 1;
         m.cost = 15;
         addProp(m, 3, "key1", 10, 0);
         m.startChallenge();
       },
       "POST", "/song/challenge/enter", "challengeEnter", R"({"props":[],"userId":1001,"songId":42,"cost":0})",
       &ChallengeManager::enterRequest},
      {"enter with an owned prop, one ticket left",
       [](ChallengeManager& m) {
         m.songId = 42;
         m.ticket = 1;
         m.cost = 15;
         m.turnOnProp(addProp(m, 6, "key4", 10, 2));
         m.startChallenge();
       },
       "POST", "/song/challenge/enter", "challengeEnter", R"({"props":[6],"userId":1001,"songId":42,"cost":0})",
       &ChallengeManager::enterRequest},
      {"enter without a ticket pays the entry",
       [](ChallengeManager& m) {
         m.songId = 42;
         m.ticket = 0;
         m.cost = 15;
         m.turnOnProp(addProp(m, 6, "key4", 10, 2));
         // The entry's 15 on top of this price would pass the int range, so the cost stops at
         // 2147483647 instead of wrapping. Prop 6 is owned and adds nothing.
         m.turnOnProp(addProp(m, 8, "key2", 2147483647, 0));
         m.startChallenge();
       },
       "POST", "/song/challenge/enter", "challengeEnter",
       R"({"props":[6,8],"userId":1001,"songId":42,"cost":2147483647})", &ChallengeManager::enterRequest},
      {"finish",
       [](ChallengeManager& m) {
         m.challengeId = 77;
         m.finishChallenge(880);
       },
       "POST", "/song/challenge/finished", "challengeFinish", R"({"userId":1001,"challengeId":77,"score":880})",
       &ChallengeManager::finishRequest},
      {"fail",
       [](ChallengeManager& m) {
         m.challengeId = 77;
         m.failChallenge(300);
       },
       "POST", "/song/challenge/failed", "challengeFAIL", R"({"userId":1001,"challengeId":77,"score":300})",
       &ChallengeManager::failRequest},
      {"revive",
       [](ChallengeManager& m) {
         m.challengeId = 77;
         m.resurgenceCost = 50;
         m.resurgenceChallenge();
       },
       "POST", "/song/challenge/resurgence", "challengeResurgence", R"({"userId":1001,"challengeId":77,"cost":50})",
       &ChallengeManager::resurgenceRequest},
      {"share reward", [](ChallengeManager& m) { m.postSongChallengeReward("SHARE"); }, "POST",
       "/song/challenge/reward", "challengeReward", R"({"type":"SHARE"})", &ChallengeManager::rewardRequest},
      {"a type is escaped", [](ChallengeManager& m) { m.postSongChallengeReward("a\"}\n"); }, "POST",
       "/song/challenge/reward", "challengeReward", R"({"type":"a\"}\n"})", &ChallengeManager::rewardRequest},
      {"upload", [](ChallengeManager& m) { m.uploadChallenge(1234, 5); }, "POST", "/song/challenge/finished", "1234",
       R"({"userId":1001,"challengeId":1234,"score":5})", &ChallengeManager::uploadRequest},
  };
  for (const RequestCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts over before the manager is fetched, so switched-on props, tickets and captured
    // requests of the previous case do not leak into this one.
    freshApp();
    ChallengeManager& m = manager();
    c.send(m);
    const std::vector<challengetest::SentRequest> requests = sent();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, c.method);
    EXPECT_EQ(requests[0].url, ServiceSettings::baseAddress() + c.path);
    EXPECT_EQ(requests[0].tag, c.tag);
    EXPECT_EQ(requests[0].body, c.body);
    ASSERT_NE(m.*c.slot, nullptr);
    const auto* impl = static_cast<const PFHTTPRequestImplAndroid*>((m.*c.slot)->getImpl());
    // Matching handles prove that the slot holds the very request the host received.
    EXPECT_EQ(impl->getHandle(), requests[0].handle);
    // The 60 seconds are a cache time for GET and a timeout for POST.
    EXPECT_FLOAT_EQ(std::string(c.method) == "GET" ? impl->getCacheSeconds() : impl->getTimeOut(), 60.0f);
  }
}

TEST_F(ChallengeTest, BodiesTakeTheUserOfTheMomentAndFinishKeepsItsScore) {
  ChallengeManager& m = manager();
  setUser(-1);
  m.challengeId = 9;
  m.finishChallenge(120);
  EXPECT_EQ(lastSent()->body, R"({"userId":-1,"challengeId":9,"score":120})");
  EXPECT_EQ(m.lastScore, 120);
  setUser(2002);
  m.failChallenge(40);
  EXPECT_EQ(lastSent()->body, R"({"userId":2002,"challengeId":9,"score":40})");
  // A failed run sends its score of 40 but leaves the last score from the finish.
  EXPECT_EQ(m.lastScore, 120);
}

// A second request of a kind detaches the first: only the second's answer counts.
TEST_F(ChallengeTest, ASecondRequestOfAKindDropsTheFirstsAnswer) {
  ChallengeManager& m = listenedManager();
  m.getSongChallengeInfo();
  const challengetest::SentRequest first = *lastSent();
  m.getSongChallengeInfo();
  const challengetest::SentRequest second = *lastSent();
  // Both outcomes are delivered for the replaced request, and neither may reach the listener or
  // change the ticket count.
  answer(first, R"({"errorCode":0,"ticket":1})");
  failTransport(first);
  EXPECT_TRUE(recorder.calls.empty());
  EXPECT_EQ(m.ticket, 0);
  answer(second, R"({"errorCode":0,"ticket":2})");
  EXPECT_EQ(recorder.calls, std::vector<std::string>{"info(2,0,[],[])"});
  EXPECT_EQ(m.ticket, 2);
}

// A host that cannot take requests fails them inside the call.
TEST_F(ChallengeTest, AHostWithoutRequestsFailsInsideTheCall) {
  ChallengeManager& m = listenedManager();
  // Without these two host methods no request can start, so the failures below arrive before each
  // call returns.
  host().remove(PlatformUtils::kHostClass, "startGetRequest");
  host().remove(PlatformUtils::kHostClass, "startPostRequest");
  m.challengeId = 5130;
  m.getSongChallengeInfo();
  m.finishChallenge(2000);
  m.postSongChallengeReward("LOGIN");
  // The reward request fails too but reports nothing to the listener. The failed finish also puts
  // its result into the stored queue.
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"infoFailed", "finishFailed"}));
  EXPECT_EQ(stored("challenge1001"), "5130:2000");
}

// A listener that sends the same kind again from inside the failure of that
// very request: the request replaced during its own delivery stays valid.
TEST_F(ChallengeTest, AListenerMayResendFromInsideTheAnswer) {
  ChallengeManager& m = listenedManager();
  m.challengeId = 1;
  int resent = 0;
  recorder.onCall = [&](const std::string& call) {
    // The counter limits this to one resend, so a further failure would not start an endless
    // chain.
    if (call == "finishFailed" && resent++ == 0) m.finishChallenge(10);
  };
  m.finishChallenge(10);
  failTransport(*lastSent());
  EXPECT_EQ(sent().size(), 2u);
  // This answers the second request, and its arrival at the listener shows that the resend from
  // inside the callback took its place properly.
  answer(*lastSent(), R"({"errorCode":0})");
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"finishFailed", "finish(0,0,0,[],[],[])"}));
}

TEST_F(ChallengeTest, PropSwitchesByKey) {
  ChallengeManager& m = manager();
  ChallengePropData* heart = addProp(m, 1, "key1", 10, 0);
  ChallengePropData* combo = addProp(m, 2, "key2", 20, 1);
  ChallengePropData* bonus = addProp(m, 3, "key3", 30, -2);
  ChallengePropData* time = addProp(m, 4, "key4", 40, 0);
  ChallengePropData* other = addProp(m, 5, "KEY1", 50, 0);
  ChallengePropData* empty = addProp(m, 6, "", 60, 0);

  // The key picks the switch and must match exactly: "KEY1" and an empty key switch nothing on and
  // add no cost.
  for (ChallengePropData* prop : {heart, combo, bonus, time, other, empty}) m.turnOnProp(prop);
  EXPECT_TRUE(m.lifeShieldOn && m.comboShieldOn && m.comboBonusOn && m.timePropOn);
  EXPECT_EQ(m.lifeShieldCount, 2);
  EXPECT_EQ(m.comboShieldCount, 5);
  EXPECT_FALSE(m.isPropOnWith(other));
  EXPECT_FALSE(m.isPropOnWith(empty));
  EXPECT_FALSE(m.isPropOnWith(nullptr));
  // Owned props cost nothing; count 0 or below costs the price.
  EXPECT_EQ(m.totalCostOfTools(), 10 + 30 + 40);

  m.lifeShieldCount = 1;  // a charge spent in the run
  // Switching on a prop that is already on fills its charges up again, here from 1 back to 2.
  m.turnOnProp(heart);
  EXPECT_EQ(m.lifeShieldCount, 2);
  m.turnOffProp(combo);
  // Its key matches no switch, so the life shield stays on despite the similar spelling.
  m.turnOffProp(other);
  EXPECT_FALSE(m.comboShieldOn);
  EXPECT_EQ(m.comboShieldCount, 0);
  EXPECT_TRUE(m.lifeShieldOn);

  m.turnOffAllTools();
  EXPECT_FALSE(m.lifeShieldOn || m.comboShieldOn || m.comboBonusOn || m.timePropOn);
  EXPECT_EQ(m.lifeShieldCount + m.comboShieldCount, 0);
  // The ratios keep their values when everything is off, so code that applies them has to look at
  // the switches.
  EXPECT_FLOAT_EQ(m.comboBonusRatio, 1.3f);
  EXPECT_FLOAT_EQ(m.timePropRatio, 0.75f);
  EXPECT_EQ(m.totalCostOfTools(), 0);
}

// Prices come from the service as any int: their sum is taken in 64 bits and
// kept to the int range.
TEST_F(ChallengeTest, TheCostOfPropsIsSummedWideAndKeptToTheIntRange) {
  constexpr int kMax = 2147483647;
  // Written as a subtraction because 2147483648 does not fit an int before the minus sign applies.
  constexpr int kMin = -kMax - 1;
  struct Case {
    int first;
    int second;
    int total;
  };
  // The first pair adds up to 4294967294 and is held at the maximum; the third cancels out to -1,
  // which is in range and stays as it is.
  const Case cases[] = {{kMax, kMax, kMax}, {kMin, kMin, kMin}, {kMax, kMin, -1}, {kMax, 1, kMax}, {10, 20, 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + " + " + std::to_string(c.second));
    // Drops the manager with the props of the previous pair, so the reference has to be fetched
    // anew after it.
    ChallengeManager::resetForTests();
    ChallengeManager& m = manager();
    m.turnOnProp(addProp(m, 1, "key1", c.first, 0));
    // A different key from the first prop, so both switches are on and both prices count; a count
    // of 0 means not owned.
    m.turnOnProp(addProp(m, 3, "key3", c.second, 0));
    EXPECT_EQ(m.totalCostOfTools(), c.total);
  }
}

}  // namespace
