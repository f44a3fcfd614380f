#pragma once

#include <array>
#include <string>

// How the score view's strings are tuned for a song: the voice engine's key
// and each open string's entry in the semitone ratio table, both from the key
// signature (fifths) of the song's first note, and the numbered-notation
// pictures that name the song's pitches in that key. Pure rules, shared by
// both score views.

constexpr int kStaffStringCount = 21;
constexpr int kStaffLabelCount = 60;

struct StaffKey {
  int keySig;                    // the voice engine's tuning key
  std::array<int, 5> openEntry;  // ratio-table entry of string s's open pitch is openEntry[s % 5]
};

// Fifths outside -3..5 play in key 0, like fifths 2.
StaffKey staffKeyFor(int fifths);

// "num_note_" + degree + octave marks + "_ipad.png" for the 60 label entries,
// entry 0 the lowest.
std::array<std::string, kStaffLabelCount> staffLabelNames(int fifths);
// Added to a MIDI pitch to find its label entry.
int staffLabelIndexOffset(int fifths);
// The label entry of a pitch: the lowest or highest entry outside the range.
int staffLabelIndex(int fifths, int midi);
