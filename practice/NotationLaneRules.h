#pragma once

#include "music/SongTypes.h"

// The note lane's arithmetic as data and small pure functions: where a note
// stands at a time, how a judgement scores and heals, so that each rule can
// be checked case by case without a lane.

// The judge line, as a share of the lane's width.
constexpr float kJudgeLineShare = 0.83333f;
// Lane units per unit of written length (1/256 quarter): 160 per quarter.
constexpr float kLaneUnitsPerUnit = 640.0f / 1024.0f;
// A note gets its sprite this many judging windows before the judge line,
// plus one player tick.
constexpr float kSpawnWindows = 5.0f;
constexpr float kSpawnTickSeconds = 0.016f;
// Notes that start closer than this sound together (chords, held shakes).
constexpr float kSameStartSeconds = 0.016f;
// A challenge sprite leaves this far past the right edge.
constexpr float kChallengeExitPast = 72.0f;
// Seeking keeps sprites between -10 and the limit; it re-creates notes from
// x = 0 up to this share of the width.
constexpr float kSeekKeepLeft = -10.0f;
constexpr float kSeekPracticeLimitPast = 36.0f;
constexpr float kSeekRebuildShare = 0.66666f;
// A step back of this much or less is a forward seek.
constexpr float kBackwardSeekSeconds = -0.16f;
// Rows run downward from this far below the lane's top edge.
constexpr float kTopRowInset = 100.0f;
// One quarter at tempo 120: the scale a lane uses before a note gives one.
constexpr float kFallbackSecondsPerUnit = 0.5f / 256.0f;
// The longest decoration one note gets, in lane widths.
constexpr double kMaxDecorationWidths = 64.0;

// Seconds per unit of written length that a note implies, or 0 when it
// implies none (not a positive finite number).
float secondsPerUnitOf(float seconds, float units);

// The lane units one unit of written length spans per second at this scale.
inline float laneUnitsPerSecond(float secondsPerUnit) { return kLaneUnitsPerUnit / secondsPerUnit; }

// x of a note starting at start, at lane time t, with lead-in preTime, on a
// lane of width w.
float laneX(float w, float start, float t, float preTime, float secondsPerUnit);

// Width, in units, of one sixth of a lane of width w: the judging window the
// player gives every note (computed in double, stored as a float).
float preDetectBeatFor(float w);

// Lead-in seconds: the time to cross half a lane of width w.
float preTimeFor(float w, float secondsPerUnit);

// Points of one counted judgement (a shielded one counts as Perfect). combo
// is the run after the judgement; the combo bonus multiplies in single
// precision and truncates toward zero.
int judgementPoints(TapType counted, int comboAfter, bool bonusOn, float bonusRatio);
