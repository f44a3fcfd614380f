#pragma once

#include <utility>
#include <vector>

namespace engine {

// The snapshot lists of a dispatcher's passes. A pass borrows a list, fills
// it with what it will visit, and gives it back emptied when it ends; the
// list keeps its room, so a pass over as many entries as before allocates
// nothing. A pass that starts inside another (a callback that dispatches
// again) borrows a list of its own, so the outer snapshot stays as it was.
template <class T>
class PassBuffers {
 public:
  class Pass {
   public:
    explicit Pass(PassBuffers& owner) : owner_(owner), list_(owner.take()) {}
    ~Pass() {
      list_.clear();  // nothing held past the pass
      owner_.spare_.push_back(std::move(list_));
    }
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;

    std::vector<T>& list() { return list_; }

   private:
    PassBuffers& owner_;
    std::vector<T> list_;
  };

 private:
  std::vector<T> take() {
    if (spare_.empty()) return {};
    std::vector<T> list = std::move(spare_.back());
    spare_.pop_back();
    return list;
  }

  std::vector<std::vector<T>> spare_;
};

}  // namespace engine
