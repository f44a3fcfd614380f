/*
 * Plain value types for 2D layout and drawing: points, sizes, rectangles, affine transforms and
 * byte colours. Rect combines a Vec2 origin with a Size and works out its far edges on each call,
 * so no stored edge can go stale. Transform2D maps points directly and rectangles through their
 * corners. Equality is exact throughout, with no tolerance for float rounding.
 */
#pragma once

#include <cstdint>

namespace engine {

struct Vec2 {
  float x = 0;
  float y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(float px, float py) : x(px), y(py) {}

  Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
  Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
  Vec2 operator-() const { return {-x, -y}; }
  Vec2 operator*(float s) const { return {x * s, y * s}; }
  Vec2 operator/(float s) const { return {x / s, y / s}; }
  Vec2& operator+=(const Vec2& o) { x += o.x; y += o.y; return *this; }
  Vec2& operator-=(const Vec2& o) { x -= o.x; y -= o.y; return *this; }
  bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }
  bool operator!=(const Vec2& o) const { return !(*this == o); }

  float dot(const Vec2& o) const { return x * o.x + y * o.y; }
  // The z component of the 3D cross product. Its sign gives the turn from this vector to o: (1, 0)
  // with (0, 1) gives 1, the reverse gives -1, and parallel vectors give 0.
  float cross(const Vec2& o) const { return x * o.y - y * o.x; }
  float length() const;
  float distance(const Vec2& o) const { return (*this - o).length(); }

  // Declared only, because Vec2 is still incomplete inside its own body.
  static const Vec2 ZERO;
  static const Vec2 ANCHOR_MIDDLE;
};

struct Size {
  float width = 0;
  float height = 0;
  constexpr Size() = default;
  constexpr Size(float w, float h) : width(w), height(h) {}
  bool operator==(const Size& o) const { return width == o.width && height == o.height; }
  bool operator!=(const Size& o) const { return !(*this == o); }
  bool equals(const Size& o) const { return *this == o; }

  static const Size ZERO;
};

struct Rect {
  Vec2 origin;
  // Not normalised: a width of -5 at x = 0 puts getMaxX() at -5, below getMinX(), and
  // containsPoint is then false for every point.
  Size size;
  constexpr Rect() = default;
  constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
  constexpr Rect(const Vec2& o, const Size& s) : origin(o), size(s) {}

  float getMinX() const { return origin.x; }
  float getMidX() const { return origin.x + size.width * 0.5f; }
  float getMaxX() const { return origin.x + size.width; }
  float getMinY() const { return origin.y; }
  float getMidY() const { return origin.y + size.height * 0.5f; }
  float getMaxY() const { return origin.y + size.height; }

  // Edges count as inside.
  bool containsPoint(const Vec2& p) const {
    return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
  }
  bool intersectsRect(const Rect& r) const {
    // Apart only when one rectangle ends strictly before the other begins, so touching counts: x
    // ranges 0..10 and 10..20 meet, since 10 < 10 is false.
    return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
             r.getMaxY() < getMinY());
  }
  Rect unionWithRect(const Rect& r) const;
  bool equals(const Rect& r) const { return origin == r.origin && size == r.size; }
  bool operator==(const Rect& r) const { return equals(r); }

  static const Rect ZERO;
};

// Affine 2 x 3: x' = a x + c y + tx, y' = b x + d y + ty.
struct Transform2D {
  // The defaults are the identity, and identity() relies on them. With a = d = 2 and tx = 10
  // instead, point (3, 4) maps to (16, 8).
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  Vec2 apply(const Vec2& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  // Bounding rectangle of the four transformed corners.
  Rect apply(const Rect& r) const;
  // this after other: (this.concat(other)).apply(p) == other.apply(this.apply(p)).
  Transform2D concat(const Transform2D& other) const;
  // A singular transform inverts to one that sends every point to (-inf, -inf).
  Transform2D invert() const;

  static Transform2D identity() { return {}; }
};

struct Color3B {
  uint8_t r = 255, g = 255, b = 255;
  constexpr Color3B() = default;
  // An int argument above 255 wraps modulo 256, so 256 arrives as 0; clamp computed channels
  // before passing them.
  constexpr Color3B(uint8_t pr, uint8_t pg, uint8_t pb) : r(pr), g(pg), b(pb) {}
  bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
  bool operator!=(const Color3B& o) const { return !(*this == o); }

  static const Color3B WHITE;
  static const Color3B BLACK;
  static const Color3B GRAY;
  static const Color3B RED;
  static const Color3B GREEN;
  static const Color3B YELLOW;
};

struct Color4B {
  // Starts as black with alpha 0, unlike Color3B, which starts white.
  uint8_t r = 0, g = 0, b = 0, a = 0;
  constexpr Color4B() = default;
  constexpr Color4B(uint8_t pr, uint8_t pg, uint8_t pb, uint8_t pa) : r(pr), g(pg), b(pb), a(pa) {}
  bool operator==(const Color4B& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
  bool operator!=(const Color4B& o) const { return !(*this == o); }

  static const Color4B WHITE;
  static const Color4B BLACK;
};

}  // namespace engine
