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

constexpr const char* kNatural = "♮";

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
    noteMusjeStr(note);
  }
}

std::string MusicXMLParser::noteMusjeStr(SongBook* note) {
  if (note->note == 0) {
    note->musjeStr = "0";
    return "0";
  }
  const int diff = note->note - doPitch;
  int octaves = 0;
  int semitone = 0;
  char mark = '\'';
  if (diff >= 0) {
    octaves = diff / 12;
    semitone = diff % 12;
  } else {
    // Below degree 1 a part octave counts as a whole one.
    octaves = (-diff + 11) / 12;
    semitone = diff + 12 * octaves;
    mark = ',';
  }
  std::string text = noteValStrWith(note, semitone, octaves);
  text.append(static_cast<size_t>(octaves), mark);
  return text;
}

std::string MusicXMLParser::noteValStrWith(SongBook* note, int semitone, int octaves) {
  note->musjeStr.clear();
  if (semitone < 0 || semitone >= static_cast<int>(kDegrees.size())) return "";
  const Degree degree = kDegrees[static_cast<size_t>(semitone)];
  const char digit[] = {degree.text, '\0'};
  // The octave count does not tell above from below: both share a state.
  const bool raised = accidentals.isRaised(octaves, degree.text);

  if (degree.chromatic) {
    if (raised) {
      note->musjeStr = digit;
      return digit;
    }
    accidentals.setRaised(octaves, degree.text, true);
    note->musjeStr = std::string("#") + digit;
    return note->musjeStr;
  }
  if (raised) {
    accidentals.setRaised(octaves, degree.text, false);
    note->musjeStr = std::string(kNatural) + digit;
    return std::string("n") + digit;
  }
  note->musjeStr = digit;
  return digit;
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
