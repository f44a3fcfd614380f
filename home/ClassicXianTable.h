#pragma once

#include <array>

#include "app/VoiceRamps.h"
#include "engine/base/Geometry.h"

// The left limit of a string's playable area and the x of its bridge.
struct XianSpan {
  float pressLeftX;
  float bridgeX;
};

// Where the classic instrument's strings lie and how they are tuned right now.
// The tables belong to the process, not to one home: a classic home built
// later starts from what the last one left (bridges already shifted, lines
// already rescaled, tuned for the last tuning applied). y values are measured
// downward from the top edge; a string line lies at engine y = H - xianY.
class ClassicXianTable {
 public:
  using FloatPerXian = std::array<float, kTanvelStringCount>;
  using IntPerXian = std::array<int, kTanvelStringCount>;

  // The tables as the instrument was drawn for a 640 x 1280 screen.
  static constexpr FloatPerXian kInitialXianY = {58,  116, 174, 231, 291, 350, 408, 464, 523, 582, 639,
                                                 698, 756, 813, 872, 929, 986, 1045, 1103, 1162, 1220};
  static constexpr std::array<XianSpan, kTanvelStringCount> kInitialXianSpan = {{
      {15, 213},  {16, 226},  {16, 239},  {19, 253},  {20, 265},  {24, 279},  {33, 291},
      {40, 304},  {49, 317},  {61, 329},  {75, 341},  {91, 354},  {103, 367}, {114, 380},
      {124, 392}, {130, 404}, {137, 421}, {141, 434}, {145, 447}, {146, 459}, {146, 471},
  }};
  static constexpr FloatPerXian kXianLeftEndX = {10,  11,  13,  16,  23,  29,  36,  45,  57,  69, 83,
                                                 101, 115, 126, 136, 146, 152, 155, 160, 164, 164};
  // The table is unshifted while string 0's bridge still stands here.
  static constexpr float kUnshiftedBridgeX = 213;
  static constexpr float kDrawnWidth = 640;
  static constexpr float kSparkReferenceWidth = 720;
  // The rescale applies only while string 0 still lies this near the top.
  static constexpr float kRescaleMaxFirstY = 60;
  // The pluck side ends this far before the right edge.
  static constexpr float kPluckRightMargin = 30;
  // The answer of whichXianContainPoint at or below the bottom edge.
  static constexpr int kBelowLastXian = kTanvelStringCount;

  static ClassicXianTable& shared();
  // Back to the tables of a fresh process.
  static void resetForTests();

  // Moves every bridge by (W - 640) / 2, once per process: later calls see
  // string 0's bridge moved and leave the table alone.
  void shiftBridgesOnce(float screenWidth);
  // Squeezes the lines into the screen between the top and bottom insets, once
  // per process and only for an inset above 0.
  void rescaleOnce(float edgeInset, float designHeight);
  // The tuning's sample entries and press steps for all 21 strings.
  void tune(int tuning);

  float openRatio(int xian) const;
  float pressedRatio(int xian) const;
  // Engine y of the string line.
  float lineY(int xian, float designHeight) const;
  float sparkX(int xian, float screenWidth) const;

  // Hit tests on a point in view coordinates (origin top-left, y down); -1
  // for no string. The pluck side is right of the bridge, the press side
  // between the left limit and the bridge.
  int whichXianToTap(const engine::Vec2& point, float screenWidth, float designHeight) const;
  int whichXianIsOn(const engine::Vec2& point, float designHeight) const;
  // The whole playable area; kBelowLastXian at or below the bottom edge.
  int whichXianContainPoint(const engine::Vec2& point, float screenWidth, float designHeight) const;

  FloatPerXian xianY = kInitialXianY;
  std::array<XianSpan, kTanvelStringCount> xianSpan = kInitialXianSpan;
  IntPerXian xianSampleIndex;
  IntPerXian xianPressSteps;

 private:
  ClassicXianTable();
  // Engine-y bounds of string i's band: (lower, upper].
  float bandTop(int xian, float designHeight) const;
  float bandBottom(int xian, float designHeight) const;

  bool rescaled_ = false;
};
