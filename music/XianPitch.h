#pragma once

#include <array>
#include <cstdint>

#include "music/SongTypes.h"

// The song guzheng: 21 strings tuned to the major pentatonic scale of the
// song's key. String s plays role s mod 5, s div 5 octaves up.
constexpr int kXianCount = 21;
constexpr int kXianMax = kXianCount - 1;
constexpr int kFifthsMin = -7;
constexpr int kFifthsMax = 7;

// Semitones above MIDI 36 of the five string roles in the lowest octave, one
// row per key signature from -7 to 7 fifths (row = fifths + 7).
constexpr std::array<std::array<int, 5>, 15> kXianKeyTable = {{
    {{1, 3, 6, 8, 11}},   // -7
    {{1, 3, 6, 8, 10}},   // -6
    {{1, 3, 5, 8, 10}},   // -5
    {{0, 3, 5, 8, 10}},   // -4
    {{3, 5, 7, 10, 12}},  // -3
    {{2, 5, 7, 10, 12}},  // -2
    {{2, 5, 7, 9, 12}},   // -1
    {{2, 4, 7, 9, 12}},   // 0
    {{2, 4, 7, 9, 11}},   // 1
    {{2, 4, 6, 9, 11}},   // 2
    {{1, 4, 6, 9, 11}},   // 3
    {{1, 4, 6, 8, 11}},   // 4
    {{1, 3, 6, 8, 11}},   // 5
    {{1, 3, 6, 8, 10}},   // 6
    {{1, 3, 5, 8, 10}},   // 7
}};

// Open pitch of a string in the key. Strings 0 to 20, and 21 for the step
// above the top string that generated runs may ask about. The mode is ignored.
int noteOfXian(ModeType mode, int fifths, int8_t xian);

// The string that plays a pitch in the key: the string itself, or the one
// below when the pitch lies between two strings (it is pressed up), clamped
// to 0..20. The mode is ignored.
int xianOfNote(ModeType mode, int fifths, int pitch);
