#pragma once

// The song a score view shows: notes written straight into the MusicXML
// reader (which the score view reads, never a file), with one measure in a
// chosen key. The reader is emptied again when the song goes.

#include <initializer_list>
#include <string>

#include "music/SongBook.h"
#include "music/SongMeasure.h"

namespace stafftest {

struct NoteSpec {
  int midi;  // 0: a rest
  int xian;
  float start;
  float end;
  const char* skill = "";
};

class ReaderSong {
 public:
  ReaderSong(std::initializer_list<NoteSpec> notes, int fifths = 2);
  ~ReaderSong();
  ReaderSong(const ReaderSong&) = delete;
  ReaderSong& operator=(const ReaderSong&) = delete;

  SongBook* at(long index) const;
  SongMeasure* measure() const { return measure_; }

 private:
  SongMeasure* measure_;
};

// Empties the reader's song.
void clearReader();

}  // namespace stafftest
