#pragma once

#include "engine/base/Geometry.h"

// Where things lie on the magic instrument: its invisible string bands, the
// two diagonals that divide the screen, and the capsule a glissando is swept
// in. Pure functions of the screen, so they can be checked without a scene.

// Bands are laid between the edge insets, less this band at the top.
constexpr float kMagicTopBand = 100.0f;

// Height of one band: (H - 2 edge - 100) / count; 0 for no bands.
float magicBandHeight(const engine::Size& screen, float edge, int stringCount);
// The line of band i: H - edge - 100 - bandHeight i (band 0 at the top).
float magicBandY(const engine::Size& screen, float edge, float bandHeight, int band);

// Tips lie right of this line: W/4 at the bottom edge, 3W/4 at the top band.
float magicTipDiagonalX(const engine::Size& screen, float edge, float y);
// Strikes count right of this line, through (2W/3, 0) and (W/4, H - 100 - edge).
float magicStrikeDiagonalX(const engine::Size& screen, float edge, float y);

// The band a touch strikes: the first band whose line lies closer than a
// third of a band height and whose strike diagonal the point is on or right
// of; -1 for none.
int magicBandAtPoint(const engine::Vec2& p, const engine::Size& screen, float edge, float bandHeight,
                     int stringCount);

// (b - a) . (d - c) / |b - a|: how far c to d goes along a to b. 0 when a and
// b coincide, since there is then no direction.
float calculateSignedProjectionLength(const engine::Vec2& a, const engine::Vec2& b, const engine::Vec2& c,
                                      const engine::Vec2& d);

// Inside the capsule of the given radius around the segment a to b (strictly:
// a point on the rim is outside). With a and b the same, the circle around a.
bool isPointInRoundedRectangle(const engine::Vec2& p, const engine::Vec2& a, const engine::Vec2& b, float radius);
