#pragma once

#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "magic/MagicPlayDelegate.h"
#include "score/TanvelStaffScene.h"

class CategorySong;
namespace engine {
class GridNode;
class Layer;
class Node;
class Scene;
class Sprite;
}  // namespace engine

// The score view of the magic mode: the staff page pane, the bar and the
// self-playing demonstration of the classic score view, with the ink surface
// above in place of the wooden instrument (background, ripple grid, a panning
// painting, two masks and the poem cycle). Every struck note makes a
// coloured glow on its string's line and sends a ripple through the
// background, which brightens the painting. The pane's practice button opens
// the magic practice scene. Everything else (requests, the exit dialog, the
// guide, the clocks and the controls) is the classic score view's own.
class MagicStaffScene : public TanvelStaffScene {
 public:
  // Children of the scene and of its surface layer (tag and z are equal).
  static constexpr int kSurfaceTag = 0;  // the scene's child
  static constexpr int kBackgroundTag = 1;
  static constexpr int kGridTag = 2;
  static constexpr int kPaintingTag = 10;
  static constexpr int kTopMaskTag = 50;
  static constexpr int kBottomMaskTag = 51;
  static constexpr int kPoemZ = 3;     // the scene's child; tag 3 + its index
  static constexpr int kGlowTag = 301;  // the scene's child; + string
  // The pane and the bar lie below this line; the surface shows above.
  static constexpr float kSurfaceBottom = 560;

  // A new scene whose one child is the layer; the caller's song is copied.
  static engine::Scene* createScene(CategorySong* song);
  static MagicStaffScene* create();
  ~MagicStaffScene() override;

  // The surface.
  void initBgLayer();
  void addGuoHuaRandomly();
  void guoHuaFadeOutTick(float dt);
  void poemAppearAndDisappear(engine::Ref* finished);
  void nodeFinished(engine::Ref* node);
  void initStaffLayer();
  void initXian();

  // The demonstration's strikes.
  void notesAutoPlay(const engine::RefVector<SongBook>& group) override;
  void playSoundOfXian(SongBook* note) override;
  void resetTips() override;
  void appearEmitterWithNote(SongBook* note);
  void waterRippleWithPoint(const engine::Vec2& point);
  void waterRippleWithPointReversed(engine::Ref* grid);

  // Read-outs for tests.
  engine::Layer* getSurface() const;
  engine::GridNode* getGridNode() const;
  engine::Sprite* getPainting() const;
  const std::vector<std::string>& getPoemNames() const { return poemNames_; }

 protected:
  MagicStaffScene() = default;

  void buildScreen() override;
  engine::Scene* makePracticeScene() override;
  const char* logName() const override { return "MagicStaffScene"; }

 private:
  engine::Size window() const;
  // The poem after the one tagged finishedTag (-1: the first of a cycle).
  void showPoem(int finishedTag);

  // The poem group of the poem on screen.
  std::vector<std::string> poemNames_;
};
