// The whole practice scene (strings, lane, player and the scene's own relays)
// on a song of 5,000 notes, stepped through the engine's frame as the host
// steps it at 120 Hz, with every due note plucked as a player would. It
// prints the mean and 99th percentile of a frame, the allocations of steady
// frames (no engine object made or freed, no note entering or leaving the
// lane, no pluck), the cost of a pluck and of a five-finger chord.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/AllocationCounter.h"
#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/services/Files.h"
#include "music/CategorySong.h"
#include "music/MusicXMLParser.h"
#include "music/StavePlayer.h"
#include "music/TanvelStringsLayer.h"
#include "practice/TanvelMoveNotationLayer.h"
#include "practice/TanvelPlayPracticeScene.h"
#include "tests/app/AppTestBed.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr float kFrame = 1.0f / 120;
constexpr double kFrameBudgetUs = 1e6 / 120;
constexpr int kNotes = 5000;

// 1,250 measures of four eighth notes at 120 to the quarter, walking strings
// 10 to 19 up and down: 5,000 notes, one due every quarter of a second.
std::string practiceSong() {
  static const char* const kSteps[] = {"C", "D", "E", "G", "A"};
  std::string body;
  for (int m = 0; m < kNotes / 4; ++m) {
    body += "<measure number=\"" + std::to_string(m + 1) + "\">";
    if (m == 0) {
      body += "<attributes><divisions>2</divisions><key><fifths>0</fifths><mode>major</mode></key></attributes>"
              "<direction><direction-type><words>t</words></direction-type><sound tempo=\"120\"/></direction>";
    }
    for (int beat = 0; beat < 4; ++beat) {
      const int k = m * 4 + beat;
      const int position = k % 20 < 10 ? k % 10 : 9 - k % 10;
      body += std::string("<note><pitch><step>") + kSteps[position % 5] + "</step><octave>" +
              std::to_string(4 + position / 5) + "</octave></pitch><duration>1</duration><voice>1</voice></note>";
      body += "<note><rest/><duration>1</duration><voice>1</voice></note>";
    }
    body += "</measure>";
  }
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<score-partwise version=\"3.1\"><part>" + body +
         "</part></score-partwise>\n";
}

double microseconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::micro>(to - from).count();
}

double percentile(std::vector<double> values, double share) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t index = std::min(values.size() - 1, static_cast<size_t>(share * static_cast<double>(values.size())));
  return values[index];
}

double mean(const std::vector<double>& values) {
  double sum = 0;
  for (double v : values) sum += v;
  return values.empty() ? 0 : sum / static_cast<double>(values.size());
}

// The play scene over a base scene on the scripted host, the whole song
// chosen and its start countdown run out.
class PracticeBench {
 public:
  PracticeBench() {
    engine::setLogSink([](const std::string&) {});
    StavePlayer::getInstance()->resetForTests();
    bed_.hostSays("getSoundLoadingProgressAll", engine::JniArg(100));
    engine::Director::instance().runWithScene(engine::Scene::create());
    bed_.step(1);
    engine::Files::instance().writeStringToFile(practiceSong(), bed_.harness.writablePath() + "tanvel_9001.xml");
    CategorySong* song = new CategorySong("江上晨曲", "9001", "", "", "7", "42", "0", 0, 1, 0, 1);
    engine::Scene* scene = TanvelPlayPracticeScene::createScene(song, "tanvel_9001.xml",
                                                                TanvelPlayPracticeScene::kFromSongLib);
    song->release();
    scene_ = static_cast<TanvelPlayPracticeScene*>(scene->getChildren().at(0));
    engine::Director::instance().pushScene(scene);
    bed_.step(1);
    scene_->onParagraphSelected(scene_->getParagraphCount());
    if (player()->getNotesSong().size() < kNotes) throw std::runtime_error("the whole song did not load");
    bed_.step(600, kFrame);  // the start countdown
    if (!player()->isPlaying() && player()->pendingNotes().empty()) throw std::runtime_error("the run did not start");
  }
  ~PracticeBench() {
    StavePlayer::getInstance()->resetForTests();
    engine::setLogSink({});
  }

  StavePlayer* player() const { return StavePlayer::getInstance(); }
  TanvelPlayPracticeScene* scene() const { return scene_; }
  long laneSprites() const { return scene_->getLane()->getNoteLayer()->getChildrenCount(); }
  void frame() { bed_.step(1, kFrame); }
  // The string of the first note the player waits for, or -1.
  int dueString() const { return player()->pendingNotes().empty() ? -1 : player()->pendingNotes().at(0)->xian; }

  // Fingers down and up right of the bridges, as a player plucks.
  void pluck(const std::vector<int>& strings) {
    TanvelStringsLayer* layer = scene_->getStrings();
    const float x = layer->getContentSize().width * 0.85f;
    for (size_t i = 0; i < strings.size(); ++i) {
      const engine::Vec2 at = layer->convertToWorldSpace({x, layer->stringLineY(strings[i])});
      bed_.harness.touchDown(static_cast<int>(i) + 1, at.x, at.y);
    }
    for (size_t i = 0; i < strings.size(); ++i) {
      const engine::Vec2 at = layer->convertToWorldSpace({x, layer->stringLineY(strings[i])});
      bed_.harness.touchUp(static_cast<int>(i) + 1, at.x, at.y);
    }
  }
  // Five neighbouring strings from the due one, inside the strings shown.
  std::vector<int> chordFrom(int string) const {
    const TanvelStringsLayer* layer = scene_->getStrings();
    const int first = layer->getFirstString();
    const int last = first + layer->getStringCount() - 1;
    const int low = std::max(first, std::min(string, last - 4));
    return {low, low + 1, low + 2, low + 3, low + 4};
  }

 private:
  tanvel::testing::AppTestBed bed_;
  TanvelPlayPracticeScene* scene_ = nullptr;
};

void BM_PracticeSceneFrame(benchmark::State& state) {
  PracticeBench bench;
  const int frames = static_cast<int>(state.range(0));
  std::vector<double> frameUs;
  const size_t room = static_cast<size_t>(frames) * 2;
  std::vector<double> steadyUs;
  std::vector<double> pluckUs;
  std::vector<double> chordUs;
  frameUs.reserve(room);
  steadyUs.reserve(room);
  pluckUs.reserve(room);
  chordUs.reserve(room);
  size_t steadyAllocations = 0;
  size_t pluckAllocations = 0;
  long lanes = 0;
  long lastPluck = -1000;
  for (auto _ : state) {
    // The first notes load the pictures of the hints and judgements once;
    // the figures are those of the play that follows.
    const int warmUp = frames / 20;
    for (int i = -warmUp; i < frames; ++i) {
      if (i == 0) {
        frameUs.clear();
        steadyUs.clear();
        pluckUs.clear();
        chordUs.clear();
        steadyAllocations = 0;
        pluckAllocations = 0;
        lanes = 0;
      }
      // Every fourth due note is struck as a chord of five fingers.
      const int due = bench.dueString();
      if (due >= 0) {
        const bool chord = (pluckUs.size() + chordUs.size()) % 4 == 3;
        const std::vector<int> strings = chord ? bench.chordFrom(due) : std::vector<int>{due};
        const size_t before = AllocationCounter::allocations();
        const auto start = Clock::now();
        bench.pluck(strings);
        const auto end = Clock::now();
        (chord ? chordUs : pluckUs).push_back(microseconds(start, end));
        if (!chord) pluckAllocations += AllocationCounter::allocations() - before;
        lastPluck = i;
      }
      const long live = engine::Ref::liveCount();
      const long sprites = bench.laneSprites();
      const size_t before = AllocationCounter::allocations();
      const auto start = Clock::now();
      bench.frame();
      const auto end = Clock::now();
      const size_t made = AllocationCounter::allocations() - before;
      frameUs.push_back(microseconds(start, end));
      lanes += sprites;
      if (live == engine::Ref::liveCount() && sprites == bench.laneSprites() && lastPluck != i) {
        steadyUs.push_back(frameUs.back());
        steadyAllocations += made;
      }
    }
  }
  if (lanes == 0) {
    state.SkipWithError("the lane held no note sprite: the placeholder pictures are missing");
    return;
  }
  const double steady = static_cast<double>(steadyUs.size());
  const double p99 = percentile(frameUs, 0.99);
  state.counters["frame mean us"] = mean(frameUs);
  state.counters["frame p99 us"] = p99;
  state.counters["p99 % of 8.33ms"] = 100 * p99 / kFrameBudgetUs;
  state.counters["steady frames"] = steady;
  state.counters["allocs/steady frame"] = steady > 0 ? static_cast<double>(steadyAllocations) / steady : 0;
  state.counters["pluck mean us"] = mean(pluckUs);
  state.counters["pluck p99 us"] = percentile(pluckUs, 0.99);
  state.counters["allocs/pluck"] =
      pluckUs.empty() ? 0 : static_cast<double>(pluckAllocations) / static_cast<double>(pluckUs.size());
  state.counters["chord5 mean us"] = mean(chordUs);
  state.counters["plucks"] = static_cast<double>(pluckUs.size());
  state.counters["pluck median us"] = percentile(pluckUs, 0.5);
  state.counters["lane sprites"] = static_cast<double>(lanes) / static_cast<double>(frameUs.size());
  std::printf("practice scene, %zu frames: mean %.1f us, p99 %.1f us (%.2f%% of 8.33 ms; target < 1%%), "
              "%.2f allocations per steady frame over %zu (target 0), pluck %.1f us (median %.1f, p99 %.1f; "
              "target < 50), five-finger chord %.1f us\n",
              frameUs.size(), mean(frameUs), p99, 100 * p99 / kFrameBudgetUs,
              steady > 0 ? static_cast<double>(steadyAllocations) / steady : 0.0, steadyUs.size(), mean(pluckUs),
              percentile(pluckUs, 0.5), percentile(pluckUs, 0.99), mean(chordUs));
}
// 24,000 frames at 120 Hz: 200 s of play, about 800 notes.
BENCHMARK(BM_PracticeSceneFrame)->Arg(24000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
