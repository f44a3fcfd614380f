#include "app/VoiceRamps.h"

#include <cmath>
#include <cstdlib>

#include "app/TanvelKeySig.h"

namespace {

// Per key, the two string roles (string mod 5) that a press raises by three
// semitones; every other role rises by two.
struct ThreeSemitoneRoles {
  int first;
  int second;
};
constexpr std::array<ThreeSemitoneRoles, 10> kThreeSemitoneRoles = {{
    {2, 4},  // 0 D
    {1, 4},  // 1 G
    {1, 4},  // 2 C
    {0, 3},  // 3 F
    {0, 3},  // 4 B flat
    {2, 4},  // 5 E flat
    {0, 2},  // 6 A
    {0, 3},  // 7 E
    {2, 4},  // 8 B
    {2, 4},  // 9 D with string 2 raised
}};

}  // namespace

int clampBendSteps(int steps) {
  if (steps > kMaxBendSteps) return kMaxBendSteps;
  if (steps < -kMaxBendSteps) return -kMaxBendSteps;
  return steps;
}

float bendRatio(int steps) { return kBendRatios[static_cast<std::size_t>(std::abs(clampBendSteps(steps)))]; }

float bendCoefficient(int steps, float duration) {
  // A duration so short that its cube underflows glides through no frame at
  // all; it must not turn into an infinite coefficient either.
  const float cube = duration * duration * duration;
  if (!(cube > 0.0f)) return 0.0f;
  const float coefficient = (bendRatio(steps) - 1.0f) / cube;
  return std::isfinite(coefficient) ? coefficient : 0.0f;
}

BendStep bendStepAt(float base, int steps, float coefficient, float delay, float duration, float t) {
  if (!(duration > 0.0f)) duration = 0.0f;
  const float end = delay + duration;
  if (t < delay) return {BendStep::Waiting, base};
  if (t >= end) return {BendStep::Finished, steps >= 1 ? base * bendRatio(steps) : base};
  // Rising bends ease in from the base; falling ones start high and ease out.
  const float x = steps >= 1 ? t - delay : end - t;
  return {BendStep::Gliding, base * (coefficient * x * x * x + 1.0f)};
}

float fadeLevel(float start, float elapsed) {
  return std::exp2(std::log2(start) - kFadeOctavesPerSecond * elapsed);
}

int pressInterval(int key, int string) {
  if (key < 0 || key >= static_cast<int>(kThreeSemitoneRoles.size())) key = 0;
  // The raised string already sounds a semitone higher, so a press on it only
  // needs two.
  if (key == TanvelKeySigDRaisedString2 && string == kRaisedString) return 2;
  const int role = ((string % 5) + 5) % 5;
  const ThreeSemitoneRoles& roles = kThreeSemitoneRoles[static_cast<std::size_t>(key)];
  return role == roles.first || role == roles.second ? 3 : 2;
}
