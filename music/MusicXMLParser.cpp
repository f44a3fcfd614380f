#include "music/MusicXMLParser.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <tinyxml2.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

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

// The whole of a regular file, read the way TinyXML-2 reads it. False when
// it cannot be read so: the caller then leaves the file to TinyXML-2, whose
// error it reports.
bool readRegularFile(const std::string& path, std::string& bytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  bool whole = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
  if (whole) {
    bytes.resize(static_cast<size_t>(info.st_size));
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t got = ::read(fd, &bytes[done], bytes.size() - done);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      done += static_cast<size_t>(got);
    }
    // A file that shrank or grew while read is left to TinyXML-2.
    char more = 0;
    whole = done == bytes.size() && ::read(fd, &more, 1) == 0;
  }
  ::close(fd);
  if (!whole) bytes.clear();
  return whole;
}

std::unique_ptr<tinyxml2::XMLDocument> newDocument() {
  return std::make_unique<tinyxml2::XMLDocument>(true, tinyxml2::PRESERVE_WHITESPACE);
}

}  // namespace

struct MusicXMLParser::LoadedFile {
  std::string path;
  std::string bytes;
  std::unique_ptr<tinyxml2::XMLDocument> document;
};

MusicXMLParser::MusicXMLParser() = default;
MusicXMLParser::~MusicXMLParser() = default;

MusicXMLParser* MusicXMLParser::getInstance() {
  // Never destroyed: scenes may still read the song while the process ends.
  static MusicXMLParser* instance = new MusicXMLParser();
  return instance;
}

bool MusicXMLParser::loadDocument(const std::string& fileName, bool needsParts, bool keepBytes, LoadedFile& loaded) {
  // Whatever this load finds, the checked document has served.
  std::unique_ptr<LoadedFile> checked = std::move(checked_);
  if (!isPlainFileName(fileName)) {
    engine::log("MusicXMLParser: \"%s\" is not a plain file name; not read", fileName.c_str());
    return false;
  }
  engine::Files& files = engine::Files::instance();
  loaded.path = files.getWritablePath() + fileName;
  const std::string& path = loaded.path;
  // The bytes are read here only to be kept or compared; otherwise
  // TinyXML-2 reads the file itself.
  const bool sameFile = checked && checked->path == path;
  const bool readWhole = (keepBytes || sameFile) && readRegularFile(path, loaded.bytes);
  if (readWhole && sameFile && checked->bytes == loaded.bytes) {
    loaded.document = std::move(checked->document);
  } else {
    checked.reset();
    loaded.document = newDocument();
    if (readWhole) {
      loaded.document->Parse(loaded.bytes.data(), loaded.bytes.size());
    } else {
      loaded.document->LoadFile(path.c_str());
    }
  }
  // Compared bytes are not held beside the document while it is read.
  if (!keepBytes) std::string().swap(loaded.bytes);
  const tinyxml2::XMLDocument& document = *loaded.document;
  const tinyxml2::XMLError status = document.ErrorID();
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
  auto checked = std::make_unique<LoadedFile>();
  if (!loadDocument(fileName, false, true, *checked)) return false;
  // Kept only when its bytes were read whole.
  if (!checked->bytes.empty()) checked_ = std::move(checked);
  return true;
}

bool MusicXMLParser::parseNotesFromMusicXML(const std::string& fileName, int) {
  {
    // The document dies at the end of this block, before the passes below,
    // so it never stands beside their working copies.
    LoadedFile loaded;
    if (!loadDocument(fileName, true, false, loaded)) return false;
    clearModel();
    MusicXMLNoteReader(*this).readScore(loaded.document->RootElement());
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
  int pitch = pitchOfStep(key[0], key[slash + 1] - '0');
  const std::string accidental = key.substr(1, slash - 1);
  for (const AccidentalText& a : kAccidentalTexts) {
    if (accidental == a.text) {
      pitch += a.semitones;
      break;
    }
  }
  return pitch;
}

int MusicXMLParser::pitchOfStep(char step, int octave) { return kStepBase[step - 'A'] + 12 * octave; }
