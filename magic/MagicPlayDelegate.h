#pragma once

// The magic score view's notice that it has closed. The magic home
// implements it (with nothing to do); no scene calls it.
class MagicPlayDelegate {
 public:
  virtual ~MagicPlayDelegate() = default;
  virtual void musicPlayComplete() = 0;
};
