// The classic instrument's process-wide string table: the one-time bridge shift
// and inset rescale, the tuned ratios, and the three hit tests.

#include "home/ClassicXianTable.h"

#include <gtest/gtest.h>

namespace {

class ClassicXianTableTest : public ::testing::Test {
 protected:
  void SetUp() override { ClassicXianTable::resetForTests(); }
  void TearDown() override { ClassicXianTable::resetForTests(); }
  ClassicXianTable& table = ClassicXianTable::shared();
};

TEST_F(ClassicXianTableTest, BridgesShiftOncePerProcessByHalfTheExtraWidth) {
  struct Case {
    float width;
    float bridge0;
    float bridge20;
  };
  const Case cases[] = {{640, 213, 471}, {720, 253, 511}, {590.769f, 188.3845f, 446.3845f}, {960, 373, 631}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    ClassicXianTable::resetForTests();
    table.shiftBridgesOnce(c.width);
    EXPECT_FLOAT_EQ(table.xianSpan[0].bridgeX, c.bridge0);
    EXPECT_FLOAT_EQ(table.xianSpan[20].bridgeX, c.bridge20);
    // A second classic home leaves them where they are; the press sides'
    // left limits never move.
    table.shiftBridgesOnce(c.width);
    EXPECT_FLOAT_EQ(table.xianSpan[0].bridgeX, c.bridge0);
    EXPECT_EQ(table.xianSpan[0].pressLeftX, 15);
  }
  // At 640 the shift is 0, so the table still reads unshifted and a later
  // wide screen does shift it.
  ClassicXianTable::resetForTests();
  table.shiftBridgesOnce(640);
  table.shiftBridgesOnce(720);
  EXPECT_EQ(table.xianSpan[0].bridgeX, 253);
}

TEST_F(ClassicXianTableTest, LinesSqueezeBetweenTheInsetsOnce) {
  table.rescaleOnce(0, 1280);
  EXPECT_EQ(table.xianY, ClassicXianTable::kInitialXianY) << "no inset, no rescale";

  table.rescaleOnce(40, 1280);
  EXPECT_FLOAT_EQ(table.xianY[0], 94.375f);
  EXPECT_FLOAT_EQ(table.xianY[20], 1183.75f);
  table.rescaleOnce(40, 1280);
  EXPECT_FLOAT_EQ(table.xianY[0], 94.375f);

  // An inset so small that string 0 stays above 60 still rescales only once,
  // however often the instrument is rebuilt.
  ClassicXianTable::resetForTests();
  for (int rebuild = 0; rebuild < 5; ++rebuild) table.rescaleOnce(1, 1280);
  EXPECT_FLOAT_EQ(table.xianY[0], 1 + 58 * 1278.0f / 1280);
  EXPECT_FLOAT_EQ(table.xianY[20], 1 + 1220 * 1278.0f / 1280);
}

TEST_F(ClassicXianTableTest, OpenAndPressedRatiosFollowTheTuning) {
  struct Case {
    int tuning;
    int xian;
    float open;
    float pressed;
  };
  const Case cases[] = {
      {0, 5, 1.0f, 1.05946f},      {0, 4, 1.0f, 1.12246f},      {9, 2, 1.05946f, 1.12246f},
      {9, 3, 1.0f, 1.05946f},      {5, 0, 1.05946f, 1.12246f},  {6, 0, 0.94387f, 1.0f},
      {8, 1, 0.94387f, 1.0f},      {3, 0, 1.0f, 1.12246f},      {12, 4, 1.0f, 1.12246f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tuning << "/" << c.xian);
    table.tune(c.tuning);
    EXPECT_NEAR(table.openRatio(c.xian), c.open, 1e-5f);
    EXPECT_NEAR(table.pressedRatio(c.xian), c.pressed, 1e-5f);
  }
  table.tune(9);
  for (int s = 0; s < kTanvelStringCount; ++s) {
    EXPECT_EQ(table.openRatio(s) != 1.0f, s == 2) << "tuning 9 raises string 2 alone";
  }
}

// Points in view coordinates on a 720-wide screen, the bridges shifted by 40:
// string 0's line at y 58 with its bridge at x 253 and its left limit at 15;
// the band between strings 0 and 1 ends at y 87, between 19 and 20 at y 1191.
TEST_F(ClassicXianTableTest, HitTestsFindTheStringUnderAPoint) {
  table.shiftBridgesOnce(720);
  struct Case {
    float x;
    float y;
    int tap;      // pluck side
    int on;       // press side
    int contain;  // whole area
  };
  const Case cases[] = {
      {400, 58, 0, -1, 0},      // right of the bridge
      {100, 58, -1, 0, 0},      // left of it
      {253, 58, -1, -1, 0},     // on the bridge: neither side
      {689.9f, 58, 0, -1, 0},   // just inside the right margin
      {690, 58, -1, -1, -1},    // the right margin: W - 30
      {15, 58, -1, -1, 0},      // the left limit counts only for the whole area
      {10, 58, -1, -1, -1},     // left of the limit
      {400, 87, 1, -1, 1},      // a band boundary belongs to the lower string
      {400, 86.9f, 0, -1, 0},
      {400, 0, 0, -1, -1},      // the top edge
      {100, -20, -1, 0, -1},    // above it only the press side reaches
      {600, 1191, 20, -1, 20},  // string 20's upper bound: not on its press side
      {300, 1191, -1, -1, 20},
      {300, 1190.9f, -1, 19, 19},
      {300, 1279, -1, 20, 20},
      {300, 1280, -1, 20, 21},  // the bottom edge: below the last string
      {600, 1300, -1, -1, 21},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
    EXPECT_EQ(table.whichXianToTap({c.x, c.y}, 720, 1280), c.tap);
    EXPECT_EQ(table.whichXianIsOn({c.x, c.y}, 1280), c.on);
    EXPECT_EQ(table.whichXianContainPoint({c.x, c.y}, 720, 1280), c.contain);
  }
}

TEST_F(ClassicXianTableTest, SparksStartHalfwayBetweenTheScaledLimitAndTheBridge) {
  table.shiftBridgesOnce(720);
  EXPECT_FLOAT_EQ(table.sparkX(0, 720), (15 + 253) / 2.0f);
  EXPECT_FLOAT_EQ(table.sparkX(20, 720), (146 + 511) / 2.0f);
  ClassicXianTable::resetForTests();
  table.shiftBridgesOnce(590.769f);
  EXPECT_FLOAT_EQ(table.sparkX(0, 590.769f), (590.769f / 720 * 15 + 188.3845f) / 2);
  EXPECT_FLOAT_EQ(table.lineY(0, 1280), 1222);
  EXPECT_EQ(table.sparkX(-1, 720), 0);
  EXPECT_EQ(table.lineY(21, 1280), 0);
}

}  // namespace
