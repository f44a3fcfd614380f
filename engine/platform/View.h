#pragma once

#include <vector>

#include "engine/base/Geometry.h"
#include "engine/events/Event.h"

namespace engine {

// What the application asks of the drawing surface; kept for tests.
struct SurfaceAttributes {
  int red = 8;
  int green = 8;
  int blue = 8;
  int alpha = 8;
  int depth = 24;
  int stencil = 8;
  int samples = 0;
};

enum class ResolutionPolicy {
  // The design height fills the frame; the width follows the frame's aspect.
  FitHeight,
};

// Pure arithmetic of the fixed-height fit, for tests and for the view.
struct FitHeightLayout {
  float scale;        // frame pixels per design unit
  Size windowSize;    // = visible size
  Vec2 visibleOrigin;
};
FitHeightLayout fitHeight(const Size& frame, const Size& design);

// The window onto the device: frame size in device pixels, the design
// resolution, and the host's touch and key entry.
class View {
 public:
  View();

  void setFrameSize(float width, float height);
  const Size& getFrameSize() const { return frameSize_; }
  void setDesignResolution(float width, float height, ResolutionPolicy policy);
  const Size& getDesignResolution() const { return designSize_; }
  float getScale() const { return layout_.scale; }
  const Size& getWinSize() const { return layout_.windowSize; }
  const Size& getVisibleSize() const { return layout_.windowSize; }
  const Vec2& getVisibleOrigin() const { return layout_.visibleOrigin; }

  // Frame pixels (origin top-left) to design units: world (y up) and view.
  Vec2 frameToWorld(const Vec2& pixel) const;
  Vec2 frameToView(const Vec2& pixel) const;

  // Host entry, frame pixels; each array holds count values.
  void touchesBegan(int count, const int* ids, const float* xs, const float* ys);
  void touchesMoved(int count, const int* ids, const float* xs, const float* ys);
  void touchesEnded(int count, const int* ids, const float* xs, const float* ys);
  void touchesCancelled(int count, const int* ids, const float* xs, const float* ys);
  // The same in design units with y up (tests and tools).
  void touchesInDesignUnits(TouchPhase phase, const std::vector<int>& ids, const std::vector<Vec2>& points);
  void keyPressed(int code);
  void keyReleased(int code);

  void setSurfaceAttributes(const SurfaceAttributes& attributes) { surface_ = attributes; }
  const SurfaceAttributes& getSurfaceAttributes() const { return surface_; }

  void resetForTests();

 private:
  void touchesFromFrame(TouchPhase phase, int count, const int* ids, const float* xs, const float* ys);
  void relayout();

  Size frameSize_;
  Size designSize_;
  FitHeightLayout layout_;
  SurfaceAttributes surface_;
};

}  // namespace engine
