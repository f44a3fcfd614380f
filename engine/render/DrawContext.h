#pragma once

// Internal to the drawing pass: the Cairo side of the renderer, shared by
// the small draw functions of each node kind.
#include <cairo.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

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
  // The part src of a picture scaled to w x h pixels once, kept while it is
  // drawn frame after frame (large pictures at a fixed size: backgrounds).
  virtual cairo_surface_t* scaledPiece(cairo_surface_t* picture, const Rect& src, int w, int h) = 0;
  // Said before a sprite's picture is painted: whether it replaces every
  // pixel of the target (an opaque picture copied over the whole of it).
  // Nothing under such a picture shows, so the ground under it need not be
  // painted, and the grid's picture needs no blending.
  virtual void beforePaint(bool replacesTarget) = 0;
  // Logs "cannot draw" once per kind.
  virtual void cannotDraw(const char* kind, const std::string& why) = 0;
  // Draws a node's children (and the node) as the pass does, into the
  // current target.
  virtual void drawChildren(Node* node, const DrawState& state) = 0;
  // The same into a picture of the frame's size that stays the context's
  // (the grid distorts it), within the given frame-pixel areas only: they
  // start transparent, the rest of the picture is left as it was.
  virtual cairo_surface_t* drawChildrenApart(Node* node, const DrawState& state, const std::vector<Rect>& areas) = 0;

 protected:
  ~DrawContext() = default;
};

// Whether every pixel of a picture surface made by the renderer is opaque:
// such a picture replaces what lies under it (a copy, not a blend).
bool isOpaque(cairo_surface_t* surface);
void markOpaque(cairo_surface_t* surface, bool opaque = true);

// Paints the picture rectangle rect (picture pixels, top-left origin, y
// down) of surface over the node-space box (0, 0, w, h), y up.
void paintPictureRect(DrawContext& context, cairo_t* cr, cairo_surface_t* surface, const Rect& rect, const Size& box,
                      float opacity);

void drawSprite(DrawContext& context, const DrawState& state, Sprite* sprite);
void drawNineSlice(DrawContext& context, const DrawState& state, NineSliceSprite* sprite);
void drawColorLayer(const DrawState& state, ColorLayer* layer);
void drawProgress(DrawContext& context, const DrawState& state, ProgressSprite* progress);
void drawLabel(DrawContext& context, const DrawState& state, Label* label);
void drawParticles(DrawContext& context, const DrawState& state, ParticleEmitter* emitter);
// Draws the grid node's subtree through its grid (the ripple as it stands).
void drawGrid(DrawContext& context, const DrawState& state, GridNode* grid);

}  // namespace engine
