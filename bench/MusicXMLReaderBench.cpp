// The whole MusicXML reader against TinyXML-2's parse of the same file
// alone, on a large generated score (2,400 measures on two staves with
// chords, ties and grace notes) and on the scores under bench/scores (a
// small one of pitches, key changes and directions, a small guzheng one of
// techniques, a large piano one on two staves). Counters report the reader's
// time over the bare parse, over a generic walk of the parsed document, the
// opening of a song (the check, then the read) over the bare parse, the
// allocations of each, and the reader's peak memory beyond the parsed
// document over the file size. All three keep freed heap pages in the process while they run, so
// the bare parse (which frees its whole document every time) pays no more
// page faults than the reader (which holds its model between reads): the
// pair compares as a pair.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>
#include <tinyxml2.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/AllocationCounter.h"
#include "engine/base/Log.h"
#include "engine/services/Files.h"
#include "music/MusicXMLParser.h"

namespace {

constexpr int kMeasures = 2400;
constexpr const char* kFileName = "bench_score.xml";

// A note as notation programs write them: type, stem, beams and staff
// around the parts the reader needs.
std::string noteXml(const char* step, int octave, int alter, int duration, const char* type, int staff,
                    const std::string& before = "", const std::string& notations = "") {
  std::string text = "      <note default-x=\"80.50\" default-y=\"-15.00\">\n" + before;
  text += "        <pitch>\n          <step>" + std::string(step) + "</step>\n";
  if (alter != 0) text += "          <alter>" + std::to_string(alter) + "</alter>\n";
  text += "          <octave>" + std::to_string(octave) + "</octave>\n        </pitch>\n";
  if (duration > 0) text += "        <duration>" + std::to_string(duration) + "</duration>\n";
  text += "        <voice>" + std::string(staff == 1 ? "1" : "5") + "</voice>\n";
  text += "        <type>" + std::string(type) + "</type>\n        <stem>" + (staff == 1 ? "up" : "down") + "</stem>\n";
  text += "        <staff>" + std::to_string(staff) + "</staff>\n";
  if (!notations.empty()) text += "        <notations>\n" + notations + "        </notations>\n";
  return text + "      </note>\n";
}

std::string generatedScore() {
  const char* steps[] = {"C", "D", "E", "F", "G", "A", "B"};
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
      "<!DOCTYPE score-partwise PUBLIC \"-//Recordare//DTD MusicXML 3.1 Partwise//EN\" "
      "\"http://www.musicxml.org/dtds/partwise.dtd\">\n<score-partwise version=\"3.1\">\n"
      "  <part-list>\n    <score-part id=\"P1\"><part-name>Guzheng</part-name></score-part>\n  </part-list>\n"
      "  <part id=\"P1\">\n";
  for (int m = 1; m <= kMeasures; ++m) {
    xml += "    <measure number=\"" + std::to_string(m) + "\" width=\"310.25\">\n";
    if (m == 1) {
      xml += "      <attributes>\n        <divisions>480</divisions>\n        <key><fifths>2</fifths><mode>major</mode></key>\n"
             "        <time><beats>4</beats><beat-type>4</beat-type></time>\n        <staves>2</staves>\n"
             "      </attributes>\n      <direction placement=\"above\"><direction-type><metronome><beat-unit>quarter"
             "</beat-unit><per-minute>96</per-minute></metronome></direction-type><sound tempo=\"96\"/></direction>\n";
    }
    // Staff 1: a grace note, six eighths, a two-note chord, and a quarter
    // tied into the next measure every other measure.
    xml += noteXml("E", 5, 0, 0, "16th", 1, "        <grace slash=\"yes\"/>\n");
    for (int i = 0; i < 6; ++i) {
      xml += noteXml(steps[(m + i) % 7], 4 + (i % 2), (i == 3) ? 1 : 0, 240, "eighth", 1, "",
                     "          <slur type=\"" + std::string(i == 0 ? "start" : (i == 5 ? "stop" : "continue")) +
                         "\" number=\"1\"/>\n");
    }
    const bool tieIn = m % 2 == 0;
    const bool tieOut = m % 2 == 1;
    xml += noteXml("A", 4, 0, 480, "quarter", 1, "",
                   tieIn ? "          <tied type=\"stop\"/>\n" : (tieOut ? "          <tied type=\"start\"/>\n" : ""));
    xml += noteXml("D", 5, 0, 480, "quarter", 1, "        <chord/>\n");
    xml += "      <backup>\n        <duration>1920</duration>\n      </backup>\n";
    // Staff 2: four three-note chords.
    for (int beat = 0; beat < 4; ++beat) {
      xml += noteXml("D", 3, 0, 480, "quarter", 2);
      xml += noteXml("F", 3, 1, 480, "quarter", 2, "        <chord/>\n");
      xml += noteXml("A", 3, 0, 480, "quarter", 2, "        <chord/>\n");
    }
    xml += "    </measure>\n";
  }
  return xml + "  </part>\n</score-partwise>\n";
}

// Writes the score once into a temporary writable folder.
struct Score {
  std::string path;
  size_t size = 0;

  Score() {
    char folder[] = "/tmp/tanvel_bench_XXXXXX";
    const char* made = mkdtemp(folder);
    const std::string dir = std::string(made ? made : "/tmp") + "/";
    engine::Files::instance().setWritablePath(dir);
    const std::string xml = generatedScore();
    path = dir + kFileName;
    std::ofstream(path, std::ios::binary) << xml;
    size = xml.size();
    engine::setLogSink([](const std::string&) {});
  }
  ~Score() { std::remove(path.c_str()); }
};

const Score& score() {
  static Score instance;
  return instance;
}

void clearModel(MusicXMLParser* parser) {
  parser->paragraphs.clear();
  parser->notes.clear();
  parser->melodyNotes.clear();
  parser->accompanimentNotes.clear();
  parser->measures.clear();
}

// While it lives, freed memory stays with the process instead of going back
// to the system at each large free (glibc's trim), and comes back without
// page faults.
class HeapKept {
 public:
  HeapKept() { mallopt(M_TRIM_THRESHOLD, kNeverTrim); }
  ~HeapKept() { mallopt(M_TRIM_THRESHOLD, kDefaultTrimThreshold); }
  HeapKept(const HeapKept&) = delete;
  HeapKept& operator=(const HeapKept&) = delete;

 private:
  static constexpr int kNeverTrim = 1 << 30;
  static constexpr int kDefaultTrimThreshold = 128 * 1024;
};

bool parseBare(const std::string& path) {
  tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
  return document.LoadFile(path.c_str()) == tinyxml2::XML_SUCCESS;
}

void BM_TinyXml2ParseOnly(benchmark::State& state) {
  const Score& s = score();
  const HeapKept kept;
  for (auto _ : state) benchmark::DoNotOptimize(parseBare(s.path));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.size));
}
BENCHMARK(BM_TinyXml2ParseOnly)->Unit(benchmark::kMillisecond);

void BM_MusicXMLReaderWhole(benchmark::State& state) {
  const Score& s = score();
  const HeapKept kept;
  MusicXMLParser* parser = MusicXMLParser::getInstance();
  for (auto _ : state) benchmark::DoNotOptimize(parser->parseNotesFromMusicXML(kFileName, 0));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.size));
  state.counters["notes"] = static_cast<double>(parser->notes.size());
  state.counters["measures"] = static_cast<double>(parser->measures.size());
}
BENCHMARK(BM_MusicXMLReaderWhole)->Unit(benchmark::kMillisecond);

// Both, interleaved in one run so they see the same machine state, with
// the ratios as counters.
void BM_MusicXMLReaderOverParse(benchmark::State& state) {
  const Score& s = score();
  const HeapKept kept;
  MusicXMLParser* parser = MusicXMLParser::getInstance();
  using Clock = std::chrono::steady_clock;
  double parseSeconds = 0;
  double readerSeconds = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    benchmark::DoNotOptimize(parseBare(s.path));
    const auto t1 = Clock::now();
    benchmark::DoNotOptimize(parser->parseNotesFromMusicXML(kFileName, 0));
    const auto t2 = Clock::now();
    parseSeconds += std::chrono::duration<double>(t1 - t0).count();
    readerSeconds += std::chrono::duration<double>(t2 - t1).count();
  }

  // Memory, measured once from an empty model.
  clearModel(parser);
  const size_t empty = AllocationCounter::current();
  size_t documentBytes = 0;
  {
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    document.LoadFile(s.path.c_str());
    documentBytes = AllocationCounter::current() - empty;
  }
  AllocationCounter::resetPeak();
  const size_t before = AllocationCounter::current();
  parser->parseNotesFromMusicXML(kFileName, 0);
  const size_t peak = AllocationCounter::peak() - before;
  const size_t model = AllocationCounter::current() - before;

  const double file = static_cast<double>(s.size);
  state.counters["reader_over_parse"] = readerSeconds / parseSeconds;
  state.counters["file_MB"] = file / 1e6;
  state.counters["document_over_file"] = static_cast<double>(documentBytes) / file;
  state.counters["peak_beyond_document_over_file"] =
      (static_cast<double>(peak) - static_cast<double>(documentBytes)) / file;
  state.counters["model_over_file"] = static_cast<double>(model) / file;
}
BENCHMARK(BM_MusicXMLReaderOverParse)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

namespace {

// The committed scores, copied next to the generated one in the writable
// folder: the reader reads plain names from there only.
struct ScoreFile {
  std::string name;
  size_t size = 0;
};

ScoreFile committedScore(const char* name) {
  const Score& s = score();  // makes the writable folder first
  const std::string source = std::string(TANVEL_BENCH_SCORES) + "/" + name;
  std::ifstream in(source, std::ios::binary);
  const std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (xml.empty()) std::fprintf(stderr, "MusicXMLReaderBench: %s missing or empty\n", source.c_str());
  const std::string copy = s.path.substr(0, s.path.rfind('/') + 1) + name;
  std::ofstream(copy, std::ios::binary) << xml;
  return {name, xml.size()};
}

ScoreFile scoreFile(const std::string& name) {
  if (name == kFileName) return {kFileName, score().size};
  return committedScore(name.c_str());
}

std::string writablePath(const std::string& name) { return engine::Files::instance().getWritablePath() + name; }

// What any reader of the document must pay at least: every element asked
// for its name and its text.
size_t walkGeneric(const tinyxml2::XMLElement* element) {
  size_t seen = 0;
  for (const tinyxml2::XMLElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
    seen += static_cast<unsigned char>(child->Name()[0]);
    if (const char* text = child->GetText()) seen += static_cast<unsigned char>(text[0]);
    seen += walkGeneric(child);
  }
  return seen;
}

size_t parseAndWalk(const std::string& path) {
  tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
  if (document.LoadFile(path.c_str()) != tinyxml2::XML_SUCCESS) return 0;
  return walkGeneric(document.RootElement());
}

bool openSong(MusicXMLParser* parser, const std::string& name) {
  return parser->isXMLAvailable(name) && parser->parseNotesFromMusicXML(name, 0);
}

// Times each step of a round in turn, so every step sees the same machine
// state, and gives a ratio as the median of the rounds' own ratios: a round
// disturbed by another process does not move it. A step's allocations are
// counted in its first round. What a step needs beforehand is prepared
// untimed before each run.
class Rounds {
 public:
  template <typename Step>
  void time(size_t index, Step&& step) {
    time(index, [] {}, step);
  }
  template <typename Prepare, typename Step>
  void time(size_t index, Prepare&& prepare, Step&& step) {
    using Clock = std::chrono::steady_clock;
    if (seconds_.size() <= index) {
      seconds_.resize(index + 1);
      allocations_.resize(index + 1, 0);
      prepare();
      const size_t before = AllocationCounter::allocations();
      step();
      allocations_[index] = static_cast<double>(AllocationCounter::allocations() - before);
    }
    prepare();
    const auto start = Clock::now();
    step();
    seconds_[index].push_back(std::chrono::duration<double>(Clock::now() - start).count());
  }
  double ratio(size_t over, size_t under) const {
    std::vector<double> ratios;
    const size_t rounds = std::min(seconds_[over].size(), seconds_[under].size());
    for (size_t r = 0; r < rounds; ++r) ratios.push_back(seconds_[over][r] / seconds_[under][r]);
    if (ratios.empty()) return 0;
    std::nth_element(ratios.begin(), ratios.begin() + static_cast<long>(ratios.size() / 2), ratios.end());
    return ratios[ratios.size() / 2];
  }
  double allocations(size_t index) const { return allocations_[index]; }

 private:
  std::vector<std::vector<double>> seconds_;
  std::vector<double> allocations_;
};

// Opening a song as the homes do: the check, then the read.
void BM_SongOpenOverParse(benchmark::State& state, const std::string& name) {
  const ScoreFile file = scoreFile(name);
  const std::string path = writablePath(file.name);
  const HeapKept kept;
  MusicXMLParser* parser = MusicXMLParser::getInstance();
  enum { kParse, kOpen, kCheck };
  Rounds rounds;
  bool opened = true;
  // A check keeps its document for the read after it; a read of a file
  // that is not there drops it, so that every check parses.
  const auto dropChecked = [parser] { parser->parseNotesFromMusicXML("no_such_file.xml", 0); };
  for (auto _ : state) {
    rounds.time(kParse, [&] { benchmark::DoNotOptimize(parseBare(path)); });
    rounds.time(kOpen, dropChecked, [&] { opened = openSong(parser, file.name) && opened; });
    rounds.time(kCheck, dropChecked, [&] { benchmark::DoNotOptimize(parser->isXMLAvailable(file.name)); });
  }
  dropChecked();
  if (!opened) state.SkipWithError("the score did not open");
  state.counters["open_over_parse"] = rounds.ratio(kOpen, kParse);
  state.counters["check_over_parse"] = rounds.ratio(kCheck, kParse);
  state.counters["allocs_parse"] = rounds.allocations(kParse);
  state.counters["allocs_open"] = rounds.allocations(kOpen);
  state.counters["file_KB"] = static_cast<double>(file.size) / 1e3;
  state.counters["notes"] = static_cast<double>(parser->notes.size());
}

// The reader alone (no check before it) against a generic walk of the same
// file's parsed document, both including the parse.
void BM_ReaderOverGenericWalk(benchmark::State& state, const std::string& name) {
  const ScoreFile file = scoreFile(name);
  const std::string path = writablePath(file.name);
  const HeapKept kept;
  MusicXMLParser* parser = MusicXMLParser::getInstance();
  enum { kParse, kWalk, kRead };
  Rounds rounds;
  bool read = true;
  for (auto _ : state) {
    rounds.time(kParse, [&] { benchmark::DoNotOptimize(parseBare(path)); });
    rounds.time(kWalk, [&] { benchmark::DoNotOptimize(parseAndWalk(path)); });
    rounds.time(kRead, [&] { read = parser->parseNotesFromMusicXML(file.name, 0) && read; });
  }
  if (!read) state.SkipWithError("the score was not read");
  state.counters["reader_over_walk"] = rounds.ratio(kRead, kWalk);
  state.counters["walk_over_parse"] = rounds.ratio(kWalk, kParse);
  state.counters["reader_over_parse"] = rounds.ratio(kRead, kParse);
  state.counters["allocs_parse"] = rounds.allocations(kParse);
  state.counters["allocs_walk"] = rounds.allocations(kWalk);
  state.counters["allocs_read"] = rounds.allocations(kRead);
  state.counters["file_KB"] = static_cast<double>(file.size) / 1e3;
  state.counters["notes"] = static_cast<double>(parser->notes.size());
}

#define TANVEL_SCORE_BENCHMARKS(label, file)                                                         \
  BENCHMARK_CAPTURE(BM_SongOpenOverParse, label, std::string(file))->Unit(benchmark::kMicrosecond);     \
  BENCHMARK_CAPTURE(BM_ReaderOverGenericWalk, label, std::string(file))->Unit(benchmark::kMicrosecond)

TANVEL_SCORE_BENCHMARKS(pitches_keys, "pitches_keys.xml");
TANVEL_SCORE_BENCHMARKS(techniques, "techniques.xml");
TANVEL_SCORE_BENCHMARKS(piano_pieces, "piano_pieces.xml");
TANVEL_SCORE_BENCHMARKS(generated, kFileName);

}  // namespace
