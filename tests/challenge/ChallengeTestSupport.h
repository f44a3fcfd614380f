#pragma once

// A challenge client on the scripted host: requests read back from the
// host's record, answers given through the host's callbacks, listener calls
// written down as short texts so tests compare them in tables.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/PFHTTPRequest.h"
#include "app/PlatformUtils.h"
#include "challenge/ChallengeManager.h"
#include "engine/base/Ref.h"
#include "engine/jni/ScriptedJniHost.h"
#include "tests/app/SentRequests.h"
#include "tests/engine/TestSupport.h"

namespace challengetest {

constexpr int kUser = 1001;

using tanvel::testing::SentRequest;

// Every listener interface, each call written down in order.
class Recorder final : public ChallengeManagerDelegate, public ChallengeSummaryDelegate, public ChallengeRewardDelegate {
 public:
  std::vector<std::string> calls;

  void getChallengeInfoSuc(int ticket, int ticketTotal, engine::RefArray* rank, engine::RefArray* aroundRank) override;
  void getChallengeInfoFailed() override { note("infoFailed"); }
  void startChallengeSuc() override { note("enter"); }
  void startChallengeFailed() override { note("enterFailed"); }
  void finishChallengeSuc(int curRank, bool newRecord, int improveRank, engine::RefArray* rank,
                          engine::RefArray* tasks, engine::RefArray* rewards) override;
  void finishChallengeFailed() override { note("finishFailed"); }
  void failChallengeSuc(RankChallengeBook* closeToRank, int improveRank, bool newRecord, engine::RefArray* tasks,
                        engine::RefArray* rewards) override;
  void failChallengeFailed() override { note("failFailed"); }
  void resurgenceChallengeSuc() override { note("revive"); }
  void resurgenceChallengeFailed() override { note("reviveFailed"); }
  void getChallengeSummarySuc() override { note("summary"); }
  void getChallengeSummaryFailed() override { note("summaryFailed"); }
  void postChallengeRewardSuc(int rewardTicket) override;

  // Each listener call goes through these, so one test can act from inside a call.
  std::function<void(const std::string& call)> onCall;

 private:
  void note(const std::string& call);
};

// A prop appended to the manager's offer (which holds it); the pointer stays valid.
ChallengePropData* addProp(ChallengeManager& m, int id, const char* key, int price, int count);

class ChallengeTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The manager as created now: it reads the stored queue of the current user.
  ChallengeManager& manager() { return *ChallengeManager::getInstance(); }
  // The process ends and starts again: the store re-reads its file, and the
  // next manager is created afresh.
  void restartApp();
  // A new installation: nothing stored, no manager yet, no requests recorded.
  void freshApp();
  // The manager, listening through the recorder for every kind.
  ChallengeManager& listenedManager();

  void setUser(int user);
  engine::ScriptedJniHost& host() { return *host_; }
  std::vector<SentRequest> sent() const;
  std::optional<SentRequest> lastSent() const;
  void clearSent() { host_->clearCalls(); }

  // The host's answers to a request it was given.
  void answer(const SentRequest& request, const std::string& body, bool flag = false);
  void failTransport(const SentRequest& request);

  std::string stored(const std::string& key);
  void store(const std::string& key, const std::string& value);

  Recorder recorder;

 private:
  enginetest::TempFolder folder_;
  engine::AutoreleasePool pool_;
  engine::ScriptedJniHost* host_ = nullptr;
};

}  // namespace challengetest
