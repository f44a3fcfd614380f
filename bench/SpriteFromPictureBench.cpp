// A sprite made or re-textured from a picture the texture cache holds, by
// the name the app uses, through the app's twenty search folders: the name
// sits in the last one, where a search costs the most. Target: at most 2 us
// and no allocation beyond the sprite itself ("allocs/call" 1 for a new
// sprite, 0 for re-texturing).
#include <benchmark/benchmark.h>

#include "app/TanvelApp.h"
#include "bench/AllocationCounter.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureCache.h"
#include "engine/testing/Harness.h"

namespace {

// Two pictures of the last search folder, "Pic/MagicTanvel/Texture".
const std::string kFirst = "black.png";
const std::string kSecond = "green.png";

class PictureBench {
 public:
  PictureBench() {
    engine::setLogSink([](const std::string&) {});
    TanvelApp::addSearchPaths();
    if (!engine::TextureCache::instance().addImage(kFirst) || !engine::TextureCache::instance().addImage(kSecond)) {
      ok = false;
    }
  }
  ~PictureBench() { engine::setLogSink({}); }
  bool ok = true;

 private:
  engine::testing::Harness harness_;
};

void report(benchmark::State& state, size_t allocations, size_t calls) {
  state.counters["allocs/call"] = calls ? static_cast<double>(allocations) / static_cast<double>(calls) : 0;
}

void BM_SpriteFromCachedPicture(benchmark::State& state) {
  PictureBench bench;
  if (!bench.ok) {
    state.SkipWithError("the placeholder pictures are missing");
    return;
  }
  size_t allocations = 0;
  size_t calls = 0;
  long made = 0;
  for (auto _ : state) {
    const size_t before = AllocationCounter::allocations();
    engine::Sprite* sprite = engine::Sprite::create(kFirst);
    allocations += AllocationCounter::allocations() - before;
    ++calls;
    benchmark::DoNotOptimize(sprite);
    // The pool's room is kept: drain it now and then, off the clock.
    if (++made == 4096) {
      state.PauseTiming();
      engine::AutoreleasePool::engine().clear();
      made = 0;
      state.ResumeTiming();
    }
  }
  engine::AutoreleasePool::engine().clear();
  report(state, allocations, calls);
}
BENCHMARK(BM_SpriteFromCachedPicture);

void BM_RetextureFromCachedPicture(benchmark::State& state) {
  PictureBench bench;
  engine::Sprite* sprite = bench.ok ? engine::Sprite::create(kFirst) : nullptr;
  if (!sprite) {
    state.SkipWithError("the placeholder pictures are missing");
    return;
  }
  sprite->retain();
  size_t allocations = 0;
  size_t calls = 0;
  bool first = false;
  for (auto _ : state) {
    const size_t before = AllocationCounter::allocations();
    benchmark::DoNotOptimize(sprite->setTextureByName(first ? kFirst : kSecond));
    allocations += AllocationCounter::allocations() - before;
    ++calls;
    first = !first;
  }
  sprite->release();
  report(state, allocations, calls);
}
BENCHMARK(BM_RetextureFromCachedPicture);

}  // namespace
