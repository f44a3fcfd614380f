/*
 * Turns the counts and score of a practice run into stars, an accuracy text and a share sentence.
 * The functions keep no state, and the accuracy uses countedNotes as its divisor.
 */
#include "practice/PracticeResult.h"

#include <cstdio>

namespace {

struct StarRow {
  int stars;
  int64_t pointsPerNote;
};
// Highest threshold first, because starsFor returns at the first row that fits.
constexpr StarRow kStarRows[] = {{3, 35}, {2, 25}};
constexpr int kLowestStars = 1;

constexpr const char* kSegmentShareFormat = "我在Tanvel App 《%s》 第%d小段练习中满星通过，你也来试试吧！";
constexpr const char* kWholeSongShareFormat = "我在Tanvel App 《%s》 完整练习中满星通过，你也来试试吧！";

}  // namespace

int64_t countedNotes(int perfect, int great, int good, int miss) {
  return int64_t{perfect} + great + good + miss;
}

int starsFor(int64_t score, int64_t counted) {
  for (const StarRow& row : kStarRows) {
    // Multiplying avoids a division's rounding: with 10 notes, 350 points give 3 stars and 349
    // give 2.
    if (score >= row.pointsPerNote * counted) return row.stars;
  }
  return kLowestStars;
}

std::string accuracyTextFor(int perfect, int great, int good, int miss) {
  const int64_t counted = countedNotes(perfect, great, good, miss);
  // Integer division rounds down: 2 hits of 3 notes give 66%.
  const int64_t percent = counted > 0 ? (int64_t{perfect} + great + good) * 100 / counted : 0;
  return std::to_string(percent) + "%";
}

std::string practiceShareText(const std::string& songName, int segment, int segmentCount) {
  char text[1024];
  if (segment < segmentCount - 1) {
    std::snprintf(text, sizeof text, kSegmentShareFormat, songName.c_str(), segment + 1);
  } else {
    std::snprintf(text, sizeof text, kWholeSongShareFormat, songName.c_str());
  }
  return text;
}
