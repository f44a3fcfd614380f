#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/ServiceSettings.h"
#include "engine/services/KeyValueStore.h"
#include "tests/challenge/ChallengeTestSupport.h"

namespace {

using challengetest::ChallengeTest;
using challengetest::SentRequest;

constexpr const char* kOk = R"({"errorCode":0})";

class ChallengeQueueTest : public ChallengeTest {
 protected:
  // The uploads sent so far, as "user:id:score" read from their bodies, with
  // their tag checked against the id.
  std::vector<SentRequest> uploads() const {
    std::vector<SentRequest> found;
    for (const SentRequest& r : sent()) {
      if (r.url != ServiceSettings::baseAddress() + "/song/challenge/finished" || r.tag == "challengeFinish") continue;
      found.push_back(r);
    }
    return found;
  }
  // A run of this id that ends with the finish request failing.
  void failFinish(int id, int score) {
    ChallengeManager& m = manager();
    m.challengeId = id;
    m.finishChallenge(score);
    failTransport(*lastSent());
  }
};

TEST_F(ChallengeQueueTest, StoredResultsAreSentOneAfterAnotherFromCreation) {
  store("challenge1001", "5120:3880;;5127:0;");
  manager();
  std::vector<SentRequest> sentNow = uploads();
  ASSERT_EQ(sentNow.size(), 1u);
  EXPECT_EQ(sentNow[0].tag, "5120");
  EXPECT_EQ(sentNow[0].body, R"({"userId":1001,"challengeId":5120,"score":3880})");

  answer(sentNow[0], kOk);
  EXPECT_EQ(stored("challenge1001"), "5127:0");
  sentNow = uploads();
  ASSERT_EQ(sentNow.size(), 2u);
  EXPECT_EQ(sentNow[1].tag, "5127");
  EXPECT_EQ(sentNow[1].body, R"({"userId":1001,"challengeId":5127,"score":0})");

  answer(sentNow[1], R"({"errorCode":"0"})");
  EXPECT_EQ(stored("challenge1001"), "");
  EXPECT_EQ(uploads().size(), 2u);
}

struct CreationCase {
  const char* storedText;
  const char* firstTag;  // null: nothing is sent
};

TEST_F(ChallengeQueueTest, CreationSendsTheFirstUsableRecordOnly) {
  const CreationCase cases[] = {
      {nullptr, nullptr},          {"", nullptr},           {";;", nullptr},
      {"abc;5120:3880", "5120"},   {":7;5120:", nullptr},   {"x:y", "0"},
      {"-5:12abc", "-5"},          {"99999999999:1", "2147483647"},
  };
  for (const CreationCase& c : cases) {
    SCOPED_TRACE(c.storedText ? c.storedText : "(no key)");
    if (c.storedText) store("challenge1001", c.storedText);
    restartApp();
    clearSent();
    manager();
    const std::vector<SentRequest> sentNow = sent();
    ASSERT_EQ(sentNow.size(), c.firstTag ? 1u : 0u);
    if (c.firstTag) {
      EXPECT_EQ(sentNow[0].tag, c.firstTag);
    }
  }
}

TEST_F(ChallengeQueueTest, AnUnusableRecordNoLongerBlocksTheQueue) {
  store("challenge1001", "abc;5120:3880;:;5127:0");
  manager();
  answer(uploads().at(0), kOk);
  EXPECT_EQ(stored("challenge1001"), "5127:0");
  EXPECT_EQ(uploads().at(1).tag, "5127");
}

TEST_F(ChallengeQueueTest, AFailedFinishIsQueuedAndSentAfterARestart) {
  failFinish(5130, 2000);
  EXPECT_EQ(stored("challenge1001"), "5130:2000");
  EXPECT_TRUE(uploads().empty());
  restartApp();
  manager();
  ASSERT_EQ(uploads().size(), 1u);
  EXPECT_EQ(uploads()[0].body, R"({"userId":1001,"challengeId":5130,"score":2000})");
}

TEST_F(ChallengeQueueTest, AFailedFinishJoinsAChainUnderWay) {
  store("challenge1001", "5120:3880");
  manager();
  const SentRequest first = uploads().at(0);
  failFinish(5130, 2000);
  EXPECT_EQ(stored("challenge1001"), "5120:3880;5130:2000");
  failFinish(5130, 2100);  // the same run twice: two records
  EXPECT_EQ(stored("challenge1001"), "5120:3880;5130:2000;5130:2100");

  answer(first, kOk);
  EXPECT_EQ(stored("challenge1001"), "5130:2000;5130:2100");
  answer(uploads().at(1), kOk);
  EXPECT_EQ(stored("challenge1001"), "5130:2100");
  answer(uploads().at(2), kOk);
  EXPECT_EQ(stored("challenge1001"), "");
  EXPECT_EQ(uploads().size(), 3u);
}

TEST_F(ChallengeQueueTest, AnAnswerForARunNoLongerQueuedSendsTheFirstAgain) {
  store("challenge1001", "5120:3880");
  manager();
  const SentRequest first = uploads().at(0);
  answer(first, kOk);
  EXPECT_EQ(stored("challenge1001"), "");
  failFinish(5130, 2000);
  EXPECT_EQ(uploads().size(), 1u);
  answer(first, kOk);  // the host delivers the same answer again
  EXPECT_EQ(stored("challenge1001"), "5130:2000");
  ASSERT_EQ(uploads().size(), 2u);
  EXPECT_EQ(uploads()[1].tag, "5130");
}

struct FailedUploadCase {
  const char* body;  // null: transport failure
  const char* storedAfter;
};

// A refused result leaves the queue; a result the service never saw stays.
// Either way the chain stops until the next start.
TEST_F(ChallengeQueueTest, AFailedUploadStopsTheChain) {
  const FailedUploadCase cases[] = {
      {R"({"errorCode":7})", "5127:0"},
      {R"({"errorCode":"busy"})", "5127:0"},
      {R"({"errorCode":null})", "5127:0"},
      {R"({"message":"no code"})", "5120:3880;5127:0"},
      {"[]", "5120:3880;5127:0"},
      {"not json", "5120:3880;5127:0"},
      {nullptr, "5120:3880;5127:0"},
  };
  for (const FailedUploadCase& c : cases) {
    SCOPED_TRACE(c.body ? c.body : "transport failure");
    store("challenge1001", "5120:3880;5127:0");
    restartApp();
    clearSent();
    manager();
    if (c.body) {
      answer(uploads().at(0), c.body);
    } else {
      failTransport(uploads().at(0));
    }
    EXPECT_EQ(stored("challenge1001"), c.storedAfter);
    EXPECT_EQ(uploads().size(), 1u);
  }
}

TEST_F(ChallengeQueueTest, AFlaggedUploadAnswerChangesNothing) {
  store("challenge1001", "5120:3880");
  manager();
  answer(uploads().at(0), kOk, true);
  EXPECT_EQ(stored("challenge1001"), "5120:3880");
  EXPECT_EQ(uploads().size(), 1u);
}

// Each result is stored under, and uploaded for, the user who queued it.
TEST_F(ChallengeQueueTest, ResultsStayWithTheirUserAcrossUserChanges) {
  store("challenge1001", "5120:3880;5121:1");
  manager();
  setUser(2002);
  // A's chain goes on under A's id while B is logged in.
  answer(uploads().at(0), kOk);
  EXPECT_EQ(stored("challenge1001"), "5121:1");
  ASSERT_EQ(uploads().size(), 2u);
  EXPECT_EQ(uploads()[1].body, R"({"userId":1001,"challengeId":5121,"score":1})");
  const SentRequest lastOfA = uploads()[1];

  // B's failed finish goes to B's own queue.
  failFinish(6001, 10);
  EXPECT_EQ(stored("challenge2002"), "6001:10");
  EXPECT_EQ(stored("challenge1001"), "5121:1");

  // A's upload comes back: it leaves A's queue, and the chain goes on with
  // B's result under B's id.
  answer(lastOfA, kOk);
  EXPECT_EQ(stored("challenge1001"), "");
  EXPECT_EQ(stored("challenge2002"), "6001:10");
  ASSERT_EQ(uploads().size(), 3u);
  EXPECT_EQ(uploads()[2].body, R"({"userId":2002,"challengeId":6001,"score":10})");

  setUser(1001);
  failFinish(5200, 30);
  EXPECT_EQ(stored("challenge1001"), "5200:30");
  EXPECT_EQ(stored("challenge2002"), "6001:10");

  // Next start, as B: only B's result goes out, with B's id.
  setUser(2002);
  restartApp();
  clearSent();
  manager();
  ASSERT_EQ(uploads().size(), 1u);
  EXPECT_EQ(uploads()[0].body, R"({"userId":2002,"challengeId":6001,"score":10})");
  // A logs in while B's upload is on the way: it still leaves B's queue.
  setUser(1001);
  answer(uploads()[0], kOk);
  EXPECT_EQ(stored("challenge2002"), "");
  EXPECT_EQ(stored("challenge1001"), "5200:30");
  EXPECT_EQ(uploads().size(), 1u);
}

// A finish that fails after another user has logged in (and started a run of
// their own) is queued for the user who played it, with that run's id.
TEST_F(ChallengeQueueTest, AFailedFinishStaysWithTheUserAndRunThatProducedIt) {
  ChallengeManager& m = manager();
  m.challengeId = 5130;
  m.finishChallenge(2000);
  const SentRequest finish = *lastSent();
  setUser(2002);
  m.challengeId = 6000;
  failTransport(finish);
  EXPECT_EQ(stored("challenge1001"), "5130:2000");
  EXPECT_EQ(stored("challenge2002"), "<none>");

  restartApp();
  setUser(1001);
  manager();
  ASSERT_EQ(uploads().size(), 1u);
  EXPECT_EQ(uploads()[0].body, R"({"userId":1001,"challengeId":5130,"score":2000})");
}

TEST_F(ChallengeQueueTest, LoggedOutResultsUseTheirOwnKey) {
  setUser(-1);
  failFinish(7, 1);
  EXPECT_EQ(stored("challenge-1"), "7:1");
  restartApp();
  manager();
  EXPECT_EQ(uploads().at(0).body, R"({"userId":-1,"challengeId":7,"score":1})");
}

TEST_F(ChallengeQueueTest, PracticeStarsPerUserSongAndSegment) {
  ChallengeManager& m = manager();
  EXPECT_EQ(m.getPracticeStarWith("42", 3), 0);
  m.setPracticeStarWith("42", 3, 2);
  EXPECT_EQ(m.getPracticeStarWith("42", 3), 2);
  EXPECT_EQ(m.getPracticeStarWith("42", 2), 0);
  EXPECT_EQ(m.getPracticeStarWith("4", 23), 0);
  restartApp();
  EXPECT_EQ(manager().getPracticeStarWith("42", 3), 2);
  EXPECT_EQ(engine::KeyValueStore::instance().getInt("practiceStar1001_42_3"), 2);
  setUser(2002);
  EXPECT_EQ(manager().getPracticeStarWith("42", 3), 0);
  setUser(-1);
  manager().setPracticeStarWith("42", 3, 1);
  EXPECT_EQ(engine::KeyValueStore::instance().getInt("practiceStar-1_42_3"), 1);
}

}  // namespace
