#pragma once

#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/platform/View.h"

namespace engine {

class Scene;

// Runs the frame and keeps the scene stack. One frame, mainLoop(dt), is:
//   1. the engine-thread queue (items queued before the step began),
//   2. the scheduler tick (actions, updates by priority, timers), skipped
//      while paused,
//   3. the scene changes requested so far, in the order made,
//   4. draw (an optional hook; headless builds have none),
//   5. the drain of the engine's autorelease pool.
class Director {
 public:
  static Director& instance();

  void mainLoop(float dt);

  // From the next frame on the tick is skipped; the queue, events, scene
  // changes and the drain go on. The first tick after resume gets dt 0.
  void pause();
  void resume();
  bool isPaused() const { return paused_; }

  // Thread-safe FIFO; items run at step 1 of a later frame, never at once.
  void runOnEngineThread(std::function<void()> work);
  bool isEngineThread() const;

  // Scene requests are retained at once and applied at step 3.
  void runWithScene(Scene* scene);
  void replaceScene(Scene* scene);
  void pushScene(Scene* scene);
  void popScene();
  // The top of the stack after the last applied change.
  Scene* getRunningScene() const;
  long getSceneStackSize() const { return static_cast<long>(stack_.size()); }
  // Scene requests made and not applied yet: the running scene is about to
  // change (or to be covered) while this holds.
  bool hasPendingSceneChanges() const { return !pending_.empty(); }

  View& getView() { return view_; }
  const View& getView() const { return view_; }
  Size getWinSize() const { return view_.getWinSize(); }
  Size getVisibleSize() const { return view_.getVisibleSize(); }
  Vec2 getVisibleOrigin() const { return view_.getVisibleOrigin(); }

  // The dt handed to the scheduler this frame (0 in a paused frame).
  float getDeltaTime() const { return deltaTime_; }
  long getTotalFrames() const { return totalFrames_; }
  // Sum of the dt handed to the scheduler.
  double getTotalTime() const { return totalTime_; }

  // Step 4; called with the running scene (may be null).
  void setDrawHook(std::function<void(Scene*)> hook) { drawHook_ = std::move(hook); }

  // Ends every scene (the running one exits; all are cleaned up and
  // released), drops pending requests and queued items.
  void purge();
  // purge, then back to the state of a fresh process on the calling thread.
  void resetForTests();

 private:
  enum class Change { Run, Replace, Push, Pop };
  struct Request {
    Change change;
    Scene* scene;  // retained; null for Pop
  };

  Director();
  void request(Change change, Scene* scene);
  void runQueue();
  void applySceneChanges();
  void apply(const Request& request);

  View view_;
  std::thread::id engineThread_;
  mutable std::mutex queueMutex_;
  std::vector<std::function<void()>> queue_;
  std::vector<Request> pending_;
  std::vector<Scene*> stack_;  // retained
  std::function<void(Scene*)> drawHook_;
  bool inFrame_ = false;
  bool paused_ = false;
  bool zeroNextDt_ = false;
  float deltaTime_ = 0;
  long totalFrames_ = 0;
  double totalTime_ = 0;
};

}  // namespace engine
