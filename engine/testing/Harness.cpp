/*
 * Puts the engine's process-wide singletons into a known state around a test and then drives them
 * by hand. One reset serves construction and destruction, so a test starts clean whatever ran
 * before it and leaves nothing running behind it. Frames advance through the director's main loop,
 * while touches and keys go into the director's view. As harnesses share the same singletons,
 * creating a second one wipes the state of the first.
 */
#include "engine/testing/Harness.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/Ref.h"
#include "engine/base/WallClock.h"
#include "engine/events/EventDispatcher.h"
#include "engine/jni/JniBridge.h"
#include "engine/platform/Entry.h"
#include "engine/render/BitmapFont.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/services/Files.h"
#include "engine/services/KeyValueStore.h"
#include "engine/services/NotificationCentre.h"
#include "engine/services/SystemAudio.h"
#include "engine/testing/FakeHttpTransport.h"
#include "engine/time/ActionRunner.h"
#include "engine/time/Scheduler.h"

namespace engine {
namespace testing {
namespace {

// mkdtemp writes the unique name over the six X's in place, so the pattern has to be a mutable
// string. Gives an empty path when no folder could be made.
std::string makeTemporaryFolder() {
  std::error_code error;
  const std::filesystem::path base = std::filesystem::temp_directory_path(error);
  std::string pattern = (error ? std::filesystem::path("/tmp") : base).string() + "/engine-harness-XXXXXX";
  if (!mkdtemp(pattern.data())) {
    log("Harness: no temporary folder");
    return "";
  }
  return pattern + "/";
}

}  // namespace

Harness::Harness(std::string assetRoot)
    : assetRoot_(assetRoot.empty() ? std::string(ENGINE_PLACEHOLDER_ASSET_ROOT) : std::move(assetRoot)),
      writablePath_(makeTemporaryFolder()) {
  reset();
}

Harness::~Harness() {
  // Runs while the folder still exists, because the reset hands its path to Files and
  // KeyValueStore once more.
  reset();
  if (!writablePath_.empty()) {
    std::error_code error;
    // The error_code overload reports a failure instead of throwing, which in a destructor would
    // end the process.
    std::filesystem::remove_all(writablePath_, error);
  }
}

void Harness::reset() {
  // Scenes first: their cleanup stops what their nodes run.
  Director::instance().resetForTests();
  AutoreleasePool::engine().clear();
  // Then whatever ran outside any scene, and the services, one line each.
  ActionRunner::instance().resetForTests();
  Scheduler::instance().resetForTests();
  EventDispatcher::instance().resetForTests();
  entry::resetForTests();
  Files::resetForTests(assetRoot_, writablePath_);
  KeyValueStore::resetForTests(writablePath_);
  NotificationCentre::resetForTests();
  SystemAudio::resetForTests();
  Random::resetForTests();
  WallClock::resetForTests();
  JniBridge::instance().resetForTests();
  // Installs a new fake each time, so a reference taken before a reset must be fetched again.
  FakeHttpTransport::install();
  Renderer::instance().resetForTests();
  TextureCache::resetForTests();
  BitmapFont::resetCacheForTests();
  // A second drain, for objects autoreleased by the resets since the first one.
  AutoreleasePool::engine().clear();

  // 1080 / 720 and 1920 / 1280 are both 1.5, so the design scales alike on both axes.
  Director::instance().getView().setFrameSize(kFrameWidth, kFrameHeight);
  resetAssertionCount();
}

void Harness::step(int frames, float dt) {
  for (int i = 0; i < frames; ++i) Director::instance().mainLoop(dt);
}

Director& Harness::director() { return Director::instance(); }

void Harness::touch(int phase, int id, float x, float y) {
  Director::instance().getView().touchesInDesignUnits(static_cast<TouchPhase>(phase), {id}, {Vec2{x, y}});
}

void Harness::touchDown(int id, float x, float y) { touch(static_cast<int>(TouchPhase::Began), id, x, y); }
void Harness::touchMove(int id, float x, float y) { touch(static_cast<int>(TouchPhase::Moved), id, x, y); }
void Harness::touchUp(int id, float x, float y) { touch(static_cast<int>(TouchPhase::Ended), id, x, y); }
void Harness::touchCancel(int id, float x, float y) { touch(static_cast<int>(TouchPhase::Cancelled), id, x, y); }

void Harness::tap(float x, float y, int id) {
  // Both phases arrive with no frame between them; to let time pass under a held finger, use
  // touchDown, step and touchUp.
  touchDown(id, x, y);
  touchUp(id, x, y);
}

void Harness::backKey() {
  View& view = Director::instance().getView();
  view.keyPressed(static_cast<int>(KeyCode::Back));
  view.keyReleased(static_cast<int>(KeyCode::Back));
}

}  // namespace testing
}  // namespace engine
