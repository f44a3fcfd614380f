/*
 * Turns a key signature (fifths) into string tuning and label pictures from fixed tables, with no
 * state kept between calls. labelStartFor says which degree entry 0 names and
 * staffLabelIndexOffset brings that entry's pitch to 0, so the two must change together.
 */
#include "score/StaffKey.h"

#include <algorithm>
#include <cstdlib>

namespace {

struct KeyRow {
  int fifths;
  StaffKey key;
};

constexpr KeyRow kKeyRows[] = {
    {-3, {5, {{13, 13, 13, 13, 13}}}}, {-2, {4, {{12, 13, 13, 13, 13}}}}, {-1, {3, {{12, 13, 13, 12, 13}}}},
    {0, {2, {{12, 12, 13, 12, 13}}}},  {1, {1, {{12, 12, 13, 12, 12}}}},  {2, {0, {{12, 12, 12, 12, 12}}}},
    {3, {6, {{11, 12, 12, 12, 12}}}},  {4, {7, {{11, 12, 12, 11, 12}}}},  {5, {8, {{11, 11, 12, 11, 12}}}},
};
constexpr StaffKey kDefaultKey{0, {{12, 12, 12, 12, 12}}};

// The label table starts at semitone `firstSemitone` above the key's 1 in
// octave `firstOctave` (0 is the middle octave).
struct LabelStart {
  int firstSemitone;
  int firstOctave;
};

LabelStart labelStartFor(int fifths) {
  switch (fifths) {
    case 1:
      return {7, -3};
    case 0:
    case 5:
      return {2, -3};
    case -1:
    case 4:
      return {9, -3};
    case -2:
    case 3:
      return {4, -2};
    default:  // 2, -3 and anything outside
      return {0, -2};
  }
}

constexpr const char* kDegrees[12] = {"1", "1#", "2", "2#", "3", "4", "4#", "5", "5#", "6", "6#", "7"};

}  // namespace

StaffKey staffKeyFor(int fifths) {
  for (const KeyRow& row : kKeyRows) {
    if (row.fifths == fifths) return row.key;
  }
  return kDefaultKey;
}

// Counts up in semitones from the start, twelve to an octave. For fifths 0, entry 24 is semitone 2
// + 24 = 26: 26 % 12 = 2 picks "2", and 26 / 12 - 3 = -1 adds one '-', which gives
// num_note_2-_ipad.png.
std::array<std::string, kStaffLabelCount> staffLabelNames(int fifths) {
  const LabelStart start = labelStartFor(fifths);
  std::array<std::string, kStaffLabelCount> names;
  for (int i = 0; i < kStaffLabelCount; ++i) {
    const int semitone = start.firstSemitone + i;
    const int octave = semitone / 12 + start.firstOctave;
    const std::string marks(static_cast<size_t>(std::abs(octave)), octave < 0 ? '-' : '+');
    names[static_cast<size_t>(i)] = std::string("num_note_") + kDegrees[semitone % 12] + marks + "_ipad.png";
  }
  return names;
}

int staffLabelIndexOffset(int fifths) {
  if (fifths == -3) return -39;
  if (fifths >= 3 && fifths <= 5) return -37;
  return -38;
}

int staffLabelIndex(int fifths, int midi) {
  // In fifths 0, pitch 62 gives 62 - 38 = 24, while pitch 30 gives -8 and is held at 0, so the
  // result can index the name array directly.
  return std::clamp(midi + staffLabelIndexOffset(fifths), 0, kStaffLabelCount - 1);
}
