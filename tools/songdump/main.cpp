// songdump: reads a MusicXML file through the song reader and prints its
// measures, segments and notes as JSON, for inspecting real scores.
//
//   songdump FILE.xml > song.json
//
// The reader only reads plain names from the writable folder and deletes a
// file it cannot read, so the file is copied into a temporary folder first:
// the original is never touched.

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <unordered_map>

#include "engine/services/Files.h"
#include "music/MusicXMLParser.h"

namespace {

// A text JSON can hold: valid UTF-8, as the writer's own check sees it.
bool isUtf8(const std::string& text) {
  rapidjson::StringBuffer scratch;
  rapidjson::Writer<rapidjson::StringBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>, rapidjson::CrtAllocator,
                    rapidjson::kWriteValidateEncodingFlag>
      check(scratch);
  return check.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
}

// The writer with every refusal remembered: a value JSON cannot hold (a
// time that is not finite, a text that is not UTF-8) must never leave a
// half-written document behind as output.
class Writer {
 public:
  explicit Writer(rapidjson::StringBuffer& buffer) : out_(buffer) {}
  void StartObject() { note(out_.StartObject()); }
  void EndObject() { note(out_.EndObject()); }
  void StartArray() { note(out_.StartArray()); }
  void EndArray() { note(out_.EndArray()); }
  void Key(const char* key) { note(out_.Key(key)); }
  // A score's texts are whatever bytes the file holds.
  void String(const std::string& text) {
    note(isUtf8(text) && out_.String(text.data(), static_cast<rapidjson::SizeType>(text.size())));
  }
  void Int64(int64_t value) { note(out_.Int64(value)); }
  void Double(double value) { note(out_.Double(value)); }
  void Bool(bool value) { note(out_.Bool(value)); }
  // False once any value was refused; the output is then not to be shown.
  bool whole() const { return whole_ && out_.IsComplete(); }

 private:
  void note(bool written) { whole_ = whole_ && written; }
  rapidjson::PrettyWriter<rapidjson::StringBuffer> out_;
  bool whole_ = true;
};

void writeInts(Writer& out, std::initializer_list<std::pair<const char*, int64_t>> fields) {
  for (const auto& field : fields) {
    out.Key(field.first);
    out.Int64(field.second);
  }
}

void writeMeasureFields(Writer& out, const SongMeasure& m) {
  writeInts(out, {{"firstNote", m.firstNote},
                  {"lastNote", m.lastNote},
                  {"tempo", m.tempo},
                  {"mode", m.mode},
                  {"fifths", m.fifths},
                  {"beats", m.beats},
                  {"beatType", m.beatType},
                  {"divisions", m.divisions}});
}

void writeNote(Writer& out, long index, const SongBook& n,
               const std::unordered_map<const SongMeasure*, long>& measureIndex,
               const std::unordered_map<const SongBook*, bool>& inMelody) {
  out.StartObject();
  out.Key("index");
  out.Int64(index);
  out.Key("list");
  auto melody = inMelody.find(&n);
  out.String(melody != inMelody.end() && melody->second ? "melody" : "accompaniment");
  out.Key("measure");
  auto measure = measureIndex.find(n.measure);
  // -1 when the measure records were dropped (a measure without notes).
  out.Int64(measure == measureIndex.end() ? -1 : measure->second);
  writeInts(out, {{"note", n.note}, {"xian", n.xian}, {"voiceTrack", n.voiceTrack}, {"fingerType", n.fingerType}});
  const std::pair<const char*, float> times[] = {
      {"volume", n.volume},   {"startTime", n.startTime}, {"endTime", n.endTime}, {"preDetectTime", n.preDetectTime},
      {"duration", n.duration}, {"durationTime", n.durationTime},
  };
  for (const auto& time : times) {
    out.Key(time.first);
    out.Double(time.second);
  }
  const std::pair<const char*, bool> flags[] = {
      {"isArpeggiate", n.isArpeggiate}, {"tieStart", n.tieStart}, {"tieStop", n.tieStop},
      {"glissando", n.glissando},       {"glissandoStop", n.glissandoStop}, {"slur", n.slur},
      {"slurStop", n.slurStop},         {"isGenerated", n.isGenerated},
  };
  for (const auto& flag : flags) {
    out.Key(flag.first);
    out.Bool(flag.second);
  }
  const std::pair<const char*, std::string> texts[] = {
      {"fingerTexture", n.fingerTexture()}, {"skill", n.skill}, {"skillPhase", n.skillPhase}, {"musjeStr", n.musjeStr},
  };
  for (const auto& text : texts) {
    out.Key(text.first);
    out.String(text.second);
  }
  out.EndObject();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE.xml\n", argv[0]);
    return 2;
  }
  char folderPattern[] = "/tmp/songdump_XXXXXX";
  if (!mkdtemp(folderPattern)) {
    std::perror("songdump: temporary folder");
    return 1;
  }
  const std::string folder = std::string(folderPattern) + "/";
  std::error_code error;
  std::filesystem::copy_file(argv[1], folder + "song.xml", error);
  if (error) {
    std::fprintf(stderr, "songdump: cannot read %s: %s\n", argv[1], error.message().c_str());
    std::filesystem::remove_all(folder, error);
    return 1;
  }
  engine::Files::instance().setWritablePath(folder);

  MusicXMLParser* parser = MusicXMLParser::getInstance();
  const bool read = parser->parseNotesFromMusicXML("song.xml", 0);
  std::filesystem::remove_all(folder, error);

  std::unordered_map<const SongMeasure*, long> measureIndex;
  for (long i = 0; i < parser->measures.size(); ++i) measureIndex[parser->measures.at(i)] = i;
  std::unordered_map<const SongBook*, bool> inMelody;
  for (const SongBook* n : parser->melodyNotes) inMelody[n] = true;

  rapidjson::StringBuffer buffer;
  Writer out(buffer);
  out.StartObject();
  out.Key("file");
  out.String(argv[1]);
  out.Key("read");
  out.Bool(read);
  out.Key("bothHands");
  out.Bool(parser->isSurpportBothHands());
  out.Key("melodyNotes");
  out.Int64(parser->melodyNotes.size());
  out.Key("accompanimentNotes");
  out.Int64(parser->accompanimentNotes.size());

  out.Key("measures");
  out.StartArray();
  for (const SongMeasure* m : parser->measures) {
    out.StartObject();
    writeMeasureFields(out, *m);
    out.EndObject();
  }
  out.EndArray();

  out.Key("segments");
  out.StartArray();
  for (const SongPara* p : parser->paragraphs) {
    out.StartObject();
    writeMeasureFields(out, *p);
    writeInts(out, {{"firstMeasure", p->firstMeasure},
                    {"lastMeasure", p->lastMeasure},
                    {"xianMax", p->xianMax},
                    {"xianMin", p->xianMin},
                    {"xianMaxRightOnly", p->xianMaxRightOnly},
                    {"xianMinRightOnly", p->xianMinRightOnly}});
    out.EndObject();
  }
  out.EndArray();

  out.Key("notes");
  out.StartArray();
  for (long i = 0; i < parser->notes.size(); ++i) {
    writeNote(out, i, *parser->notes.at(i), measureIndex, inMelody);
  }
  out.EndArray();
  out.EndObject();

  if (!out.whole()) {
    std::fprintf(stderr, "songdump: %s holds a value JSON cannot show (a time that is not finite or a text "
                 "that is not UTF-8); nothing written\n", argv[1]);
    return 1;
  }
  std::fwrite(buffer.GetString(), 1, buffer.GetSize(), stdout);
  std::fputc('\n', stdout);
  return read ? 0 : 1;
}
