/*
 * Renders the running scene at two sizes and turns what looks wrong into a list of problem texts
 * that a test can check. Renderer log lines are collected during drawing and searched afterwards
 * for node kinds that could not be drawn. Separately, the scene tree is walked for visible labels,
 * and pairs that overlap are appended to a report without counting as problems.
 */
#include "tests/app/ScreenDrawing.h"

#include <cstdint>
#include <filesystem>
#include <fstream>

#include "engine/base/Log.h"
#include "engine/render/Label.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace tanvel::testing {
namespace {

struct Shown {
  std::string text;
  engine::Rect box;  // world
  const engine::Node* node;
};

// A node is seen only if it and all its ancestors are visible and its displayed opacity is above
// 0.
bool shows(const engine::Node* node) {
  for (const engine::Node* n = node; n; n = n->getParent()) {
    if (!n->isVisible()) return false;
  }
  return node->getDisplayedOpacity() > 0;
}

// An invisible node ends the walk for its whole subtree. A label that is empty or fully
// transparent is merely left out, and its children are still visited.
void collectLabels(engine::Node* node, std::vector<Shown>& out) {
  if (!node->isVisible()) return;
  if (auto* label = dynamic_cast<engine::Label*>(node); label && !label->getString().empty() && shows(label)) {
    const engine::Size& size = label->getContentSize();
    // The label's own box starts at 0,0; applying the world transform makes boxes from different
    // parents comparable.
    out.push_back({label->getString(), label->getNodeToWorldTransform().apply(engine::Rect(0, 0, size.width, size.height)),
                   label});
  }
  for (engine::Node* child : node->getChildren()) collectLabels(child, out);
}

// Pairs of shown labels whose boxes overlap by more than a sliver.
std::vector<std::string> overlaps(engine::Scene* scene) {
  std::vector<Shown> labels;
  collectLabels(scene, labels);
  std::vector<std::string> found;
  for (size_t i = 0; i < labels.size(); ++i) {
    // Starting at i + 1 compares each pair once and no label with itself.
    for (size_t j = i + 1; j < labels.size(); ++j) {
      const engine::Rect& a = labels[i].box;
      const engine::Rect& b = labels[j].box;
      const float w = std::min(a.getMaxX(), b.getMaxX()) - std::max(a.getMinX(), b.getMinX());
      const float h = std::min(a.getMaxY(), b.getMaxY()) - std::max(a.getMinY(), b.getMinY());
      // Boxes spanning 0 to 100 and 95 to 200 share a width of 5; separate boxes give a negative
      // value. Both directions must exceed 2, so labels that merely touch are not listed.
      if (w > 2 && h > 2) found.push_back("\"" + labels[i].text + "\" and \"" + labels[j].text + "\"");
    }
  }
  return found;
}

std::string screensFolder() {
  const std::string folder = TANVEL_SCREENS_DIR;
  std::error_code error;
  // The error_code form reports a failure without throwing, and an existing folder is no error.
  std::filesystem::create_directories(folder, error);
  return folder + "/";
}

}  // namespace

std::vector<std::string> drawScreen(const std::string& name) {
  std::vector<std::string> problems;
  engine::Scene* scene = engine::Director::instance().getRunningScene();
  if (!scene) return {name + ": no running scene"};
  std::vector<std::string> lines;
  // The sink writes into the local list by reference, so it has to be removed before this function
  // returns.
  engine::setLogSink([&lines](const std::string& line) { lines.push_back(line); });
  for (const auto& [width, height] : {std::pair{720, 1280}, std::pair{1080, 1920}}) {
    std::vector<uint32_t> frame(static_cast<size_t>(width) * static_cast<size_t>(height));
    if (!engine::Renderer::instance().draw(scene, frame.data(), width, height)) {
      problems.push_back(name + ": not drawn at " + std::to_string(width));
      continue;
    }
    // A screen of one colour shows nothing.
    size_t same = 0;
    // Compares with the first pixel, so any single colour counts as blank, not just black or
    // white.
    for (uint32_t pixel : frame) same += pixel == frame[0] ? 1 : 0;
    if (same == frame.size()) problems.push_back(name + ": blank at " + std::to_string(width));
    if (width == 1080) engine::Renderer::writePng(screensFolder() + name + ".png", frame.data(), width, height);
  }
  engine::setLogSink(nullptr);
  // Read after both sizes, so a line logged at each of them is reported twice.
  for (const std::string& line : lines) {
    if (line.find("cannot draw") != std::string::npos) problems.push_back(name + ": " + line);
  }
  // Opened for appending, because several screens share one report and each line begins with its
  // screen's name.
  std::ofstream report(screensFolder() + "overlaps.txt", std::ios::app);
  for (const std::string& pair : overlaps(scene)) report << name << ": labels " << pair << " overlap\n";
  return problems;
}

}  // namespace tanvel::testing
