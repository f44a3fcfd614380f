#include "music/MusicXMLParser.h"

#include <tinyxml2.h>

#include <algorithm>

#include "app/PlainName.h"
#include "engine/base/Log.h"
#include "engine/services/Files.h"
#include "music/MusicXMLNoteReader.h"

namespace {

// Semitones above octave 0 of each step letter A to G.
constexpr int kStepBase[] = {21, 23, 12, 14, 16, 17, 19};

struct AccidentalText {
  const char* text;
  int semitones;
};
// The whole text between the step letter and "/" must match; anything else adds 0.
constexpr AccidentalText kAccidentalTexts[] = {{"bb", -2}, {"##", 2}, {"b", -1}, {"B", -1}, {"#", 1}};

}  // namespace

MusicXMLParser* MusicXMLParser::getInstance() {
  // Never destroyed: scenes may still read the song while the process ends.
  static MusicXMLParser* instance = new MusicXMLParser();
  return instance;
}

bool MusicXMLParser::loadDocument(const std::string& fileName, bool needsParts, tinyxml2::XMLDocument& document) {
  if (!isPlainFileName(fileName)) {
    engine::log("MusicXMLParser: \"%s\" is not a plain file name; not read", fileName.c_str());
    return false;
  }
  engine::Files& files = engine::Files::instance();
  const std::string path = files.getWritablePath() + fileName;
  const tinyxml2::XMLError status = document.LoadFile(path.c_str());
  const tinyxml2::XMLElement* root = status == tinyxml2::XML_SUCCESS ? document.RootElement() : nullptr;
  bool usable = status == tinyxml2::XML_SUCCESS;
  if (needsParts) usable = root && root->FirstChildElement("part");
  if (usable) return true;
  engine::log("MusicXMLParser: %s is not a readable score (%s); removed", fileName.c_str(),
              status == tinyxml2::XML_SUCCESS ? "no part" : document.ErrorStr());
  files.removeFile(path);
  return false;
}

bool MusicXMLParser::isXMLAvailable(const std::string& fileName) {
  tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
  return loadDocument(fileName, false, document);
}

bool MusicXMLParser::parseNotesFromMusicXML(const std::string& fileName, int) {
  {
    // The document dies at the end of this block, before the passes below,
    // so it never stands beside their working copies.
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    if (!loadDocument(fileName, true, document)) return false;
    clearModel();
    MusicXMLNoteReader(*this).readScore(document.RootElement());
  }

  mergeNotes();
  placeNotesInMeasures();
  paragraphWith(static_cast<int>(measures.size()));
  allotNoteFinger(true);
  allotNoteFinger(false);
  writeMusjeTexts();
  accidentals.clear();
  return !notes.empty();
}

void MusicXMLParser::addSongHolder(std::function<void()> dropSong) { songHolders_.push_back(std::move(dropSong)); }

void MusicXMLParser::clearModel() {
  for (const std::function<void()>& dropSong : songHolders_) dropSong();
  paragraphs.clear();
  notes.clear();
  melodyNotes.clear();
  accompanimentNotes.clear();
  measures.clear();
  retiredMeasures_.clear();
}

void MusicXMLParser::mergeNotes() {
  const std::vector<SongBook*>& melody = melodyNotes.raw();
  const std::vector<SongBook*>& accompaniment = accompanimentNotes.raw();
  notes.reserve(melodyNotes.size() + accompanimentNotes.size());
  size_t m = 0;
  size_t a = 0;
  // Both lists are in their own time order; on equal starts the melody
  // note comes first.
  while (m < melody.size() && a < accompaniment.size()) {
    if (accompaniment[a]->startTime < melody[m]->startTime) {
      notes.pushBack(accompaniment[a++]);
    } else {
      notes.pushBack(melody[m++]);
    }
  }
  for (; m < melody.size(); ++m) notes.pushBack(melody[m]);
  for (; a < accompaniment.size(); ++a) notes.pushBack(accompaniment[a]);
}

void MusicXMLParser::placeNotesInMeasures() {
  const std::vector<SongBook*>& all = notes.raw();
  for (size_t k = 0; k < all.size(); ++k) {
    SongMeasure* measure = all[k]->measure;
    const int64_t index = static_cast<int64_t>(k);
    measure->firstNote = std::min(measure->firstNote, index);
    measure->lastNote = std::max(measure->lastNote, index);
  }
  // A measure without a note (the tail of a tie, an empty bar) voids the
  // measure list. The records stay alive aside: every note still points at
  // its own.
  const bool anyEmpty = std::any_of(measures.begin(), measures.end(),
                                    [](const SongMeasure* m) { return m->firstNote == SongMeasure::kNoNote; });
  if (anyEmpty) {
    engine::log("MusicXMLParser: a measure holds no note; measure records dropped");
    retiredMeasures_ = std::move(measures);
    measures.clear();
  }
}

int MusicXMLParser::noteFromKey(const std::string& key) {
  const size_t slash = key.find('/');
  if (key.empty() || key[0] < 'A' || key[0] > 'G' || slash == std::string::npos || slash + 1 >= key.size() ||
      key[slash + 1] < '0' || key[slash + 1] > '9') {
    engine::log("MusicXMLParser::noteFromKey: \"%s\" is no key", key.c_str());
    return 0;
  }
  int pitch = kStepBase[key[0] - 'A'] + 12 * (key[slash + 1] - '0');
  const std::string accidental = key.substr(1, slash - 1);
  for (const AccidentalText& a : kAccidentalTexts) {
    if (accidental == a.text) {
      pitch += a.semitones;
      break;
    }
  }
  return pitch;
}
