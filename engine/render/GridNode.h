#pragma once

#include "engine/scene/Node.h"
#include "engine/time/Action.h"

namespace engine {

// The grid a GridNode distorts its children with, and the ripple that runs
// on it. Headless, no vertices are computed: the parameters and the
// progress are what there is to see.
class Grid : public Ref {
 public:
  static Grid* create(const Size& gridSize);

  const Size& getGridSize() const { return gridSize_; }

  struct Ripple {
    Vec2 centre;
    float radius = 0;
    int waves = 0;
    float amplitude = 0;
    float duration = 0;
  };
  void setRipple(const Ripple& ripple) { ripple_ = ripple; }
  const Ripple& getRipple() const { return ripple_; }
  // The running effect's progress, 0..1.
  void setProgress(float progress) { progress_ = progress; }
  float getProgress() const { return progress_; }

 private:
  explicit Grid(const Size& gridSize) : gridSize_(gridSize) {}

  Size gridSize_;
  Ripple ripple_;
  float progress_ = 0;
};

// A node whose children can be drawn through a grid effect.
class GridNode : public Node {
 public:
  static GridNode* create();
  ~GridNode() override;

  // Null clears the grid.
  void setGrid(Grid* grid);
  Grid* getGrid() const { return grid_; }

 protected:
  GridNode() = default;

 private:
  Grid* grid_ = nullptr;  // retained
};

// Water ripples over a GridNode's grid: on start the grid becomes active
// with these parameters, each step stores the progress, and the grid stays
// active after the end until its user clears it. On another node it only
// takes its time.
class RippleEffect : public IntervalAction {
 public:
  static RippleEffect* create(float duration, const Size& gridSize, const Vec2& centre, float radius, int waves,
                              float amplitude);

  void startWithTarget(Node* target) override;
  void update(float t) override;

 private:
  RippleEffect(float duration, const Size& gridSize, const Grid::Ripple& ripple)
      : IntervalAction(duration), gridSize_(gridSize), ripple_(ripple) {}

  Size gridSize_;
  Grid::Ripple ripple_;
};

}  // namespace engine
