#pragma once

#include <climits>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/base/PassBuffers.h"

namespace engine {

class Ref;

// Per-frame update targets and interval timers. Time comes only from
// update(dt), called by the director's frame step. Targets are not owned:
// each callback runs with its target retained, and a destroyed target's
// entries vanish with it.
class Scheduler {
 public:
  using Callback = std::function<void(float dt)>;
  // A timer is identified by (target, key); the key is a text or a member
  // function turned into one by memberKey().
  using Key = std::string;

  static constexpr unsigned REPEAT_FOREVER = UINT_MAX;

  static Scheduler& instance();

  // Update targets: called every tick, ascending priority, equal priorities
  // in order of scheduling (the action runner runs before all of them).
  template <class T>
  void scheduleUpdate(T* target, int priority, bool paused) {
    scheduleUpdateCallback([target](float dt) { target->update(dt); }, target, priority, paused);
  }
  void scheduleUpdateCallback(Callback callback, Ref* target, int priority, bool paused);
  void unscheduleUpdate(Ref* target);
  bool isUpdateScheduled(const Ref* target) const;

  // Interval timers: `repeat` r means 1 + r calls; interval 0 = every tick.
  // Scheduling a key the target already has updates that timer instead.
  void schedule(Callback callback, Ref* target, const Key& key, float interval, unsigned repeat,
                float delay, bool paused);
  void unschedule(const Key& key, Ref* target);
  void unscheduleAllForTarget(Ref* target);
  bool isScheduled(const Key& key, const Ref* target) const;

  // The same with a member function of the target as the key.
  template <class T>
  void schedule(void (T::*function)(float), T* target, float interval, unsigned repeat, float delay, bool paused) {
    schedule([target, function](float dt) { (target->*function)(dt); }, target, memberKey(function), interval,
             repeat, delay, paused);
  }
  template <class T>
  void unschedule(void (T::*function)(float), T* target) {
    unschedule(memberKey(function), target);
  }
  template <class T>
  bool isScheduled(void (T::*function)(float), const T* target) const {
    return isScheduled(memberKey(function), target);
  }

  void pauseTarget(Ref* target);
  void resumeTarget(Ref* target);
  bool isTargetPaused(const Ref* target) const;

  // One tick: the action runner, update targets, then timers.
  void update(float dt);

  // Drops every update target and timer.
  void resetForTests();

  template <class T>
  static Key memberKey(void (T::*function)(float)) {
    Key key("\x01member:");
    key += typeid(T).name();
    key += ':';
    char bytes[sizeof(function)];
    std::memcpy(bytes, &function, sizeof(function));
    key.append(bytes, sizeof(function));
    return key;
  }

 private:
  struct UpdateEntry {
    Ref* target = nullptr;
    int priority = 0;
    long order = 0;
    Callback callback;
    bool removed = false;
  };
  struct Timer {
    Ref* target = nullptr;
    Key key;
    // Shared, so that a call holds its callback without copying it while
    // the callback re-schedules its own key and so replaces it.
    std::shared_ptr<const Callback> callback;
    double interval = 0;
    unsigned repeat = REPEAT_FOREVER;
    double delay = 0;
    bool inDelay = false;
    double accumulated = 0;
    unsigned calls = 0;
    bool removed = false;
  };
  struct TargetState {
    bool paused = false;
    std::shared_ptr<UpdateEntry> update;
    std::vector<std::shared_ptr<Timer>> timers;
  };

  Scheduler();
  static void forgetDestroyed(Ref* dying);

  TargetState& stateFor(Ref* target, bool paused);
  void dropStateIfEmpty(const Ref* target);
  void removeTimer(std::shared_ptr<Timer> timer);
  void removeUpdate(std::shared_ptr<UpdateEntry> entry);
  void runTimer(const std::shared_ptr<Timer>& timer, float dt);

  std::unordered_map<const Ref*, TargetState> targets_;
  std::vector<std::shared_ptr<UpdateEntry>> updates_;  // sorted by (priority, order)
  std::vector<std::shared_ptr<Timer>> timers_;         // in order of scheduling
  long nextOrder_ = 0;
  PassBuffers<std::shared_ptr<UpdateEntry>> updatePasses_;
  PassBuffers<std::shared_ptr<Timer>> timerPasses_;
};

}  // namespace engine
