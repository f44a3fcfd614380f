#pragma once

#include <string>

#include "engine/scene/Layer.h"

namespace engine {
class Scene;
}

// The first scene: the cover picture and the progress label over the host's
// sample preload. It asks the host to show the privacy agreement until the
// user has accepted it once, and once half a second has passed, the samples
// are loaded and the agreement is accepted, replaces itself with the home the
// host's settings name.
class LoadingScene : public engine::Layer {
 public:
  static constexpr int kProgressLabelTag = 233;
  static constexpr float kMinimumSeconds = 0.5f;
  static constexpr int kLoadedPercent = 100;
  // Stored once the user has accepted the agreement; never set back.
  static constexpr const char* kPrivateShowedKey = "privateShowed";

  // A scene holding a new loading layer, or only the scene when the layer's
  // init fails.
  static engine::Scene* createScene();
  static LoadingScene* create();
  ~LoadingScene() override;

  void onEnter() override;
  void onExit() override;
  bool init() override;
  virtual void addLoadingLayer();
  // The per-frame poll of the host's preload.
  virtual void shouldGoToMain(float dt);
  // The host reports that the user accepted the agreement.
  virtual void onAgreementConfirm();

  // The label for a preload percentage: held at 99 from 100 on, so the label
  // never claims completion before the home shows.
  static std::string progressText(int percent);
  // The scene of the home a home page type names: 0 classic, 1 magic, any
  // other value the new home.
  static engine::Scene* createHomeScene(int homePageType);

 private:
  float elapsed = 0.0f;
};

// The live loading scene, reached by the host's agreement callback; null when
// none lives.
extern LoadingScene* loadingSceneInstance;
