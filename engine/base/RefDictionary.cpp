/*
 * Keeps entries in a list for their order and a hash index of list iterators for lookup. Both
 * change together, and list iterators stay valid while other entries come and go. Objects are
 * released only after the containers are consistent, because a destructor may call back in.
 */
#include "engine/base/RefDictionary.h"

#include "engine/base/Log.h"

namespace engine {

RefDictionary::~RefDictionary() { removeAllObjects(); }

RefDictionary* RefDictionary::create() {
  auto* dictionary = new RefDictionary;
  dictionary->autorelease();
  return dictionary;
}

void RefDictionary::setObject(Ref* object, const std::string& key) {
  if (!object) {
    log("RefDictionary::setObject: null object refused for key %s", key.c_str());
    return;
  }
  // Retained before the old object is released, so setting the same object again cannot drop its
  // count to zero.
  object->retain();
  auto found = index_.find(key);
  if (found == index_.end()) {
    entries_.push_back(Entry{key, object});
    index_.emplace(key, std::prev(entries_.end()));
    return;
  }
  // Store first, release after: the old object's destructor may read us.
  Ref* old = found->second->object;
  found->second->object = object;
  old->release();
}

// The pointer is borrowed: no reference is added for the caller.
Ref* RefDictionary::objectForKey(const std::string& key) const {
  auto found = index_.find(key);
  return found == index_.end() ? nullptr : found->second->object;
}

void RefDictionary::removeObjectForKey(const std::string& key) {
  auto found = index_.find(key);
  if (found == index_.end()) return;
  Ref* old = found->second->object;
  entries_.erase(found->second);
  index_.erase(found);
  old->release();
}

void RefDictionary::removeAllObjects() {
  std::list<Entry> old;
  // Emptied before any release, so a destructor that looks in here finds no half-released entries.
  old.swap(entries_);
  index_.clear();
  for (Entry& entry : old) entry.object->release();
}

std::vector<std::string> RefDictionary::keys() const {
  std::vector<std::string> result;
  result.reserve(entries_.size());
  for (const Entry& entry : entries_) result.push_back(entry.key);
  return result;
}

}  // namespace engine
