#pragma once

// Internal to the drawing pass: the Cairo side of the renderer, shared by
// the small draw functions of each node kind.
#include <cairo.h>

#include <cstdint>
#include <set>
#include <string>

#include "engine/base/Geometry.h"

namespace engine {

class Node;
class Texture;
class Sprite;
class NineSliceSprite;
class ColorLayer;
class Label;
class ProgressSprite;
class ParticleEmitter;
class GridNode;

// What a node is drawn with: the context set to its node space (y up,
// design units), its displayed opacity (0..1) and colour.
struct DrawState {
  cairo_t* cr;
  float opacity;
  Color3B color;
  uint8_t opacityByte;  // the opacity as the cascade passes it on
};

class DrawContext {
 public:
  // A picture as a Cairo surface, premultiplied, tinted by colour (white:
  // untinted); null when its pixels cannot be read. Owned by the cache.
  virtual cairo_surface_t* surfaceFor(Texture* texture, const Color3B& tint) = 0;
  // Logs "cannot draw" once per kind.
  virtual void cannotDraw(const char* kind, const std::string& why) = 0;
  // Draws a node's children (and the node) as the pass does; used by the
  // grid to draw its subtree into a picture of its own.
  virtual void drawChildrenOf(Node* node, const DrawState& state) = 0;

 protected:
  ~DrawContext() = default;
};

// Paints the picture rectangle rect (picture pixels, top-left origin, y
// down) of surface over the node-space box (0, 0, w, h), y up.
void paintPictureRect(cairo_t* cr, cairo_surface_t* surface, const Rect& rect, const Size& box, float opacity);

void drawSprite(DrawContext& context, const DrawState& state, Sprite* sprite);
void drawNineSlice(DrawContext& context, const DrawState& state, NineSliceSprite* sprite);
void drawColorLayer(const DrawState& state, ColorLayer* layer);
void drawProgress(DrawContext& context, const DrawState& state, ProgressSprite* progress);
void drawLabel(DrawContext& context, const DrawState& state, Label* label);
void drawParticles(DrawContext& context, const DrawState& state, ParticleEmitter* emitter);
// Draws the grid node's subtree through its grid (the ripple as it stands).
void drawGrid(DrawContext& context, const DrawState& state, GridNode* grid);

}  // namespace engine
