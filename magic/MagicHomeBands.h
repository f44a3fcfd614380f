#pragma once

#include <array>

#include "engine/base/Geometry.h"

// Where the magic home's free play lies: the height between the edge insets
// is cut into 22 bands counted from the bottom, band t sounding string
// 20 - t and the top two bands (and anything above) string 0; a slanted line
// through (2W/3, 0) and (W/4, H) stands for the bridges, and a touch left of
// it plays the string pressed. Pure rules of the screen, the inset and the
// tuning.

constexpr int kMagicHomeStringCount = 21;
constexpr int kMagicHomeBandCount = 22;

// The string under height y. Band 0 also takes everything below it, down
// into the bottom inset and past it (string 20).
int magicHomeStringAt(float y, float height, float edge);
// Left of (below) the bridge line.
bool magicHomeIsPressed(const engine::Vec2& point, const engine::Size& screen);

// The per-string tuning of free play: the semitone-table entry of each open
// string and the semitones a press adds.
struct MagicHomeTuning {
  std::array<int, kMagicHomeStringCount> pitchIndex{};
  std::array<int, kMagicHomeStringCount> pressStep{};
};
// The tables for one of the host's tunings; a value outside 0-9 tunes as 0.
MagicHomeTuning magicHomeTuningFor(int tuning);
// The pitch ratio a strike plays on a string of those tables.
float magicHomePitchRatio(const MagicHomeTuning& tuning, int string, bool pressed);
