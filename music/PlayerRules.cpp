/*
 * Turns timing errors into judgements and answers the players' small questions about notes,
 * keeping no state. Practice and magic judgements both end in judgeRatio, each with its own table,
 * once the error is divided by the note's window.
 */
#include "music/PlayerRules.h"

#include <cmath>

#include "music/SongBook.h"

TapType judgeRatio(float ratio, const JudgementWindows& windows) {
  const double r = ratio;
  // Rows must run from tightest to widest, since the first match wins. The float 0.2f widens to
  // slightly above 0.2, so in the practice table it is Great, not Perfect.
  for (const JudgementWindow& window : windows) {
    if (r <= window.maxRatio) return window.type;
  }
  return TapTypeMiss;
}

float practiceRatio(float error, float window) { return window > 0 ? error / window : kNoWindowRatio; }

TapType magicJudgement(float error, const SongBook& note) {
  float window = note.preDetectTime;
  if (!(window > 0)) window = note.durationTime / note.duration * kQuarterUnits;
  // A note of length 0 can make the division above give infinity or not a number; both end here.
  if (!std::isfinite(window) || !(window > 0)) return TapTypeMiss;
  return judgeRatio(error / window, kMagicWindows);
}

float clampedProgress(float elapsed, float span) {
  if (!(span > 0)) return 0;
  const float fraction = elapsed / span;
  if (!(fraction > 0)) return 0;
  return fraction < 1 ? fraction : 1;
}

bool startsWithinChord(const SongBook& first, const SongBook& later) {
  return std::fabs(static_cast<double>(later.startTime - first.startTime)) < kChordSpreadSeconds;
}

bool startsWithinMagicChord(const SongBook& first, const SongBook& later) {
  // No absolute value is taken: a note that starts before first also counts.
  return static_cast<double>(later.startTime - first.startTime) <= kMagicChordSpreadSeconds;
}

bool isRest(const SongBook& note) { return note.note == 0; }

bool isAccompaniment(const SongBook& note) { return note.voiceTrack == 1; }

bool isFingerShake(const SongBook& note) { return note.skill == technique::kFingerShake; }

bool isRunTechnique(const std::string& skill) {
  return skill == technique::kGlissando || isFlowerTechnique(skill);
}

bool isFlowerTechnique(const std::string& skill) {
  return skill == technique::kFlowerMeans || skill == technique::kFlowerFront;
}
