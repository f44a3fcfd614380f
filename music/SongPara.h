#pragma once

#include <cstdint>

#include "music/SongMeasure.h"

// One practice segment: an inclusive range of the merged note list and of the
// measure list, with the string range of its sounding notes. The last segment
// of a song always covers the whole song.
class SongPara : public SongMeasure {
 public:
  // A range still at (0, 127) means no note counted.
  static constexpr int8_t kNoXianMax = 0;
  static constexpr int8_t kNoXianMin = 127;

  SongPara() {
    firstNote = 0;
    lastNote = 0;
  }

  int32_t firstMeasure = 0;
  int32_t lastMeasure = 0;  // -1 when the song has no measure records
  int8_t xianMax = kNoXianMax;
  int8_t xianMin = kNoXianMin;
  int8_t xianMaxRightOnly = kNoXianMax;  // melody notes only
  int8_t xianMinRightOnly = kNoXianMin;
};
