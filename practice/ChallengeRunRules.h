#pragma once

#include <cstdint>
#include <string>

namespace engine {
class RefArray;
}

// The arithmetic of a challenge run's end, as pure functions.

// The lane counts its score in 64 bits; the service and the cards take an
// int. A score beyond the int range is sent as the largest int.
int scoreForService(int64_t score);

// How far into the song a run got, in whole percent 0 to 100; 0 when the
// song's length is not a positive finite number.
int runProgressPercent(float curTime, float totalTime);

// The place of the logged-in user in rows (of RankChallengeBook): the rank of
// the first row with the user's id, 0 when there is none or nobody is
// logged in (userId below 1).
int ownRankIn(const engine::RefArray* rows, int userId);

// What a share after a won run says, or "" when the run earns no share
// (neither a place in the top 50 nor a climb).
std::string challengeShareText(const std::string& songName, int stars, int rank, int improveRank);
