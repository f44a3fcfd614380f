#pragma once

#include <functional>
#include <string>

#include "engine/base/Geometry.h"

namespace engine {
class GridNode;
class Node;
class Sprite;
}  // namespace engine

// The ink surface every magic screen paints: the background and its rippling
// copy, two edge masks, a painting that pans round the surface's corners and
// the rising poems. Each screen keeps its own tags, place and how a ripple
// brightens the painting; `owner` names the screen in log lines.

// A painting's scale: it covers the screen and is never shrunk.
float magicPaintingScale(const engine::Size& picture, const engine::Size& screen);

struct MagicBackground {
  engine::GridNode* grid = nullptr;  // always made, even without the picture
  float scaleX = 1;                  // the background's, for the masks
};

// The background stretched over size with its middle at centre, and its
// copy in a new grid node; both children of parent under the given tags.
MagicBackground magicAddBackground(engine::Node* parent, const engine::Size& size, const engine::Vec2& centre,
                                   int backgroundTag, int gridTag, const char* owner);

// The top mask hangs from top, the bottom one stands on bottom, both centred
// across width and as wide as the background.
void magicAddMasks(engine::Node* parent, float scaleX, float width, float top, float bottom, int topTag,
                   int bottomTag, const char* owner);

// A random painting, unseen at first, scaled to cover width x (top - bottom)
// and panning round that area's corners for ever, lower left first. Null
// when the picture is missing.
engine::Sprite* magicAddPainting(engine::Node* parent, float width, float bottom, float top, int tag,
                                 const char* owner);

// The painting loses 1 of opacity a frame.
void magicDimPainting(engine::Sprite* painting);

// A ripple of 1 s through grid from centre, with a drawn number of waves and
// rate. One at a time: it cancels the running one and its end. The draws
// happen even without a grid, so the random sequence stays the same.
void magicRipple(engine::GridNode* grid, const engine::Vec2& centre, float radius,
                 const std::function<void(engine::Node*)>& finished);

// A glow flares and fades while it grows from its start to about half its
// size (a drawn 0.4 to 0.6), then parent removes it.
void magicFlareGlow(engine::Sprite* glow);

// One poem rising over an area of width x height from bottom, fading in and
// out over 5 s on parent, which then removes it; next gets the poem's tag.
// A missing picture still takes its time in the cycle before next.
void magicRisePoem(engine::Node* parent, const std::string& name, float width, float bottom, float height, int z,
                   int tag, const std::function<void(int finishedTag)>& next, const char* owner);
