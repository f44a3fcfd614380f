#include <gtest/gtest.h>

#include <limits>

#include "music/PlayerRules.h"
#include "music/SongBook.h"

namespace {

TEST(PlayerRulesTest, RatiosFallIntoTheirBands) {
  struct Case {
    float ratio;
    TapType practice;
    TapType magic;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The bounds are compared in double precision: a single-precision ratio
  // that rounds above a bound (0.2f, 0.6f, 0.4f) is already in the next band,
  // one that rounds below it (0.9f) is not.
  const Case cases[] = {
      {0.0f, TapTypePerfect, TapTypePerfect}, {0.1999f, TapTypePerfect, TapTypePerfect},
      {0.2f, TapTypeGreat, TapTypePerfect},   {0.3999f, TapTypeGreat, TapTypePerfect},
      {0.4f, TapTypeGreat, TapTypeGreat},     {0.6f, TapTypeGood, TapTypeGreat},
      {0.9f, TapTypeGood, TapTypeGreat},      {0.9001f, TapTypeGood, TapTypeGood},
      {1.0f, TapTypeGood, TapTypeGood},       {1.0001f, TapTypeMiss, TapTypeGood},
      {1.2f, TapTypeMiss, TapTypeGood},       {1.5f, TapTypeMiss, TapTypeGood},
      {1.5001f, TapTypeMiss, TapTypeMiss},    {nan, TapTypeMiss, TapTypeMiss},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ratio);
    EXPECT_EQ(judgeRatio(c.ratio, kPracticeWindows), c.practice);
    EXPECT_EQ(judgeRatio(c.ratio, kMagicWindows), c.magic);
  }
}

TEST(PlayerRulesTest, WindowsThatCannotDivide) {
  EXPECT_FLOAT_EQ(practiceRatio(0.1f, 0.5f), 0.2f);
  EXPECT_EQ(practiceRatio(0.0f, 0.0f), kNoWindowRatio);
  EXPECT_EQ(practiceRatio(0.0f, -1.0f), kNoWindowRatio);
  EXPECT_EQ(judgeRatio(kNoWindowRatio, kPracticeWindows), TapTypeMiss);

  // Magic: the pre-detect time, else one quarter note at the note's tempo
  // (0.5 s for a half note of 1.0 s), else a Miss.
  SongBook half;
  half.duration = 512;
  half.durationTime = 1.0f;
  half.preDetectTime = 1.0f;
  EXPECT_EQ(magicJudgement(0.5f, half), TapTypeGreat);  // 0.5 of 1.0 s
  half.preDetectTime = 0;
  EXPECT_EQ(magicJudgement(0.5f, half), TapTypeGood);  // 1.0 of 0.5 s
  SongBook empty;
  EXPECT_EQ(magicJudgement(0.0f, empty), TapTypeMiss);
  empty.duration = 256;  // a length without seconds
  EXPECT_EQ(magicJudgement(0.0f, empty), TapTypeMiss);
}

TEST(PlayerRulesTest, NotesStartTogether) {
  struct Case {
    float first;
    float later;
    bool chord;  // practice: under 0.025 s
    bool magic;  // magic: at most 0.016 s, the float difference in double
  };
  const Case cases[] = {
      {1.0f, 1.0f, true, true},    {1.0f, 1.010f, true, true},  {1.0f, 1.020f, true, false},
      {1.0f, 1.030f, false, false}, {0.0f, 0.016f, true, false}, {0.0f, 0.0159f, true, true},
      {0.0f, 0.0249f, true, false}, {0.0f, 0.0251f, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first << " and " << c.later);
    SongBook a;
    SongBook b;
    a.startTime = c.first;
    b.startTime = c.later;
    EXPECT_EQ(startsWithinChord(a, b), c.chord);
    EXPECT_EQ(startsWithinMagicChord(a, b), c.magic);
  }
}

TEST(PlayerRulesTest, ProgressStaysWithinTheSpan) {
  EXPECT_FLOAT_EQ(clampedProgress(1.0f, 4.0f), 0.25f);
  EXPECT_EQ(clampedProgress(5.0f, 4.0f), 1.0f);
  EXPECT_EQ(clampedProgress(-1.0f, 4.0f), 0.0f);
  EXPECT_EQ(clampedProgress(1.0f, 0.0f), 0.0f);
}

}  // namespace
