#pragma once

#include <string>

#include "engine/base/Geometry.h"

// Picture names of the note sprites.
namespace notationLane {
constexpr const char* kHorizonBubble = "bg_bubble_horizon.9.png";
constexpr const char* kVerticalBubble = "bg_bubble_vertical.9.png";
constexpr const char* kChordDot = "songs_mark_dot.png";
constexpr const char* kShakeMark = "songs_mark_shake.png";
constexpr const char* kShakeDot = "songs_mark_dot2.png";
constexpr const char* kGlideLine = "songs_mark_line.png";
}  // namespace notationLane

// Measurements the lane's note sprites share between building a sprite and
// consuming a held shake bar.
namespace notationLane {

// A picture's natural size through the texture cache; 0 x 0 when it does
// not load, so that layouts reading it count 0.
engine::Size pictureSize(const std::string& picture);

// ceil(length / spacing x share) decorations, at least `least`, for a
// length capped at maxLength: none when the spacing is 0 or less (a picture
// that did not load), and never more than the capped length can show.
int decorationCount(double length, double spacing, double share, int least, double maxLength);

// The natural sizes of the pictures every note sprite is built from, read
// once per lane so that a frame that only moves notes asks the cache nothing.
struct LanePictures {
  engine::Size horizonBubble;
  engine::Size verticalBubble;
  engine::Size chordDot;
  engine::Size shakeMark;
  engine::Size shakeDot;
  engine::Size glideLine;
  static LanePictures load();
};

// The bar's widths for a finger-shake note of this written length on a lane
// of this width.
struct ShakeBarMetrics {
  float markWidth = 0;   // sw
  float markHeight = 0;  // sh
  float dotWidth = 0;    // dw
  float inset = 0;       // q
  float minWidth = 0;    // minW
  float fullWidth = 0;   // full, capped at 64 lane widths
  int dotCount = 0;      // k
};
ShakeBarMetrics shakeBarMetrics(const LanePictures& pictures, float durationUnits, float laneWidth);

}  // namespace notationLane
