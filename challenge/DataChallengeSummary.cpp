#include "challenge/DataChallengeSummary.h"

#include "challenge/RankChallengeBook.h"

namespace {
template <class T>
void releaseHeld(T*& held) {
  if (held) held->release();
  held = nullptr;
}
}  // namespace

DataChallengeRewardRule::~DataChallengeRewardRule() { releaseHeld(items); }

DataChallengeSummary::~DataChallengeSummary() {
  releaseHeld(rankList);
  releaseHeld(userRank);
  releaseHeld(rewardRules);
  releaseHeld(rankRules);
  releaseHeld(rewardItems);
}
