#pragma once

#include <functional>

namespace engine {
class Node;
}

// What every scene pushed above a home shares: it hears the back key and
// pops itself, once, and only while it is the scene on top (a leave asked for
// while another scene covers it is dropped, so it never pops someone else's
// scene).

// Calls onBack when the back key is released while the layer is running.
void listenForBackKey(engine::Node* layer, std::function<void()> onBack);

// Whether the layer is on screen in the running scene (not covered by a
// pushed scene, not left yet).
bool isSceneOnTop(const engine::Node* layer);

// Pops the running scene when it is the layer's own scene; false (and nothing
// popped) otherwise.
bool popSceneOf(engine::Node* layer);
