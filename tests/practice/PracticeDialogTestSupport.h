#pragma once

// The challenge dialogs' test scene with every asset folder of the app, for
// the practice dialogs; a narrow screen on request.

#include "tests/challenge/DialogTestSupport.h"

namespace engine {
class Node;
}

namespace practicetest {

class PracticeDialogTest : public dialogtest::DialogTest {
 protected:
  PracticeDialogTest();

  // A 1080 x 2340 frame: the visible width 590.8, below the narrow limit.
  static void useNarrowScreen();
  // Counts the back keys that reach the opener's own key listener.
  void listenForKeysBelow();
  // The picture names of the sprites of a subtree (the root included), in draw order.
  static std::vector<std::string> pictures(engine::Node* root);
  // The sprites of a subtree showing this picture, in draw order.
  static std::vector<engine::Node*> spritesOf(engine::Node* root, const std::string& picture);

  int keysBelow = 0;
};

}  // namespace practicetest
