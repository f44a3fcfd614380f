#pragma once

#include <functional>

namespace engine {
class Event;
class Node;
class Touch;
}  // namespace engine

// Registers on `node`, at its place in the scene graph, a swallowing
// one-by-one touch listener whose touch-began is `began`: a modal layer whose
// handler answers true keeps every touch that reaches it from what lies below.
void swallowAllTouches(engine::Node* node, std::function<bool(engine::Touch*, engine::Event*)> began);
