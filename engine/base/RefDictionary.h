#pragma once

#include <list>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

// String key to retained Ref, walked in the order keys were first set.
class RefDictionary : public Ref {
 public:
  struct Entry {
    std::string key;
    Ref* object;
  };
  using iterator = std::list<Entry>::const_iterator;

  RefDictionary() = default;
  ~RefDictionary() override;

  static RefDictionary* create();

  // Replacing keeps the key's place and releases the old object. Null is
  // refused.
  void setObject(Ref* object, const std::string& key);
  Ref* objectForKey(const std::string& key) const;
  void removeObjectForKey(const std::string& key);
  void removeAllObjects();

  std::vector<std::string> keys() const;
  long count() const { return static_cast<long>(entries_.size()); }

  // To change the dictionary while walking it, walk keys() instead.
  iterator begin() const { return entries_.begin(); }
  iterator end() const { return entries_.end(); }

 private:
  std::list<Entry> entries_;
  std::unordered_map<std::string, std::list<Entry>::iterator> index_;
};

}  // namespace engine
