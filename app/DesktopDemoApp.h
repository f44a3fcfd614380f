#pragma once

#include "engine/platform/Application.h"

// Temporary: the application object of the library until the app's own
// start-up and loading scene take its place. It runs a one-layer demo scene
// whose touches, back key and background reach the host, so the desktop host
// shows the whole road from a host event to a host call.
class DesktopDemoApp : public engine::Application {
 public:
  bool launch() override;
  void enterBackground() override;
};
