/*
 * Registers picture folders for lookup by bare file name, reads back which picture a node shows,
 * and checks frame by frame when a sound starts to fade.
 */
#include "tests/music/StringsTestSupport.h"

#include <gtest/gtest.h>

#include "engine/render/NineSliceSprite.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/services/Files.h"
#include "engine/testing/Harness.h"

void addStringPictureFolders() {
  for (const char* folder : {"Pic/TanvelScenePic", "Pic/TanvelScenePic/yinfu", "Pic/TanvelScenePic/tanvel",
                             "Pic/TanvelScenePic/staff_xian"}) {
    engine::Files::instance().addSearchPath(folder);
  }
}

std::string pictureOf(const engine::Node* node) {
  const engine::Texture* texture = nullptr;
  // A null node fails both casts and so ends as "".
  if (const auto* sprite = dynamic_cast<const engine::Sprite*>(node)) texture = sprite->getTexture();
  if (const auto* slice = dynamic_cast<const engine::NineSliceSprite*>(node)) texture = slice->getTexture();
  if (!texture) return "";
  const std::string& path = texture->getPath();
  // Without a slash, npos + 1 wraps to 0 and the whole path is returned.
  return path.substr(path.find_last_of('/') + 1);
}

void expectFadeAfter(engine::testing::Harness& harness, int quietFrames, int soundId,
                     const std::function<std::vector<std::string>()>& heard) {
  harness.step(quietFrames);
  EXPECT_EQ(heard(), std::vector<std::string>{}) << "before the fade";
  harness.step(4);
  const std::vector<std::string> fading = heard();
  // Guards front() below; a failure returns from this helper only, not from the calling test.
  ASSERT_FALSE(fading.empty()) << "no fade";
  // The trailing comma keeps sound 1 from matching "setSoundVolume(12, ".
  const std::string start = "setSoundVolume(" + std::to_string(soundId) + ", ";
  EXPECT_EQ(fading.front().rfind(start, 0), 0u) << fading.front();
}
