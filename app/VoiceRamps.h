#pragma once

#include <array>
#include <cstddef>

// The voice engine's rules as data, and the arithmetic of its fades and bends
// as pure functions, so they can be checked case by case without a host.

constexpr int kTanvelStringCount = 21;
// The host keeps a plain and a tremolo bank; the tremolo sample of string s
// is s + 21.
constexpr int kTremoloBankOffset = 21;

// Bend ratios by |steps|: 2^(n/12) to six significant digits. The last entry is
// a semitone below 1, not an octave above, as the instrument has always
// sounded; only a bend of twelve or more steps reaches it.
constexpr std::array<float, 13> kBendRatios = {1.0f,     1.05946f, 1.12246f, 1.1892f,  1.25992f,
                                               1.33483f, 1.41421f, 1.4983f,  1.5874f,  1.68179f,
                                               1.78179f, 1.88774f, 0.94387f};
constexpr int kMaxBendSteps = static_cast<int>(kBendRatios.size()) - 1;

// One equal-tempered semitone, the factor a pressed string starts from.
constexpr float kSemitoneRatio = 1.0594631f;

// A fade falls by 15 octaves of amplitude per second and counts as silent at
// this level; at most this many fading voices are kept.
constexpr float kFadeOctavesPerSecond = 15.0f;
constexpr float kFadeSilentVolume = 0.00132f;
constexpr std::size_t kMaxFadingVoices = 16;

// |steps| kept within the ratio table, sign kept.
int clampBendSteps(int steps);
float bendRatio(int steps);

// (ratio − 1) / duration³; 0 for a duration that is not above 0, which ends
// at its delay without gliding.
float bendCoefficient(int steps, float duration);

// Where a bend stands t seconds after it was made.
struct BendStep {
  enum Kind { Waiting, Gliding, Finished };
  Kind kind;
  float pitch;  // to send when Gliding or Finished
};
BendStep bendStepAt(float base, int steps, float coefficient, float delay, float duration, float t);

// Volume of a fade that started at `start` after `elapsed` seconds.
float fadeLevel(float start, float elapsed);

// Semitones a press raises a string in a key: 3 or 2. Keys outside 0 to 9
// press like key 0.
int pressInterval(int key, int string);
