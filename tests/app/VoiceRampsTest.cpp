/*
 * Checks the two time curves applied to a voice: the exponential fade of its volume and the cubic
 * bend of its pitch. Both are tested as functions of elapsed time, with no audio playing. For a
 * bend, the coefficient is worked out first from steps and duration and then handed to bendStepAt
 * together with those same values, so the two calls must agree.
 */
#include "app/VoiceRamps.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The level halves every four frames at 60 Hz. After 38 frames it is 2^-9.5, about 0.00138 and
// still audible, and after 39 it is 2^-9.75, about 0.00116 and below the silent level.
TEST(VoiceRampsTest, FadeFromFullVolumeFallsSilentAfterThirtyNineFramesAtSixtyHertz) {
  // Accumulate the elapsed time the way the per-frame step does.
  float elapsed = 0.0f;
  int frames = 0;
  float level = 1.0f;
  while (level > kFadeSilentVolume) {
    elapsed += 1.0f / 60.0f;
    level = fadeLevel(1.0f, elapsed);
    ++frames;
  }
  EXPECT_EQ(frames, 39);
  EXPECT_NEAR(level, 0.00116f, 0.00001f);
  // The continuous curve crosses the silent level after about 0.638 s.
  EXPECT_NEAR(fadeLevel(1.0f, 0.638f), kFadeSilentVolume, 0.00001f);
  // One fifteenth of a second halves any start.
  EXPECT_NEAR(fadeLevel(0.6f, 1.0f / 15.0f), 0.3f, 1e-6f);
}

// One moment of one bend. The pitch column is not compared for Waiting rows, where only the kind
// and a finite pitch are checked.
struct BendCase {
  const char* name;
  int steps;
  float delay;
  float duration;
  float t;
  BendStep::Kind kind;
  float pitch;  // for base 2.0
};

// Halfway through, the cube of 0.5 leaves one eighth of the ratio's excess, so a two-step bend on
// base 2.0 gives about 2.0306 whether rising or falling. With a delay of -0.2 and a duration of
// 0.1, time 0 is already past the end.
TEST(VoiceRampsTest, BendStepsFollowTheCubicCurveAndEndOnTheExactTarget) {
  const BendCase cases[] = {
      {"rise waits out its delay", 2, 0.5f, 0.1f, 0.49f, BendStep::Waiting, 2.0f},
      {"rise starts at the base", 2, 0.5f, 0.1f, 0.5f, BendStep::Gliding, 2.0f},
      {"rise halfway eases in", 2, 0.5f, 0.1f, 0.55f, BendStep::Gliding, 2.0f * (1.0f + 0.12246f / 8.0f)},
      {"rise ends on base x ratio", 2, 0.5f, 0.1f, 0.6f, BendStep::Finished, 2.0f * 1.12246f},
      {"fall starts a ratio up", -2, 0.0f, 0.5f, 0.0f, BendStep::Gliding, 2.0f * 1.12246f},
      {"fall halfway eases out", -2, 0.0f, 0.5f, 0.25f, BendStep::Gliding, 2.0f * (1.0f + 0.12246f / 8.0f)},
      {"fall ends on the base", -2, 0.0f, 0.5f, 0.7f, BendStep::Finished, 2.0f},
      {"zero steps hold the base", 0, 0.0f, 0.2f, 0.1f, BendStep::Gliding, 2.0f},
      {"negative delay runs at once", 3, -0.2f, 0.1f, 0.0f, BendStep::Finished, 2.0f * 1.1892f},
      {"zero duration waits for its delay", 2, 0.2f, 0.0f, 0.19f, BendStep::Waiting, 2.0f},
      {"zero duration ends at its delay", 2, 0.2f, 0.0f, 0.2f, BendStep::Finished, 2.0f * 1.12246f},
      {"negative duration ends at its delay, not before", 2, 0.2f, -1.0f, 0.1f, BendStep::Waiting, 2.0f},
      {"steps beyond the table use its last entry", 15, 0.0f, 0.0f, 0.0f, BendStep::Finished, 2.0f * 0.94387f},
      {"falling beyond the table ends on the base", -15, 0.0f, 0.1f, 0.2f, BendStep::Finished, 2.0f},
  };
  for (const BendCase& c : cases) {
    SCOPED_TRACE(c.name);
    const BendStep step = bendStepAt(2.0f, c.steps, bendCoefficient(c.steps, c.duration), c.delay, c.duration, c.t);
    EXPECT_EQ(step.kind, c.kind);
    if (c.kind == BendStep::Finished) {
      // The end must be exact, with no rounding left over from the curve, while a gliding pitch
      // may differ by 1e-5.
      EXPECT_EQ(step.pitch, c.pitch);
    } else if (c.kind == BendStep::Gliding) {
      EXPECT_NEAR(step.pitch, c.pitch, 1e-5f);
    }
    EXPECT_TRUE(std::isfinite(step.pitch));
  }
}

TEST(VoiceRampsTest, BendCoefficientIsFiniteForEveryDurationAndStep) {
  // Cubing 1e-30 underflows a float to zero, so dividing by that cube would give infinity just as
  // a zero duration would. NAN also fails every ordinary comparison.
  for (float duration : {0.0f, -0.1f, 1e-30f, NAN, 0.1f}) {
    for (int steps : {-1000, -13, -12, 0, 12, 13, 1000}) {
      EXPECT_TRUE(std::isfinite(bendCoefficient(steps, duration))) << duration << " " << steps;
    }
  }
  EXPECT_EQ(clampBendSteps(15), 12);
  EXPECT_EQ(clampBendSteps(-15), -12);
  EXPECT_EQ(clampBendSteps(-3), -3);
}

}  // namespace
