/*
 * Checks the two sources that make runs repeatable: a random generator that can be seeded or fed
 * scripted draws, and a wall clock that can be set by hand. Both are shared instances, so each
 * test resets its own at the end.
 */
#include <gtest/gtest.h>

#include <climits>
#include <set>

#include "engine/base/Random.h"
#include "engine/base/WallClock.h"
#include "tests/engine/TestSupport.h"

using engine::Random;
using engine::WallClock;

TEST(RandomTest, SeededDrawsRepeatAndScriptedDrawsComeFirst) {
  Random& random = Random::instance();
  random.seed(5489);
  // The documented generator: the first draw of a Mersenne twister seeded 5489.
  EXPECT_EQ(random.next(), 3499211612u);
  const uint32_t second = random.next();

  random.seed(5489);
  random.script({7, 3});
  // Scripts queue up: this draw comes after 7 and 3.
  random.script({UINT32_MAX});
  EXPECT_EQ(random.next(), 7u);
  EXPECT_EQ(random.nextInt(0, 4), 3);
  // The range spans 2^32 values, one more than 32 bits can hold; the largest draw must still land
  // on INT_MAX.
  EXPECT_EQ(random.nextInt(INT_MIN, INT_MAX), INT_MAX);
  // The generator did not move for the scripted draws.
  EXPECT_EQ(random.next(), 3499211612u);
  EXPECT_EQ(random.next(), second);

  std::set<int> seen;
  for (int i = 0; i < 200; ++i) seen.insert(random.nextInt(-1, 1));
  EXPECT_EQ(seen, (std::set<int>{-1, 0, 1}));

  enginetest::LogCapture log;
  // A reversed range gives its first bound and one logged line.
  EXPECT_EQ(random.nextInt(5, 4), 5);
  EXPECT_EQ(log.lines().size(), 1u);
  Random::resetForTests();
}

TEST(WallClockTest, ManualClockGivesMillisAndFlooredSeconds) {
  WallClock& clock = WallClock::instance();
  const int64_t noon = 1700006400000;  // 2023-11-15 00:00:00 UTC, a whole second
  clock.setManual(noon + 900);
  EXPECT_EQ(clock.nowMillis(), noon + 900);
  EXPECT_EQ(clock.nowSeconds(), noon / 1000);
  clock.advance(1200);
  // 900 + 1200 is 2100 ms, so two whole seconds have passed.
  EXPECT_EQ(clock.nowSeconds(), noon / 1000 + 2);

  clock.setManual(-1);
  // Flooring gives -1; plain integer division would give 0.
  EXPECT_EQ(clock.nowSeconds(), -1);

  clock.useSystem();
  {
    enginetest::LogCapture log;
    // The system clock cannot be advanced: the call is logged, and the upper bound below shows
    // that it changed nothing.
    clock.advance(1000000000000);
    EXPECT_EQ(log.lines().size(), 1u);
  }
  EXPECT_GT(clock.nowMillis(), WallClock::kTestStartMillis);
  EXPECT_LT(clock.nowMillis(), WallClock::kTestStartMillis + 1000000000000);
  WallClock::resetForTests();
  EXPECT_TRUE(clock.isManual());
}
