/*
 * Tracks where a touch is, was and started; all begin equal, so the first delta is zero.
 */
#include "engine/events/Touch.h"

namespace engine {

Touch::Touch(int id, const Vec2& location, const Vec2& locationInView)
    : id_(id),
      location_(location),
      previousLocation_(location),
      startLocation_(location),
      locationInView_(locationInView),
      previousLocationInView_(locationInView) {}

void Touch::moveTo(const Vec2& location, const Vec2& locationInView) {
  // Saved before the overwrite, or getDelta would lose the movement.
  previousLocation_ = location_;
  previousLocationInView_ = locationInView_;
  location_ = location;
  locationInView_ = locationInView;
}

}  // namespace engine
