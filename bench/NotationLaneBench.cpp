// One frame of the note lane with the practice player on a 5,000-note song
// while the lane is full: every note sprite's action step, the player's
// tick and the lane's update. A frame in which no note enters or leaves
// must not allocate; those frames are counted apart.
#include <benchmark/benchmark.h>

#include <chrono>
#include <climits>
#include <fstream>
#include <string>

#include "app/TanvelApp.h"
#include "bench/AllocationCounter.h"
#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/services/Files.h"
#include "engine/testing/Harness.h"
#include "engine/time/ActionRunner.h"
#include "music/MusicXMLParser.h"
#include "music/StavePlayer.h"
#include "practice/TanvelMoveNotationLayer.h"

namespace {

constexpr float kFrame = 1.0f / 60;

// A melody of `perQuarter` notes to the quarter at 120, walking strings 10
// to 19 up and down, over a bass of one note per quarter: 5,000 entries.
std::string laneSong(int perQuarter) {
  static const char* const kSteps[] = {"C", "D", "E", "G", "A"};
  const int melodyNotes = 5000 * perQuarter / (perQuarter + 1);
  const int quarters = melodyNotes / perQuarter;
  std::string melody = "<measure number=\"1\"><attributes><divisions>" + std::to_string(perQuarter) +
                       "</divisions><key><fifths>0</fifths><mode>major</mode></key></attributes>"
                       "<direction><direction-type><words>t</words></direction-type><sound tempo=\"120\"/>"
                       "</direction>";
  std::string bass =
      "<measure number=\"1\"><attributes><divisions>" + std::to_string(perQuarter) + "</divisions></attributes>";
  for (int q = 0; q < quarters; ++q) {
    if (q > 0 && q % 4 == 0) {
      const std::string open = "</measure><measure number=\"" + std::to_string(q / 4 + 1) + "\">";
      melody += open;
      bass += open;
    }
    for (int k = 0; k < perQuarter; ++k) {
      const int n = q * perQuarter + k;
      const int position = n % 20 < 10 ? n % 10 : 9 - n % 10;
      melody += std::string("<note><pitch><step>") + kSteps[position % 5] + "</step><octave>" +
                std::to_string(4 + position / 5) + "</octave></pitch><duration>1</duration><voice>1</voice></note>";
    }
    bass += "<note><pitch><step>C</step><octave>3</octave></pitch><duration>" + std::to_string(perQuarter) +
            "</duration><voice>1</voice></note>";
  }
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<score-partwise version=\"3.1\"><part>" + melody +
         "</measure></part><part>" + bass + "</measure></part></score-partwise>\n";
}

// The scene's wiring of player and lane, and nothing else.
class LaneScene : public StavePlayerDelegate, public TanvelMoveNotationLayerDelegate {
 public:
  virtual ~LaneScene() = default;
  TanvelMoveNotationLayer* lane = nullptr;
  bool ended = false;

  void onTimeUpdate(float dt) override { lane->updateNoteShow(dt); }
  void onProgressUpdate(float) override {}
  void onNoteResult(SongBook* note, int string, TapType type) override { lane->removeNoteWith(note, string, type); }
  void onPlayEnd(ModePlay) override { ended = true; }
  void onPracticePause(float time) override {
    lane->pausePlay();
    lane->setTime(time);
  }
  void onPracticePlay(float time) override {
    lane->setTime(time);
    if (StavePlayer::getInstance()->isNeedPlaying()) lane->startPlay();
  }
  void playNote(SongBook*, bool) override {}
  void hintOn(SongBook*) override {}
  void hintOff(SongBook*) override {}

  void changeOnStr(SongBook*) override {}
  void challengeEnd(long) override {}
  void onShieldPropAct() override {}
  void onShieldPropActEnd() override {}
};

// A challenge run: the clock never waits, so the lane fills from the left
// edge to past the right one, and notes that run off count as Misses.
class LaneBench {
 public:
  explicit LaneBench(int perQuarter) {
    engine::setLogSink([](const std::string&) {});
    TanvelApp::addSearchPaths();
    std::ofstream(harness_.writablePath() + "lane.xml") << laneSong(perQuarter);
    engine::Files::instance().setWritablePath(harness_.writablePath());
    MusicXMLParser::getInstance()->parseNotesFromMusicXML("lane.xml", 0);
    player_->resetForTests();
    lane_ = TanvelMoveNotationLayer::create(720, 1280, engine::Color4B(0, 0, 0, 0), 0, 21);
    harness_.director().runWithScene(engine::Scene::createWith(lane_));
    harness_.step();
    scene_.lane = lane_;
    lane_->setDelegate(&scene_);
    player_->setDelegate(&scene_);
    start();
  }
  ~LaneBench() {
    player_->setDelegate(nullptr);
    lane_->setDelegate(nullptr);
    engine::setLogSink({});
  }

  void start() {
    player_->setPara(MusicXMLParser::kWholeSong);
    player_->setPreDetectBeat(lane_->getPreDetectBeat());
    lane_->resetMeaseAndNotes(player_->getNotesSong(), player_->getCurTime(), 0);
    player_->setPreTimeS(lane_->getPreTime());
    player_->setModePlay(ModePlayChallenge);
    lane_->setPlayMode(ModePlayChallenge);
    lane_->setTime(player_->getCurTime());
    // The run never ends on health: the bench tops it up as a revive would.
    lane_->health = INT_MAX / 2;
    scene_.ended = false;
    player_->start();
    lane_->startPlay();
  }
  // What the engine's frame does for lane and player: every action steps,
  // then the player ticks and moves the lane.
  void frame() {
    engine::ActionRunner::instance().update(kFrame);
    player_->onTimer(kFrame);
  }
  TanvelMoveNotationLayer* lane() const { return lane_; }
  bool ended() const { return scene_.ended; }

 private:
  engine::testing::Harness harness_;
  StavePlayer* player_ = StavePlayer::getInstance();
  TanvelMoveNotationLayer* lane_ = nullptr;
  LaneScene scene_;
};

void BM_NotationLaneFrame(benchmark::State& state) {
  LaneBench bench(static_cast<int>(state.range(0)));
  // Fill the lane first: 5 s of play.
  for (int i = 0; i < 300; ++i) bench.frame();
  TanvelMoveNotationLayer* lane = bench.lane();
  long quietFrames = 0;
  long quietAllocations = 0;
  double quietSeconds = 0;
  double busySeconds = 0;
  long sprites = 0;
  for (auto _ : state) {
    const long children = lane->getNoteLayer()->getChildrenCount();
    const int next = lane->getNextNoteIndex();
    const int misses = lane->missCount;
    const size_t before = AllocationCounter::allocations();
    const auto start = std::chrono::steady_clock::now();
    bench.frame();
    const auto end = std::chrono::steady_clock::now();
    const size_t made = AllocationCounter::allocations() - before;
    sprites += lane->getNoteLayer()->getChildrenCount();
    if (children == lane->getNoteLayer()->getChildrenCount() && next == lane->getNextNoteIndex() &&
        misses == lane->missCount) {
      ++quietFrames;
      quietAllocations += static_cast<long>(made);
      quietSeconds += std::chrono::duration<double>(end - start).count();
    } else {
      busySeconds += std::chrono::duration<double>(end - start).count();
    }
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    if (bench.ended()) {
      state.PauseTiming();
      bench.start();
      for (int i = 0; i < 300; ++i) bench.frame();
      state.ResumeTiming();
    }
  }
  if (sprites == 0) {
    // Without the generated pictures no note sprite is made and the lane
    // measured would be empty.
    state.SkipWithError("the lane held no note sprite: the placeholder pictures are missing");
    return;
  }
  const double frames = static_cast<double>(state.iterations());
  state.counters["sprites"] = benchmark::Counter(static_cast<double>(sprites) / frames);
  state.counters["quiet share"] = benchmark::Counter(static_cast<double>(quietFrames) / frames);
  state.counters["allocs/quiet frame"] =
      benchmark::Counter(quietFrames ? static_cast<double>(quietAllocations) / static_cast<double>(quietFrames) : 0);
  const double busyFrames = frames - static_cast<double>(quietFrames);
  state.counters["us/busy frame"] = benchmark::Counter(busyFrames > 0 ? busySeconds * 1e6 / busyFrames : 0);
  state.counters["us/quiet frame"] =
      benchmark::Counter(quietFrames ? quietSeconds * 1e6 / static_cast<double>(quietFrames) : 0);
}
// One, four and eight notes to the quarter at 120: about 5, 20 and 40
// sprites on the lane at once.
BENCHMARK(BM_NotationLaneFrame)->Arg(1)->Arg(4)->Arg(8)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
