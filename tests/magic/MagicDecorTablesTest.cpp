// The magic pictures' lists: every name loads, and the poem pick goes on
// from the poem that has just finished.

#include <gtest/gtest.h>

#include <string>

#include "engine/render/Sprite.h"
#include "engine/services/Files.h"
#include "engine/testing/Harness.h"
#include "magic/MagicDecorTables.h"

namespace {

// Checks that the names in the picture tables can be loaded, then the arithmetic that chooses the
// next poem. The pick draws its group as random mod 4 and goes on at the index after the finished
// poem, whose tag is its index plus 3. The last names and sizes pinned by the first test are what
// the wrap-around cases of the second count on.
TEST(MagicDecorTablesTest, EveryListedPictureLoadsFromTheMagicFolders) {
  engine::testing::Harness harness;
  for (const char* folder : {"Pic/MagicTanvel/GuoHua", "Pic/MagicTanvel/Poem", "Pic/MagicTanvel/Texture"}) {
    // The tables hold bare file names, so a name resolves only once its folder is on the search
    // path.
    engine::Files::instance().addSearchPath(folder);
  }
  const auto loads = [](const std::string& name) { EXPECT_NE(engine::Sprite::create(name), nullptr) << name; };
  for (const std::string& name : magicTipColours) loads(name);
  for (const std::string& name : magicLineImages) loads(name);
  for (const std::string& name : magicPaintings) loads(name);
  for (const auto& group : magicPoemGroups) {
    for (const std::string& name : group) loads(name);
  }
  EXPECT_EQ(magicPoemGroups[0].back(), "poem_19.png");
  EXPECT_EQ(magicPoemGroups[1].size(), 3u);
  EXPECT_EQ(magicPoemGroups[2].back(), "poem_47.png");
  EXPECT_EQ(magicPoemGroups[3].back(), "poem_4_9.png");
}

TEST(MagicDecorTablesTest, PoemPickGoesOnFromTheFinishedPoem) {
  struct Case {
    const char* why;
    uint32_t random;
    int finishedTag;
    int group;
    const char* name;
  };
  // Tag 11 means index 8, so 9 comes next: 9 mod 3 and 9 mod 9 give 0, while group 0 with its 19
  // poems has an index 9. 0xfffffffe mod 4 is 2 only if the draw stays unsigned.
  const Case cases[] = {
      {"a cycle starts with the first of group 0", 0, -1, 0, "poem_1.png"},
      {"... of group 1", 5, -1, 1, "poem_21.png"},
      {"... of group 2", 0xfffffffe, -1, 2, "poem_31.png"},
      {"... of group 3", 7, -1, 3, "poem_4_1.png"},
      {"after index 8 of group 3 (tag 11), group 1 wraps to 0", 1, 11, 1, "poem_21.png"},
      {"after tag 11, group 0 takes index 9", 4, 11, 0, "poem_10.png"},
      {"after tag 11, group 3 wraps to its first", 3, 11, 3, "poem_4_1.png"},
      {"after the first poem (tag 3), the second", 2, 3, 2, "poem_32.png"},
      {"after the last of group 0 (tag 21), group 2 wraps: 19 mod 17", 2, 21, 2, "poem_33.png"},
  };
  for (const Case& c : cases) {
    const MagicPoemPick pick = magicPoemPick(c.random, c.finishedTag);
    EXPECT_EQ(pick.group, c.group) << c.why;
    const auto& group = magicPoemGroups[static_cast<size_t>(pick.group)];
    // A negative index turns into a huge size_t here, so this one check covers both ends before
    // the lookup.
    ASSERT_LT(static_cast<size_t>(pick.index), group.size()) << c.why;
    EXPECT_EQ(group[static_cast<size_t>(pick.index)], c.name) << c.why;
  }
  EXPECT_EQ(magicPoemIndexAfter(11, 9), 0);
  EXPECT_EQ(magicPoemIndexAfter(-1, 9), 0);
  // An empty group answers 0 instead of dividing by its size.
  EXPECT_EQ(magicPoemIndexAfter(11, 0), 0);
}

}  // namespace
