/*
 * Checks how RefVector counts references and answers bad indexes, and how Transform2D inverts,
 * including a transform that has no inverse.
 */
#include <gtest/gtest.h>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/base/RefVector.h"
#include "tests/engine/TestSupport.h"

using namespace engine;

namespace {
struct Item : Ref {};
}  // namespace

TEST(RefVectorTest, RetainsCopiesAndReportsAbsentIndex) {
  AutoreleasePool pool;
  const long before = Ref::liveCount();
  auto* a = new Item;
  auto* b = new Item;
  {
    // The inner block ends both vectors before the live count is compared; their references would
    // otherwise keep the items alive.
    RefVector<Item> v{a, b};
    RefVector<Item> copy = v;
    EXPECT_EQ(a->getReferenceCount(), 3u);
    v.eraseObjects(RefVector<Item>{a});
    EXPECT_EQ(v.size(), 1);
    EXPECT_EQ(v.getIndex(a), -1);
    EXPECT_EQ(copy.getIndex(b), 1);
    enginetest::LogCapture logs;
    EXPECT_EQ(v.at(5), nullptr);
    EXPECT_EQ(v.at(-1), nullptr);
    // Counted before pushBack(nullptr), so only the two at() calls matter here.
    ASSERT_EQ(logs.lines().size(), 2u);
    EXPECT_NE(logs.lines()[0].find("function:at line:"), std::string::npos) << logs.lines()[0];
    v.pushBack(nullptr);
    EXPECT_EQ(v.size(), 1);
  }
  a->release();
  b->release();
  EXPECT_EQ(Ref::liveCount(), before);
}

TEST(GeometryTest, SingularTransformSendsEverythingAway) {
  Transform2D t;
  t.a = 0;
  t.d = 0;
  const Vec2 p = t.invert().apply(Vec2{10, 10});
  EXPECT_FALSE(Rect(-1e30f, -1e30f, 2e30f, 2e30f).containsPoint(p));
  Transform2D s;
  s.a = 2;
  s.d = 3;
  s.tx = 5;
  // Unequal scales, 2 and 3, make swapped axes show in the round trip.
  const Vec2 q = s.invert().apply(s.apply(Vec2{1, 2}));
  EXPECT_FLOAT_EQ(q.x, 1);
  EXPECT_FLOAT_EQ(q.y, 2);
}
