#include "practice/ChallengeCoinRules.h"

int64_t coinsLeftAfterProps(int64_t coins, int64_t propsCost) { return coins - propsCost; }

bool mayTurnOnProp(int64_t coins, int64_t propsCost, int32_t price, int32_t count) {
  return count >= 1 || coinsLeftAfterProps(coins, propsCost) >= price;
}

ChallengeStart decideChallengeStart(int32_t tickets, int32_t cost, int64_t coins, int64_t propsCost,
                                    bool fromNoTicketDialog) {
  const bool hasTicket = tickets >= 1;
  if (!hasTicket && !fromNoTicketDialog) return ChallengeStart::OfferNoTicket;
  const int64_t needed = propsCost + (hasTicket ? 0 : static_cast<int64_t>(cost));
  return coins < needed ? ChallengeStart::Refused : ChallengeStart::Start;
}
