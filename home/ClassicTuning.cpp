/*
 * Turns a tuning and a string number into pitch-table entries, press steps, picture names and
 * glide limits. Each lookup first maps the tuning to a valid row, then takes the string's place in
 * a pattern of five. The entries become playback factors through semitoneRatio, and the one string
 * that breaks the pattern is handled by isRaised. Nothing here changes after the ratio table is
 * built.
 */
#include "home/ClassicTuning.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"

namespace {

// The pentatonic degrees in the order the strings climb through them.
constexpr std::array<const char*, 5> kDegreeCycle = {"1", "2", "3", "5", "6"};
// What a press of a string of that degree sounds (the raised string of
// tuning 9 is a 4, pressed to 4#).
constexpr std::array<const char*, 5> kPressedDegreeCycle = {"1#", "2#", "4", "5#", "7"};
constexpr const char* kRaisedDegree = "4";
constexpr const char* kRaisedPressedDegree = "4#";

// Glide limits: the strings on degrees 3 and 6 of the tuning-0 pattern (places
// 2 and 4 of every five) bend three semitones each way, the others two.
constexpr GlideLimits kWideGlide{0.8409f, 1.1892f};
constexpr GlideLimits kNarrowGlide{0.8909f, 1.12246f};

bool isRaised(int tuning, int xian) {
  return classicTuningOf(tuning) == TanvelKeySigDRaisedString2 && xian == kRaisedString;
}

const ClassicTuningRow& rowOf(int tuning) { return kClassicTunings[static_cast<size_t>(classicTuningOf(tuning))]; }

// -2 gives "--", 1 gives "+" and 0 gives no mark.
std::string octaveMarks(int octave) { return std::string(static_cast<size_t>(std::abs(octave)), octave < 0 ? '-' : '+'); }

}  // namespace

int classicTuningOf(int tuning) { return tuning >= 0 && tuning < kClassicTuningCount ? tuning : 0; }

int classicSampleIndex(int tuning, int xian) {
  if (!isXian(xian)) return kRecordedSampleEntry;
  // Must come before the pattern lookup, which would give 12 for this string.
  if (isRaised(tuning, xian)) return kRecordedSampleEntry + 1;
  return rowOf(tuning).sampleIndex[static_cast<size_t>(xian % 5)];
}

int classicPressSteps(int tuning, int xian) {
  if (!isXian(xian)) return 1;
  return rowOf(tuning).pressSteps[static_cast<size_t>(xian % 5)];
}

float semitoneRatio(int entry) {
  // Built once, at the first call.
  static const std::array<float, kSemitoneRatioCount> ratios = [] {
    std::array<float, kSemitoneRatioCount> table{};
    for (int k = 0; k < kSemitoneRatioCount; ++k) {
      table[static_cast<size_t>(k)] = static_cast<float>(std::pow(2.0, (k - kRecordedSampleEntry) / 12.0));
    }
    return table;
  }();
  // The tunings stay between 11 (lowest open) and 15 (13 plus a press of 2), well inside 0 to 24.
  if (entry < 0 || entry >= kSemitoneRatioCount) {
    engine::log("semitoneRatio: entry %d outside the table", entry);
    return 1.0f;
  }
  return ratios[static_cast<size_t>(entry)];
}

std::string classicLabelName(int tuning, int xian, bool pressed, bool large) {
  if (!isXian(xian)) return "";
  const ClassicTuningRow& row = rowOf(tuning);
  // Tuning 1, string 7: position 3 + 7 = 10, octave -3 + 10 / 5 = -1, degree place 0, so the open
  // picture is "num_note_1-.png".
  const int position = row.firstDegreePosition + xian;
  const int octave = row.firstOctave + position / 5;
  const size_t degree = static_cast<size_t>(position % 5);
  std::string name = "num_note_";
  if (isRaised(tuning, xian)) {
    name += pressed ? kRaisedPressedDegree : kRaisedDegree;
  } else {
    name += pressed ? kPressedDegreeCycle[degree] : kDegreeCycle[degree];
  }
  name += octaveMarks(octave);
  return name + (large ? "_ipad.png" : ".png");
}

GlideLimits classicGlideLimits(int xian) {
  // The second remainder brings negative numbers into range: -1 becomes place 4.
  const int place = ((xian % 5) + 5) % 5;
  return place == 2 || place == 4 ? kWideGlide : kNarrowGlide;
}

// From 1, a string with the narrow limits reaches its highest after about 20 steps, one with the
// wide limits after about 30; further steps stay at the limit.
float classicGlideAfterStep(int xian, float glideRatio, bool rising) {
  const GlideLimits limits = classicGlideLimits(xian);
  if (rising) return static_cast<float>(std::min<double>(limits.highest, glideRatio * kGlideStep));
  return static_cast<float>(std::max<double>(limits.lowest, glideRatio / kGlideStep));
}
