#pragma once

#include <string>

#include "engine/base/Geometry.h"

namespace engine {
class Director;
namespace testing {

// A fresh engine for one test: every singleton reset, a 1080 x 1920 frame
// (design 720 x 1280), a temporary writable folder and the asset folder.
// Time moves only through step(); touches are in design units, y up.
class Harness {
 public:
  // An empty asset root means the build's generated placeholder folder.
  explicit Harness(std::string assetRoot = "");
  ~Harness();
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;

  // Back to a fresh process: scenes, queue, timers, actions, listeners,
  // touches and every service.
  void reset();

  // n frames of dt each.
  void step(int frames = 1, float dt = 1.0f / 60);

  void touchDown(int id, float x, float y);
  void touchMove(int id, float x, float y);
  void touchUp(int id, float x, float y);
  void touchCancel(int id, float x, float y);
  void tap(float x, float y, int id = 0);
  // The host's back key: code 6, pressed then released.
  void backKey();

  Director& director();
  // Ends with a separator.
  const std::string& writablePath() const { return writablePath_; }
  const std::string& assetRoot() const { return assetRoot_; }

  static constexpr float kFrameWidth = 1080;
  static constexpr float kFrameHeight = 1920;

 private:
  void touch(int phase, int id, float x, float y);

  std::string assetRoot_;
  std::string writablePath_;
};

}  // namespace testing
}  // namespace engine
