/*
 * Sets up the running scene for the dialog tests and gives them helpers to drive and observe it.
 * The fixture's constructor resets the host, the manager and the image engine, then starts a scene
 * with one layer whose listeners count the touches they get. show() puts a dialog on that layer
 * and tapAt() presses through the harness; both run one frame, so a test can check the outcome
 * right after the call. hostTexts() and downloads() read back what the scripted host and the fake
 * transport recorded.
 */
#include "tests/challenge/DialogTestSupport.h"

#include "app/ImageEngine.h"
#include "app/PlatformUtils.h"
#include "challenge/ChallengeManager.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/jni/JniBridge.h"
#include "engine/render/Label.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/services/Files.h"
#include "engine/testing/FakeHttpTransport.h"
#include "tests/app/ScriptedHostTable.h"

namespace dialogtest {

std::vector<engine::Label*> labelsWithText(engine::Node* root, const std::string& text) {
  std::vector<engine::Label*> found;
  root->visitInDrawOrder([&](engine::Node* node) {
    auto* label = dynamic_cast<engine::Label*>(node);
    if (label && label->getString() == text) found.push_back(label);
  });
  return found;
}

// The failure is non-fatal: the test goes on with null, so the caller must check the result before
// using it.
engine::Label* labelWithText(engine::Node* root, const std::string& text) {
  const std::vector<engine::Label*> found = labelsWithText(root, text);
  if (found.size() != 1) {
    ADD_FAILURE() << found.size() << " labels show \"" << text << "\"";
    return nullptr;
  }
  return found.front();
}

// For a 200 x 100 node the default fraction gives the local point (100, 50), which is then
// converted to world space.
engine::Vec2 worldPoint(const engine::Node* node, const engine::Vec2& fraction) {
  const engine::Size& size = node->getContentSize();
  return node->convertToWorldSpace(engine::Vec2(size.width * fraction.x, size.height * fraction.y));
}

DialogTest::DialogTest() {
  for (const char* folder : {"Pic/TanvelScenePic/PlayNew", "Pic/TanvelScenePic/play", "Pic/Other"}) {
    engine::Files::instance().addSearchPath(folder);
  }
  host_ = &tanvel::testing::freshHostWithTable();
  ChallengeManager::resetForTests();
  ImageEngine::shareInstance()->resetForTests();

  engine::Scene* scene = engine::Scene::create();
  opener = engine::Layer::create();
  scene->addChild(opener);
  // What lies under a dialog: a claiming listener and an all-at-once one.
  auto* below = engine::TouchOneByOneListener::create();
  // Returning true claims the touch. Both listeners add to one counter, so a touch that reaches
  // both counts twice.
  below->onTouchBegan = [this](engine::Touch*, engine::Event*) {
    ++touchesBelow;
    return true;
  };
  engine::EventDispatcher::instance().addListener(below, opener);
  auto* strings = engine::TouchAllAtOnceListener::create();
  strings->onTouchesBegan = [this](const std::vector<engine::Touch*>& touches, engine::Event*) {
    touchesBelow += static_cast<int>(touches.size());
  };
  engine::EventDispatcher::instance().addListener(strings, opener);
  harness.director().runWithScene(scene);
  harness.step(1);
}

DialogTest::~DialogTest() {
  // Members are destroyed only after this body, so the harness is reset by hand before the
  // singletons its scene may still use.
  harness.reset();
  ImageEngine::shareInstance()->resetForTests();
  ChallengeManager::resetForTests();
  engine::JniBridge::instance().resetForTests();
}

void DialogTest::show(engine::Node* dialog, int tag) {
  // A null dialog ends show() only, not the calling test.
  ASSERT_NE(dialog, nullptr);
  opener->addChild(dialog, tag, tag);
  harness.step(1);
}

void DialogTest::tapAt(const engine::Vec2& world) {
  harness.tap(world.x, world.y);
  harness.step(1);
}

std::vector<std::string> DialogTest::hostTexts(const char* method) const {
  std::vector<std::string> texts;
  for (const engine::ScriptedJniHost::Call& call : host_->callsTo(PlatformUtils::kHostClass, method)) {
    // A call without arguments adds an empty string, which keeps one entry per call and the
    // indexes in step with the calls.
    texts.push_back(call.args.empty() ? std::string() : call.args.front().asText());
  }
  return texts;
}

}  // namespace dialogtest

namespace dialogtest {

std::vector<std::string> DialogTest::downloads() const {
  std::vector<std::string> urls;
  const engine::testing::FakeHttpTransport* fake = engine::testing::FakeHttpTransport::installed();
  // Without an installed fake the list stays empty.
  for (size_t i = 0; fake && i < fake->requestCount(); ++i) urls.push_back(fake->request(i).url);
  return urls;
}

}  // namespace dialogtest
