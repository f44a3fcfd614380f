/*
 * Maps a touch to a string and to open or pressed, and turns the pair into a pitch ratio. The
 * tuning tables are built once per tuning from the classic rules, then read at a strike, where the
 * press steps are added to the open string's entry before the shared semitone table is looked up.
 */
#include "magic/MagicHomeBands.h"

#include <cmath>

#include "engine/base/Log.h"
#include "home/ClassicTuning.h"
#include "music/TanvelStringsLayer.h"

int magicHomeStringAt(float y, float height, float edge) {
  const float bandHeight = (height - 2 * edge) / kMagicHomeBandCount;
  if (!(bandHeight > 0)) return kMagicHomeStringCount - 1;
  // With height 460 and edge 10 a band is 20 high: y 75 gives 65 / 20, so band 3 and string 17.
  const float band = std::trunc(std::trunc(y - edge) / bandHeight);
  // Below band 0 the count would run past the last string.
  if (!(band > 0)) return kMagicHomeStringCount - 1;
  // The cap comes before the cast, since converting a float too large for an int is undefined.
  const int t = band < kMagicHomeBandCount ? static_cast<int>(band) : kMagicHomeBandCount;
  return t < kMagicHomeStringCount - 1 ? kMagicHomeStringCount - 1 - t : 0;
}

bool magicHomeIsPressed(const engine::Vec2& point, const engine::Size& screen) {
  const float farX = screen.width * 2 / 3;
  const float run = farX - screen.width / 4;
  if (!(run > 0)) return false;
  // On a 1200 by 700 screen farX is 800 and the slope -1.4, so at x 550 a touch below y 350 is
  // pressed.
  const float slope = -screen.height / run;
  return point.y < slope * (point.x - farX);
}

// The same key rules as the classic instrument's: each tuning repeats a
// five-string pattern, and tuning 9 raises string 2 alone.
MagicHomeTuning magicHomeTuningFor(int tuning) {
  MagicHomeTuning tables;
  for (int s = 0; s < kMagicHomeStringCount; ++s) {
    tables.pitchIndex[static_cast<size_t>(s)] = classicSampleIndex(tuning, s);
    tables.pressStep[static_cast<size_t>(s)] = classicPressSteps(tuning, s);
  }
  return tables;
}

float magicHomePitchRatio(const MagicHomeTuning& tuning, int string, bool pressed) {
  if (string < 0 || string >= kMagicHomeStringCount) return 1.0f;
  const size_t s = static_cast<size_t>(string);
  const int index = tuning.pitchIndex[s] + (pressed ? tuning.pressStep[s] : 0);
  const auto& ratios = TanvelStringsLayer::semitoneRatios();
  // The check follows the addition because a press can carry a valid open entry past the table's
  // end.
  if (index < 0 || index >= static_cast<int>(ratios.size())) {
    engine::log("magicHomePitchRatio: entry %d outside the table", index);
    return 1.0f;
  }
  return ratios[static_cast<size_t>(index)];
}
