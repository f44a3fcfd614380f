#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

// Named notifications posted at once to the observers of that name, on the
// engine thread. One observer per (target, name); posts walk a snapshot in
// registration order, so a handler may add or remove observers (its own
// included) or post again. A Ref that is destroyed drops its observers.
class NotificationCentre {
 public:
  using Handler = std::function<void(Ref* object)>;

  static NotificationCentre& instance();
  static void resetForTests();

  // A member function of the target. With an object filter only posts that
  // carry that object reach it.
  template <class T, class U>
  void addObserver(T* target, void (U::*handler)(Ref*), const std::string& name, Ref* object = nullptr) {
    static_assert(std::is_base_of<Ref, T>::value, "observers are Refs");
    static_assert(std::is_base_of<U, T>::value, "the handler must be a member of the target");
    if (!target || !handler) {
      addObserver(static_cast<Ref*>(target), Handler(), name, object);
      return;
    }
    U* receiver = target;
    addObserver(static_cast<Ref*>(target), Handler([receiver, handler](Ref* posted) { (receiver->*handler)(posted); }),
                name, object);
  }
  // Any callable; the target identifies the observer and is kept alive
  // during each call.
  void addObserver(Ref* target, Handler handler, const std::string& name, Ref* object = nullptr);

  void removeObserver(Ref* target, const std::string& name);
  void removeAllObservers(Ref* target);

  void postNotification(const std::string& name, Ref* object = nullptr);

  bool hasObserver(Ref* target, const std::string& name) const;
  long observerCount() const { return static_cast<long>(observers_.size()); }

 private:
  struct Observer {
    Ref* target;
    std::string name;
    Ref* object;
    Handler handler;
    bool active = true;
  };

  NotificationCentre();
  static void forgetDying(Ref* dying);
  void watch(Ref* ref);
  void unwatch(Ref* ref);
  // Drops every observer for which the predicate holds.
  template <class Predicate>
  void removeWhere(Predicate predicate);

  std::vector<std::shared_ptr<Observer>> observers_;
  // How many observers name each pointer as target or filter, so the many
  // objects that never observe are forgotten without a walk.
  std::unordered_map<const Ref*, int> watched_;
};

}  // namespace engine
