#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {

// One active pointer. Locations are in design units: world (y up) and view
// (origin top-left, y down). One object per active id, alive until the touch
// ends; the previous location is exactly the location of the previous event.
class Touch : public Ref {
 public:
  Touch(int id, const Vec2& location, const Vec2& locationInView);

  int getId() const { return id_; }
  const Vec2& getLocation() const { return location_; }
  const Vec2& getPreviousLocation() const { return previousLocation_; }
  const Vec2& getStartLocation() const { return startLocation_; }
  const Vec2& getLocationInView() const { return locationInView_; }
  const Vec2& getPreviousLocationInView() const { return previousLocationInView_; }
  Vec2 getDelta() const { return location_ - previousLocation_; }

  // A new event for this touch: the current location becomes the previous.
  void moveTo(const Vec2& location, const Vec2& locationInView);

 private:
  int id_;
  Vec2 location_;
  Vec2 previousLocation_;
  Vec2 startLocation_;
  Vec2 locationInView_;
  Vec2 previousLocationInView_;
};

}  // namespace engine
