/*
 * Checks that the dictionary and the array retain what they hold and let go of it on replacement,
 * erasure and their own end. Both tests read Ref::liveCount() before creating anything and compare
 * it at the end, once the pool is drained and their own references are released, so an object
 * retained once too often shows as a count that is too high.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/RefArray.h"
#include "engine/base/RefDictionary.h"
#include "engine/base/RefString.h"

using namespace engine;

TEST(RefDictionaryTest, KeepsFirstInsertionOrderAndRetainsValues) {
  AutoreleasePool pool;
  const long before = Ref::liveCount();
  auto* dictionary = new RefDictionary;
  auto* old = new RefString("old");
  dictionary->setObject(old, "3");
  dictionary->setObject(RefString::create("1,2"), "1");
  dictionary->setObject(RefString::create("x"), "2");
  dictionary->setObject(nullptr, "4");  // refused
  dictionary->setObject(RefString::create("new"), "3");
  dictionary->setObject(dictionary->objectForKey("1"), "1");  // the same object again
  // One from new, two while held under "3", back to one when "new" replaced it.
  EXPECT_EQ(old->getReferenceCount(), 1u);  // the dictionary let go of it
  old->release();

  EXPECT_EQ(dictionary->keys(), (std::vector<std::string>{"3", "1", "2"}));
  EXPECT_EQ(static_cast<RefString*>(dictionary->objectForKey("3"))->getString(), "new");
  EXPECT_EQ(static_cast<RefString*>(dictionary->objectForKey("1"))->getString(), "1,2");
  EXPECT_EQ(dictionary->objectForKey("4"), nullptr);

  dictionary->removeObjectForKey("1");
  dictionary->removeObjectForKey("absent");
  EXPECT_EQ(dictionary->count(), 2);
  // A key set again after removal goes to the end, whereas replacing the value of "3" kept its
  // first place.
  dictionary->setObject(RefString::create("back"), "1");
  EXPECT_EQ(dictionary->keys(), (std::vector<std::string>{"3", "2", "1"}));

  // Objects from create() wait in the pool, so without this they would still be counted below.
  pool.clear();
  dictionary->release();
  EXPECT_EQ(Ref::liveCount(), before);
}

TEST(RefArrayTest, IsARetainingVectorThatCanBeHeld) {
  AutoreleasePool pool;
  const long before = Ref::liveCount();
  auto* item = new RefString("a");
  RefArray* array = RefArray::create();
  array->pushBack(item);
  array->pushBack(RefString::create("b"));
  RefArray* copy = RefArray::create(array->items());
  // The test's own reference from new, plus one for each array.
  EXPECT_EQ(item->getReferenceCount(), 3u);
  array->eraseObject(item);
  EXPECT_EQ(array->getIndex(item), -1);
  EXPECT_EQ(copy->getIndex(item), 0);
  EXPECT_EQ(array->at(3), nullptr);
  item->release();
  pool.clear();
  EXPECT_EQ(Ref::liveCount(), before);
}
