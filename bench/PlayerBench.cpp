// The practice and magic players on a song of 5,000 notes: one tick, one
// judgement, and whole segments played through at simulated speed. Every
// benchmark also counts heap allocations per step, so a tick that starts
// allocating shows up here.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <string>

#include "bench/AllocationCounter.h"
#include "engine/base/Log.h"
#include "engine/services/Files.h"
#include "engine/testing/Harness.h"
#include "music/MagicStavePlayer.h"
#include "music/MusicXMLParser.h"
#include "music/StavePlayer.h"

namespace {

constexpr float kFrame = 1.0f / 60;
constexpr int kMeasures = 1000;

// 1,000 measures of four quarter notes at 120 to the quarter, walking the
// pentatonic strings up and down, with a rest in every eighth measure, over
// a bass part of whole notes: 5,000 entries in the merged list.
std::string bigSong() {
  static const char* const kSteps[] = {"C", "D", "E", "G", "A"};
  std::string melody;
  std::string bass;
  int k = 0;
  for (int m = 1; m <= kMeasures; ++m) {
    melody += "<measure number=\"" + std::to_string(m) + "\">";
    bass += "<measure number=\"" + std::to_string(m) + "\">";
    if (m == 1) {
      melody += "<attributes><divisions>1</divisions><key><fifths>0</fifths><mode>major</mode></key></attributes>"
                "<direction><direction-type><words>t</words></direction-type><sound tempo=\"120\"/></direction>";
    }
    for (int beat = 0; beat < 4; ++beat, ++k) {
      if (m % 8 == 0 && beat == 3) {
        melody += "<note><rest/><duration>1</duration><voice>1</voice></note>";
        continue;
      }
      const int position = k % 20 < 10 ? k % 10 : 9 - k % 10;
      melody += std::string("<note><pitch><step>") + kSteps[position % 5] + "</step><octave>" +
                std::to_string(5 + position / 5) + "</octave></pitch><duration>1</duration><voice>1</voice></note>";
    }
    bass += "<note><pitch><step>C</step><octave>3</octave></pitch><duration>4</duration><voice>1</voice></note>";
    melody += "</measure>";
    bass += "</measure>";
  }
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<score-partwise version=\"3.1\"><part>" + melody +
         "</part><part>" + bass + "</part></score-partwise>\n";
}

// A fresh engine with the big song read into the reader, log lines dropped.
class BenchEngine {
 public:
  BenchEngine() {
    engine::setLogSink([](const std::string&) {});
    std::ofstream(harness_.writablePath() + "big.xml") << song();
    engine::Files::instance().setWritablePath(harness_.writablePath());
    MusicXMLParser::getInstance()->parseNotesFromMusicXML("big.xml", 0);
    // Windows of one quarter note, set once: they stay on the notes.
    MusicXMLParser::getInstance()->setPreDetectTimes(256);
    StavePlayer::getInstance()->resetForTests();
    MagicStavePlayer::getInstance()->resetForTests();
  }
  ~BenchEngine() {
    StavePlayer::getInstance()->setDelegate(nullptr);
    MagicStavePlayer::getInstance()->setDelegate(nullptr);
    engine::setLogSink({});
  }
  engine::testing::Harness& harness() { return harness_; }

 private:
  static const std::string& song() {
    static const std::string text = bigSong();
    return text;
  }
  engine::testing::Harness harness_;
};

// The scene's side of the reports: nothing but the end.
class QuietStaveDelegate : public StavePlayerDelegate {
 public:
  virtual ~QuietStaveDelegate() = default;
  void onTimeUpdate(float) override {}
  void onProgressUpdate(float) override {}
  void onNoteResult(SongBook*, int, TapType) override {}
  void onPlayEnd(ModePlay) override { ended = true; }
  void onPracticePause(float) override {}
  void onPracticePlay(float) override {}
  void playNote(SongBook*, bool) override {}
  void hintOn(SongBook*) override {}
  void hintOff(SongBook*) override {}
  bool ended = false;
};

class QuietMagicDelegate : public MagicStavePlayerDelegate {
 public:
  virtual ~QuietMagicDelegate() = default;
  void onTimeUpdate(float) override {}
  void onProgressUpdate(float) override {}
  void onNoteResult(SongBook*, int, TapType) override {}
  void onPlayEnd() override { ended = true; }
  void onPracticePause(float) override {}
  void onPracticePlay(float) override {}
  void playNote(SongBook*, bool) override {}
  void hintOn(SongBook*, bool) override {}
  void hintOnGliss(const engine::RefVector<SongBook>&) override {}
  void hintOff(SongBook*) override {}
  bool ended = false;
};

StavePlayer* loadStave(StavePlayerDelegate* delegate, ModePlay mode, int segment) {
  StavePlayer* player = StavePlayer::getInstance();
  player->setDelegate(delegate);
  player->setPara(segment);
  player->setPreTimeS(1.0f);
  player->setModePlay(mode);
  player->start();
  return player;
}

void reportAllocations(benchmark::State& state, long before, const char* name) {
  const long made = static_cast<long>(AllocationCounter::allocations()) - before;
  state.counters[name] = benchmark::Counter(static_cast<double>(made) / static_cast<double>(state.iterations()));
}

// One tick of a challenge run (the clock never waits; notes open, expire and
// the accompaniment sounds), averaged over the whole 5,000-note song.
void BM_StavePlayerTick(benchmark::State& state) {
  BenchEngine bench;
  QuietStaveDelegate delegate;
  StavePlayer* player = loadStave(&delegate, ModePlayChallenge, MusicXMLParser::kWholeSong);
  // One pass first, so that the lists have their room.
  for (int i = 0; i < 2000; ++i) player->onTimer(kFrame);
  const long before = static_cast<long>(AllocationCounter::allocations());
  for (auto _ : state) {
    player->onTimer(kFrame);
    if (!player->isPlaying()) player->start();
  }
  reportAllocations(state, before, "allocs/tick");
}
BENCHMARK(BM_StavePlayerTick);

// One judgement of a pending note in practice (path A), timed alone.
void BM_StavePlayerJudgement(benchmark::State& state) {
  BenchEngine bench;
  QuietStaveDelegate delegate;
  StavePlayer* player = loadStave(&delegate, ModePlayPractice, MusicXMLParser::kWholeSong);
  long allocations = 0;
  for (auto _ : state) {
    while (player->pendingNotes().empty()) {
      player->onTimer(0.5f);
      if (!player->isPlaying() && player->pendingNotes().empty()) player->start();
    }
    const int string = player->pendingNotes().front()->xian;
    const long before = static_cast<long>(AllocationCounter::allocations());
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(player->onKeyDown(string, false, true));
    const auto end = std::chrono::steady_clock::now();
    allocations += static_cast<long>(AllocationCounter::allocations()) - before;
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
  state.counters["allocs/judgement"] =
      benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_StavePlayerJudgement)->UseManualTime();

// A whole segment played through frame by frame through the engine's frame
// loop, every awaited note hit on the frame it falls due: segment 0 (eight
// measures) and the whole song, in practice (1) and challenge (2).
void BM_SegmentPlaythrough(benchmark::State& state) {
  BenchEngine bench;
  QuietStaveDelegate delegate;
  const int segment = static_cast<int>(state.range(0));
  const auto mode = static_cast<ModePlay>(state.range(1));
  long frames = 0;
  const long before = static_cast<long>(AllocationCounter::allocations());
  for (auto _ : state) {
    StavePlayer* player = loadStave(&delegate, mode, segment);
    delegate.ended = false;
    while (!delegate.ended) {
      bench.harness().step();
      ++frames;
      while (!player->pendingNotes().empty()) player->onKeyDown(player->pendingNotes().front()->xian, false, true);
    }
  }
  state.counters["frames"] = benchmark::Counter(static_cast<double>(frames) / static_cast<double>(state.iterations()));
  // The engine's frame step allocates on its own; the player adds nothing.
  state.counters["allocs/frame"] = benchmark::Counter(
      static_cast<double>(static_cast<long>(AllocationCounter::allocations()) - before) / static_cast<double>(frames));
  state.counters["per frame"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate |
                                                                                     benchmark::Counter::kInvert);
}
BENCHMARK(BM_SegmentPlaythrough)
    ->Args({0, ModePlayPractice})
    ->Args({0, ModePlayChallenge})
    ->Args({MusicXMLParser::kWholeSong, ModePlayPractice})
    ->Args({MusicXMLParser::kWholeSong, ModePlayChallenge})
    ->Unit(benchmark::kMillisecond);

// One tick of the magic player over the whole song, every awaited note
// tapped at once.
void BM_MagicStavePlayerTick(benchmark::State& state) {
  BenchEngine bench;
  QuietMagicDelegate delegate;
  MagicStavePlayer* player = MagicStavePlayer::getInstance();
  player->setDelegate(&delegate);
  player->setPara(MusicXMLParser::kWholeSong);
  player->start();
  const long before = static_cast<long>(AllocationCounter::allocations());
  for (auto _ : state) {
    player->onTimer(kFrame);
    while (!player->pendingNotes().empty()) player->onKeyDown(player->pendingNotes().front());
    if (!player->isPlaying()) player->start();
  }
  // Handing a note over and judging it write diagnostic log lines.
  reportAllocations(state, before, "allocs/tick");
}
BENCHMARK(BM_MagicStavePlayerTick);

}  // namespace
