// Drawing one full 1080 x 1920 frame of the busiest screens: the practice
// lane mid-run (the strings, the lane's notes and its panel) and the magic
// home mid-strike (streaks, glows, particles and the ripple over the
// painting). The frame step is not measured here: it never draws.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/services/Files.h"
#include "magic/TanvelScene_Magic.h"
#include "music/CategorySong.h"
#include "music/StavePlayer.h"
#include "practice/TanvelPlayPracticeScene.h"
#include "tests/app/AppTestBed.h"

namespace {

constexpr int kWidth = 1080;
constexpr int kHeight = 1920;

void quiet() {
  engine::setLogSink([](const std::string&) {});
}

void drawFrames(benchmark::State& state) {
  std::vector<uint32_t> frame(static_cast<size_t>(kWidth) * kHeight);
  engine::Scene* scene = engine::Director::instance().getRunningScene();
  for (auto _ : state) {
    engine::Renderer::instance().draw(scene, frame.data(), kWidth, kHeight);
    benchmark::DoNotOptimize(frame.data());
  }
}

void BM_DrawPracticeLaneMidRun(benchmark::State& state) {
  quiet();
  tanvel::testing::AppTestBed bed;
  StavePlayer::getInstance()->resetForTests();
  bed.hostSays("getSoundLoadingProgressAll", engine::JniArg(100));
  engine::Director::instance().runWithScene(engine::Scene::create());
  bed.step(1);
  engine::Files& files = engine::Files::instance();
  files.writeStringToFile(files.getStringFromFile(std::string(TANVEL_TEST_FIXTURES) + "/musicxml/jasmine_flower.xml"),
                          bed.harness.writablePath() + "tanvel_9001.xml");
  auto* song = new CategorySong("江上晨曲", "9001", "", "", "7", "42", "0", 0, 1, 0, 1);
  engine::Scene* scene =
      TanvelPlayPracticeScene::createScene(song, "tanvel_9001.xml", TanvelPlayPracticeScene::kFromSongLib);
  song->release();
  auto* play = static_cast<TanvelPlayPracticeScene*>(scene->getChildren().at(0));
  engine::Director::instance().pushScene(scene);
  bed.step(1);
  play->onParagraphSelected(0);
  bed.step(200 + 90);  // the countdown, then notes on their way
  drawFrames(state);
  StavePlayer::getInstance()->resetForTests();
  engine::setLogSink(nullptr);
}
BENCHMARK(BM_DrawPracticeLaneMidRun)->Unit(benchmark::kMillisecond);

void BM_DrawMagicHomeMidStrike(benchmark::State& state) {
  quiet();
  tanvel::testing::AppTestBed bed;
  bed.hostSays("getSoundLoadingProgressAll", engine::JniArg(100));
  engine::Director::instance().runWithScene(TanvelScene_Magic::createScene());
  bed.step(30);
  // A sweep across bands: streaks, glows and particles, and the ripple.
  bed.harness.touchDown(0, 600, 600);
  bed.harness.touchMove(0, 620, 610);
  bed.harness.touchMove(0, 640, 760);
  bed.step(6);
  drawFrames(state);
  bed.harness.touchUp(0, 640, 760);
  engine::setLogSink(nullptr);
}
BENCHMARK(BM_DrawMagicHomeMidStrike)->Unit(benchmark::kMillisecond);

}  // namespace
