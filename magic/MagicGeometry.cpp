/*
 * Computes the layout and hit tests of the magic instrument from the screen size and edge inset
 * alone, holding no state. Band lines and the two diagonals come first, and the strike test
 * combines them; the last two functions serve sweeps along a segment. Degenerate sizes and
 * segments get fixed answers instead of a division by zero.
 */
#include "magic/MagicGeometry.h"

#include <cmath>

namespace {

// Below this a segment has no usable direction.
constexpr float kNoLength = 1e-6f;

}  // namespace

float magicBandHeight(const engine::Size& screen, float edge, int stringCount) {
  if (stringCount <= 0) return 0.0f;
  return (screen.height - 2 * edge - kMagicTopBand) / static_cast<float>(stringCount);
}

float magicBandY(const engine::Size& screen, float edge, float bandHeight, int band) {
  return screen.height - edge - kMagicTopBand - bandHeight * static_cast<float>(band);
}

float magicTipDiagonalX(const engine::Size& screen, float edge, float y) {
  const float span = screen.height - kMagicTopBand - 2 * edge;
  if (!(span > 0)) return screen.width / 4;
  return screen.width / 4 + (screen.width / 2) * (y - edge) / span;
}

float magicStrikeDiagonalX(const engine::Size& screen, float edge, float y) {
  const float span = screen.height - kMagicTopBand - edge;
  if (!(span > 0)) return screen.width * 2 / 3;
  // The run of 5/12 W is 2/3 W less 1/4 W, so x reaches W/4 when y equals span.
  return screen.width * 2 / 3 - y * (screen.width * 5 / 12) / span;
}

int magicBandAtPoint(const engine::Vec2& p, const engine::Size& screen, float edge, float bandHeight,
                     int stringCount) {
  for (int band = 0; band < stringCount; ++band) {
    const float y = magicBandY(screen, edge, bandHeight, band);
    // With a band height of 30 a touch counts within 10 of a line, which leaves a dead gap of 10
    // between neighbours. The diagonal is taken at the band's line, not at the touch's own height.
    if (std::fabs(y - p.y) < bandHeight / 3 && p.x >= magicStrikeDiagonalX(screen, edge, y)) return band;
  }
  return -1;
}

float calculateSignedProjectionLength(const engine::Vec2& a, const engine::Vec2& b, const engine::Vec2& c,
                                      const engine::Vec2& d) {
  const engine::Vec2 direction = b - a;
  const float length = direction.length();
  if (!(length >= kNoLength)) return 0.0f;
  // The sign tells the direction: along (0,0) to (10,0), a move from (2,5) to (5,9) gives 3, and
  // the reverse move gives -3.
  return direction.dot(d - c) / length;
}

bool isPointInRoundedRectangle(const engine::Vec2& p, const engine::Vec2& a, const engine::Vec2& b, float radius) {
  if (p.distance(a) < radius || p.distance(b) < radius) return true;
  const engine::Vec2 direction = b - a;
  const float length = direction.length();
  if (!(length >= kNoLength)) return false;
  const engine::Vec2 u = direction / length;
  const engine::Vec2 fromA = p - a;
  const float t = u.dot(fromA);
  // As u has length 1, the cross product is the distance from the line; the two circles above
  // cover the ends.
  return t > 0 && t < length && std::fabs(u.cross(fromA)) < radius;
}
