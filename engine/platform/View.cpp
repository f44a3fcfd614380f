/*
 * Turns the host's frame pixels into design units and hands touches and keys to the
 * EventDispatcher. The frame and design sizes are the inputs, and layout_ is derived from them by
 * fitHeight, so a change to either must be followed by relayout or touches land in the wrong
 * place. The four phase methods share touchesFromFrame, which gives each touch both a y-up world
 * point and a y-down view point.
 */
#include "engine/platform/View.h"

#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"

namespace engine {
namespace {

constexpr Size kDefaultDesign{720, 1280};

}  // namespace

// The scale comes from the heights alone, and the width follows the frame. A 1080 x 2400 frame
// with a 720 x 1280 design gives scale 2400 / 1280 = 1.875 and a window 1080 * 1280 / 2400 = 576
// wide, so the design width of 720 plays no part.
FitHeightLayout fitHeight(const Size& frame, const Size& design) {
  if (frame.width <= 0 || frame.height <= 0 || design.height <= 0) {
    // Scale 1 keeps the divisions in frameToView defined when there is no usable size.
    return {1, design, Vec2::ZERO};
  }
  const float scale = frame.height / design.height;
  return {scale, Size(frame.width * design.height / frame.height, design.height), Vec2::ZERO};
}

View::View() { resetForTests(); }

void View::resetForTests() {
  designSize_ = kDefaultDesign;
  frameSize_ = kDefaultDesign;
  surface_ = SurfaceAttributes{};
  relayout();
}

void View::relayout() { layout_ = fitHeight(frameSize_, designSize_); }

void View::setFrameSize(float width, float height) {
  // The negated test also refuses NaN, for which every comparison is false; the previous size and
  // layout then stay.
  if (!(width > 0 && height > 0)) {
    log("View::setFrameSize: %g x %g is not a frame", static_cast<double>(width), static_cast<double>(height));
    return;
  }
  frameSize_ = Size(width, height);
  relayout();
}

void View::setDesignResolution(float width, float height, ResolutionPolicy) {
  if (!(width > 0 && height > 0)) {
    log("View::setDesignResolution: %g x %g is not a size", static_cast<double>(width),
        static_cast<double>(height));
    return;
  }
  designSize_ = Size(width, height);
  relayout();
}

Vec2 View::frameToView(const Vec2& pixel) const {
  return {(pixel.x - layout_.visibleOrigin.x) / layout_.scale, pixel.y / layout_.scale};
}

// Only y differs from the view point. With the 1.875 scale above, pixel (540, 600) is (288, 320)
// in the view and (288, 1280 - 320 = 960) in the world.
Vec2 View::frameToWorld(const Vec2& pixel) const {
  const Vec2 view = frameToView(pixel);
  return {view.x, layout_.windowSize.height - view.y};
}

void View::touchesFromFrame(TouchPhase phase, int count, const int* ids, const float* xs, const float* ys) {
  if (count <= 0 || !ids || !xs || !ys) return;
  std::vector<EventDispatcher::TouchPoint> points;
  points.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const Vec2 pixel{xs[i], ys[i]};
    points.push_back({ids[i], frameToWorld(pixel), frameToView(pixel)});
  }
  EventDispatcher::instance().dispatchTouches(phase, points);
}

void View::touchesBegan(int count, const int* ids, const float* xs, const float* ys) {
  touchesFromFrame(TouchPhase::Began, count, ids, xs, ys);
}
void View::touchesMoved(int count, const int* ids, const float* xs, const float* ys) {
  touchesFromFrame(TouchPhase::Moved, count, ids, xs, ys);
}
void View::touchesEnded(int count, const int* ids, const float* xs, const float* ys) {
  touchesFromFrame(TouchPhase::Ended, count, ids, xs, ys);
}
void View::touchesCancelled(int count, const int* ids, const float* xs, const float* ys) {
  touchesFromFrame(TouchPhase::Cancelled, count, ids, xs, ys);
}

// The points are already world points, so only the view's y is flipped and no scale is applied.
// Empty lists are still dispatched, while touchesFromFrame returns on a count of 0.
void View::touchesInDesignUnits(TouchPhase phase, const std::vector<int>& ids, const std::vector<Vec2>& points) {
  if (ids.size() != points.size()) {
    log("View::touchesInDesignUnits: %zu ids for %zu points", ids.size(), points.size());
    return;
  }
  std::vector<EventDispatcher::TouchPoint> touches;
  for (size_t i = 0; i < ids.size(); ++i) {
    const Vec2 view{points[i].x, layout_.windowSize.height - points[i].y};
    touches.push_back({ids[i], points[i], view});
  }
  EventDispatcher::instance().dispatchTouches(phase, touches);
}

void View::keyPressed(int code) { EventDispatcher::instance().dispatchKey(static_cast<KeyCode>(code), true); }

void View::keyReleased(int code) { EventDispatcher::instance().dispatchKey(static_cast<KeyCode>(code), false); }

}  // namespace engine
