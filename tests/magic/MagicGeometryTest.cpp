// Where the magic instrument's touches land: the swipe capsule, the travel
// along a run, the string bands and the two diagonals, the painting's scale
// and the pulses of a struck shake.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "magic/MagicGeometry.h"
#include "magic/MagicPaintedSurface.h"
#include "magic/MagicTanvelLayer.h"

namespace {

using engine::Size;
using engine::Vec2;

// Feeds the instrument's geometry functions tables of points and lengths and compares the one
// number or verdict each returns; no scene runs and no state passes from row to row. For the band
// functions the top line lies 100 plus the inset below the screen's upper edge, which is where
// 1180 and 1140 come from. The remaining height is shared out evenly, and band numbers grow
// downward.
const Size kScreen{720, 1280};

TEST(MagicGeometryTest, SwipeCapsuleIsStrictAndCoversBothEnds) {
  const Vec2 a{100, 100};
  const Vec2 b{300, 100};
  struct Case {
    const char* why;
    Vec2 p, from, to;
    bool inside;
  };
  // With a radius of 55, a point 54 off the axis is inside and one at exactly 55 is not. The
  // slanted miss moves 42.43 in both x and y, which is 42.43 x 1.414 = 60 from the line.
  const Case cases[] = {
      {"beside the middle", {200, 154}, a, b, true},
      {"on the long rim", {200, 155}, a, b, false},
      {"below the middle", {200, 46}, a, b, true},
      {"in the end cap past b", {354, 100}, a, b, true},
      {"on the end cap's rim", {355, 100}, a, b, false},
      {"in the cap before a", {46, 100}, a, b, true},
      {"on the cap's rim before a", {45, 100}, a, b, false},
      {"outside the corner: 40, 40 from b is 56.6 away", {340, 140}, a, b, false},
      {"at a itself", a, a, b, true},
      {"the segment reversed changes nothing", {200, 154}, b, a, true},
      {"a slanted run: on its axis", {150, 150}, {100, 100}, {200, 200}, true},
      {"a slanted run: 60 off its axis", {150 + 42.43f, 150 - 42.43f}, {100, 100}, {200, 200}, false},
      {"no length: the circle round the tip", {154, 100}, a, a, true},
      {"no length: its rim", {155, 100}, a, a, false},
      {"no length: far away", {400, 400}, a, a, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isPointInRoundedRectangle(c.p, c.from, c.to, 55), c.inside) << c.why;
  }
}

TEST(MagicGeometryTest, TravelAlongARunIsSignedAndZeroWithoutDirection) {
  const Vec2 first{360, 1000};
  const Vec2 last{360, 400};  // a run downward
  struct Case {
    const char* why;
    Vec2 a, b, c, d;
    float travel;
  };
  // The travel is the step from c to d projected on the direction from a to b: for the 3-4-5 run,
  // (6 x 3 + 8 x 4) / 5 = 10. Dividing by the run's length makes a longer run change nothing, and
  // it is why a run of no length needs its own answer of 0.
  const Case cases[] = {
      {"81 units toward the last tip", first, last, {380, 900}, {380, 819}, 81},
      {"the same, the other way", first, last, {380, 819}, {380, 900}, -81},
      {"across the run", first, last, {300, 700}, {420, 700}, 0},
      {"a longer run gives the same travel", first, {360, -2000}, {380, 900}, {380, 819}, 81},
      {"diagonal: 3-4-5", {0, 0}, {3, 4}, {0, 0}, {6, 8}, 10},
      {"a single tip has no direction", first, first, {380, 900}, {380, 700}, 0},
      {"nor has a hair's breadth", first, {360, 1000.0000001f}, {380, 900}, {380, 700}, 0},
  };
  for (const Case& c : cases) {
    const float travel = calculateSignedProjectionLength(c.a, c.b, c.c, c.d);
    EXPECT_FALSE(std::isnan(travel)) << c.why;
    EXPECT_NEAR(travel, c.travel, 1e-3f) << c.why;
  }
}

TEST(MagicGeometryTest, BandStrikesNeedTheLineWithinAThirdAndTheRightOfTheDiagonal) {
  // 16 bands without an inset: 73.75 apart, band 0 at 1180, band 15 at 73.75.
  const float h = magicBandHeight(kScreen, 0, 16);
  ASSERT_FLOAT_EQ(h, 73.75f);
  const float third = h / 3;  // 24.583
  struct Case {
    const char* why;
    Vec2 p;
    int band;
  };
  // A line is struck up to a third of the band height to either side, so the middle third between
  // two lines belongs to neither. The left limit slants from 480 at the bottom to 180 at band 0:
  // at y 73.75 it is 480 - 73.75 x 300 / 1180 = 461.25, and a point on the limit still strikes.
  const Case cases[] = {
      {"on band 0 at the diagonal, W/4", {180, 1180}, 0},
      {"just left of it", {179.9f, 1180}, -1},
      {"inside a third below band 0", {600, 1180 - 24.5f}, 0},
      {"past a third below band 0", {600, 1180 - 24.7f}, -1},
      {"exactly halfway between bands 0 and 1", {600, 1180 - h / 2}, -1},
      {"inside a third above band 1", {600, 1180 - h + third - 0.2f}, 1},
      {"band 15 from 461.25 rightward", {461.25f, 73.75f}, 15},
      {"band 15 a bit further left", {461, 73.75f}, -1},
      {"above the top band", {600, 1260}, -1},
      {"below the lowest band", {600, 10}, -1},
      {"the right edge", {720, 1180 - 5 * h}, 5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(magicBandAtPoint(c.p, kScreen, 0, h, 16), c.band) << c.why;
  }

  // With an inset of 40 the top band sits at 1140 and still starts at W/4;
  // 21 bands of (1280 - 180) / 21.
  const float h21 = magicBandHeight(kScreen, 40, 21);
  EXPECT_FLOAT_EQ(magicBandY(kScreen, 40, h21, 0), 1140);
  EXPECT_EQ(magicBandAtPoint({180, 1140}, kScreen, 40, h21, 21), 0);
  EXPECT_EQ(magicBandAtPoint({179, 1140}, kScreen, 40, h21, 21), -1);

  // Degenerate layouts strike nothing.
  EXPECT_EQ(magicBandHeight(kScreen, 0, 0), 0);
  // With no height or no bands there is no line to be near, so the answer is the same -1 as for a
  // miss.
  EXPECT_EQ(magicBandAtPoint({600, 1180}, kScreen, 0, 0, 16), -1);
  EXPECT_EQ(magicBandAtPoint({600, 1180}, kScreen, 0, h, 0), -1);
  EXPECT_EQ(magicBandAtPoint({600, 1180}, kScreen, 0, h, -3), -1);
}

TEST(MagicGeometryTest, TheDiagonalsRunBetweenTheirEnds) {
  struct Case {
    const char* why;
    float edge, y, tipX, strikeX;
  };
  // The tip line starts at the inset, so it is still at 180 at y 40. The strike line starts at the
  // very bottom of the screen, so by y 40 it has already moved about 10.5 to the left.
  const Case cases[] = {
      {"bottom, no inset", 0, 0, 180, 480},
      {"top band, no inset", 0, 1180, 540, 180},
      {"bottom edge with an inset of 40", 40, 40, 180, 480 - 40 * 300.0f / 1140},
      {"top band with an inset of 40", 40, 1140, 540, 180},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(magicTipDiagonalX(kScreen, c.edge, c.y), c.tipX, 1e-3f) << c.why;
    EXPECT_NEAR(magicStrikeDiagonalX(kScreen, c.edge, c.y), c.strikeX, 1e-3f) << c.why;
  }
  // A screen too short for the bands gives a plain answer, no division by 0.
  EXPECT_FALSE(std::isnan(magicTipDiagonalX({720, 100}, 0, 50)));
  // At a height of 100 the top band falls onto y 0, which leaves the slope a rise of 0.
  EXPECT_FALSE(std::isnan(magicStrikeDiagonalX({720, 100}, 0, 50)));
}

TEST(MagicGeometryTest, PaintingCoversTheScreenAndIsNeverShrunk) {
  // The larger side ratio wins, here 1280 / 900 = 1.4222 over 720 / 600 = 1.2, with 1 as the
  // floor. A picture without a size gets 1 as well.
  EXPECT_NEAR(magicPaintingScale({600, 900}, kScreen), 1.4222f, 1e-4f);
  EXPECT_FLOAT_EQ(magicPaintingScale({1536, 1024}, kScreen), 1.25f);
  EXPECT_FLOAT_EQ(magicPaintingScale({2000, 2000}, kScreen), 1.0f);
  EXPECT_FLOAT_EQ(magicPaintingScale({0, 0}, kScreen), 1.0f);
}

TEST(MagicGeometryTest, ShakePulsesFollowTheLengthAndStayInRange) {
  struct Case {
    double seconds;
    int pulses;
  };
  // The count is floor((seconds - 0.1) / 0.12), so 0.2 s leaves 0.83 of a pulse and gives 0. Huge
  // lengths and NaN have to be caught before the conversion, because turning such a double into an
  // int is undefined in C++.
  const Case cases[] = {
      {0.5, 3},  // floor(0.4 / 0.12)
      {1.0, 7},
      {0.25, 1},
      {0.2, 0},
      {0.0, 0},
      {-5, 0},
      {1e12, INT_MAX},
      {std::numeric_limits<double>::infinity(), INT_MAX},
      {std::numeric_limits<double>::quiet_NaN(), INT_MAX},
  };
  for (const Case& c : cases) EXPECT_EQ(magicShakePulseCount(c.seconds), c.pulses) << c.seconds;
}

}  // namespace
