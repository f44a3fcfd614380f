#pragma once

#include "engine/platform/View.h"

namespace engine {

// The program's application object: the engine calls these hooks from the
// host entry points; the library itself never does. Exactly one lives at a
// time, reachable through instance().
class Application {
 public:
  Application();
  virtual ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Builds the first scene; false leaves the engine idle.
  virtual bool launch() = 0;
  // By default the director pauses and resumes.
  virtual void enterBackground();
  virtual void enterForeground();
  // RGBA 8-8-8-8, depth 24, stencil 8, no multisampling by default.
  virtual SurfaceAttributes surfaceAttributes() const { return {}; }

  static Application* instance();
};

// Defined by the program that links the engine (the app library, the engine
// tests, the demo); the engine calls it once, at start, before anything
// else, to create the application object.
void appInitHook();

}  // namespace engine
