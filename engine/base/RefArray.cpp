/*
 * Creates arrays owned by the current autorelease pool; callers must retain one to keep it.
 */
#include "engine/base/RefArray.h"

namespace engine {

RefArray* RefArray::create() {
  auto* array = new RefArray;
  array->autorelease();
  return array;
}

RefArray* RefArray::create(const RefVector<Ref>& items) {
  auto* array = new RefArray(items);
  array->autorelease();
  return array;
}

}  // namespace engine
