/*
 * Gives back the references that the challenge records hold on their arrays and user row when a
 * record is destroyed.
 */
#include "challenge/DataChallengeSummary.h"

#include "challenge/RankChallengeBook.h"

DataChallengeRewardRule::~DataChallengeRewardRule() { engine::releaseHeld(items); }

DataChallengeSummary::~DataChallengeSummary() {
  engine::releaseHeld(rankList);
  engine::releaseHeld(userRank);
  engine::releaseHeld(rewardRules);
  engine::releaseHeld(rankRules);
  engine::releaseHeld(rewardItems);
}
