/*
 * Drives the frame and owns the stack of scenes. Each mainLoop call runs the queued work, ticks
 * the scheduler unless paused, applies the scene changes requested so far, calls the draw hook and
 * empties the autorelease pool. Scene calls just record a request, so a scene is not swapped out
 * while its own code is ticking. A request holds a reference to its scene, which passes to the
 * stack or is released on refusal.
 */
#include "engine/scene/Director.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/Scene.h"
#include "engine/time/Scheduler.h"

namespace engine {

Director& Director::instance() {
  // Never destroyed: the engine thread is the one that first asks for it.
  static Director* director = new Director;
  return *director;
}

// Whichever thread first calls instance becomes the engine thread.
Director::Director() : engineThread_(std::this_thread::get_id()) {}

bool Director::isEngineThread() const { return std::this_thread::get_id() == engineThread_; }

void Director::runOnEngineThread(std::function<void()> work) {
  if (!work) return;
  // The lock lets other threads add work; it runs at the start of a later step, on the thread that
  // calls mainLoop.
  std::lock_guard<std::mutex> lock(queueMutex_);
  queue_.push_back(std::move(work));
}

void Director::pause() { paused_ = true; }

void Director::resume() {
  // Without a matching pause, the next frame keeps its real dt.
  if (!paused_) return;
  paused_ = false;
  // The time spent in the background must not reach anything that ticks.
  zeroNextDt_ = true;
}

void Director::mainLoop(float dt) {
  if (inFrame_) {
    log("Director::mainLoop: called from inside a frame; ignored");
    return;
  }
  inFrame_ = true;
  if (!std::isfinite(dt) || dt < 0) {
    log("Director::mainLoop: dt %g counts as 0", static_cast<double>(dt));
    dt = 0;
  }
  ++totalFrames_;

  // Runs before the pause check, so queued work is still done while paused, as are scene changes
  // and drawing.
  runQueue();

  if (paused_) {
    deltaTime_ = 0;
  } else {
    if (zeroNextDt_) {
      dt = 0;
      zeroNextDt_ = false;
    }
    deltaTime_ = dt;
    totalTime_ += dt;
    Scheduler::instance().update(dt);
  }

  // After the tick, so a change requested by queued work or a scheduled callback shows in this
  // same frame.
  applySceneChanges();

  if (drawHook_) drawHook_(getRunningScene());

  // Last, so objects autoreleased during the frame stay alive through the draw hook.
  AutoreleasePool::engine().clear();
  inFrame_ = false;
}

void Director::runQueue() {
  // Only what was queued before this step; items queued meanwhile wait.
  std::vector<std::function<void()>> items;
  {
    // Held for the swap alone: an item may call runOnEngineThread, which would deadlock if this
    // mutex were still locked.
    std::lock_guard<std::mutex> lock(queueMutex_);
    items.swap(queue_);
  }
  for (auto& item : items) item();
}

void Director::request(Change change, Scene* scene) {
  if (change != Change::Pop && !scene) {
    log("Director: null scene refused");
    return;
  }
  // The scene may have no other owner until the request is applied.
  if (scene) scene->retain();
  pending_.push_back({change, scene});
}

void Director::runWithScene(Scene* scene) { request(Change::Run, scene); }
void Director::replaceScene(Scene* scene) { request(Change::Replace, scene); }
void Director::pushScene(Scene* scene) { request(Change::Push, scene); }
void Director::popScene() { request(Change::Pop, nullptr); }

Scene* Director::getRunningScene() const { return stack_.empty() ? nullptr : stack_.back(); }

void Director::applySceneChanges() {
  if (pending_.empty()) return;
  // Requests made from enter or exit handlers below wait for the next frame.
  std::vector<Request> requests;
  requests.swap(pending_);
  // No scene receives the end of a touch that began on another.
  EventDispatcher::instance().cancelAllTouches();
  for (const Request& each : requests) apply(each);
}

void Director::apply(const Request& request) {
  Scene* scene = request.scene;
  // A scene already on the stack would enter twice and be cleaned up while shown.
  if (scene && std::find(stack_.begin(), stack_.end(), scene) != stack_.end()) {
    log("Director: the scene is on the stack already; request ignored");
    scene->release();
    return;
  }
  switch (request.change) {
    case Change::Run:
      if (!stack_.empty()) {
        log("Director::runWithScene: a scene runs already; use replaceScene");
        scene->release();
        return;
      }
      stack_.push_back(scene);
      scene->onEnter();
      return;
    case Change::Replace: {
      // With nothing to replace, this acts like runWithScene.
      if (stack_.empty()) {
        stack_.push_back(scene);
        scene->onEnter();
        return;
      }
      // The old scene exits before the new one enters, then goes.
      Scene* old = stack_.back();
      old->onExit();
      stack_.back() = scene;
      scene->onEnter();
      old->cleanup();
      // Gives back the stack's reference, which may be the last, so it comes after the final use
      // of old.
      old->release();
      return;
    }
    case Change::Push:
      // The covered scene exits but is not cleaned up, because a later pop lets it enter again.
      if (!stack_.empty()) stack_.back()->onExit();
      stack_.push_back(scene);
      scene->onEnter();
      return;
    case Change::Pop: {
      // With A below B, B exits, is cleaned up and goes, then A enters. With A alone the request
      // is refused, so a pop cannot empty the stack.
      if (stack_.size() <= 1) {
        log("Director::popScene: the last scene stays");
        return;
      }
      Scene* top = stack_.back();
      top->onExit();
      top->cleanup();
      stack_.pop_back();
      top->release();
      stack_.back()->onEnter();
      return;
    }
  }
}

void Director::purge() {
  EventDispatcher::instance().cancelAllTouches();
  for (const Request& each : pending_) {
    if (each.scene) each.scene->release();
  }
  pending_.clear();
  std::vector<Scene*> scenes;
  // The stack is emptied first, so exit and cleanup handlers see no running scene.
  scenes.swap(stack_);
  // Just the top scene can need an exit; those below had theirs when they were covered.
  if (!scenes.empty() && scenes.back()->isRunning()) scenes.back()->onExit();
  for (auto it = scenes.rbegin(); it != scenes.rend(); ++it) {
    (*it)->cleanup();
    (*it)->release();
  }
  std::lock_guard<std::mutex> lock(queueMutex_);
  // Work still queued is dropped without being run.
  queue_.clear();
}

void Director::resetForTests() {
  // Scenes go first, while the rest of the state is still in place. The object itself is reused,
  // so each field is put back by hand and the calling thread becomes the engine thread.
  purge();
  engineThread_ = std::this_thread::get_id();
  view_.resetForTests();
  drawHook_ = nullptr;
  inFrame_ = false;
  paused_ = false;
  zeroNextDt_ = false;
  deltaTime_ = 0;
  totalFrames_ = 0;
  totalTime_ = 0;
}

}  // namespace engine
