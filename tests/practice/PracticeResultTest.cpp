// The rules a practice result card is built from.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "practice/PracticeResult.h"

namespace {

TEST(PracticeResultTest, StarsFollowThePointsPerCountedNote) {
  struct Case {
    int64_t score;
    int counted;
    int stars;
  };
  const Case cases[] = {
      {3500, 100, 3},  // exactly 35 a note
      {3499, 100, 2},
      {2500, 100, 2},  // exactly 25 a note
      {2499, 100, 1},
      {0, 0, 3},       // nothing counted
      {0, 1, 1},
      {int64_t{1} << 40, 2000000000, 3},  // no overflow on either side
  };
  for (const Case& c : cases) {
    EXPECT_EQ(starsFor(c.score, c.counted), c.stars) << c.score << " over " << c.counted;
  }
}

TEST(PracticeResultTest, AccuracyIsTheWholePercentageNotMissed) {
  EXPECT_EQ(accuracyTextFor(99, 0, 0, 2), "98%");  // 9900 / 101, rounded down
  EXPECT_EQ(accuracyTextFor(1, 1, 1, 0), "100%");
  EXPECT_EQ(accuracyTextFor(0, 0, 0, 3), "0%");
  EXPECT_EQ(accuracyTextFor(0, 0, 0, 0), "0%");
}

TEST(PracticeResultTest, TheShareNamesTheSegmentOrTheWholeSong) {
  EXPECT_EQ(practiceShareText("渔舟唱晚", 0, 3), "我在Tanvel App 《渔舟唱晚》 第1小段练习中满星通过，你也来试试吧！");
  EXPECT_EQ(practiceShareText("渔舟唱晚", 1, 3), "我在Tanvel App 《渔舟唱晚》 第2小段练习中满星通过，你也来试试吧！");
  EXPECT_EQ(practiceShareText("渔舟唱晚", 2, 3), "我在Tanvel App 《渔舟唱晚》 完整练习中满星通过，你也来试试吧！");
}

}  // namespace
