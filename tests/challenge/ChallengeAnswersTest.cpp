/*
 * Drives the challenge manager's requests with canned server answers and checks both the listener
 * calls and the state left in the manager. A table of request kinds supplies, for each, how to set
 * up the manager, how to send, and which calls a failure makes. The success tests run their own
 * answers through one kind, while the failure test runs every kind against a shared list of bad
 * bodies. The expected strings record how loosely typed JSON values are converted. The last tests
 * cover how long summaries and listeners live across answers.
 */
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "challenge/ChallengePropData.h"
#include "challenge/DataChallengeSummary.h"
#include "tests/challenge/ChallengeTestSupport.h"

namespace {

using challengetest::addProp;
using challengetest::ChallengeTest;
using Calls = std::vector<std::string>;
using Step = std::function<void(ChallengeManager&)>;

// The cast is unchecked and the index is passed straight through, so callers must know that the
// entry exists, either from a size assertion or from the props added in the setup.
const ChallengePropData* propAt(const ChallengeManager& m, long i) {
  return static_cast<const ChallengePropData*>(m.props->at(i));
}

// One type of request, described so that the success and failure tests can share the same setup
// and sending steps.
struct Kind {
  const char* name;
  Step prepare;  // state before the request
  Step send;
  Calls failure;  // the listener calls of the failure path
};

// The list is a function-local static, built on the first call and kept to the end of the program,
// so references into it stay valid.
const std::vector<Kind>& kinds() {
  static const std::vector<Kind> list = {
      {"info",
       [](ChallengeManager& m) {
         // Nonzero starting values make a change visible: an answer without these fields must
         // bring them to 0, and a failed one must leave the ticket at 9.
         m.ticket = m.ticketTotal = m.cost = 9;
         addProp(m, 1, "key1", 0, 1);
       },
       [](ChallengeManager& m) { m.getSongChallengeInfo(); }, {"infoFailed"}},
      {"summary", [](ChallengeManager&) {}, [](ChallengeManager& m) { m.getSongChallengeSummary(); },
       {"summaryFailed"}},
      {"enter",
       [](ChallengeManager& m) {
         // One ticket and three props: one switched on with 2 owned, one switched on with none
         // owned, and one left off with 4. Only the first may lose a piece when the entry
         // succeeds.
         m.ticket = 1;
         m.cost = 5;
         m.challengeId = 3;
         m.resurgenceCost = 9;
         m.turnOnProp(addProp(m, 1, "key1", 0, 2));
         m.turnOnProp(addProp(m, 2, "key3", 0, 0));
         addProp(m, 3, "key2", 0, 4);
       },
       [](ChallengeManager& m) { m.startChallenge(); }, {"enterFailed"}},
      {"finish", [](ChallengeManager& m) { m.challengeId = 5130; },
       [](ChallengeManager& m) { m.finishChallenge(2000); }, {"finishFailed"}},
      {"fail", [](ChallengeManager&) {}, [](ChallengeManager& m) { m.failChallenge(10); }, {"failFailed"}},
      {"revive",
       [](ChallengeManager& m) {
         m.resurgenceCost = 50;
         // Starting from false shows that a true seen after the answer came from the answer
         // itself.
         m.resurgenceEnable = false;
       },
       [](ChallengeManager& m) { m.resurgenceChallenge(); }, {"reviveFailed"}},
      {"reward", [](ChallengeManager&) {}, [](ChallengeManager& m) { m.postSongChallengeReward("LOGIN"); }, {}},
  };
  return list;
}

const Kind& kind(const std::string& name) {
  for (const Kind& k : kinds()) {
    if (name == k.name) return k;
  }
  // A misspelled kind in a test ends in an exception instead of quietly testing some other
  // request.
  throw std::logic_error("no such kind");
}

// A body to answer with, the listener calls it must cause and, if set, a look at the manager
// afterwards. A null check means that the calls alone are compared.
struct AnswerCase {
  const char* body;
  Calls calls;
  Step check = nullptr;
};

class ChallengeAnswerTest : public ChallengeTest {
 protected:
  // Sends one request of the kind per case, answers it and compares.
  void run(const char* kindName, const std::vector<AnswerCase>& cases) {
    const Kind& k = kind(kindName);
    for (const AnswerCase& c : cases) {
      SCOPED_TRACE(std::string(kindName) + " " + c.body);
      // Every case starts from a new app, so state or stored results from one answer cannot leak
      // into the next.
      freshApp();
      ChallengeManager& m = listenedManager();
      k.prepare(m);
      k.send(m);
      // The reply goes to the request just sent, so the setup step must come before sending and
      // must not send anything after it.
      answer(*lastSent(), c.body);
      EXPECT_EQ(recorder.calls, c.calls);
      if (c.check) c.check(m);
    }
  }
};

// Numbers may arrive as strings, and fractions are cut, so a total of 2.5 becomes 2. A list field
// that is not an array gives an empty list, but an array element that is not an object still
// counts as a row with zeros, as [1,"a"] gives [0,0].
TEST_F(ChallengeAnswerTest, Info) {
  run("info",
      {{R"({"errorCode":0,"ticketTotal":5,"ticket":"2","cost":"30","rank":[{"rank":1},{"rank":2}],
           "aroundRank":[{"rank":9}],"props":[{"id":3,"key":"key1","price":"10"},{"id":4}]})",
        {"info(2,5,[1,2],[9])"},
        [](ChallengeManager& m) {
          EXPECT_EQ(m.cost, 30);
          ASSERT_EQ(m.props->size(), 2);
          EXPECT_EQ(propAt(m, 0)->price, 10);
          EXPECT_EQ(propAt(m, 1)->id, 4);
        }},
       {R"({"errorCode":"0"})", {"info(0,0,[],[])"},
        [](ChallengeManager& m) {
          EXPECT_EQ(m.cost, 0);
          EXPECT_TRUE(m.props->empty());
        }},
       {R"({"errorCode":0,"ticket":true,"cost":{},"ticketTotal":2.5,"rank":{"rank":1},"aroundRank":"x",
           "props":{"id":1}})",
        {"info(0,2,[],[])"}, [](ChallengeManager& m) { EXPECT_TRUE(m.props->empty()); }},
       {R"({"errorCode":0,"rank":[1,"a"],"props":[7]})", {"info(0,0,[0,0],[])"},
        [](ChallengeManager& m) {
          ASSERT_EQ(m.props->size(), 1);
          EXPECT_EQ(propAt(m, 0)->id, 0);
        }}});
}

// Any accepted answer creates a summary, even when its summary field is an empty array, and the id
// is then 0. The rank list holds 10 entries although the first answer sends no ranks.
TEST_F(ChallengeAnswerTest, Summary) {
  run("summary", {{R"({"errorCode":0,"summary":{"id":7,"begin_time":"2024-05-06"}})", {"summary"},
                   [](ChallengeManager& m) {
                     ASSERT_NE(m.summary, nullptr);
                     EXPECT_EQ(m.summary->id, 7);
                     EXPECT_EQ(m.summary->rankList->size(), 10);
                   }},
                  {R"({"errorCode":0,"summary":[],"rank":7,"loginReward":3})", {"summary"},
                   [](ChallengeManager& m) {
                     ASSERT_NE(m.summary, nullptr);
                     EXPECT_EQ(m.summary->id, 0);
                     EXPECT_FALSE(m.summary->loginReceived);
                   }}});
}

// An absent field keeps the old value, while one that is present but unusable does not: a missing
// id leaves 3, but a null id gives -1. Reviving is enabled with a cost of 9 or 12 and disabled
// with 0. The string "12abc" is read up to its first non-digit.
TEST_F(ChallengeAnswerTest, Enter) {
  run("enter", {{R"({"errorCode":0,"id":"88","resurgenceCost":0,"nextCost":25})", {"enter"},
                 [](ChallengeManager& m) {
                   EXPECT_EQ(m.challengeId, 88);
                   EXPECT_EQ(m.resurgenceCost, 0);
                   EXPECT_FALSE(m.resurgenceEnable);
                   EXPECT_EQ(m.ticket, 0);
                   EXPECT_EQ(m.cost, 25);
                   // Owned props that were switched on are spent; others stay.
                   EXPECT_EQ(propAt(m, 0)->count, 1);
                   EXPECT_EQ(propAt(m, 1)->count, 0);
                   EXPECT_EQ(propAt(m, 2)->count, 4);
                 }},
                {R"({"errorCode":0})", {"enter"},
                 [](ChallengeManager& m) {
                   EXPECT_EQ(m.challengeId, 3);
                   EXPECT_EQ(m.resurgenceCost, 9);
                   EXPECT_TRUE(m.resurgenceEnable);
                   EXPECT_EQ(m.cost, 5);
                 }},
                {R"({"errorCode":0,"id":null,"resurgenceCost":"12abc","nextCost":true})", {"enter"},
                 [](ChallengeManager& m) {
                   EXPECT_EQ(m.challengeId, -1);
                   EXPECT_EQ(m.resurgenceCost, 12);
                   EXPECT_TRUE(m.resurgenceEnable);
                   EXPECT_EQ(m.cost, 1);
                 }}});
}

// The recorded arguments are current rank, new record, ranks improved, rank list, tasks and
// rewards. The string "false" counts as false, yet a null newRecord counts as true. A reward that
// is not a string becomes an empty one, hence "[b,]".
TEST_F(ChallengeAnswerTest, Finish) {
  // After a success no result may be left in storage for sending later. The lambda captures the
  // fixture because the storage lookup belongs to it and not to the manager.
  const Step nothingQueued = [this](ChallengeManager&) { EXPECT_EQ(stored("challenge1001"), "<none>"); };
  run("finish",
      {{R"({"errorCode":0,"curRank":"3","improveRank":2,"newRecord":"false","rank":[{"rank":1}],
           "rewardTips":{"tasks":["a"],"rewards":["b",1]}})",
        {"finish(3,0,2,[1],[a],[b,])"}, nothingQueued},
       {R"({"errorCode":0})", {"finish(0,0,0,[],[],[])"}, nothingQueued},
       {R"({"errorCode":0,"newRecord":null,"curRank":1.9,"improveRank":"x","rewardTips":"t","rank":"r"})",
        {"finish(1,1,0,[],[],[])"}, nothingQueued}});
}

// The closeToRank field may be a single row or an array, of which the first row is used. An
// element that is not an object still yields a row with rank 0, whereas an empty array, null or a
// string yields no row at all.
TEST_F(ChallengeAnswerTest, Fail) {
  run("fail", {{R"({"errorCode":0,"improveRank":"1","newRecord":true,"closeToRank":{"rank":4},
                   "rewardTips":{"tasks":["t"]}})",
                {"fail(4,1,1,[t],[])"}},
               {R"({"errorCode":0,"closeToRank":[{"rank":6},{"rank":7}]})", {"fail(6,0,0,[],[])"}},
               {R"({"errorCode":0,"closeToRank":[5]})", {"fail(0,0,0,[],[])"}},
               {R"({"errorCode":0,"closeToRank":[]})", {"fail(null,0,0,[],[])"}},
               {R"({"errorCode":0,"closeToRank":null})", {"fail(null,0,0,[],[])"}},
               {R"({"errorCode":0,"closeToRank":"row","rewardTips":{"tasks":"t","rewards":[[]]}})",
                {"fail(null,0,0,[],[])"}}});
}

// The strings "1" and "false" are read as true and false. A nextCost of the wrong type sets the
// cost to -1, while a missing one keeps the 50 from the setup.
TEST_F(ChallengeAnswerTest, Revive) {
  run("revive", {{R"({"errorCode":0,"enable":"1","nextCost":"60"})", {"revive"},
                  [](ChallengeManager& m) {
                    EXPECT_TRUE(m.resurgenceEnable);
                    EXPECT_EQ(m.resurgenceCost, 60);
                  }},
                 {R"({"errorCode":0,"enable":"false","nextCost":[1]})", {"revive"},
                  [](ChallengeManager& m) {
                    EXPECT_FALSE(m.resurgenceEnable);
                    EXPECT_EQ(m.resurgenceCost, -1);
                  }},
                 {R"({"errorCode":0})", {"revive"}, [](ChallengeManager& m) {
                    EXPECT_FALSE(m.resurgenceEnable);
                    EXPECT_EQ(m.resurgenceCost, 50);
                  }}});
}

// The listener hears only of a positive number of tickets after conversion, so 2.7 is reported as
// 2. Zero, negative, null and missing amounts are accepted answers that cause no call.
TEST_F(ChallengeAnswerTest, Reward) {
  run("reward", {{R"({"errorCode":0,"rewardTicket":2})", {"reward(2)"}},
                 {R"({"errorCode":0,"rewardTicket":"3"})", {"reward(3)"}},
                 {R"({"errorCode":0,"rewardTicket":2.7})", {"reward(2)"}},
                 {R"({"errorCode":0,"rewardTicket":0})", {}},
                 {R"({"errorCode":0,"rewardTicket":-4})", {}},
                 {R"({"errorCode":0,"rewardTicket":null})", {}},
                 {R"({"errorCode":0})", {}}});
}

// Every kind takes its failure path on these answers and changes nothing
// (a failed finish only queues its result).
TEST_F(ChallengeAnswerTest, AnythingButACleanZeroFails) {
  // Success needs the integer 0 or the exact string "0" in a top-level object. Values that merely
  // resemble zero, such as 0.0, false, null or " 0", are failures, as are a body with trailing
  // text and an empty one. Several bodies also carry usable fields, to show that these are not
  // applied.
  const char* bodies[] = {R"({"errorCode":1,"ticket":2,"id":5,"enable":true,"rewardTicket":3})",
                          R"({"errorCode":"1"})",
                          R"({"errorCode":"abc","rewardTicket":3})",
                          R"({"errorCode":false})",
                          R"({"errorCode":0.0})",
                          R"({"errorCode":" 0"})",
                          R"({"errorCode":null})",
                          R"({"ticket":2,"rewardTicket":3})",
                          R"([{"errorCode":0}])",
                          R"("errorCode")",
                          "5",
                          "null",
                          R"({"errorCode":0}x)",
                          ""};
  for (const Kind& k : kinds()) {
    for (const char* body : bodies) {
      SCOPED_TRACE(std::string(k.name) + " " + body);
      freshApp();
      ChallengeManager& m = listenedManager();
      k.prepare(m);
      k.send(m);
      answer(*lastSent(), body);
      EXPECT_EQ(recorder.calls, k.failure);
      // The expected values are those the kind's own setup put there, or 0 where it set none.
      EXPECT_EQ(m.ticket, std::string(k.name) == "info" ? 9 : std::string(k.name) == "enter" ? 1 : 0);
      EXPECT_EQ(m.challengeId, std::string(k.name) == "enter" ? 3 : std::string(k.name) == "finish" ? 5130 : 0);
      EXPECT_EQ(m.summary, nullptr);
      // The queued entry joins the challenge id from the setup and the score passed to
      // finishChallenge, here 5130 and 2000.
      EXPECT_EQ(stored("challenge1001"), std::string(k.name) == "finish" ? "5130:2000" : "<none>");
    }
    // A request that gets no answer at all must take the same path as a refused one, so it is
    // checked once for each kind.
    SCOPED_TRACE(std::string(k.name) + " transport failure");
    freshApp();
    ChallengeManager& m = listenedManager();
    k.prepare(m);
    k.send(m);
    failTransport(*lastSent());
    EXPECT_EQ(recorder.calls, k.failure);
  }
}

TEST_F(ChallengeTest, AFailedSummaryKeepsThePreviousOneAndSuccessReplacesIt) {
  ChallengeManager& m = listenedManager();
  m.getSongChallengeSummary();
  answer(*lastSent(), R"({"errorCode":0,"summary":{"id":1}})");
  DataChallengeSummary* first = m.summary;
  // The extra reference keeps the object alive after the manager replaces it, so the reads of
  // first further down stay valid.
  first->retain();  // as a dialog built from it would
  m.getSongChallengeSummary();
  answer(*lastSent(), R"({"errorCode":2,"summary":{"id":2}})");
  EXPECT_EQ(m.summary, first);
  int seen = 0;
  // Reading the summary from inside the listener call proves the order: the new summary must be in
  // place before the listener is told, or a screen built in that call would show the old one.
  recorder.onCall = [&](const std::string&) { seen = m.summary->id; };
  m.getSongChallengeSummary();
  answer(*lastSent(), R"({"errorCode":0,"summary":{"id":3}})");
  EXPECT_EQ(seen, 3);
  EXPECT_EQ(first->id, 1);
  // A count of 1 means the manager has given up its own reference and only the one taken by this
  // test remains, which is released next.
  EXPECT_EQ(first->getReferenceCount(), 1u);
  first->release();
  EXPECT_EQ(recorder.calls, (Calls{"summary", "summaryFailed", "summary"}));
}

// The two halves are opposites. A flagged answer changes neither state nor listener, while a
// normal answer without a listener still updates the manager.
TEST_F(ChallengeTest, FlaggedAnswersAreDroppedAndUnheardAnswersStillApply) {
  ChallengeManager& m = listenedManager();
  m.getSongChallengeInfo();
  answer(*lastSent(), R"({"errorCode":0,"ticket":2})", true);
  EXPECT_TRUE(recorder.calls.empty());
  EXPECT_EQ(m.ticket, 0);

  m.setDelegate(nullptr);
  m.getSongChallengeInfo();
  answer(*lastSent(), R"({"errorCode":0,"ticket":2})");
  EXPECT_EQ(m.ticket, 2);
  EXPECT_TRUE(recorder.calls.empty());
}

// One recorder is registered in two slots and another in the third, so destroying the first must
// empty exactly its own two.
TEST_F(ChallengeTest, ADestroyedListenerIsNeverCalled) {
  ChallengeManager& m = manager();
  auto gone = std::make_unique<challengetest::Recorder>();
  m.setDelegate(gone.get());
  m.setDelegateSummary(gone.get());
  m.setDelegateReward(&recorder);
  gone.reset();
  EXPECT_EQ(m.delegate, nullptr);
  EXPECT_EQ(m.delegateSummary, nullptr);
  EXPECT_EQ(m.delegateReward, &recorder);
  // Both a success and a failure are delivered after the listener is gone, because each path makes
  // its own call and either could reach a stale pointer.
  m.getSongChallengeInfo();
  answer(*lastSent(), R"({"errorCode":0})");
  m.getSongChallengeSummary();
  failTransport(*lastSent());
  // Clearing someone else's registration leaves it alone.
  challengetest::Recorder other;
  // Clearing takes the caller's address and acts only if that caller is the one registered, so an
  // old screen closing late cannot unhook its successor.
  m.clearDelegateReward(&other);
  EXPECT_EQ(m.delegateReward, &recorder);
}

}  // namespace
