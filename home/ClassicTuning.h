#pragma once

#include <array>
#include <string>

#include "app/TanvelKeySig.h"
#include "app/VoiceRamps.h"

// How the classic instrument's 21 strings are tuned: for each of the host's ten
// tunings, which pitch each open string takes from its sample, how far a press
// left of the bridge raises it, and which numbered-notation pictures name its
// open and pressed notes. Everything here is a pure rule of the tuning and the
// string; the tables that change at run time are in ClassicXianTable.

constexpr int kClassicTuningCount = 10;
// Entries of the semitone table: entry 12 is the sample as recorded.
constexpr int kSemitoneRatioCount = 25;
constexpr int kRecordedSampleEntry = 12;

// One tuning's five-string pattern, repeated from string 0 upward.
struct ClassicTuningRow {
  std::array<int, 5> sampleIndex;  // semitone-table entry of the open string
  std::array<int, 5> pressSteps;   // semitones a press raises the string
  int firstDegreePosition;         // string 0's place in the degree cycle 1 2 3 5 6
  int firstOctave;                 // string 0's octave: -1 is one below the middle
};

// Rows by tuning. Tuning 9 is tuning 0 with string 2 alone raised a semitone
// (the exception lives in the functions below, not in the pattern).
constexpr std::array<ClassicTuningRow, kClassicTuningCount> kClassicTunings = {{
    {{{12, 12, 12, 12, 12}}, {{1, 1, 1, 1, 2}}, 0, -2},  // 0: 1--
    {{{12, 12, 13, 12, 12}}, {{1, 2, 1, 1, 1}}, 3, -3},  // 1: 5---
    {{{12, 12, 13, 12, 13}}, {{1, 1, 1, 2, 1}}, 1, -2},  // 2: 2--
    {{{12, 13, 13, 12, 13}}, {{2, 1, 1, 1, 1}}, 4, -3},  // 3: 6---
    {{{12, 13, 13, 13, 13}}, {{1, 1, 2, 1, 1}}, 2, -2},  // 4: 3--
    {{{13, 13, 13, 13, 13}}, {{1, 1, 1, 1, 2}}, 0, -2},  // 5: 1--
    {{{11, 12, 12, 12, 12}}, {{1, 1, 2, 1, 1}}, 2, -2},  // 6: 3--
    {{{11, 12, 12, 11, 12}}, {{2, 1, 1, 1, 1}}, 4, -3},  // 7: 6---
    {{{11, 11, 12, 11, 12}}, {{1, 1, 1, 2, 1}}, 1, -2},  // 8: 2--
    {{{12, 12, 12, 12, 12}}, {{1, 1, 1, 1, 2}}, 0, -2},  // 9: 1--, string 2 reads 4--
}};
// String numbers from touches and callers can fall off the 21 strings.
constexpr bool isXian(int xian) { return xian >= 0 && xian < kTanvelStringCount; }

// The tuning whose tables a host value selects: values outside 0-9 play as 0.
int classicTuningOf(int tuning);

// Semitone-table entry of the open string, and the press in semitones.
int classicSampleIndex(int tuning, int xian);
int classicPressSteps(int tuning, int xian);

// 2^((k - 12) / 12) for k = 0 to 24; a k outside gives 1 (logged).
float semitoneRatio(int entry);

// The numbered-notation picture of a string: "num_note_" + degree + octave
// marks + ".png", the large flash pictures with "_ipad" before ".png". "" for
// a string outside 0-20.
std::string classicLabelName(int tuning, int xian, bool pressed, bool large);

// The glide: a pressing finger sliding sideways moves the string's factor by
// one tenth of a semitone per move, within limits fixed per string.
constexpr double kGlideStep = 1.0057929413708522;
struct GlideLimits {
  float lowest;
  float highest;
};
GlideLimits classicGlideLimits(int xian);
// The factor after one glide step up (rising) or down, within the limits.
float classicGlideAfterStep(int xian, float glideRatio, bool rising);
