#pragma once

#include "engine/base/Geometry.h"

namespace engine {
class Action;
class Node;
}  // namespace engine

// The looks every playable string shares: the wobble of a struck string part
// and the fading mark a rubbing finger leaves.

// Half a unit up and half a unit down around centre, 0.048 s each way,
// repeated times times, or for ever when times is 0.
engine::Action* stringWobble(const engine::Vec2& centre, int times);

// A small mark at position on parent that waits 0.4 s, fades over 0.7 s and
// is removed. A mark picture that does not load leaves nothing.
void addRubMark(engine::Node* parent, const engine::Vec2& position, int z);
