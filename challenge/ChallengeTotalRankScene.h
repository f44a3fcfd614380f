#pragma once

#include "challenge/ChallengeManager.h"
#include "challenge/ChallengeRewardSignLayer.h"
#include "engine/scene/Layer.h"

namespace engine {
class Scene;
}

// The challenge home as far as the homes need it today: every time it comes
// on screen it asks the challenge client for the period summary; a summary
// offers the daily sign-in reward and the last period's reward as dialogs,
// and closing the sign-in dialog claims it. It leaves on the back key,
// telling the host. The ranking table, the rules dialogs and the song list
// come with the challenge home's own build.
class ChallengeTotalRankScene : public engine::Layer,
                                public ChallengeSummaryDelegate,
                                public ChallengeRewardDelegate,
                                public ChallengeRewardSignLayerDeleagte {
 public:
  // The reward the service gives for the daily sign-in.
  static constexpr const char* kLoginReward = "LOGIN";

  // A new scene whose one child is the challenge home layer.
  static engine::Scene* createScene();
  static ChallengeTotalRankScene* create();
  ~ChallengeTotalRankScene() override = default;

  bool init() override;
  void addBaseUI() {}
  void onEnter() override;
  // Leaves once: lets go of the summary, pops the scene and tells the host.
  void onBack();

  void getChallengeSummarySuc() override;
  void getChallengeSummaryFailed() override;
  void postChallengeRewardSuc(int rewardTicket) override;
  void onChallengeRewardSignLayerClose() override;

  // Summary answers heard so far (successes and failures).
  int getSummaryAnswers() const { return summaryAnswers_; }

 private:
  ChallengeTotalRankScene() = default;

  int summaryAnswers_ = 0;
  bool leaving_ = false;
};
