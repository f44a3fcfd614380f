#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "engine/base/Ref.h"
#include "music/SongTypes.h"

class SongMeasure;

// One note or rest of a song. Written by MusicXMLParser; every other user
// reads the fields directly and treats them as read-only, except that the
// magic player fills linkedNotes and the practice player may overwrite
// preDetectTime. Times are seconds from the song's start; written lengths
// are in 1/256 of a quarter note.
class SongBook : public engine::Ref {
 public:
  SongBook() = default;

  SongMeasure* measure = nullptr;  // not owned: the measure the note was read in
  uint8_t note = 0;                // MIDI pitch; 0 marks a rest
  int8_t xian = 0;                 // string 0 (lowest) to 20
  float volume = 1.0f;             // 0.9 for grace, second-staff, later-part and generated notes
  uint8_t voiceTrack = 0;          // 0 first part of the file, 1 any later part
  float startTime = 0;
  float endTime = 0;
  float preDetectTime = 0;  // judging window before the note
  float duration = 0;       // 256 = one quarter note
  float durationTime = 0;   // written length in seconds at the note's tempo
  bool isArpeggiate = false;
  bool tieStart = false;
  bool tieStop = false;
  bool glissando = false;
  bool glissandoStop = false;
  bool slur = false;
  bool slurStop = false;
  FingerType fingerType = FingerTypeNone;
  std::string skill;  // technique text from the score, or "SKILL_SLASH" / "SKILL_GLISSANDO"
  std::set<int64_t> linkedNotes;  // notes that sound with this one; left empty by the reader
  std::string skillPhase;         // "start", "middle" or "stop" inside a generated run
  std::string musjeStr;           // numbered-notation text: "0" for a rest, else "1".."7" with "#" or "♮"
  bool isGenerated = false;       // made by the reader (glissando, slur or flower run)

  // File name of the note's mark picture; "" for a finger outside 0 to 8.
  std::string fingerTexture() const;
  // Times the note from start at the given tempo; the reader passes 256.
  void handleTime(int tempo, int divisions, float start);
};
