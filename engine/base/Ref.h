#pragma once

#include <cstddef>
#include <vector>

namespace engine {

// Reference-counted base of every engine object. Starts at 1 after new.
class Ref {
 public:
  Ref();
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  virtual ~Ref();

  void retain();
  void release();
  Ref* autorelease();
  unsigned int getReferenceCount() const { return referenceCount_; }

  // Live engine objects, so tests can check that a scene or dialog died.
  static long liveCount();

  // Services that hold plain pointers to objects (notification centre,
  // scheduler, dispatcher, action runner) register here to forget an object
  // as it is destroyed.
  using DestroyHook = void (*)(Ref* dying);
  static void addDestroyHook(DestroyHook hook);

 private:
  unsigned int referenceCount_ = 1;
};

// Gives back a held reference and forgets it, so a second call does nothing.
template <class T>
void releaseHeld(T*& held) {
  if (held) held->release();
  held = nullptr;
}

// Nested pools: the innermost receives autoreleased objects. The engine's own
// pool is drained at the end of every frame by the director.
class AutoreleasePool {
 public:
  AutoreleasePool();
  ~AutoreleasePool();
  AutoreleasePool(const AutoreleasePool&) = delete;
  AutoreleasePool& operator=(const AutoreleasePool&) = delete;

  void addObject(Ref* object);
  // One release per pending entry, in order.
  void clear();
  size_t pendingCount() const { return objects_.size(); }
  bool contains(const Ref* object) const;

  static AutoreleasePool& current();
  // The bottom pool that the frame loop drains.
  static AutoreleasePool& engine();

 private:
  explicit AutoreleasePool(bool isEnginePool);
  std::vector<Ref*> objects_;
  // The list being drained; it hands its room back to objects_ afterwards,
  // so a steady frame's drain allocates nothing.
  std::vector<Ref*> draining_;
  bool clearing_ = false;
};

}  // namespace engine
