#pragma once

#include <cstdint>

#include "engine/base/RefVector.h"
#include "music/SongBook.h"
#include "music/SongPara.h"

// What both players take from a loaded segment: its span on the clock and
// the string range of its melody.
struct StaveSegment {
  // The players' range before any segment, and for a segment without notes.
  static constexpr int8_t kNoMelodyMin = 99;
  static constexpr int8_t kNoMelodyMax = 0;

  bool empty = true;  // no notes, or no segment record
  float start = 0;    // the first note's start
  float end = 0;      // the last note's end + the segment tail
  int8_t xianMinRightOnly = kNoMelodyMin;
  int8_t xianMaxRightOnly = kNoMelodyMax;
  int8_t xianNumRightOnly = 0;

  static StaveSegment of(const engine::RefVector<SongBook>& notes, const SongPara* para);
};
