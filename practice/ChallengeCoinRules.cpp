#include "practice/ChallengeCoinRules.h"

#include <limits>

namespace {

// a - b held to the 64-bit range. Prices and costs are 32-bit, so a result
// held at either end still compares with them exactly.
int64_t saturatedDifference(int64_t a, int64_t b) {
  int64_t difference = 0;
  if (!__builtin_sub_overflow(a, b, &difference)) return difference;
  return b < 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

}  // namespace

int64_t coinsLeftAfterProps(int64_t coins, int64_t propsCost) { return saturatedDifference(coins, propsCost); }

bool mayTurnOnProp(int64_t coins, int64_t propsCost, int32_t price, int32_t count) {
  return count >= 1 || coinsLeftAfterProps(coins, propsCost) >= price;
}

ChallengeStart decideChallengeStart(int32_t tickets, int32_t cost, int64_t coins, int64_t propsCost,
                                    bool fromNoTicketDialog) {
  const bool hasTicket = tickets >= 1;
  if (!hasTicket && !fromNoTicketDialog) return ChallengeStart::OfferNoTicket;
  // coins < propsCost + entry, asked without forming a sum that could wrap.
  const int32_t entry = hasTicket ? 0 : cost;
  return coinsLeftAfterProps(coins, propsCost) < entry ? ChallengeStart::Refused : ChallengeStart::Start;
}
