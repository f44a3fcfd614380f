/*
 * Runs per-frame callbacks and interval timers from one tick. An entry is held twice, in a flat
 * list that gives the calling order and in a record per target that keeps the pause flag and
 * serves lookups, so adding or removing one must touch both. A tick walks copies of the flat
 * lists, which lets callbacks schedule and unschedule meanwhile; the removed flag tells the walk
 * that an entry is gone. Targets are plain pointers, and a hook on object destruction drops their
 * entries.
 */
#include "engine/time/Scheduler.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/base/RetainScope.h"
#include "engine/time/ActionRunner.h"

namespace engine {

Scheduler& Scheduler::instance() {
  // Never destroyed: objects may die during static destruction and call the hook.
  static Scheduler* scheduler = new Scheduler;
  return *scheduler;
}

Scheduler::Scheduler() { Ref::addDestroyHook(&Scheduler::forgetDestroyed); }

// The object is already being destroyed, so its pointer serves only as a map key from here on;
// nothing on this path may retain it or call into it.
void Scheduler::forgetDestroyed(Ref* dying) {
  Scheduler& self = instance();
  if (self.targets_.count(dying)) self.unscheduleAllForTarget(dying);
}

// The paused argument counts only for a target without a record. A known target keeps its flag, so
// a timer added to a paused target waits too.
Scheduler::TargetState& Scheduler::stateFor(Ref* target, bool paused) {
  auto it = targets_.find(target);
  if (it != targets_.end()) return it->second;
  TargetState& state = targets_[target];
  state.paused = paused;
  return state;
}

void Scheduler::dropStateIfEmpty(const Ref* target) {
  auto it = targets_.find(target);
  if (it != targets_.end() && !it->second.update && it->second.timers.empty()) targets_.erase(it);
}

void Scheduler::scheduleUpdateCallback(Callback callback, Ref* target, int priority, bool paused) {
  if (!target || !callback) {
    log("Scheduler::scheduleUpdate: null target or callback");
    return;
  }
  TargetState& state = stateFor(target, paused);
  // The record itself stays, and the pause flag with it. The new entry goes behind others of its
  // priority, even if the priority is unchanged.
  if (state.update) removeUpdate(state.update);
  auto entry = std::make_shared<UpdateEntry>();
  entry->target = target;
  entry->priority = priority;
  entry->order = nextOrder_++;
  entry->callback = std::move(callback);
  targets_[target].update = entry;
  // upper_bound gives the place after equal priorities: a new 0 among 0, 0, 5 goes in at index 2,
  // so equals run in order of scheduling.
  auto at = std::upper_bound(updates_.begin(), updates_.end(), priority,
                             [](int p, const std::shared_ptr<UpdateEntry>& e) { return p < e->priority; });
  updates_.insert(at, entry);
}

void Scheduler::removeUpdate(std::shared_ptr<UpdateEntry> entry) {
  entry->removed = true;
  updates_.erase(std::remove(updates_.begin(), updates_.end(), entry), updates_.end());
  auto it = targets_.find(entry->target);
  if (it != targets_.end() && it->second.update == entry) it->second.update.reset();
}

void Scheduler::unscheduleUpdate(Ref* target) {
  auto it = targets_.find(target);
  if (it == targets_.end() || !it->second.update) return;
  removeUpdate(it->second.update);
  dropStateIfEmpty(target);
}

bool Scheduler::isUpdateScheduled(const Ref* target) const {
  auto it = targets_.find(target);
  return it != targets_.end() && it->second.update != nullptr;
}

void Scheduler::schedule(Callback callback, Ref* target, const Key& key, float interval, unsigned repeat,
                         float delay, bool paused) {
  if (!target || !callback) {
    log("Scheduler::schedule: null target or callback");
    return;
  }
  interval = std::max(0.0f, interval);
  delay = std::max(0.0f, delay);
  TargetState& state = stateFor(target, paused);
  for (auto& timer : state.timers) {
    if (timer->key != key) continue;
    // Re-scheduling updates the timer in place: the time gathered since its
    // last call is kept, but a new delay counts from now.
    timer->callback = std::make_shared<const Callback>(std::move(callback));
    timer->interval = interval;
    timer->repeat = repeat;
    timer->delay = delay;
    timer->calls = 0;
    if (delay > 0) {
      timer->inDelay = true;
      timer->accumulated = 0;
    } else {
      timer->inDelay = false;
    }
    return;
  }
  auto timer = std::make_shared<Timer>();
  timer->target = target;
  timer->key = key;
  timer->callback = std::make_shared<const Callback>(std::move(callback));
  timer->interval = interval;
  timer->repeat = repeat;
  timer->delay = delay;
  timer->inDelay = delay > 0;
  state.timers.push_back(timer);
  timers_.push_back(timer);
}

// The pointer is taken by value because unschedule passes an element of the very vector erased
// from below, and the timer is still read after that.
void Scheduler::removeTimer(std::shared_ptr<Timer> timer) {
  timer->removed = true;
  timers_.erase(std::remove(timers_.begin(), timers_.end(), timer), timers_.end());
  auto it = targets_.find(timer->target);
  if (it == targets_.end()) return;
  auto& own = it->second.timers;
  own.erase(std::remove(own.begin(), own.end(), timer), own.end());
  dropStateIfEmpty(timer->target);
}

void Scheduler::unschedule(const Key& key, Ref* target) {
  auto it = targets_.find(target);
  if (it != targets_.end()) {
    for (auto& timer : it->second.timers) {
      if (timer->key == key) {
        removeTimer(timer);
        return;
      }
    }
  }
  log("Scheduler::unschedule: no such timer");
}

void Scheduler::unscheduleAllForTarget(Ref* target) {
  auto it = targets_.find(target);
  if (it == targets_.end()) return;
  // The copy keeps the entries alive while they are flagged and taken off the flat lists. With the
  // record erased first, removeUpdate finds none to change.
  TargetState state = it->second;
  targets_.erase(it);
  if (state.update) removeUpdate(state.update);
  for (auto& timer : state.timers) {
    timer->removed = true;
    timers_.erase(std::remove(timers_.begin(), timers_.end(), timer), timers_.end());
  }
}

bool Scheduler::isScheduled(const Key& key, const Ref* target) const {
  auto it = targets_.find(target);
  if (it == targets_.end()) return false;
  for (const auto& timer : it->second.timers) {
    if (timer->key == key) return true;
  }
  return false;
}

// Does nothing for a target without entries, so pausing ahead of the first schedule call has no
// effect; that call's paused argument decides.
void Scheduler::pauseTarget(Ref* target) {
  auto it = targets_.find(target);
  if (it != targets_.end()) it->second.paused = true;
}

void Scheduler::resumeTarget(Ref* target) {
  auto it = targets_.find(target);
  if (it != targets_.end()) it->second.paused = false;
}

bool Scheduler::isTargetPaused(const Ref* target) const {
  auto it = targets_.find(target);
  return it != targets_.end() && it->second.paused;
}

void Scheduler::runTimer(const std::shared_ptr<Timer>& timer, float dt) {
  if (timer->removed || isTargetPaused(timer->target)) return;
  timer->accumulated += dt;
  // With interval 0.5 and ticks of 0.2, the third tick brings about 0.6: the callback gets 0.6 and
  // the count restarts at 0. A delay stands in for the interval until the first call.
  const double threshold = timer->inDelay ? timer->delay : timer->interval;
  if (timer->accumulated < threshold) return;
  // One call with everything gathered since the previous one: no bursts, no
  // remainder carried into the next interval.
  const float elapsed = static_cast<float>(timer->accumulated);
  timer->accumulated = 0;
  timer->inDelay = false;
  // A repeat of 2 gives three calls: the count reaches 3 on the last, exceeds 2, and the timer is
  // removed.
  ++timer->calls;
  Ref* target = timer->target;
  RetainScope keep(target);
  // Held: the callback may re-schedule its own key and replace the original.
  const std::shared_ptr<const Callback> callback = timer->callback;
  // The last call removes the timer first, so the callback may schedule the
  // same key afresh.
  if (timer->repeat != REPEAT_FOREVER && timer->calls > timer->repeat) removeTimer(timer);
  (*callback)(elapsed);
}

void Scheduler::update(float dt) {
  ActionRunner::instance().update(dt);

  // Entries added during this pass wait for the next tick. The snapshots
  // keep their room from tick to tick: a tick allocates nothing unless
  // something was scheduled.
  {
    PassBuffers<std::shared_ptr<UpdateEntry>>::Pass pass(updatePasses_);
    pass.list().assign(updates_.begin(), updates_.end());
    for (const auto& entry : pass.list()) {
      // Tested at the moment of the call, since an earlier callback may have removed or paused
      // this entry. A removed entry's target may be dead, so the flag must be read before the
      // target is retained.
      if (entry->removed || isTargetPaused(entry->target)) continue;
      RetainScope keep(entry->target);
      // An entry's callback is never replaced (re-scheduling makes a new
      // entry), and the pass holds the entry, so it is called in place.
      entry->callback(dt);
    }
  }

  PassBuffers<std::shared_ptr<Timer>>::Pass pass(timerPasses_);
  // Copied only now, so timers scheduled by this tick's actions or update callbacks already take
  // part and gather its dt.
  pass.list().assign(timers_.begin(), timers_.end());
  for (const auto& timer : pass.list()) runTimer(timer, dt);
}

// The flags matter when a tick is in progress: its copy still holds these entries and would go on
// calling them.
void Scheduler::resetForTests() {
  for (auto& entry : updates_) entry->removed = true;
  for (auto& timer : timers_) timer->removed = true;
  updates_.clear();
  timers_.clear();
  targets_.clear();
}

}  // namespace engine
