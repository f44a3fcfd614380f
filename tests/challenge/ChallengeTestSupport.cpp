/*
 * Shared ground for the challenge tests: a recorder that turns the manager's callbacks into short
 * texts, and a fixture that sets up the manager, the scripted host and the key-value store. A test
 * sends requests through the manager, picks them up with sent() or lastSent(), answers them or
 * fails them, and compares the recorder's texts with what it expects. The store lives in the
 * fixture's own folder, so a test can drop the manager and see what a new one reads back.
 */
#include "tests/challenge/ChallengeTestSupport.h"

#include "challenge/ChallengePropData.h"
#include "challenge/RankChallengeBook.h"
#include "engine/base/RefString.h"
#include "engine/jni/JniBridge.h"
#include "engine/services/KeyValueStore.h"
#include "tests/app/ScriptedHostTable.h"

namespace challengetest {
namespace {

// "[a,b]" from each element, so a listener call reads as one short text.
template <class Element, class Show>
std::string joined(const engine::RefArray* array, Show show) {
  // EXPECT only notes the failure and goes on, so the null check below is still needed before the
  // array is read.
  EXPECT_NE(array, nullptr);
  if (!array) return "null";
  std::string text = "[";
  for (long i = 0; i < array->size(); ++i) {
    if (i) text += ",";
    // The cast is unchecked, so Element has to be the type the array really holds.
    text += show(*static_cast<const Element*>(array->at(i)));
  }
  return text + "]";
}

// Only the rank of each row is kept, so rows ranked 1 and 2 read "[1,2]".
std::string ranks(const engine::RefArray* rows) {
  return joined<RankChallengeBook>(rows, [](const RankChallengeBook& row) { return std::to_string(row.rank); });
}

std::string texts(const engine::RefArray* strings) {
  return joined<engine::RefString>(strings, [](const engine::RefString& text) { return text.getString(); });
}

}  // namespace

// The text is stored before the hook runs, so a hook that looks at calls already finds this one
// there.
void Recorder::note(const std::string& call) {
  calls.push_back(call);
  if (onCall) onCall(call);
}

void Recorder::getChallengeInfoSuc(int ticket, int ticketTotal, engine::RefArray* rank,
                                   engine::RefArray* aroundRank) {
  // With 3 tickets, a total of 5, ranks 1 and 2 and one row around at rank 4, this reads
  // "info(3,5,[1,2],[4])".
  note("info(" + std::to_string(ticket) + "," + std::to_string(ticketTotal) + "," + ranks(rank) + "," +
       ranks(aroundRank) + ")");
}

void Recorder::finishChallengeSuc(int curRank, bool newRecord, int improveRank, engine::RefArray* rank,
                                  engine::RefArray* tasks, engine::RefArray* rewards) {
  // to_string turns the bool into 1 or 0, so a new record at rank 2 begins "finish(2,1,".
  note("finish(" + std::to_string(curRank) + "," + std::to_string(newRecord) + "," + std::to_string(improveRank) +
       "," + ranks(rank) + "," + texts(tasks) + "," + texts(rewards) + ")");
}

void Recorder::failChallengeSuc(RankChallengeBook* closeToRank, int improveRank, bool newRecord,
                                engine::RefArray* tasks, engine::RefArray* rewards) {
  // A null closeToRank is written as "null" without failing the test, unlike a null array in
  // joined().
  note("fail(" + (closeToRank ? std::to_string(closeToRank->rank) : std::string("null")) + "," +
       std::to_string(improveRank) + "," + std::to_string(newRecord) + "," + texts(tasks) + "," + texts(rewards) +
       ")");
}

void Recorder::postChallengeRewardSuc(int rewardTicket) { note("reward(" + std::to_string(rewardTicket) + ")"); }

// The returned pointer is borrowed: after the release the manager's props list keeps the object
// alive, so it may be used while the prop stays in that list.
ChallengePropData* addProp(ChallengeManager& m, int id, const char* key, int price, int count) {
  auto* prop = new ChallengePropData;
  prop->id = id;
  prop->key = key;
  prop->price = price;
  prop->count = count;
  m.props->pushBack(prop);
  prop->release();
  return prop;
}

// setUser() works on host_, so the host has to be made before it.
void ChallengeTest::SetUp() {
  ChallengeManager::resetForTests();
  host_ = &tanvel::testing::freshHostWithTable();
  setUser(kUser);
  engine::KeyValueStore::resetForTests(folder_.path());
}

void ChallengeTest::TearDown() {
  ChallengeManager::resetForTests();
  engine::JniBridge::instance().resetForTests();
}

// Drops the manager and opens the store again on the same folder. The host's recorded calls and
// the recorder's texts are kept, so a test can compare before and after.
void ChallengeTest::restartApp() {
  ChallengeManager::resetForTests();
  engine::KeyValueStore::instance().open(folder_.path());
}

// Also resets the store and clears the host's and the recorder's calls, so several cases can run
// in one test.
void ChallengeTest::freshApp() {
  ChallengeManager::resetForTests();
  engine::KeyValueStore::resetForTests(folder_.path());
  host_->clearCalls();
  recorder.calls.clear();
}

// One recorder takes all three delegate roles, so their calls land in a single list in the order
// they came.
ChallengeManager& ChallengeTest::listenedManager() {
  ChallengeManager& m = manager();
  m.setDelegate(&recorder);
  m.setDelegateSummary(&recorder);
  m.setDelegateReward(&recorder);
  return m;
}

void ChallengeTest::setUser(int user) {
  // The found entry is used without a check, so the host table must contain getUserId.
  host_->find(PlatformUtils::kHostClass, "getUserId")->returns(engine::JniArg(static_cast<int32_t>(user)));
}

std::vector<SentRequest> ChallengeTest::sent() const {
  return tanvel::testing::sentRequests(*host_);
}

// Empty when nothing was sent, so a test can tell that apart from a request.
std::optional<SentRequest> ChallengeTest::lastSent() const {
  const std::vector<SentRequest> requests = sent();
  if (requests.empty()) return std::nullopt;
  return requests.back();
}

void ChallengeTest::answer(const SentRequest& request, const std::string& body, bool flag) {
  tanvel::testing::answerRequest(request, body, flag);
}

void ChallengeTest::failTransport(const SentRequest& request) {
  tanvel::testing::failRequestTransport(request);
}

std::string ChallengeTest::stored(const std::string& key) {
  return engine::KeyValueStore::instance().getString(key, "<none>");
}

void ChallengeTest::store(const std::string& key, const std::string& value) {
  engine::KeyValueStore::instance().setString(key, value);
}

}  // namespace challengetest
