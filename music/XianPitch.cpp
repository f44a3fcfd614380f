#include "music/XianPitch.h"

#include <algorithm>

#include "engine/base/Log.h"

namespace {

constexpr int kLowestPitch = 36;

const std::array<int, 5>& keyRow(int fifths, const char* caller) {
  if (fifths < kFifthsMin || fifths > kFifthsMax) {
    // The reader never stores such a key; a caller that passes one gets the
    // nearest signature rather than a read outside the table.
    engine::log("%s: fifths %d outside -7..7", caller, fifths);
    fifths = std::clamp(fifths, kFifthsMin, kFifthsMax);
  }
  return kXianKeyTable[static_cast<size_t>(fifths - kFifthsMin)];
}

}  // namespace

int noteOfXian(ModeType, int fifths, int8_t xian) {
  const std::array<int, 5>& row = keyRow(fifths, "noteOfXian");
  int string = xian;
  if (string < 0 || string > kXianCount) {
    engine::log("noteOfXian: string %d outside 0..21", string);
    string = std::clamp(string, 0, kXianCount);
  }
  const int octave = string / 5;
  const int role = string - 5 * octave;
  return kLowestPitch + row[static_cast<size_t>(role)] + 12 * octave;
}

int xianOfNote(ModeType, int fifths, int pitch) {
  const std::array<int, 5>& row = keyRow(fifths, "xianOfNote");
  // Wide arithmetic: any int pitch lands on a clamped string, never overflows.
  const long long above = static_cast<long long>(pitch) - kLowestPitch;
  const long long octave = (above - row[0]) / 12;
  const long long r = above - 12 * octave;
  long long s = 5 * octave;
  if (r >= row[1] && r < row[2]) s += 1;
  if (r >= row[2] && r < row[3]) s += 2;
  if (r >= row[3] && r < row[4]) s += 3;
  if (r >= row[4]) s += 4;
  return static_cast<int>(std::clamp(s, 0LL, static_cast<long long>(kXianMax)));
}
