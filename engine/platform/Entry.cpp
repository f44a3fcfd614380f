/*
 * Brings host calls onto the engine thread and into the engine. Apart from drawFrame, an entry
 * called on another thread copies its arguments into a lambda, queues a call to itself and
 * returns, so the work under its thread check runs later. start passes through the hook, the view
 * and file settings and then launch, whose result becomes launched. step and drawFrame do nothing
 * until that flag is true, and stop clears it. Touches and keys go to the director's View without
 * looking at the flag.
 */
#include "engine/platform/Entry.h"

#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/Application.h"
#include "engine/platform/EntryState.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/services/Files.h"

namespace engine::entry {
namespace {

// The first call makes the director, and with it the engine thread.
bool onEngineThread() { return Director::instance().isEngineThread(); }

}  // namespace

void start(int frameW, int frameH, const std::string& assetRoot, const std::string& writablePath) {
  if (!onEngineThread()) {
    // The strings are captured by value because the caller's references may be gone by the time
    // the queue runs.
    Director::instance().runOnEngineThread(
        [frameW, frameH, assetRoot, writablePath] { start(frameW, frameH, assetRoot, writablePath); });
    return;
  }
  // A start while launched takes only the frame size: its two paths are ignored, and neither the
  // hook nor launch runs again.
  if (state().launched) {
    log("entry::start: already started; only the frame size changes");
    Director::instance().getView().setFrameSize(static_cast<float>(frameW), static_cast<float>(frameH));
    return;
  }
  // This flag is separate from launched because stop leaves it set. A start after a stop or a
  // failed launch therefore skips the hook.
  if (!state().hookCalled) {
    state().hookCalled = true;
    appInitHook();
  }
  Application* application = Application::instance();
  if (!application) {
    log("entry::start: the app-init hook made no application; the engine stays idle");
    return;
  }
  // The surface attributes, frame size and paths are all in place before launch, so the
  // application can rely on them while it launches.
  View& view = Director::instance().getView();
  view.setSurfaceAttributes(application->surfaceAttributes());
  view.setFrameSize(static_cast<float>(frameW), static_cast<float>(frameH));
  Files& files = Files::instance();
  // An empty path means the host gave none, and what Files already uses stays.
  if (!assetRoot.empty()) files.setAssetRoot(assetRoot);
  if (!writablePath.empty()) files.setWritablePath(writablePath);
  state().launched = application->launch();
  if (!state().launched) log("entry::start: launch failed; the engine stays idle");
}

void step(float dt) {
  if (!onEngineThread()) {
    Director::instance().runOnEngineThread([dt] { step(dt); });
    return;
  }
  if (!state().launched) return;
  Director::instance().mainLoop(dt);
}

void touches(int phase, const std::vector<int>& ids, const std::vector<float>& xs, const std::vector<float>& ys) {
  if (!onEngineThread()) {
    Director::instance().runOnEngineThread([phase, ids, xs, ys] { touches(phase, ids, xs, ys); });
    return;
  }
  // The view reads count values from each array through bare pointers, so the lengths must agree:
  // 2 ids with 1 x would read past the end of xs.
  if (ids.size() != xs.size() || ids.size() != ys.size()) {
    log("entry::touches: %zu ids, %zu xs, %zu ys; ignored", ids.size(), xs.size(), ys.size());
    return;
  }
  View& view = Director::instance().getView();
  const int count = static_cast<int>(ids.size());
  switch (phase) {
    case 0: view.touchesBegan(count, ids.data(), xs.data(), ys.data()); return;
    case 1: view.touchesMoved(count, ids.data(), xs.data(), ys.data()); return;
    case 2: view.touchesEnded(count, ids.data(), xs.data(), ys.data()); return;
    case 3: view.touchesCancelled(count, ids.data(), xs.data(), ys.data()); return;
    default: log("entry::touches: unknown phase %d; ignored", phase);
  }
}

void key(int code, bool pressed) {
  if (!onEngineThread()) {
    Director::instance().runOnEngineThread([code, pressed] { key(code, pressed); });
    return;
  }
  View& view = Director::instance().getView();
  if (pressed) {
    view.keyPressed(code);
  } else {
    view.keyReleased(code);
  }
}

void background() {
  if (!onEngineThread()) {
    Director::instance().runOnEngineThread([] { background(); });
    return;
  }
  EventDispatcher::instance().cancelAllTouches();
  if (Application* application = Application::instance()) application->enterBackground();
}

void foreground() {
  if (!onEngineThread()) {
    Director::instance().runOnEngineThread([] { foreground(); });
    return;
  }
  if (Application* application = Application::instance()) application->enterForeground();
}

bool drawFrame(uint32_t* argb, int width, int height) {
  if (!argb || width <= 0 || height <= 0) {
    log("entry::drawFrame: no frame to draw into (%dx%d)", width, height);
    return false;
  }
  if (!state().launched) return false;
  // Engine objects live on the engine thread; a frame cannot wait for the
  // queue, so another thread gets none.
  if (!onEngineThread()) {
    log("entry::drawFrame: called off the engine thread; nothing drawn");
    return false;
  }
  Scene* scene = Director::instance().getRunningScene();
  // Launched but with no running scene also gives false, and argb is left untouched.
  if (!scene) return false;
  return Renderer::instance().draw(scene, argb, width, height);
}

void stop() {
  if (!onEngineThread()) {
    Director::instance().runOnEngineThread([] { stop(); });
    return;
  }
  // Transfers still running are dropped: none of their completions may reach
  // the objects torn down here.
  HttpClient::instance().abandonTransfers();
  // Deleting null does nothing, so a stop without an application still goes on to the purge.
  delete Application::instance();
  Director::instance().purge();
  Renderer::instance().releasePictures();
  state().launched = false;
}

}  // namespace engine::entry
