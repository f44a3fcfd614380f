#pragma once

#include <gtest/gtest.h>

#include <optional>

#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "home/TanvelHomeShell.h"
#include "tests/app/AppTestBed.h"

namespace tanvel::testing {

// The home layer of the running scene, or null when another scene runs.
template <class Home = TanvelHomeShell>
Home* runningHome() {
  engine::Scene* scene = engine::Director::instance().getRunningScene();
  if (!scene || scene->getChildrenCount() == 0) return nullptr;
  return dynamic_cast<Home*>(scene->getChildren().at(0));
}

// Runs a home's scene as the first scene and lets it enter.
template <class Home>
Home* runHome(AppTestBed& bed) {
  engine::Director::instance().runWithScene(Home::createScene());
  bed.step(1);
  return runningHome<Home>();
}

// A tap on the middle of a node (a menu item), then one frame.
inline void tapCentre(AppTestBed& bed, engine::Node* node) {
  const engine::Size size = node->getContentSize();
  const engine::Vec2 centre = node->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
  bed.harness.tap(centre.x, centre.y);
  bed.step(1);
}

// A fixture whose engine and host can be renewed for each row of a table.
class HomeTest : public ::testing::Test {
 protected:
  HomeTest() { bed_.emplace(); }
  AppTestBed& freshBed() {
    bed_.reset();
    return bed_.emplace();
  }
  AppTestBed& bed() { return *bed_; }

 private:
  std::optional<AppTestBed> bed_;
};

}  // namespace tanvel::testing
