/*
 * Turns the raw figures of a finished run into an int score, a whole percentage, a ranking place
 * and a sentence to share. The functions keep no state and depend only on their arguments. Figures
 * out of range are held at a limit or answered with 0 or an empty text.
 */
#include "practice/ChallengeRunRules.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "challenge/RankChallengeBook.h"
#include "engine/base/RefArray.h"

namespace {

constexpr int kTopPlaces = 50;
constexpr int kFullStars = 3;
// All four formats take the song name first and the number second, as the shared snprintf call
// relies on.
constexpr const char* kRankFullStars = "我在Tanvel App 《%s》 曲目挑战中满星通过, 排名第%d，快来超越我吧！";
constexpr const char* kRankPassed = "我在Tanvel App 《%s》 曲目挑战中挑战成功, 排名第%d，快来超越我吧！";
constexpr const char* kClimbFullStars = "我在Tanvel App 《%s》 曲目挑战中满星通过, 排名上升%d位，你也来试试吧！";
constexpr const char* kClimbPassed = "我在Tanvel App 《%s》 曲目挑战中挑战成功, 排名上升%d位，你也来试试吧！";

}  // namespace

int scoreForService(int64_t score) {
  if (score > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (score < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(score);
}

int runProgressPercent(float curTime, float totalTime) {
  if (!std::isfinite(totalTime) || totalTime <= 0 || !std::isfinite(curTime)) return 0;
  // Double keeps the product finite for any finite float. The fraction is dropped later, so 30 of
  // 45 gives 66.
  const double percent = static_cast<double>(curTime) * 100.0 / static_cast<double>(totalTime);
  if (percent <= 0) return 0;
  if (percent >= 100) return 100;
  return static_cast<int>(percent);
}

int ownRankIn(const engine::RefArray* rows, int userId) {
  if (!rows || userId < 1) return 0;
  for (const engine::Ref* object : *rows) {
    // The cast is unchecked, so rows must hold nothing but RankChallengeBook objects.
    const auto* row = static_cast<const RankChallengeBook*>(object);
    if (row->userId == userId) return row->rank;
  }
  return 0;
}

std::string challengeShareText(const std::string& songName, int stars, int rank, int improveRank) {
  const bool full = stars == kFullStars;
  const char* format = nullptr;
  int number = 0;
  // A top place goes before a climb: rank 50 after climbing 3 reports 50, rank 51 reports the 3.
  // Rank 0 gives no text, whatever the climb.
  if (rank >= 1 && rank <= kTopPlaces) {
    format = full ? kRankFullStars : kRankPassed;
    number = rank;
  } else if (rank > kTopPlaces && improveRank >= 1) {
    format = full ? kClimbFullStars : kClimbPassed;
    number = improveRank;
  } else {
    return "";
  }
  char text[1024];
  std::snprintf(text, sizeof text, format, songName.c_str(), number);
  return text;
}
