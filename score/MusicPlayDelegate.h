#pragma once

// The score view's notice that it has closed. The homes implement it (with
// nothing to do); the score view never calls it.
class MusicPlayDelegate {
 public:
  virtual ~MusicPlayDelegate() = default;
  virtual void musicPlayComplete() = 0;
};
