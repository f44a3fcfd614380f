/*
 * Defines the shared geometry constants and the arithmetic of vectors, rectangles and 2D affine
 * transforms. Transforms combine through concat and are undone by invert.
 */
#include "engine/base/Geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

const Vec2 Vec2::ZERO{0, 0};
const Vec2 Vec2::ANCHOR_MIDDLE{0.5f, 0.5f};
const Size Size::ZERO{0, 0};
const Rect Rect::ZERO{0, 0, 0, 0};
const Color3B Color3B::WHITE{255, 255, 255};
const Color3B Color3B::BLACK{0, 0, 0};
const Color3B Color3B::GRAY{166, 166, 166};
const Color3B Color3B::RED{255, 0, 0};
const Color3B Color3B::GREEN{0, 255, 0};
const Color3B Color3B::YELLOW{255, 255, 0};
const Color4B Color4B::WHITE{255, 255, 255, 255};
const Color4B Color4B::BLACK{0, 0, 0, 255};

float Vec2::length() const { return std::sqrt(x * x + y * y); }

// A rectangle of zero size still counts by its position: {10, 10, 5, 5} joined with ZERO gives {0,
// 0, 15, 15}.
Rect Rect::unionWithRect(const Rect& r) const {
  const float minX = std::min(getMinX(), r.getMinX());
  const float minY = std::min(getMinY(), r.getMinY());
  const float maxX = std::max(getMaxX(), r.getMaxX());
  const float maxY = std::max(getMaxY(), r.getMaxY());
  return {minX, minY, maxX - minX, maxY - minY};
}

// Gives the upright box around the four moved corners, since a rotation or flip can make any of
// them the outermost; a rotated rectangle's box can be larger than the rectangle.
Rect Transform2D::apply(const Rect& r) const {
  const Vec2 corners[4] = {
      apply(Vec2{r.getMinX(), r.getMinY()}), apply(Vec2{r.getMaxX(), r.getMinY()}),
      apply(Vec2{r.getMinX(), r.getMaxY()}), apply(Vec2{r.getMaxX(), r.getMaxY()})};
  float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
  for (const Vec2& p : corners) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  return {minX, minY, maxX - minX, maxY - minY};
}

// This transform acts first, then `o`: a move by 3 followed by a doubling gives tx = 6.
Transform2D Transform2D::concat(const Transform2D& o) const {
  Transform2D t;
  t.a = o.a * a + o.c * b;
  t.b = o.b * a + o.d * b;
  t.c = o.a * c + o.c * d;
  t.d = o.b * c + o.d * d;
  t.tx = o.a * tx + o.c * ty + o.tx;
  t.ty = o.b * tx + o.d * ty + o.ty;
  return t;
}

Transform2D Transform2D::invert() const {
  const float det = a * d - b * c;
  Transform2D t;
  // Without an inverse the matrix part is zero and the offsets are minus infinity, so finite
  // points land at minus infinity. The finite test also catches NaN, which the comparison with 0
  // misses.
  if (det == 0 || !std::isfinite(det)) {
    const float inf = std::numeric_limits<float>::infinity();
    t.a = t.b = t.c = t.d = 0;
    t.tx = t.ty = -inf;
    return t;
  }
  const float inv = 1.0f / det;
  t.a = d * inv;
  t.b = -b * inv;
  t.c = -c * inv;
  t.d = a * inv;
  // For a scale of 2 and a move of 6, det is 4 and tx becomes -3: 5 maps to 16, and 16 * 0.5 - 3
  // is 5 again.
  t.tx = (c * ty - d * tx) * inv;
  t.ty = (b * tx - a * ty) * inv;
  return t;
}

}  // namespace engine
