/*
 * Holds the geometry and tuning of the 21 strings in one shared table and answers which string
 * lies under a point. Bridge shift and line rescale change the geometry in place, and tune refills
 * the pitch entries. The hit tests flip the point's y to engine direction and look for the band
 * that contains it, so they follow each of these changes at once.
 */
#include "home/ClassicXianTable.h"

#include "home/ClassicTuning.h"

// The sample and press arrays have no initial values of their own, so they are filled before
// anyone can read them.
ClassicXianTable::ClassicXianTable() { tune(0); }

ClassicXianTable& ClassicXianTable::shared() {
  static ClassicXianTable table;
  return table;
}

void ClassicXianTable::resetForTests() { shared() = ClassicXianTable(); }

void ClassicXianTable::shiftBridgesOnce(float screenWidth) {
  // Exact comparison works because 213 is stored unchanged until the shift. At width 720 the
  // bridge moves by 40 to 253, and a later call with another width does nothing. The left limits
  // do not move.
  if (xianSpan[0].bridgeX != kUnshiftedBridgeX) return;
  const float shift = (screenWidth - kDrawnWidth) / 2;
  for (XianSpan& span : xianSpan) span.bridgeX += shift;
}

void ClassicXianTable::rescaleOnce(float edgeInset, float designHeight) {
  // The once flag, not only the first-line test: a rescale by an inset of a
  // couple of units leaves string 0 above 60 and would otherwise repeat at
  // every rebuild, walking the strings down the screen.
  if (rescaled_ || !(edgeInset > 0) || xianY[0] > kRescaleMaxFirstY) return;
  // With height 1280 and inset 64 the squeeze is 0.9, so string 0 moves from 58 to 116.2 and
  // string 20 from 1220 to 1162.
  const float squeeze = (designHeight - 2 * edgeInset) / designHeight;
  for (float& y : xianY) y = edgeInset + squeeze * y;
  rescaled_ = true;
}

void ClassicXianTable::tune(int tuning) {
  for (int s = 0; s < kTanvelStringCount; ++s) {
    xianSampleIndex[static_cast<size_t>(s)] = classicSampleIndex(tuning, s);
    xianPressSteps[static_cast<size_t>(s)] = classicPressSteps(tuning, s);
  }
}

float ClassicXianTable::openRatio(int xian) const {
  if (!isXian(xian)) return 1.0f;
  return semitoneRatio(xianSampleIndex[static_cast<size_t>(xian)]);
}

float ClassicXianTable::pressedRatio(int xian) const {
  if (!isXian(xian)) return 1.0f;
  const size_t s = static_cast<size_t>(xian);
  // Adding entries multiplies the ratios: 12 + 2 is two semitones above the recorded pitch.
  return semitoneRatio(xianSampleIndex[s] + xianPressSteps[s]);
}

float ClassicXianTable::lineY(int xian, float designHeight) const {
  if (!isXian(xian)) return 0.0f;
  return designHeight - xianY[static_cast<size_t>(xian)];
}

float ClassicXianTable::sparkX(int xian, float screenWidth) const {
  if (!isXian(xian)) return 0.0f;
  const XianSpan& span = xianSpan[static_cast<size_t>(xian)];
  // Midway between the scaled left limit and the bridge: at width 720, string 0 with its bridge at
  // 253 gives (15 + 253) / 2 = 134.
  return (screenWidth / kSparkReferenceWidth * span.pressLeftX + span.bridgeX) / 2;
}

float ClassicXianTable::bandTop(int xian, float designHeight) const {
  if (xian == 0) return designHeight;
  // Neighbouring bands meet halfway between their lines. At height 1280 with the initial lines,
  // strings 0 and 1 meet at 1280 - (58 + 116) / 2 = 1193.
  return designHeight - (xianY[static_cast<size_t>(xian - 1)] + xianY[static_cast<size_t>(xian)]) / 2;
}

float ClassicXianTable::bandBottom(int xian, float designHeight) const {
  if (xian == kTanvelStringCount - 1) return 0.0f;
  return designHeight - (xianY[static_cast<size_t>(xian)] + xianY[static_cast<size_t>(xian + 1)]) / 2;
}

int ClassicXianTable::whichXianToTap(const engine::Vec2& point, float screenWidth, float designHeight) const {
  const float y = designHeight - point.y;
  for (int s = 0; s < kTanvelStringCount; ++s) {
    // The lower bound is excluded and the upper included, so a point on a shared border, such as
    // 1193, belongs to string 1 alone.
    if (y > bandBottom(s, designHeight) && y <= bandTop(s, designHeight) &&
        point.x > xianSpan[static_cast<size_t>(s)].bridgeX && point.x < screenWidth - kPluckRightMargin) {
      return s;
    }
  }
  return -1;
}

int ClassicXianTable::whichXianIsOn(const engine::Vec2& point, float designHeight) const {
  const float y = designHeight - point.y;
  const int last = kTanvelStringCount - 1;
  for (int s = 0; s < kTanvelStringCount; ++s) {
    // The press side reaches past the top and bottom edges; the last band
    // stops short of its upper bound.
    const bool aboveBottom = s == last || y > bandBottom(s, designHeight);
    const bool belowTop = s == 0 || (s == last ? y < bandTop(s, designHeight) : y <= bandTop(s, designHeight));
    const XianSpan& span = xianSpan[static_cast<size_t>(s)];
    if (aboveBottom && belowTop && point.x > span.pressLeftX && point.x < span.bridgeX) return s;
  }
  return -1;
}

int ClassicXianTable::whichXianContainPoint(const engine::Vec2& point, float screenWidth, float designHeight) const {
  const float y = designHeight - point.y;
  // The edges are settled before the search, so y = 0 gives 21 and never the last string.
  if (y >= designHeight) return -1;
  if (y <= 0) return kBelowLastXian;
  for (int s = 0; s < kTanvelStringCount; ++s) {
    if (y > bandBottom(s, designHeight) && y <= bandTop(s, designHeight) &&
        point.x >= xianSpan[static_cast<size_t>(s)].pressLeftX && point.x < screenWidth - kPluckRightMargin) {
      return s;
    }
  }
  return -1;
}
