#pragma once

#include <string>
#include <vector>

#include "engine/base/RefVector.h"
#include "music/SongBook.h"
#include "music/SongMeasure.h"
#include "music/SongTypes.h"

namespace tinyxml2 {
class XMLElement;
}

class MusicXMLParser;

// Walks the parts of a loaded MusicXML document into the parser's measure
// records and its melody and accompaniment lists, timing every note and
// expanding chords, grace notes, ties, arpeggios, glissando and slur runs and
// the flower ornaments into playable notes. One reader serves one document.
class MusicXMLNoteReader {
 public:
  explicit MusicXMLNoteReader(MusicXMLParser& parser);

  void readScore(tinyxml2::XMLElement* root);

 private:
  // One of the two lists a note can land in, with the count of grace notes
  // at its end: grace timing looks past them for the note they lean on.
  struct NoteList {
    engine::RefVector<SongBook>* notes = nullptr;
    long graceTail = 0;
    // Grace notes after the note they lean on all move earlier each time
    // another one joins them. The moves are summed and applied once the run
    // ends, so a run of any length costs one pass: each member keeps the
    // total at the time it joined and moves by what was added after.
    engine::RefVector<SongBook> graceRun;
    std::vector<double> graceRunMarks;
    double graceRunTotal = 0;
    long graceRunFirst = -1;
    // Where the current part's notes begin: a tie or a run joins notes of
    // one part only.
    long partFirst = 0;
  };

  // What a "pitch" element gives when it can be read.
  struct Pitch {
    bool valid = false;
    uint8_t note = 0;
  };

  void readPart(tinyxml2::XMLElement* part);
  // The children of a measure the reader reads, in order.
  enum class ChildKind { Note, Direction, Other };
  struct Child {
    tinyxml2::XMLElement* element;
    ChildKind kind;
  };

  SongMeasure* measureRecord(tinyxml2::XMLElement* measure, tinyxml2::XMLElement* attributes, int firstNumber);
  void readAttributes(tinyxml2::XMLElement* attributes, SongMeasure* record);
  void readTempo(SongMeasure* record);
  void readDirection(tinyxml2::XMLElement* direction);
  void readNote(tinyxml2::XMLElement* element);
  Pitch readPitch(tinyxml2::XMLElement* pitch);

  bool lengthFits(const NoteList& list, float length, int tempo, int group, bool chord, bool grace) const;
  // The list's last note when it belongs to the part being read.
  static SongBook* lastOfPart(const NoteList& list);
  void timeGraceNote(NoteList& list, SongBook* note, int tempo, int group);
  bool expandRunBetweenNotes(NoteList& list, SongBook* note);
  void expandFlowerMeans(NoteList& list, SongBook* note, tinyxml2::XMLElement* element);
  void expandFlowerFront(NoteList& list, SongBook* note);
  bool expandRunBetweenRests(NoteList& list, SongBook* rest, int tempo);
  void generate(NoteList& list, const SongBook& source, int xian, float start, float length, const char* skill,
                FingerType finger, const char* phase);

  void append(NoteList& list, SongBook* note);
  void removeLast(NoteList& list);
  void settleGraceRun(NoteList& list);

  MusicXMLParser& parser_;
  NoteList melody_;
  NoteList accompaniment_;

  // The reading state carries from measure to measure and from part to part.
  int divisions_ = 256;
  int tempo_ = 120;
  int partIndex_ = 0;
  int fifths_ = 2;
  ModeType mode_ = ModeTypeMajor;
  SongMeasure* measure_ = nullptr;
  // Running times of staff 1 and of every other staff of the current part.
  float running_[2] = {0, 0};
  std::string pendingSkill_;
  std::vector<Child> children_;  // of the measure being read
};
