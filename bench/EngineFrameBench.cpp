// The engine's per-frame costs: a frame with many nodes that each run an
// action and a timer, and one touch dispatched through a scene full of
// listeners (the dispatcher walks the tree for every event).
#include <benchmark/benchmark.h>

#include "engine/Engine.h"
#include "engine/testing/Harness.h"

using namespace engine;

namespace {

void BM_FrameWithActionsAndTimers(benchmark::State& state) {
  engine::testing::Harness harness;
  Scene* scene = Scene::create();
  harness.director().runWithScene(scene);
  harness.step();
  const int count = static_cast<int>(state.range(0));
  for (int i = 0; i < count; ++i) {
    Node* node = Node::create();
    scene->addChild(node, i % 7);
    node->runAction(RepeatForever::create(
        Sequence::create({MoveBy::create(0.2f, Vec2(1, 0)), MoveBy::create(0.2f, Vec2(-1, 0))})));
    node->schedule([](float) {}, "tick", 0.016f);
  }
  harness.step();
  for (auto _ : state) harness.step();
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FrameWithActionsAndTimers)->Arg(100)->Arg(1000);

void BM_TouchThroughManyListeners(benchmark::State& state) {
  engine::testing::Harness harness;
  Scene* scene = Scene::create();
  harness.director().runWithScene(scene);
  harness.step();
  const int count = static_cast<int>(state.range(0));
  for (int i = 0; i < count; ++i) {
    Node* row = Node::create();
    scene->addChild(row, i % 5);
    row->addChild(Node::create());
    auto* listener = TouchAllAtOnceListener::create();
    listener->onTouchesBegan = [](const std::vector<Touch*>&, Event*) {};
    EventDispatcher::instance().addListener(listener, row);
  }
  for (auto _ : state) harness.tap(100, 100);
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_TouchThroughManyListeners)->Arg(21)->Arg(500);

}  // namespace

namespace {

// A dialog's rows: children added in z order, all at the end (one z) or
// each among its equals (z walking over ten values), then the whole
// parent dropped.
void BM_AddChildrenInZOrder(benchmark::State& state) {
  engine::testing::Harness harness;
  const int count = static_cast<int>(state.range(0));
  const bool mixed = state.range(1) != 0;
  for (auto _ : state) {
    Node* parent = Node::create();
    for (int i = 0; i < count; ++i) parent->addChild(Node::create(), mixed ? (i * 7) % 10 : 0);
    benchmark::DoNotOptimize(parent->getChildren().back());  // read in order, as drawing reads it
    state.PauseTiming();
    harness.step();  // the pool drain frees the parent and its rows
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_AddChildrenInZOrder)->Args({100000, 0})->Args({100000, 1})->Unit(benchmark::kMillisecond);

}  // namespace
