#include <algorithm>
#include <cmath>

#include "engine/render/DrawContext.h"
#include "engine/render/NineSliceSprite.h"
#include "engine/render/ProgressSprite.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/scene/ColorLayer.h"

namespace engine {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Pictures at least this many frame pixels large are scaled once and then
// copied: scaling every pixel every frame is what a frame cannot afford.
constexpr double kScaledCacheArea = 128.0 * 128.0;

// Paints src (picture pixels, y down) of surface into dst (the current
// space, y down). The piece's own edges are padded, so slices never bleed
// into their neighbours.
void paintPiece(DrawContext& context, cairo_t* cr, cairo_surface_t* surface, const Rect& src, const Rect& dst,
                float opacity) {
  if (src.size.width <= 0 || src.size.height <= 0 || dst.size.width <= 0 || dst.size.height <= 0) return;
  cairo_save(cr);
  cairo_translate(cr, dst.origin.x, dst.origin.y);
  cairo_scale(cr, dst.size.width / src.size.width, dst.size.height / src.size.height);
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  const double deviceW = m.xx * src.size.width, deviceH = m.yy * src.size.height;
  const bool upright = m.xy == 0 && m.yx == 0 && m.xx > 0 && m.yy > 0;
  if (upright && deviceW * deviceH >= kScaledCacheArea && (std::abs(m.xx - 1) > 1e-3 || std::abs(m.yy - 1) > 1e-3)) {
    // Upright and large: the piece scaled once, placed on whole pixels.
    const int w = static_cast<int>(std::lround(deviceW)), h = static_cast<int>(std::lround(deviceH));
    cairo_surface_t* scaled = context.scaledPiece(surface, src, w, h);
    if (scaled) {
      const double x = std::round(m.x0), y = std::round(m.y0);
      cairo_surface_t* target = cairo_get_target(cr);
      const bool copied = opacity >= 1 && isOpaque(scaled);
      context.beforePaint(copied && x <= 0 && y <= 0 && x + w >= cairo_image_surface_get_width(target) &&
                          y + h >= cairo_image_surface_get_height(target));
      cairo_identity_matrix(cr);
      if (copied) cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
      cairo_set_source_surface(cr, scaled, x, y);
      if (opacity >= 1) {
        cairo_rectangle(cr, x, y, w, h);
        cairo_fill(cr);
      } else {
        // Blending, a surface placed on whole pixels bounds the paint itself.
        cairo_paint_with_alpha(cr, opacity);
      }
      cairo_restore(cr);
      return;
    }
  }
  context.beforePaint(false);
  cairo_surface_t* piece =
      cairo_surface_create_for_rectangle(surface, src.origin.x, src.origin.y, src.size.width, src.size.height);
  cairo_set_source_surface(cr, piece, 0, 0);
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
  cairo_rectangle(cr, 0, 0, src.size.width, src.size.height);
  if (opacity >= 1) {
    cairo_fill(cr);
  } else {
    cairo_clip(cr);
    cairo_paint_with_alpha(cr, opacity);
  }
  cairo_restore(cr);
  cairo_surface_destroy(piece);
}

// Three spans along one side: the caps keep their size, the centre takes
// the rest; caps wider than the box shrink together.
void sliceSpans(float total, float capStart, float capLength, float box, float src[4], float dst[4]) {
  float before = capStart;
  float after = total - capStart - capLength;
  if (after < 0) after = 0;
  if (before + after > box && before + after > 0) {
    const float shrink = box / (before + after);
    before *= shrink;
    after *= shrink;
  }
  src[0] = 0;
  src[1] = capStart;
  src[2] = capStart + capLength;
  src[3] = total;
  dst[0] = 0;
  dst[1] = before;
  dst[2] = box - after;
  dst[3] = box;
}

// From y-up node space to y-down, origin at the top-left corner.
void flipToTopDown(cairo_t* cr, float height) {
  cairo_translate(cr, 0, height);
  cairo_scale(cr, 1, -1);
}

const cairo_user_data_key_t kOpaqueKey{};

}  // namespace

bool isOpaque(cairo_surface_t* surface) { return cairo_surface_get_user_data(surface, &kOpaqueKey) != nullptr; }

void markOpaque(cairo_surface_t* surface, bool opaque) {
  static int mark = 1;
  cairo_surface_set_user_data(surface, &kOpaqueKey, opaque ? &mark : nullptr, nullptr);
}

void paintPictureRect(DrawContext& context, cairo_t* cr, cairo_surface_t* surface, const Rect& rect, const Size& box,
                      float opacity) {
  if (rect.size.width <= 0 || rect.size.height <= 0 || box.width <= 0 || box.height <= 0 || opacity <= 0) return;
  // Only the part of the rectangle that lies on the picture has pixels; the
  // rest stays transparent.
  const float pictureW = static_cast<float>(cairo_image_surface_get_width(surface));
  const float pictureH = static_cast<float>(cairo_image_surface_get_height(surface));
  const float x0 = std::max(rect.origin.x, 0.0f), y0 = std::max(rect.origin.y, 0.0f);
  const float x1 = std::min(rect.getMaxX(), pictureW), y1 = std::min(rect.getMaxY(), pictureH);
  if (x1 <= x0 || y1 <= y0) return;
  const float sx = box.width / rect.size.width, sy = box.height / rect.size.height;
  cairo_save(cr);
  flipToTopDown(cr, box.height);
  const Rect dst((x0 - rect.origin.x) * sx, (y0 - rect.origin.y) * sy, (x1 - x0) * sx, (y1 - y0) * sy);
  paintPiece(context, cr, surface, Rect(x0, y0, x1 - x0, y1 - y0), dst, opacity);
  cairo_restore(cr);
}

void drawSprite(DrawContext& context, const DrawState& state, Sprite* sprite) {
  if (!sprite->getTexture()) return;  // a sprite made without a picture shows nothing
  cairo_surface_t* surface = context.surfaceFor(sprite->getTexture(), state.color);
  if (!surface) return;
  paintPictureRect(context, state.cr, surface, sprite->getTextureRect(), sprite->getContentSize(), state.opacity);
}

void drawNineSlice(DrawContext& context, const DrawState& state, NineSliceSprite* sprite) {
  cairo_surface_t* surface = context.surfaceFor(sprite->getTexture(), state.color);
  if (!surface) return;
  const Rect& rect = sprite->getTextureRect();
  const Rect& caps = sprite->getCapInsets();
  const Size& box = sprite->getContentSize();
  float srcX[4], dstX[4], srcY[4], dstY[4];
  sliceSpans(rect.size.width, caps.origin.x, caps.size.width, box.width, srcX, dstX);
  sliceSpans(rect.size.height, caps.origin.y, caps.size.height, box.height, srcY, dstY);
  cairo_save(state.cr);
  flipToTopDown(state.cr, box.height);
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      const Rect src(rect.origin.x + srcX[column], rect.origin.y + srcY[row], srcX[column + 1] - srcX[column],
                     srcY[row + 1] - srcY[row]);
      const Rect dst(dstX[column], dstY[row], dstX[column + 1] - dstX[column], dstY[row + 1] - dstY[row]);
      paintPiece(context, state.cr, surface, src, dst, state.opacity);
    }
  }
  cairo_restore(state.cr);
}

void drawColorLayer(const DrawState& state, ColorLayer* layer) {
  const Size& size = layer->getContentSize();
  if (size.width <= 0 || size.height <= 0 || state.opacity <= 0) return;
  cairo_set_source_rgba(state.cr, state.color.r / 255.0, state.color.g / 255.0, state.color.b / 255.0, state.opacity);
  cairo_rectangle(state.cr, 0, 0, size.width, size.height);
  cairo_fill(state.cr);
}

void drawProgress(DrawContext& context, const DrawState& state, ProgressSprite* progress) {
  Sprite* sprite = progress->getSprite();
  const float shown = progress->getPercentage() / 100.0f;
  if (!sprite || !sprite->getTexture() || shown <= 0) return;
  cairo_surface_t* surface = context.surfaceFor(sprite->getTexture(), state.color);
  if (!surface) return;
  const Size& box = progress->getContentSize();
  const Vec2& mid = progress->getMidpoint();
  cairo_t* cr = state.cr;
  cairo_save(cr);
  if (progress->getType() == ProgressSprite::Type::Bar) {
    // Along each axis that changes, the shown share grows out of the midpoint.
    const Vec2& rate = progress->getBarChangeRate();
    const float fx = 1 - rate.x * (1 - shown);
    const float fy = 1 - rate.y * (1 - shown);
    cairo_rectangle(cr, mid.x * (1 - fx) * box.width, mid.y * (1 - fy) * box.height, fx * box.width,
                    fy * box.height);
  } else {
    // Clockwise from twelve o'clock around the midpoint (y up: clockwise is
    // the negative direction).
    const double cx = mid.x * box.width, cy = mid.y * box.height;
    const double radius = std::hypot(box.width, box.height) + 1;
    cairo_move_to(cr, cx, cy);
    cairo_arc_negative(cr, cx, cy, radius, kPi / 2, kPi / 2 - 2 * kPi * shown);
    cairo_close_path(cr);
  }
  cairo_clip(cr);
  paintPictureRect(context, cr, surface, sprite->getTextureRect(), box, state.opacity);
  cairo_restore(cr);
}

}  // namespace engine
