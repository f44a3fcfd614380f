#include "engine/services/NotificationCentre.h"

#include "engine/base/Log.h"
#include "engine/base/RetainScope.h"

namespace engine {
namespace {

// A Ref whose count reached zero is inside its destructor.
bool isDying(const Ref* ref) { return ref && ref->getReferenceCount() == 0; }

}  // namespace

template <class Predicate>
void NotificationCentre::removeWhere(Predicate predicate) {
  std::vector<std::shared_ptr<Observer>> kept;
  std::vector<std::shared_ptr<Observer>> removed;
  for (auto& observer : observers_) {
    (predicate(*observer) ? removed : kept).push_back(std::move(observer));
  }
  observers_.swap(kept);
  for (auto& observer : removed) {
    observer->active = false;
    unwatch(observer->target);
    unwatch(observer->object);
  }
  // Handlers not held by a running post die here, after the list is
  // consistent: a captured object's destructor may call back into us.
}

NotificationCentre& NotificationCentre::instance() {
  // Never destroyed: Refs may die during static destruction and ask us to
  // forget them.
  static NotificationCentre* centre = new NotificationCentre;
  return *centre;
}

void NotificationCentre::resetForTests() {
  NotificationCentre& centre = instance();
  centre.removeWhere([](const Observer&) { return true; });
}

NotificationCentre::NotificationCentre() { Ref::addDestroyHook(&NotificationCentre::forgetDying); }

void NotificationCentre::forgetDying(Ref* dying) {
  NotificationCentre& centre = instance();
  if (centre.watched_.find(dying) == centre.watched_.end()) return;
  // An observer filtering on a dead object can never match again.
  centre.removeWhere([dying](const Observer& o) { return o.target == dying || o.object == dying; });
}

void NotificationCentre::addObserver(Ref* target, Handler handler, const std::string& name, Ref* object) {
  if (!target) {
    log("NotificationCentre::addObserver: null target for %s", name.c_str());
    return;
  }
  if (!handler) {
    log("NotificationCentre::addObserver: no handler for %s", name.c_str());
    return;
  }
  if (hasObserver(target, name)) return;
  observers_.push_back(std::make_shared<Observer>(Observer{target, name, object, std::move(handler)}));
  watch(target);
  watch(object);
}

void NotificationCentre::removeObserver(Ref* target, const std::string& name) {
  if (!target) return;
  removeWhere([target, &name](const Observer& o) { return o.target == target && o.name == name; });
}

void NotificationCentre::removeAllObservers(Ref* target) {
  if (!target) return;
  removeWhere([target](const Observer& o) { return o.target == target; });
}

void NotificationCentre::postNotification(const std::string& name, Ref* object) {
  std::vector<std::shared_ptr<Observer>> snapshot;
  for (const auto& observer : observers_) {
    if (observer->name != name) continue;
    if (observer->object && observer->object != object) continue;
    snapshot.push_back(observer);
  }
  RetainScope keepObject(object);
  for (const auto& observer : snapshot) {
    // A target inside its destructor is as good as destroyed.
    if (!observer->active || isDying(observer->target)) continue;
    RetainScope keepTarget(observer->target);
    // The snapshot keeps the entry, and so its handler, alive even when the
    // handler removes its own observer.
    observer->handler(object);
  }
}

bool NotificationCentre::hasObserver(Ref* target, const std::string& name) const {
  for (const auto& observer : observers_) {
    if (observer->target == target && observer->name == name) return true;
  }
  return false;
}

void NotificationCentre::watch(Ref* ref) {
  if (ref) ++watched_[ref];
}

void NotificationCentre::unwatch(Ref* ref) {
  if (!ref) return;
  auto found = watched_.find(ref);
  if (found == watched_.end()) return;
  if (--found->second <= 0) watched_.erase(found);
}

}  // namespace engine
