/*
 * Tracks the current application object and passes background and foreground changes to the
 * director as pause and resume.
 */
#include "engine/platform/Application.h"

#include "engine/base/Log.h"
#include "engine/scene/Director.h"

namespace engine {
namespace {

Application*& current() {
  static Application* application = nullptr;
  return application;
}

}  // namespace

Application::Application() {
  if (current()) log("Application: a second application object replaces the first");
  current() = this;
}

Application::~Application() {
  // Once a second object has taken over, destroying the first must leave the pointer alone.
  if (current() == this) current() = nullptr;
}

Application* Application::instance() { return current(); }

void Application::enterBackground() { Director::instance().pause(); }

void Application::enterForeground() { Director::instance().resume(); }

}  // namespace engine
