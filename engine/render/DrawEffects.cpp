#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/render/DrawContext.h"
#include "engine/render/GridNode.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/Texture.h"

namespace engine {
namespace {

constexpr double kPi = 3.14159265358979323846;
// Where the eye stands above the design plane (a 60-degree field of view
// over the design height): what turns a ripple's depth into a shift.
constexpr double kEyeDistance = 1280 / (2 * 0.57735026918962576);
// How far the particles travel from the emitter, in design units a second.
constexpr double kParticleSpeedMin = 40;
constexpr double kParticleSpeedSpread = 80;
constexpr double kDotRadius = 6;

// A fixed scatter per particle: the emitter keeps no particles, so where
// particle i stands is a function of i and its age alone.
double scatter(uint32_t i, uint32_t salt) {
  uint32_t h = i * 0x9E3779B1u ^ salt * 0x85EBCA77u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  return static_cast<double>(h) / 4294967296.0;
}

}  // namespace

void drawParticles(DrawContext& context, const DrawState& state, ParticleEmitter* emitter) {
  const ParticleDefinition& definition = emitter->getDefinition();
  const double lifespan = definition.lifespan;
  const double rate = definition.emissionRate;
  if (lifespan <= 0 || rate <= 0 || state.opacity <= 0) return;
  const double elapsed = emitter->getElapsed();
  const double duration = emitter->getDuration();
  const double emittingUntil = duration < 0 ? elapsed : std::min(elapsed, static_cast<double>(duration));
  // Particle i is born at i / rate and lives for its lifespan.
  const long last = static_cast<long>(std::floor(emittingUntil * rate));
  long first = std::max(0L, static_cast<long>(std::floor((elapsed - lifespan) * rate)));
  if (definition.maxParticles > 0) first = std::max(first, last - definition.maxParticles + 1);
  Texture* texture = emitter->getTexture();
  cairo_surface_t* surface = texture ? context.surfaceFor(texture, state.color) : nullptr;
  cairo_t* cr = state.cr;
  for (long i = first; i <= last; ++i) {
    const double age = elapsed - static_cast<double>(i) / rate;
    if (age < 0 || age >= lifespan) continue;
    const auto index = static_cast<uint32_t>(i);
    const double angle = scatter(index, 1) * 2 * kPi;
    const double distance = (kParticleSpeedMin + scatter(index, 2) * kParticleSpeedSpread) * age;
    const double x = std::cos(angle) * distance, y = std::sin(angle) * distance;
    const double alpha = state.opacity * (1 - age / lifespan);
    if (surface) {
      const double w = texture->getPixelsWide(), h = texture->getPixelsHigh();
      cairo_save(cr);
      cairo_translate(cr, x - w / 2, y + h / 2);
      cairo_scale(cr, 1, -1);
      cairo_set_source_surface(cr, surface, 0, 0);
      cairo_paint_with_alpha(cr, alpha);
      cairo_restore(cr);
    } else {
      cairo_set_source_rgba(cr, state.color.r / 255.0, state.color.g / 255.0, state.color.b / 255.0, alpha);
      cairo_arc(cr, x, y, kDotRadius, 0, 2 * kPi);
      cairo_fill(cr);
    }
  }
}

void drawGrid(DrawContext& context, const DrawState& state, GridNode* gridNode) {
  cairo_t* cr = state.cr;
  const Grid* grid = gridNode->getGrid();
  const Grid::Ripple& ripple = grid->getRipple();

  // Where the ripple stands, in frame pixels.
  double cx = ripple.centre.x, cy = ripple.centre.y;
  cairo_user_to_device(cr, &cx, &cy);
  double unitX = 1, unitY = 0;
  cairo_user_to_device_distance(cr, &unitX, &unitY);
  const double pixelsPerUnit = std::hypot(unitX, unitY);
  cairo_surface_t* target = cairo_get_target(cr);
  const int width = cairo_image_surface_get_width(target);
  const int height = cairo_image_surface_get_height(target);
  const double time = static_cast<double>(grid->getProgress()) * ripple.duration;
  const int columns = std::max(1, static_cast<int>(grid->getGridSize().width));
  const int rows = std::max(1, static_cast<int>(grid->getGridSize().height));
  const double cellW = static_cast<double>(width) / columns, cellH = static_cast<double>(height) / rows;

  // Each cell moves as its centre would under the ripple's depth, seen from
  // the eye above the middle of the frame, by whole pixels.
  struct Moved {
    Rect cell;
    double dx, dy;
  };
  std::vector<Rect> still;
  std::vector<Moved> moved;
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const double x0 = std::round(column * cellW), y0 = std::round(row * cellH);
      const double w = std::round((column + 1) * cellW) - x0, h = std::round((row + 1) * cellH) - y0;
      const double mx = x0 + w / 2, my = y0 + h / 2;
      const double r = std::hypot(mx - cx, my - cy) / pixelsPerUnit;
      double dx = 0, dy = 0;
      if (r < ripple.radius && ripple.radius > 0) {
        const double share = (ripple.radius - r) / ripple.radius;
        const double depth = std::sin(time * kPi * ripple.waves * 2 + r * 0.1) * ripple.amplitude * share * share;
        const double grow = kEyeDistance / std::max(1.0, kEyeDistance - depth) - 1;
        dx = std::round((mx - width / 2.0) * grow);
        dy = std::round((my - height / 2.0) * grow);
      }
      const Rect cell(static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(w), static_cast<float>(h));
      if (dx == 0 && dy == 0) {
        still.push_back(cell);
      } else {
        moved.push_back({cell, dx, dy});
      }
    }
  }

  // The cells that stay put show the subtree as it is: it is drawn straight
  // into them, so no frame-sized picture is made or copied for them.
  if (!still.empty()) {
    cairo_save(cr);
    cairo_matrix_t nodeSpace;
    cairo_get_matrix(cr, &nodeSpace);
    cairo_identity_matrix(cr);
    for (const Rect& cell : still) cairo_rectangle(cr, cell.origin.x, cell.origin.y, cell.size.width, cell.size.height);
    cairo_clip(cr);
    cairo_set_matrix(cr, &nodeSpace);
    context.drawChildren(gridNode, state);
    cairo_restore(cr);
  }
  if (moved.empty()) return;

  // The moving cells are painted, shifted, from the subtree drawn apart
  // where they stand.
  std::vector<Rect> sources;
  sources.reserve(moved.size());
  for (const Moved& cell : moved) sources.push_back(cell.cell);
  cairo_surface_t* apart = context.drawChildrenApart(gridNode, state, sources);
  cairo_pattern_t* picture = cairo_pattern_create_for_surface(apart);
  cairo_save(cr);
  cairo_identity_matrix(cr);
  // A picture that covers the frame is copied, not blended.
  if (isOpaque(apart)) cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  for (const Moved& moving : moved) {
    cairo_matrix_t shift;
    cairo_matrix_init_translate(&shift, -moving.dx, -moving.dy);
    cairo_pattern_set_matrix(picture, &shift);
    cairo_set_source(cr, picture);
    const Rect& cell = moving.cell;
    cairo_rectangle(cr, cell.origin.x + moving.dx, cell.origin.y + moving.dy, cell.size.width, cell.size.height);
    cairo_fill(cr);
  }
  cairo_restore(cr);
  cairo_pattern_destroy(picture);
}

}  // namespace engine
