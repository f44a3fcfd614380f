/*
 * Reduces a scene subtree to the picture file names it shows, so that a dialog test can check what
 * is on screen without comparing pixels. Both subtree queries walk in draw order and ask one
 * helper for a node's picture, and a node without a texture yields an empty name.
 */
#include "tests/practice/PracticeDialogTestSupport.h"

#include "app/TanvelApp.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/render/NineSliceSprite.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"

namespace practicetest {

namespace {

std::string baseName(const std::string& path) {
  // Keeps what follows the last slash: img/a/b.png gives b.png, and a path without a slash comes
  // back whole.
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string pictureOf(engine::Node* node) {
  if (auto* sprite = dynamic_cast<engine::Sprite*>(node)) {
    return sprite->getTexture() ? baseName(sprite->getTexture()->getPath()) : std::string();
  }
  if (auto* slices = dynamic_cast<engine::NineSliceSprite*>(node)) {
    return slices->getTexture() ? baseName(slices->getTexture()->getPath()) : std::string();
  }
  return {};
}

}  // namespace

PracticeDialogTest::PracticeDialogTest() { TanvelApp::addSearchPaths(); }

void PracticeDialogTest::useNarrowScreen() { engine::Director::instance().getView().setFrameSize(1080, 2340); }

void PracticeDialogTest::listenForKeysBelow() {
  auto* keys = engine::KeyListener::create();
  // The key code is not looked at, so the release of whatever key raises the count.
  keys->onKeyReleased = [this](engine::KeyCode, engine::Event*) { ++keysBelow; };
  engine::EventDispatcher::instance().addListener(keys, opener);
}

std::vector<std::string> PracticeDialogTest::pictures(engine::Node* root) {
  std::vector<std::string> names;
  root->visitInDrawOrder([&](engine::Node* node) {
    std::string name = pictureOf(node);
    if (!name.empty()) names.push_back(std::move(name));
  });
  return names;
}

std::vector<engine::Node*> PracticeDialogTest::spritesOf(engine::Node* root, const std::string& picture) {
  std::vector<engine::Node*> found;
  root->visitInDrawOrder([&](engine::Node* node) {
    // An empty picture matches the nodes that show none.
    if (pictureOf(node) == picture) found.push_back(node);
  });
  return found;
}

}  // namespace practicetest
