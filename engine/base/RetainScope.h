#pragma once

#include "engine/base/Ref.h"

namespace engine {

// Keeps an object alive for the length of a scope: dispatchers hold the
// target of each callback this way, so a callback may release or remove its
// own object and nothing is freed before it returns.
class RetainScope {
 public:
  explicit RetainScope(Ref* object) : object_(object) {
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
