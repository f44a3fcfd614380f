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

// The layer runs in the director's running scene, and no scene request waits
// that would cover or replace it.
bool isSceneOnTop(const engine::Node* layer);

// Pops the running scene when it is the layer's own scene; false (and nothing
// popped) otherwise.
bool popSceneOf(engine::Node* layer);
