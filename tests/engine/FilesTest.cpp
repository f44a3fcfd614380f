/*
 * Exercises lookup, writing, renaming and removal through the shared Files instance, using real
 * files in a temporary folder. The fixture points the asset root and the writable folder into that
 * folder before each test and resets them afterwards, so a test starts with only the asset root
 * searched. Test files are planted through the class under test, so each write is also a change
 * that later lookups have to notice. Expected results are full paths built from the folder's own
 * path, which already ends in a separator.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/services/Files.h"
#include "tests/engine/TestSupport.h"

using engine::Files;
namespace fs = std::filesystem;

namespace {

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override { Files::resetForTests(root.path(), root.path() + "writable"); }
  void TearDown() override { Files::resetForTests(); }
  // Parent folders are made first because a write does not create them. A failed ASSERT here
  // returns from put() only; the test itself goes on.
  void put(const std::string& relative, const std::string& text) {
    fs::create_directories(fs::path(root.path() + relative).parent_path());
    ASSERT_TRUE(files.writeStringToFile(text, root.path() + relative));
  }

  // TearDown runs before members are destroyed, so Files is pointed elsewhere before this folder
  // object goes.
  enginetest::TempFolder root;
  Files& files = Files::instance();
};

}  // namespace

TEST_F(FilesTest, EarlierSearchFolderWinsAndMissingFoldersAreHarmless) {
  put("first/both.png", "first");
  put("second/both.png", "second");
  put("second/only.png", "only");
  // The name is a file here and a folder in "first", so the lookup has to pass over the earlier
  // folder and go on searching.
  put("second/dir.png", "file");
  fs::create_directories(root.path() + "first/dir.png");  // a folder never matches
  files.addSearchPath("missing");
  files.addSearchPath("first");
  files.addSearchPath(root.path() + "second");

  const std::string r = root.path();
  // The asset root comes first without being added. Relative entries are joined to it, absolute
  // ones are kept, and each gains a closing separator. A folder that does not exist still stays
  // listed.
  EXPECT_EQ(files.getSearchPaths(),
            (std::vector<std::string>{r, r + "missing/", r + "first/", r + "second/"}));
  const struct {
    const char* name;
    std::string expected;
  } rows[] = {
      {"both.png", r + "first/both.png"},
      {"only.png", r + "second/only.png"},
      {"dir.png", r + "second/dir.png"},
      {"first/both.png", r + "first/both.png"},  // through the asset root itself
      {"absent.png", ""},
      {"", ""},
  };
  for (const auto& row : rows) EXPECT_EQ(files.fullPathForFilename(row.name), row.expected) << row.name;
  // Absolute names skip the search folders: an existing file comes back unchanged, an absent one
  // as an empty string.
  EXPECT_EQ(files.fullPathForFilename(r + "second/only.png"), r + "second/only.png");
  EXPECT_EQ(files.fullPathForFilename(r + "nowhere.png"), "");

  // This folder is already listed last; adding it in front must outrank "first" and also drop the
  // answer remembered for both.png.
  files.addSearchPath("second", true);
  EXPECT_EQ(files.fullPathForFilename("both.png"), r + "second/both.png");
}

TEST_F(FilesTest, WritablePathIsCreatedAndEndsWithASeparator) {
  // Neither "a" nor "a/b" exists yet, so creation has to cover nested folders.
  files.setWritablePath(root.path() + "a/b");
  const std::string writable = files.getWritablePath();
  EXPECT_EQ(writable, root.path() + "a/b/");
  EXPECT_TRUE(fs::is_directory(writable));
}

TEST_F(FilesTest, RemoveFileNeverRemovesAFolder) {
  const std::string writable = files.getWritablePath();
  const std::string name;  // an empty name leaves the folder itself
  EXPECT_FALSE(files.isFileExist(writable + name));
  EXPECT_FALSE(files.removeFile(writable + name));
  EXPECT_TRUE(fs::is_directory(writable));

  ASSERT_TRUE(files.writeStringToFile("x", writable + "f.png"));
  EXPECT_TRUE(files.isFileExist(writable + "f.png"));
  EXPECT_TRUE(files.removeFile(writable + "f.png"));
  // The result tells whether a file was removed, so a second removal of the same path reports
  // false.
  EXPECT_FALSE(files.removeFile(writable + "f.png"));
  EXPECT_FALSE(files.removeFile(""));
}

TEST_F(FilesTest, WritesAreWholeOrNotAtAll) {
  const std::string writable = files.getWritablePath();
  const std::string path = writable + "data.bin";
  // Zero bytes at both ends and a newline inside would expose text-mode writing or a length taken
  // from a terminator.
  const std::vector<unsigned char> bytes = {0, 0xFF, 0xD8, '\n', 0};
  ASSERT_TRUE(files.writeDataToFile(bytes, path));
  EXPECT_EQ(files.getDataFromFile(path), bytes);
  ASSERT_TRUE(files.writeStringToFile("新的", path));
  EXPECT_EQ(files.getStringFromFile(path), "新的");

  // Failures leave neither a partial target nor the temporary file.
  fs::create_directory(writable + "folder");
  // The first target name is taken by a folder; the second lacks its parent folders.
  EXPECT_FALSE(files.writeStringToFile("x", writable + "folder"));
  EXPECT_FALSE(files.writeStringToFile("x", writable + "no/such/folder/file"));
  EXPECT_FALSE(files.isFileExist(writable + "folder.tmp"));
  EXPECT_TRUE(fs::is_directory(writable + "folder"));

  // Reading reports failure as empty content, so a caller cannot tell an absent file from an empty
  // one by this alone.
  EXPECT_TRUE(files.getDataFromFile(writable + "absent").empty());
  EXPECT_TRUE(files.getStringFromFile(writable + "folder").empty());

  EXPECT_TRUE(files.renameFile(path, writable + "renamed"));
  EXPECT_EQ(files.getStringFromFile(writable + "renamed"), "新的");
  EXPECT_FALSE(files.renameFile(path, writable + "again"));
}

// A name found once is remembered; every change that could make it resolve
// elsewhere, through this class or announced by other code, is seen.
TEST_F(FilesTest, ARememberedNameFollowsTheFilesAndTheSearch) {
  const std::string r = root.path();
  files.addSearchPath("first");
  files.addSearchPath("second");
  put("second/pic.png", "second");
  EXPECT_EQ(files.fullPathForFilename("pic.png"), r + "second/pic.png");

  // Written later into the earlier folder: that one wins now.
  put("first/pic.png", "first");
  EXPECT_EQ(files.fullPathForFilename("pic.png"), r + "first/pic.png");
  ASSERT_TRUE(files.removeFile(r + "first/pic.png"));
  EXPECT_EQ(files.fullPathForFilename("pic.png"), r + "second/pic.png");
  ASSERT_TRUE(files.renameFile(r + "second/pic.png", r + "first/pic.png"));
  EXPECT_EQ(files.fullPathForFilename("pic.png"), r + "first/pic.png");

  // The search itself changes.
  fs::create_directories(r + "third");
  // "third" is not searched yet, so this write alone changes no answer; adding the folder in front
  // does.
  ASSERT_TRUE(files.writeStringToFile("third", r + "third/pic.png"));
  files.addSearchPath("third", true);
  EXPECT_EQ(files.fullPathForFilename("pic.png"), r + "third/pic.png");
  files.setSearchPaths({"first"});
  EXPECT_EQ(files.fullPathForFilename("pic.png"), r + "first/pic.png");
  // The list now holds only "first", which is resolved against the new root as third/first/. The
  // file in third/ itself is not found, because setSearchPaths also dropped the root from the
  // search.
  files.setAssetRoot(r + "third");
  EXPECT_EQ(files.fullPathForFilename("pic.png"), "");

  // Other code that puts a file where names are found says so.
  files.setAssetRoot(r);
  fs::copy_file(r + "first/pic.png", r + "pic.png");
  // An empty entry means the asset root, here searched after "first".
  files.setSearchPaths({"first", ""});
  EXPECT_EQ(files.fullPathForFilename("pic.png"), r + "first/pic.png");
  fs::remove(r + "first/pic.png");
  // The removal above went past this class, so without this call the remembered path to the
  // deleted file could still be returned.
  files.noteFilesChanged();
  EXPECT_EQ(files.fullPathForFilename("pic.png"), r + "pic.png");

  // An absolute name removed through this class is gone at once.
  const std::string absolute = r + "pic.png";
  EXPECT_EQ(files.fullPathForFilename(absolute), absolute);
  ASSERT_TRUE(files.removeFile(absolute));
  EXPECT_EQ(files.fullPathForFilename(absolute), "");
}
