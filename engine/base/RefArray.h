#pragma once

#include "engine/base/Ref.h"
#include "engine/base/RefVector.h"

namespace engine {

// A retaining array that is itself a Ref, so it can be held, passed as an
// object and autoreleased. The operations are those of RefVector.
class RefArray : public Ref {
 public:
  RefArray() = default;
  explicit RefArray(const RefVector<Ref>& items) : items_(items) {}

  static RefArray* create();
  // A copy that retains every element of the given one.
  static RefArray* create(const RefVector<Ref>& items);

  void pushBack(Ref* object) { items_.pushBack(object); }
  void pushBack(const RefArray& other) { items_.pushBack(other.items_); }
  void insert(long index, Ref* object) { items_.insert(index, object); }
  void erase(long index) { items_.erase(index); }
  void eraseObject(Ref* object) { items_.eraseObject(object); }
  void eraseObjects(const RefArray& other) { items_.eraseObjects(other.items_); }
  void clear() { items_.clear(); }

  Ref* at(long index) const { return items_.at(index); }
  Ref* front() const { return items_.front(); }
  Ref* back() const { return items_.back(); }
  long getIndex(const Ref* object) const { return items_.getIndex(object); }
  bool contains(const Ref* object) const { return items_.contains(object); }
  long size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }

  RefVector<Ref>::iterator begin() const { return items_.begin(); }
  RefVector<Ref>::iterator end() const { return items_.end(); }
  // A retained copy to walk while the array changes.
  RefVector<Ref> snapshot() const { return items_; }
  RefVector<Ref>& items() { return items_; }
  const RefVector<Ref>& items() const { return items_; }

 private:
  RefVector<Ref> items_;
};

}  // namespace engine
