#include "app/TanvelApp.h"

#include "app/BaseAudioEngine.h"
#include "app/LoadingScene.h"
#include "app/PlatformUtils.h"
#include "app/TanvelAudioEngine.h"
#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/services/Files.h"
#include "engine/services/NotificationCentre.h"
#include "engine/services/SystemAudio.h"

namespace {

constexpr double kInsetShare = 0.8;

struct Holder {
  Holder() {
    // Made before the holder, so it outlives it: the application's
    // destructor at process end still ends it.
    engine::SystemAudio::instance();
  }
  ~Holder() {
    TanvelApp* held = app;
    app = nullptr;
    delete held;
  }
  TanvelApp* app = nullptr;
};

Holder& holder() {
  static Holder instance;
  return instance;
}

}  // namespace

void TanvelAppHolder::reset(TanvelApp* app) {
  Holder& h = holder();
  TanvelApp* previous = h.app;
  h.app = app;
  if (previous != app) delete previous;
}

TanvelApp* TanvelAppHolder::get() { return holder().app; }

void TanvelAppHolder::forget(const TanvelApp* app) {
  Holder& h = holder();
  if (h.app == app) h.app = nullptr;
}

TanvelApp::~TanvelApp() {
  TanvelAppHolder::forget(this);
  engine::SystemAudio::instance().end();
}

engine::SurfaceAttributes TanvelApp::surfaceAttributes() const {
  engine::SurfaceAttributes attributes;
  attributes.red = 8;
  attributes.green = 8;
  attributes.blue = 8;
  attributes.alpha = 8;
  attributes.depth = 24;
  attributes.stencil = 8;
  attributes.samples = 0;
  return attributes;
}

float TanvelApp::edgeInsetFor(float unsafeHeight, float frameWidth) {
  if (!(frameWidth > 0.0f)) {
    engine::log("TanvelApp: frame width %f; edge inset 0", static_cast<double>(frameWidth));
    return 0.0f;
  }
  return static_cast<float>(static_cast<double>(unsafeHeight) * kInsetShare * kDesignWidth /
                            static_cast<double>(frameWidth));
}

void TanvelApp::addSearchPaths() {
  engine::Files& files = engine::Files::instance();
  for (const char* path : kSearchPaths) files.addSearchPath(path);
}

bool TanvelApp::launch() {
  engine::Director& director = engine::Director::instance();
  engine::View& view = director.getView();
  PlatformUtils* host = PlatformUtils::getInstance();

  // The inset is fixed before the first scene exists; every layout reads it.
  const float frameWidth = view.getFrameSize().width;
  host->setEdgeTB(edgeInsetFor(host->getUnsafeHeight(), frameWidth));
  view.setDesignResolution(kDesignWidth, kDesignHeight, engine::ResolutionPolicy::FitHeight);
  addSearchPaths();

  // The voice engine steps its fades and bends every frame from now on; the
  // host loads the samples, so its preload does nothing.
  TanvelAudioEngine::getInstance()->preloadEffects();

  engine::Scene* first = LoadingScene::createScene();
  if (!first) {
    engine::log("TanvelApp: no loading scene");
    return false;
  }
  director.runWithScene(first);
  return true;
}

void TanvelApp::enterBackground() {
  engine::SystemAudio::instance().pauseAll();
  BaseAudioEngine::pauseAll();
  engine::Director::instance().pause();
}

// The host's string voices paused in the background are not resumed: their
// fades stop them, and new plucks start new voices.
void TanvelApp::enterForeground() {
  engine::Director::instance().resume();
  engine::NotificationCentre::instance().postNotification("applicationWillEnterForeground");
  engine::SystemAudio::instance().resumeAll();
}

void engine::appInitHook() {
  engine::platformLog("main", "Tanvel app-init hook: creating the application");
  TanvelAppHolder::reset(new TanvelApp());
}
