#pragma once

#include <array>
#include <string>

// The numbered-notation pictures the string rows show, shared by every row.
class XianConstants {
 public:
  static constexpr int kOctaveCount = 6;
  static constexpr int kDegreesPerOctave = 12;
  static constexpr int kNoteNameCount = kOctaveCount * kDegreesPerOctave;

  static XianConstants* getInstance();

  // Semitones of the pentatonic degrees 1, 2, 3, 5, 6 above degree 1.
  int getPentatonicStep(int position) const;

  // Picture name for index = octave × 12 + chromatic degree, octave 0 three
  // octaves below the middle row; "" outside 0 to 71 (logged).
  const std::string& getNoteName(int index) const;

 private:
  XianConstants();

  std::array<int, 5> pentatonicSteps_{{0, 2, 4, 7, 9}};
  std::array<std::string, kNoteNameCount> noteNames_;
};
