/*
 * Implements reference counting and the autorelease pools that postpone a release. An object is
 * deleted when its count reaches zero, and its destructor then tells every registered hook.
 * Autoreleased objects go to the innermost pool, which releases them when it is drained.
 */
#include "engine/base/Ref.h"

#include <algorithm>

#include "engine/base/Log.h"

namespace engine {
namespace {

long& liveObjects() {
  static long count = 0;
  return count;
}

std::vector<Ref::DestroyHook>& destroyHooks() {
  static std::vector<Ref::DestroyHook> hooks;
  return hooks;
}

std::vector<AutoreleasePool*>& poolStack() {
  static std::vector<AutoreleasePool*> stack;
  return stack;
}

}  // namespace

Ref::Ref() { ++liveObjects(); }

Ref::~Ref() {
  // By index: a hook may make a service that registers another hook.
  auto& hooks = destroyHooks();
  // Derived parts are already destroyed here, so a hook may use the pointer as an identity but
  // must not cast it down to use the derived object.
  for (size_t i = 0; i < hooks.size(); ++i) hooks[i](this);
  --liveObjects();
}

void Ref::retain() { ++referenceCount_; }

void Ref::release() {
  // The count stays 0 while the destructor runs, so a release made from there is logged instead of
  // deleting twice.
  if (referenceCount_ == 0) {
    assertionFailed("Ref::release: reference count already zero", __func__, __LINE__);
    return;
  }
  if (--referenceCount_ == 0) delete this;
}

Ref* Ref::autorelease() {
  // Hands the caller's reference to the pool; the count does not change until the drain.
  AutoreleasePool::current().addObject(this);
  return this;
}

long Ref::liveCount() { return liveObjects(); }

void Ref::addDestroyHook(DestroyHook hook) {
  auto& hooks = destroyHooks();
  if (std::find(hooks.begin(), hooks.end(), hook) == hooks.end()) hooks.push_back(hook);
}

AutoreleasePool::AutoreleasePool() : AutoreleasePool(false) {}

AutoreleasePool::AutoreleasePool(bool) {
  objects_.reserve(64);
  poolStack().push_back(this);
}

AutoreleasePool::~AutoreleasePool() {
  clear();
  auto& stack = poolStack();
  auto it = std::find(stack.begin(), stack.end(), this);
  if (it != stack.end()) stack.erase(it);
}

void AutoreleasePool::addObject(Ref* object) {
  if (!object) return;
  objects_.push_back(object);
}

void AutoreleasePool::clear() {
  // A release below may call clear again; the nested call must leave the list being walked alone.
  if (clearing_) return;
  clearing_ = true;
  // Releases may autorelease more objects; those wait for the next drain.
  draining_.swap(objects_);
  for (Ref* object : draining_) object->release();
  draining_.clear();
  // With [A, B] pending, if releasing A autoreleases C here, C stays in objects_ and the lists are
  // not swapped back.
  if (objects_.empty()) objects_.swap(draining_);
  clearing_ = false;
}

bool AutoreleasePool::contains(const Ref* object) const {
  return std::find(objects_.begin(), objects_.end(), object) != objects_.end();
}

AutoreleasePool& AutoreleasePool::engine() {
  // Created on first use and never destroyed: objects may be autoreleased
  // during static destruction.
  static AutoreleasePool* pool = new AutoreleasePool(true);
  return *pool;
}

AutoreleasePool& AutoreleasePool::current() {
  auto& stack = poolStack();
  // The engine's pool pushes itself on the stack when constructed, so later calls find it there.
  if (stack.empty()) return engine();
  return *stack.back();
}

}  // namespace engine
