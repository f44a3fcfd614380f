#include <algorithm>
#include <array>

#include "engine/base/Log.h"
#include "music/MusicXMLParser.h"
#include "music/XianPitch.h"

// Numbered-notation texts: the scale degree of each note in its measure's
// key, with "#" for a raised degree and "♮" for one restored to natural.

namespace {

// MIDI pitch of degree 1 per key signature, fifths -7 to 7: the major tonic
// placed in MIDI 56 to 67.
constexpr std::array<int, 15> kDoPitchTable = {59, 66, 61, 56, 63, 58, 65, 60, 67, 62, 57, 64, 59, 66, 61};

struct Degree {
  char text;     // '\0' for no degree
  bool chromatic;  // written as the raised degree below
};
// Per semitone above degree 1.
constexpr std::array<Degree, 12> kDegrees = {{
    {'1', false}, {'1', true}, {'2', false}, {'2', true}, {'3', false}, {'4', false},
    {'4', true},  {'5', false}, {'5', true}, {'6', false}, {'6', true}, {'7', false},
}};

constexpr char kNatural[] = "♮";  // three bytes of UTF-8
static_assert(sizeof(kNatural) == 4, "the natural sign is three bytes");

}  // namespace

namespace {

// Where a note sits against degree 1: octaves away and the semitone above
// degree 1 in that octave, with the mark its octaves are written with.
struct Placement {
  int octaves = 0;
  int semitone = 0;
  char mark = '\'';
};

Placement placementOf(int note, int doPitch) {
  Placement placed;
  const int diff = note - doPitch;
  if (diff >= 0) {
    placed.octaves = diff / 12;
    placed.semitone = diff % 12;
  } else {
    // Below degree 1 a part octave counts as a whole one.
    placed.octaves = (-diff + 11) / 12;
    placed.semitone = diff + 12 * placed.octaves;
    placed.mark = ',';
  }
  return placed;
}

}  // namespace

void MusicXMLParser::writeMusjeTexts() {
  const SongMeasure* measure = nullptr;
  for (SongBook* note : notes) {
    if (note->measure != measure) {
      measure = note->measure;
      int fifths = measure->fifths;
      if (fifths < kFifthsMin || fifths > kFifthsMax) {
        engine::log("MusicXMLParser: measure key %d outside -7..7 read as 0", fifths);
        fifths = 0;
      }
      doPitch = kDoPitchTable[static_cast<size_t>(fifths - kFifthsMin)];
    }
    // Only the note's own text is wanted here, not the texts returned.
    if (note->note == 0) {
      note->musjeStr = "0";
    } else {
      const Placement placed = placementOf(note->note, doPitch);
      writeDegree(note, placed.semitone, placed.octaves);
    }
  }
}

std::string MusicXMLParser::noteMusjeStr(SongBook* note) {
  if (note->note == 0) {
    note->musjeStr = "0";
    return "0";
  }
  const Placement placed = placementOf(note->note, doPitch);
  std::string text = noteValStrWith(note, placed.semitone, placed.octaves);
  text.append(static_cast<size_t>(placed.octaves), placed.mark);
  return text;
}

std::string MusicXMLParser::noteValStrWith(SongBook* note, int semitone, int octaves) {
  switch (writeDegree(note, semitone, octaves)) {
    case DegreeShown::None: return "";
    case DegreeShown::Restored: return "n" + note->musjeStr.substr(note->musjeStr.size() - 1);
    case DegreeShown::AsWritten: break;
  }
  return note->musjeStr;
}

MusicXMLParser::DegreeShown MusicXMLParser::writeDegree(SongBook* note, int semitone, int octaves) {
  if (semitone < 0 || semitone >= static_cast<int>(kDegrees.size())) {
    note->musjeStr.clear();
    return DegreeShown::None;
  }
  const Degree degree = kDegrees[static_cast<size_t>(semitone)];
  // The octave count does not tell above from below: both share a state.
  const bool raised = accidentals.isRaised(octaves, degree.text);
  if (degree.chromatic && !raised) {
    accidentals.setRaised(octaves, degree.text, true);
    const char text[] = {'#', degree.text, '\0'};
    note->musjeStr = text;
    return DegreeShown::AsWritten;
  }
  if (!degree.chromatic && raised) {
    accidentals.setRaised(octaves, degree.text, false);
    const char text[] = {kNatural[0], kNatural[1], kNatural[2], degree.text, '\0'};
    note->musjeStr = text;
    return DegreeShown::Restored;
  }
  note->musjeStr.assign(1, degree.text);
  return DegreeShown::AsWritten;
}

bool MusicXMLParser::Accidentals::empty() const {
  return std::none_of(raised_.begin(), raised_.end(), [](uint8_t raised) { return raised != 0; });
}

size_t MusicXMLParser::Accidentals::indexOf(int octaves, char degree) {
  constexpr size_t kDegreesPerOctave = 7;
  return static_cast<size_t>(octaves) * kDegreesPerOctave + static_cast<size_t>(degree - '1');
}

bool MusicXMLParser::Accidentals::isRaised(int octaves, char degree) const {
  const size_t index = indexOf(octaves, degree);
  return index < raised_.size() && raised_[index] != 0;
}

void MusicXMLParser::Accidentals::setRaised(int octaves, char degree, bool raised) {
  const size_t index = indexOf(octaves, degree);
  if (index >= raised_.size()) {
    if (!raised) return;
    raised_.resize(index + 1, 0);
  }
  raised_[index] = raised ? 1 : 0;
}
