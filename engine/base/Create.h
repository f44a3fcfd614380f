#pragma once

namespace engine {

// Two-phase construction shared by every engine object in the tree:
// `new`, then `init`; success hands back an autoreleased object, failure
// deletes it and gives null, so a failed init leaks nothing.
template <class T, class Init>
T* twoPhaseCreate(T* object, Init&& init) {
  if (object && init(object)) {
    object->autorelease();
    return object;
  }
  delete object;
  return nullptr;
}

// For objects whose construction cannot fail.
template <class T>
T* autoreleased(T* object) {
  object->autorelease();
  return object;
}

}  // namespace engine
