#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

// One finger inside a glissando's swipe area: where it entered and where it
// is now. Found again by its current point, which a move event hands back
// bit for bit as the previous location.
class SwapPointRecord : public engine::Ref {
 public:
  static SwapPointRecord* create(const engine::Vec2& start) {
    auto* record = new SwapPointRecord();
    record->startPoint = start;
    record->currentPoint = start;
    return static_cast<SwapPointRecord*>(record->autorelease());
  }

  engine::Vec2 startPoint;
  engine::Vec2 currentPoint;

 private:
  SwapPointRecord() = default;
};
