/*
 * Stateless arithmetic for the note lane. A note's seconds per written unit sets the lane's speed,
 * from which laneX places the note and preTimeFor derives the lead-in; judgementPoints turns one
 * counted judgement and its combo into points.
 */
#include "practice/NotationLaneRules.h"

#include <cmath>

namespace {

constexpr int kPerfectPoints = 50;
constexpr int kGreatPoints = 30;
constexpr int kGoodPoints = 10;
// Inside a run the points no longer follow the base: 60, then 75 past 19.
constexpr int kRunPoints = 60;
constexpr int kLongRunPoints = 75;
constexpr int kLongRunAfter = 19;

}  // namespace

float secondsPerUnitOf(float seconds, float units) {
  const float value = seconds / units;
  // A division by zero ends as infinity or NaN and becomes 0 here; 0 must not reach laneX, whose
  // speed divides by this value.
  return std::isfinite(value) && value > 0 ? value : 0;
}

float laneX(float w, float start, float t, float preTime, float secondsPerUnit) {
  // The bracket is 0 at t = start + preTime, which puts the note on the judge line; earlier it
  // stands further left.
  return kJudgeLineShare * w - (start - t + preTime) * laneUnitsPerSecond(secondsPerUnit);
}

float preDetectBeatFor(float w) { return static_cast<float>(static_cast<double>(w) * 0.166666 / 640 * 1024); }

float preTimeFor(float w, float secondsPerUnit) { return secondsPerUnit * (w / 2 / 640 * 1024); }

int judgementPoints(TapType counted, int comboAfter, bool bonusOn, float bonusRatio) {
  switch (counted) {
    case TapTypePerfect: {
      if (comboAfter < 2) return kPerfectPoints;
      const int points = comboAfter > kLongRunAfter ? kLongRunPoints : kRunPoints;
      if (!bonusOn) return points;
      // With a ratio of 1.5 and a combo of 20, 75 points become 112.5 and then 112.
      const float scaled = bonusRatio * static_cast<float>(points);
      if (!std::isfinite(scaled)) return points;
      // Bounded before the conversion: an int cannot hold every float.
      return static_cast<int>(std::trunc(std::fmax(std::fmin(scaled, 2.0e9f), -2.0e9f)));
    }
    case TapTypeGreat:
      return kGreatPoints;
    case TapTypeGood:
      return kGoodPoints;
    default:
      return 0;
  }
}
