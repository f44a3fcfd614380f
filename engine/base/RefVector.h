/*
 * A vector of pointers that owns one reference for each entry, duplicates included. Adding retains
 * before storing; removing takes the pointer out of the list before releasing it, because a
 * release can run a destructor that reads or changes this same vector. Loops that may cause such
 * changes should walk a snapshot.
 */
#pragma once

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Ref.h"

namespace engine {

// A vector that retains what it holds. Copies retain every element; null is
// refused; out-of-range reads log and give null.
template <class T>
class RefVector {
 public:
  using iterator = typename std::vector<T*>::const_iterator;

  RefVector() = default;
  RefVector(std::initializer_list<T*> items) {
    for (T* item : items) pushBack(item);
  }
  RefVector(const RefVector& other) : items_(other.items_) { retainAll(); }
  // Takes over the references as they are, so no count changes; the source must end empty or its
  // destructor would release them again.
  RefVector(RefVector&& other) noexcept : items_(std::move(other.items_)) { other.items_.clear(); }
  RefVector& operator=(const RefVector& other) {
    if (this != &other) {
      // The new items are retained before the old ones are released, when copy goes out of scope,
      // so an item in both lists survives.
      RefVector copy(other);
      swap(copy);
    }
    return *this;
  }
  RefVector& operator=(RefVector&& other) noexcept {
    if (this != &other) {
      clear();
      items_ = std::move(other.items_);
      other.items_.clear();
    }
    return *this;
  }
  ~RefVector() { clear(); }

  void swap(RefVector& other) noexcept { items_.swap(other.items_); }

  void pushBack(T* object) {
    if (!object) {
      log("RefVector::pushBack: null object refused");
      return;
    }
    object->retain();
    items_.push_back(object);
  }
  void pushBack(const RefVector& other) {
    // Copy first: pushing a vector onto itself must not walk a growing list.
    std::vector<T*> added = other.items_;
    for (T* object : added) pushBack(object);
  }
  void insert(long index, T* object) {
    if (!object) {
      log("RefVector::insert: null object refused");
      return;
    }
    // Out-of-range positions are clamped, not refused: in a list of 4, index -3 inserts at the
    // front and 99 appends.
    index = std::clamp(index, 0L, static_cast<long>(items_.size()));
    object->retain();
    items_.insert(items_.begin() + index, object);
  }

  void erase(long index) {
    if (!ENGINE_CHECK(index >= 0 && index < static_cast<long>(items_.size()), "RefVector::erase: index out of range")) return;
    T* object = items_[static_cast<size_t>(index)];
    items_.erase(items_.begin() + index);
    object->release();
  }
  void eraseObject(T* object) {
    // Removes the first match only; a duplicate keeps its place and its reference.
    auto it = std::find(items_.begin(), items_.end(), object);
    if (it == items_.end()) return;
    items_.erase(it);
    object->release();
  }
  // Removes every occurrence and keeps the order of the rest: [A, B, A, C] without [A] becomes [B,
  // C], with A released twice.
  void eraseObjects(const RefVector& other) {
    if (&other == this) {
      clear();
      return;
    }
    std::vector<T*> kept;
    std::vector<T*> removed;
    for (T* object : items_) {
      (other.contains(object) ? removed : kept).push_back(object);
    }
    items_.swap(kept);
    for (T* object : removed) object->release();
  }
  void clear() {
    // The storage leaves with the old list, so room set aside by reserve does not outlast a clear.
    std::vector<T*> old;
    old.swap(items_);
    for (T* object : old) object->release();
  }

  T* at(long index) const {
    if (!ENGINE_CHECK(index >= 0 && index < static_cast<long>(items_.size()), "RefVector::at: index out of range")) return nullptr;
    return items_[static_cast<size_t>(index)];
  }
  T* front() const { return at(0); }
  // On an empty vector this asks for index -1, which is logged and gives null.
  T* back() const { return at(static_cast<long>(items_.size()) - 1); }

  long getIndex(const T* object) const {
    auto it = std::find(items_.begin(), items_.end(), object);
    return it == items_.end() ? -1 : static_cast<long>(it - items_.begin());
  }
  bool contains(const T* object) const { return getIndex(object) >= 0; }
  long size() const { return static_cast<long>(items_.size()); }
  bool empty() const { return items_.empty(); }
  void reserve(long n) { items_.reserve(static_cast<size_t>(std::max(0L, n))); }

  // Sorts the items from index `sorted` on and merges them into the sorted
  // items before them: cheap when few came since the last sort.
  template <class Less>
  void mergeSortedTail(long sorted, Less less) {
    // The items before `sorted` must already be in order by `less`. With sorted = 3, [1, 4, 9, 7,
    // 2] has its tail sorted to [2, 7] and merges into [1, 2, 4, 7, 9]. A value of 0 sorts
    // everything.
    const auto middle = items_.begin() + std::clamp(sorted, 0L, size());
    std::sort(middle, items_.end(), less);
    std::inplace_merge(items_.begin(), middle, items_.end(), less);
  }

  // A retained copy to walk while the original changes.
  RefVector snapshot() const { return *this; }

  // Adding or erasing can invalidate these iterators, as with any std::vector.
  iterator begin() const { return items_.begin(); }
  iterator end() const { return items_.end(); }
  const std::vector<T*>& raw() const { return items_; }

 private:
  void retainAll() {
    for (T* object : items_) object->retain();
  }
  std::vector<T*> items_;
};

}  // namespace engine
