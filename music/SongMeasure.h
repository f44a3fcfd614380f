#pragma once

#include <cstdint>

#include "engine/base/Ref.h"
#include "music/SongTypes.h"

// One measure of a song, shared by every part of the file that names its
// number. Filled only by MusicXMLParser; everyone else reads the fields.
class SongMeasure : public engine::Ref {
 public:
  // No note placed in the measure yet.
  static constexpr int64_t kNoNote = 2147483647;

  SongMeasure() = default;

  int64_t firstNote = kNoNote;  // index in the merged note list
  int64_t lastNote = 0;
  int16_t tempo = 120;  // quarter notes per minute
  ModeType mode = ModeTypeMajor;
  int8_t fifths = 2;  // key signature, -7 to 7
  // Only read when the file declares a time signature; 4/4 otherwise.
  uint8_t beats = 4;
  uint8_t beatType = 4;
  // Always 256: the reader converts every length to 1/256 quarter.
  int32_t divisions = 256;
};
