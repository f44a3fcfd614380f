/*
 * Starts a small demo scene and links its input to the host. appInitHook creates the application
 * object; launch then works out the edge inset, sets the design resolution, logs two host settings
 * and runs the scene. Touches come back to the host as toasts and the back key as a close request.
 * The home page type and tuning are only logged and do not change which scene is shown.
 */
#include "app/DesktopDemoApp.h"

#include <cstdio>

#include "app/PlatformUtils.h"
#include "engine/jni/JniBridge.h"
#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/events/Touch.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace {

constexpr float kDesignWidth = 720.0f;
constexpr float kDesignHeight = 1280.0f;

engine::Scene* createDemoScene() {
  engine::Scene* scene = engine::Scene::create();
  engine::ColorLayer* layer = engine::ColorLayer::create(engine::Color4B{30, 30, 40, 255});
  if (!scene || !layer) return nullptr;
  scene->addChild(layer);

  auto* touch = engine::TouchOneByOneListener::create();
  // Returning true claims the touch, which is what lets its end be delivered to onTouchEnded.
  touch->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
  touch->onTouchEnded = [](engine::Touch* t, engine::Event*) {
    char text[64];
    // snprintf cuts the text to fit the buffer, so a long one is shortened and not overrun.
    std::snprintf(text, sizeof text, "touch %d at (%.0f, %.0f)", t->getId(),
                  static_cast<double>(t->getLocation().x), static_cast<double>(t->getLocation().y));
    PlatformUtils::getInstance()->showToast(text);
  };
  engine::EventDispatcher::instance().addListener(touch, layer);

  auto* keys = engine::KeyListener::create();
  keys->onKeyReleased = [](engine::KeyCode code, engine::Event*) {
    if (code == engine::KeyCode::Back) PlatformUtils::getInstance()->appClose();
  };
  engine::EventDispatcher::instance().addListener(keys, layer);
  return scene;
}

}  // namespace

bool DesktopDemoApp::launch() {
  engine::Director& director = engine::Director::instance();
  engine::View& view = director.getView();
  // The edge inset every layout subtracts: unsafe height in device pixels,
  // scaled by the frame width.
  const double unsafe = PlatformUtils::getInstance()->getUnsafeHeight();
  const double frameWidth = view.getFrameSize().width;
  // An unsafe height of 100 on a frame 1440 wide gives 100 * 0.8 * 720 / 1440 = 40 design units. A
  // frame width of zero gives no inset instead of a division by zero.
  PlatformUtils::getInstance()->setEdgeTB(
      frameWidth > 0 ? static_cast<float>(unsafe * 0.8 * kDesignWidth / frameWidth) : 0.0f);
  view.setDesignResolution(kDesignWidth, kDesignHeight, engine::ResolutionPolicy::FitHeight);

  const int homeType = PlatformUtils::getInstance()->homePageType();
  const int tuning = PlatformUtils::getInstance()->getCurrentTuning();
  engine::log("demo: home page type %d, tuning %d", homeType, tuning);
  engine::Scene* scene = createDemoScene();
  // Nothing has been run yet, so a failed scene or layer ends the launch with false.
  if (!scene) return false;
  director.runWithScene(scene);
  return true;
}

void DesktopDemoApp::enterBackground() {
  // The host is told to pause its sounds before the base class does its own background work.
  engine::JniBridge::instance().callStaticVoid(PlatformUtils::kHostClass, "pauseSoundAll", "()V");
  engine::Application::enterBackground();
}

// The engine calls this once at start and owns the object it makes (the
// engine's stop deletes it); the app's own hook replaces this one.
void engine::appInitHook() {
  engine::platformLog("main", "desktop demo application");
  new DesktopDemoApp();
}
