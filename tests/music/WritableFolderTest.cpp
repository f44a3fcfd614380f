/*
 * Checks that a WritableFolder asked for beneath a regular file reports a failure, keeps an empty
 * path and leaves that file in place.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/music/ScoreBuilder.h"

namespace {

namespace fs = std::filesystem;

// EXPECT_NONFATAL_FAILURE wants exactly one failure from its block, so the constructor and the
// write together may report only one.
TEST(WritableFolderTest, AFolderThatCannotBeMadeFailsTheTestAndRemovesNothing) {
  WritableFolder outer;
  ASSERT_FALSE(outer.path().empty());
  const fs::path keep = fs::path(outer.path()) / "keep.txt";
  std::ofstream(keep) << "kept";

  // Its parent is a file, so no folder can be made beneath it.
  EXPECT_NONFATAL_FAILURE(
      {
        WritableFolder inner(keep.string());
        EXPECT_TRUE(inner.path().empty());
        inner.write("song.xml", "<x/>");
      },
      "no temporary folder under");
  EXPECT_TRUE(fs::is_regular_file(keep)) << "what stood where the folder was asked for survives";
  EXPECT_FALSE(fs::exists(fs::path(outer.path()) / "song.xml"));
}

}  // namespace
