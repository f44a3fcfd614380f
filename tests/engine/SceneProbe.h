#pragma once

#include <string>
#include <vector>

#include "engine/base/Create.h"
#include "engine/scene/Scene.h"

namespace enginetest {

// A scene that writes its lifecycle into a shared journal, so a test can
// read the exact order of enters, exits, cleanups and deaths.
class ProbeScene : public engine::Scene {
 public:
  static ProbeScene* create(const std::string& name, std::vector<std::string>* journal) {
    return engine::twoPhaseCreate(new ProbeScene(name, journal), [](ProbeScene* s) { return s->init(); });
  }
  ~ProbeScene() override { note("dies"); }

  void onEnter() override {
    Scene::onEnter();
    note("enter");
    if (onEnterHook) onEnterHook();
  }
  void onExit() override {
    note("exit");
    Scene::onExit();
  }
  void cleanup() override {
    note("cleanup");
    Scene::cleanup();
  }

  std::function<void()> onEnterHook;

 private:
  ProbeScene(std::string name, std::vector<std::string>* journal) : name_(std::move(name)), journal_(journal) {}
  void note(const char* what) {
    if (journal_) journal_->push_back(name_ + " " + what);
  }
  std::string name_;
  std::vector<std::string>* journal_;
};

}  // namespace enginetest
