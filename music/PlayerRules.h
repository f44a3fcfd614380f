#pragma once

#include <array>
#include <string>

#include "music/SongTypes.h"

class SongBook;

// The timing and judgement rules of the practice and magic players as data,
// with the small arithmetic they share as pure functions, so that each rule
// can be checked case by case without a clock.

// Both players tick on a fixed interval of their own, outside any scene.
constexpr float kPlayerTickSeconds = 0.016f;
// A segment ends this long after the end of its last note.
constexpr float kSegmentTailSeconds = 0.016f;
// Practice player: notes sound together when their starts differ by less.
constexpr double kChordSpreadSeconds = 0.025;
// Magic player: a later note at most this long after another sounds with it.
constexpr double kMagicChordSpreadSeconds = 0.016;
// Challenge: a melody note stays open this many windows after its start (a
// finger shake one window after its end); a list that ends in rests ends as
// late after its last rest.
constexpr float kChallengeLateWindows = 1.2f;
// A note without a judging window is always judged a Miss through this ratio.
constexpr float kNoWindowRatio = 1.2f;
// Magic player: a note is taken this long before its start.
constexpr double kMagicDueAheadSeconds = 0.016;
// Magic player: the segment ends this long after the last note's end.
constexpr float kMagicEndDelaySeconds = 1.0f;
// Written lengths are counted in 1/256 of a quarter note.
constexpr float kQuarterUnits = 256.0f;

// One row of a judgement table: the best result whose ratio bound holds.
struct JudgementWindow {
  TapType type;
  double maxRatio;  // inclusive; compared in double precision
};
using JudgementWindows = std::array<JudgementWindow, 3>;

constexpr JudgementWindows kPracticeWindows = {{
    {TapTypePerfect, 0.2},
    {TapTypeGreat, 0.6},
    {TapTypeGood, 1.0},
}};
// The magic play is more forgiving: its taps land on moving glows.
constexpr JudgementWindows kMagicWindows = {{
    {TapTypePerfect, 0.4},
    {TapTypeGreat, 0.9},
    {TapTypeGood, 1.5},
}};

// The first row whose bound the ratio stays within; Miss past the last row
// and for a ratio that is not a number.
TapType judgeRatio(float ratio, const JudgementWindows& windows);

// Practice and challenge: timing error over the note's window, or the
// no-window ratio when the window is not above 0.
float practiceRatio(float error, float window);

// Magic: the window is the note's pre-detect time, else one quarter note at
// the note's own tempo; a window that is still not a positive number (a
// note of no length) makes the tap a Miss.
TapType magicJudgement(float error, const SongBook& note);

// Share of a span that the clock has covered, kept within 0 and 1; 0 for a
// span that is not above 0 (an empty segment).
float clampedProgress(float elapsed, float span);

// Whether `later` starts together with `first` for the practice player
// (differences under 0.025 s) or for the magic player (at most 0.016 s,
// the single-precision difference compared in double precision).
bool startsWithinChord(const SongBook& first, const SongBook& later);
bool startsWithinMagicChord(const SongBook& first, const SongBook& later);

// The technique texts the players test.
namespace technique {
constexpr const char* kFingerShake = "Finger shake";
constexpr const char* kGlissando = "SKILL_GLISSANDO";
constexpr const char* kFlowerMeans = "Flower means";
constexpr const char* kFlowerFront = "Flower front";
constexpr const char* kPhaseStart = "start";
constexpr const char* kPhaseMiddle = "middle";
constexpr const char* kPhaseStop = "stop";
}  // namespace technique

bool isRest(const SongBook& note);
// Notes of a later part of the file; the first part is the melody.
bool isAccompaniment(const SongBook& note);
bool isFingerShake(const SongBook& note);
// A glissando, slur or flower run, which is played with one movement.
bool isRunTechnique(const std::string& skill);
// Only the two flower ornaments must be hit string by string in order.
bool isFlowerTechnique(const std::string& skill);
