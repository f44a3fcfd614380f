#pragma once

namespace engine {

// The platform audio session's hooks. Nothing plays through it; it only
// follows the app to the background and back, and counts calls for tests.
class SystemAudio {
 public:
  static SystemAudio& instance();
  static void resetForTests();

  void pauseAll() { ++pauseAllCount_; }
  void resumeAll() { ++resumeAllCount_; }
  void end() { ++endCount_; }

  int pauseAllCount() const { return pauseAllCount_; }
  int resumeAllCount() const { return resumeAllCount_; }
  int endCount() const { return endCount_; }

 private:
  SystemAudio() = default;
  int pauseAllCount_ = 0;
  int resumeAllCount_ = 0;
  int endCount_ = 0;
};

}  // namespace engine
