/*
 * Tables of cases for the coin rules of a challenge: whether a run may start, whether a prop may
 * be switched on, and how many coins the chosen props leave. A ticket pays the entry, so only the
 * props are weighed against the coins; without one the answer is an offer, or, from the dialog, a
 * check of entry plus props. The rows at the ends of the integer ranges hold these comparisons to
 * their exact result where plain arithmetic would overflow.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "practice/ChallengeCoinRules.h"

namespace {

constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();
constexpr int64_t kLongMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kLongMin = std::numeric_limits<int64_t>::min();

// Lets a failed case print the outcome as a word and not as a bare enum value.
const char* nameOf(ChallengeStart start) {
  switch (start) {
    case ChallengeStart::Start:
      return "start";
    case ChallengeStart::OfferNoTicket:
      return "offer";
    case ChallengeStart::Refused:
      return "refused";
  }
  // Reached only by a value outside the three enumerators above.
  return "?";
}

TEST(ChallengeCoinRules, StartFollowsTicketsThenCoins) {
  struct Case {
    // Zero and negative counts both mean no ticket.
    int32_t tickets;
    int32_t cost;
    int64_t coins;
    int64_t propsCost;
    // True when the player goes on from the no-ticket offer, where coins may pay the entry cost.
    bool fromDialog;
    ChallengeStart expected;
    const char* why;
  };
  // Without a ticket, cost 30 and props 50 need 30 + 50 = 80 coins from the dialog, so 79 is
  // refused. With a ticket the 30 drops out and 50 coins are enough. In the row with the largest
  // coins and the largest props cost, adding the entry would overflow 64 bits, yet the answer must
  // stay a refusal.
  const Case cases[] = {
      {1, 30, 0, 0, false, ChallengeStart::Start, "a ticket pays the run"},
      {1, 30, 50, 50, false, ChallengeStart::Start, "coins exactly cover the props"},
      {1, 30, 49, 50, false, ChallengeStart::Refused, "one coin short for the props"},
      {3, 30, 0, 0, false, ChallengeStart::Start, "several tickets"},
      {0, 30, 0, 0, false, ChallengeStart::OfferNoTicket, "no ticket: the offer, whatever the coins"},
      {-1, 30, 1000, 900, false, ChallengeStart::OfferNoTicket, "a negative count is no ticket"},
      {0, 30, 29, 0, true, ChallengeStart::Refused, "the dialog needs the entry cost"},
      {0, 30, 30, 0, true, ChallengeStart::Start, "entry cost exactly"},
      {0, 30, 79, 50, true, ChallengeStart::Refused, "entry cost plus props, one short"},
      {0, 30, 80, 50, true, ChallengeStart::Start, "entry cost plus props"},
      {2, 30, 50, 50, true, ChallengeStart::Start, "a ticket arrived meanwhile: only the props count"},
      {0, kIntMax, 100, 10, true, ChallengeStart::Refused, "a huge entry cost does not wrap to a start"},
      {0, kIntMax, int64_t{kIntMax} + 10, 10, true, ChallengeStart::Start, "the sum is taken in 64 bits"},
      {1, 0, 100, kIntMin, false, ChallengeStart::Start, "a negative props cost never blocks"},
      {0, kIntMax, kLongMax, kLongMax, true, ChallengeStart::Refused, "the entry on top of the largest cost"},
      {0, 1, kLongMin, 0, true, ChallengeStart::Refused, "the fewest coins against a cost"},
      {1, 0, kLongMin, 1, false, ChallengeStart::Refused, "the fewest coins against one prop"},
      {1, 0, kLongMax, kLongMin, false, ChallengeStart::Start, "the most coins and the lowest cost"},
      {0, kIntMin, kLongMin, kLongMax, true, ChallengeStart::Refused, "far below, whatever the entry"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(nameOf(decideChallengeStart(c.tickets, c.cost, c.coins, c.propsCost, c.fromDialog)),
                 nameOf(c.expected))
        << c.why;
  }
}

TEST(ChallengeCoinRules, APropGoesOnWhenOwnedOrWhenItsPriceFitsTheCoinsLeft) {
  struct Case {
    int64_t coins;
    int64_t propsCost;
    int32_t price;
    // How many of the prop are owned; one or more skips the price check, and a negative count is
    // treated as none.
    int32_t count;
    bool allowed;
    const char* why;
  };
  // 100 coins with 70 already chosen leave 30, which meets a price of 30 but not 50. Coins left
  // below zero do not even cover a free prop.
  const Case cases[] = {
      {100, 0, 30, 0, true, "the first prop"},
      {100, 70, 30, 0, true, "the price fits exactly"},
      {100, 70, 50, 0, false, "30 left, 50 asked"},
      {0, 0, 40, 2, true, "an owned prop costs nothing"},
      {0, 0, 40, 1, true, "one owned is enough"},
      {10, 0, 40, -3, false, "a negative count is none owned"},
      {0, 0, 0, 0, true, "a free prop"},
      {0, 10, 0, 0, false, "coins already below the chosen props"},
      {0, 0, kIntMin, 0, true, "a hugely negative price compares without wrapping"},
      {kIntMin, kIntMax, kIntMax, 0, false, "coins minus chosen far below zero"},
      {kLongMin, 1, kIntMin, 0, false, "below the 64-bit range is below every price"},
      {kLongMax, -1, kIntMax, 0, true, "above the 64-bit range is above every price"},
      {kLongMin, kLongMax, kIntMin, 0, false, "the two ends apart"},
  };
  for (const Case& c : cases) EXPECT_EQ(mayTurnOnProp(c.coins, c.propsCost, c.price, c.count), c.allowed) << c.why;
  // The result is -4294967295, which does not fit 32 bits; the cast keeps the expected value
  // itself from overflowing.
  EXPECT_EQ(coinsLeftAfterProps(kIntMin, kIntMax), int64_t{kIntMin} - kIntMax);
  // Past the range the coins left are held at its end.
  EXPECT_EQ(coinsLeftAfterProps(kLongMin, 1), kLongMin);
  // The true difference is 2^64 - 1, about twice what the type can hold.
  EXPECT_EQ(coinsLeftAfterProps(kLongMax, kLongMin), kLongMax);
  EXPECT_EQ(coinsLeftAfterProps(kLongMax, kLongMax), 0);
}

}  // namespace
