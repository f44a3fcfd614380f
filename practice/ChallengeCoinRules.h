#pragma once

#include <cstdint>

// What the coins allow on the challenge song page. Coins come from the host
// and prices and costs from a service answer, so any of them may be anywhere
// in the int range, and coins and chosen props anywhere in 64 bits: the sums
// and differences never wrap (a difference past the range is held at its end).

// The coins left once the switched-on props that are not owned are paid.
int64_t coinsLeftAfterProps(int64_t coins, int64_t propsCost);

// Whether an off prop may be switched on: one the user owns always may,
// otherwise its price must fit in the coins left.
bool mayTurnOnProp(int64_t coins, int64_t propsCost, int32_t price, int32_t count);

enum class ChallengeStart {
  Start,          // the owner is told to start
  OfferNoTicket,  // the no-ticket dialog opens; coins are not checked yet
  Refused,        // nothing happens; an open no-ticket dialog stays
};

// The page's start button (fromNoTicketDialog false) and the no-ticket
// dialog's start button (true). Without a ticket a start also pays the entry
// cost, and only the dialog may start that way.
ChallengeStart decideChallengeStart(int32_t tickets, int32_t cost, int64_t coins, int64_t propsCost,
                                    bool fromNoTicketDialog);
