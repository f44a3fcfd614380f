/*
 * Builds the 72 note picture names once and hands them out by index, along with the semitone steps
 * of the pentatonic degrees. The constructor fills the name table during the first getInstance
 * call, and later lookups only read it. Both lookups answer a position outside their table with a
 * fixed value instead of reading past its end.
 */
#include "music/XianConstants.h"

#include "engine/base/Log.h"

namespace {

constexpr std::array<const char*, XianConstants::kOctaveCount> kOctaveMarks = {"---", "--", "-", "", "+", "++"};

struct ChromaticDegree {
  char degree;
  bool raised;
};
constexpr std::array<ChromaticDegree, XianConstants::kDegreesPerOctave> kChromaticDegrees = {{
    {'1', false}, {'1', true}, {'2', false}, {'2', true}, {'3', false}, {'4', false},
    {'4', true},  {'5', false}, {'5', true}, {'6', false}, {'6', true}, {'7', false},
}};

}  // namespace

XianConstants* XianConstants::getInstance() {
  static XianConstants* instance = new XianConstants();
  return instance;
}

// Index 43 is octave 3, degree 7, which gives "num_note_5.png"; index 1 gives
// "num_note_1#---.png".
XianConstants::XianConstants() {
  for (int octave = 0; octave < kOctaveCount; ++octave) {
    for (int degree = 0; degree < kDegreesPerOctave; ++degree) {
      const ChromaticDegree& d = kChromaticDegrees[static_cast<size_t>(degree)];
      std::string name = "num_note_";
      name += d.degree;
      if (d.raised) name += '#';
      name += kOctaveMarks[static_cast<size_t>(octave)];
      name += ".png";
      noteNames_[static_cast<size_t>(octave * kDegreesPerOctave + degree)] = std::move(name);
    }
  }
}

int XianConstants::getPentatonicStep(int position) const {
  if (!ENGINE_CHECK(position >= 0 && position < static_cast<int>(pentatonicSteps_.size()),
                    "XianConstants::getPentatonicStep: position out of range")) {
    return 0;
  }
  return pentatonicSteps_[static_cast<size_t>(position)];
}

const std::string& XianConstants::getNoteName(int index) const {
  // Static because the function returns a reference, which has to outlive the call.
  static const std::string kNone;
  if (!ENGINE_CHECK(index >= 0 && index < kNoteNameCount, "XianConstants::getNoteName: index out of range")) {
    return kNone;
  }
  return noteNames_[static_cast<size_t>(index)];
}
