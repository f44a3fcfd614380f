// libFuzzer target for the MusicXML reader: any bytes, read as a song file
// from the writable folder, must neither crash nor leave a model that breaks
// what its users rely on (strings 0..20, every note in one list, finite
// times that never end before they start, segments that cover the song
// without gap or overlap).

#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/base/Log.h"
#include "engine/services/Files.h"
#include "music/MusicXMLParser.h"

namespace {

constexpr const char* kFileName = "fuzz.xml";

const std::string& folder() {
  static const std::string path = [] {
    char pattern[] = "/tmp/tanvel_fuzz_XXXXXX";
    const char* made = mkdtemp(pattern);
    std::string dir = std::string(made ? made : "/tmp") + "/";
    engine::Files::instance().setWritablePath(dir);
    // The reader logs every element it skips; a fuzz run would drown in it.
    engine::setLogSink([](const std::string&) {});
    return dir;
  }();
  return path;
}

void require(bool condition) {
  if (!condition) __builtin_trap();
}

void checkModel(MusicXMLParser& parser) {
  require(parser.notes.size() == parser.melodyNotes.size() + parser.accompanimentNotes.size());
  for (const SongBook* note : parser.notes) {
    // Every time is finite, and no note ends before it starts.
    require(std::isfinite(note->startTime) && std::isfinite(note->endTime));
    require(std::isfinite(note->duration) && std::isfinite(note->durationTime));
    require(note->endTime >= note->startTime);
    require(note->xian >= 0 && note->xian <= 20);
    require(note->measure != nullptr);
    // The measure record must still be alive and sane.
    require(note->measure->fifths >= -7 && note->measure->fifths <= 7);
  }
  const long segments = parser.paragraphs.size();
  require(segments >= 1);
  const SongPara* whole = parser.paragraphs.back();
  require(whole->firstNote == 0 && whole->lastNote == parser.notes.size() - 1);
  require(whole->lastMeasure == parser.measures.size() - 1);
  int64_t next = 0;
  for (long i = 0; i + 1 < segments; ++i) {
    const SongPara* segment = parser.paragraphs.at(i);
    require(segment->firstNote == next && segment->lastNote >= segment->firstNote);
    next = segment->lastNote + 1;
    require(parser.getNotesOfPara(static_cast<int>(i)).size() == segment->lastNote - segment->firstNote + 1);
  }
  if (segments > 1) require(next == parser.notes.size());
  require(parser.getParaWith(static_cast<int>(segments)) == whole);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = folder() + kFileName;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);

  MusicXMLParser& parser = *MusicXMLParser::getInstance();
  // The check deletes an unreadable file; the read then finds nothing and
  // must keep the model it had.
  const bool available = parser.isXMLAvailable(kFileName);
  parser.parseNotesFromMusicXML(kFileName, 0);
  if (available) std::remove(path.c_str());
  if (!parser.paragraphs.empty()) {
    checkModel(parser);
    parser.setPreDetectTimes(256);
    for (const SongBook* note : parser.notes) require(std::isfinite(note->preDetectTime));
  }
  return 0;
}
