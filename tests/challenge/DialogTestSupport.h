#pragma once

// A running scene with the placeholder assets and the scripted host, in
// which the challenge dialogs are opened the way their openers do it (child
// of a layer, z-order = tag) and pressed through real taps.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/jni/ScriptedJniHost.h"
#include "engine/testing/Harness.h"

namespace engine {
class Label;
class Layer;
class Node;
}  // namespace engine

namespace dialogtest {

// Labels of a subtree (the root included) showing exactly `text`.
std::vector<engine::Label*> labelsWithText(engine::Node* root, const std::string& text);
// The one label showing `text`; a test failure and null when there is none or several.
engine::Label* labelWithText(engine::Node* root, const std::string& text);
// Where the node's point at this anchor fraction of its size lies in the world.
engine::Vec2 worldPoint(const engine::Node* node, const engine::Vec2& fraction = {0.5f, 0.5f});

class DialogTest : public ::testing::Test {
 protected:
  DialogTest();
  ~DialogTest() override;

  // Adds the dialog to the opener with z-order and tag `tag`, and lets one frame run.
  void show(engine::Node* dialog, int tag);
  void tapAt(const engine::Vec2& world);
  void tap(const engine::Node* node) { tapAt(worldPoint(node)); }
  // The first text argument of every call the host got to that method.
  std::vector<std::string> hostTexts(const char* method) const;
  engine::ScriptedJniHost& host() { return *host_; }
  // The picture downloads asked for, in order.
  std::vector<std::string> downloads() const;

  engine::testing::Harness harness;
  engine::Layer* opener = nullptr;  // in the running scene
  int touchesBelow = 0;             // touches that reached the opener's own listeners

 private:
  engine::ScriptedJniHost* host_ = nullptr;
};

}  // namespace dialogtest
