#pragma once

namespace engine {
class Node;
}

// What every scene pushed above a home shares: it pops itself, once, and only
// while it is the scene on top (a leave asked for while another scene covers
// it is dropped, so it never pops someone else's scene).

// The layer runs in the director's running scene, and no scene request waits
// that would cover or replace it.
bool isSceneOnTop(const engine::Node* layer);

// Pops the running scene when it is the layer's own scene; false (and nothing
// popped) otherwise.
bool popSceneOf(engine::Node* layer);
