/*
 * Attaches a grid to a node and lets a timed action drive it. RippleEffect puts a fresh grid with
 * its parameters on the target at start, then writes its progress into whichever grid the node
 * holds at each update.
 */
#include "engine/render/GridNode.h"

#include "engine/base/Create.h"
#include "engine/base/Log.h"

namespace engine {

Grid* Grid::create(const Size& gridSize) { return autoreleased(new Grid(gridSize)); }

GridNode* GridNode::create() {
  return twoPhaseCreate(new GridNode, [](GridNode* node) { return node->init(); });
}

GridNode::~GridNode() {
  if (grid_) grid_->release();
}

void GridNode::setGrid(Grid* grid) {
  if (grid == grid_) return;
  if (grid) grid->retain();
  if (grid_) grid_->release();
  grid_ = grid;
}

RippleEffect* RippleEffect::create(float duration, const Size& gridSize, const Vec2& centre, float radius, int waves,
                                   float amplitude) {
  Grid::Ripple ripple;
  ripple.centre = centre;
  ripple.radius = radius;
  ripple.waves = waves;
  ripple.amplitude = amplitude;
  ripple.duration = duration;
  return autoreleased(new RippleEffect(duration, gridSize, ripple));
}

void RippleEffect::startWithTarget(Node* target) {
  IntervalAction::startWithTarget(target);
  auto* node = dynamic_cast<GridNode*>(target);
  if (!node) {
    if (target) log("RippleEffect: the target is not a grid node; it only waits");
    return;
  }
  // A new grid starts at progress 0, so a restart carries nothing over; setGrid() retains it for
  // the node.
  Grid* grid = Grid::create(gridSize_);
  grid->setRipple(ripple_);
  node->setGrid(grid);
}

void RippleEffect::update(float t) {
  auto* node = dynamic_cast<GridNode*>(target_);
  // If the grid is cleared while the effect runs, the remaining steps do nothing.
  if (node && node->getGrid()) node->getGrid()->setProgress(t);
}

}  // namespace engine
