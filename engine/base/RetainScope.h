#pragma once

#include "engine/base/Ref.h"

namespace engine {

// Keeps an object alive for the length of a scope: dispatchers hold the
// target of each callback this way, so a callback may release or remove its
// own object and nothing is freed before it returns.
class RetainScope {
 public:
  // An object whose count is already 0 is inside its destructor (it may still
  // post or be posted with): retaining it would delete it a second time, so
  // it is left alone.
  explicit RetainScope(Ref* object) : object_(object && object->getReferenceCount() > 0 ? object : nullptr) {
    if (object_) object_->retain();
  }
  ~RetainScope() {
    if (object_) object_->release();
  }
  RetainScope(const RetainScope&) = delete;
  RetainScope& operator=(const RetainScope&) = delete;

 private:
  Ref* object_;
};

}  // namespace engine
