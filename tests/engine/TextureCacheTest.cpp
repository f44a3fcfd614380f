/*
 * Runs the texture cache against real files in a temporary folder: loading, retrying, dropping,
 * decoding and changing search folders. Tests copy fixtures under names they choose, so one name
 * can hold different pictures over time, and the width tells which was loaded: 5 for valid.png, 24
 * for valid.jpg. The file lookup and the cache are shared by the whole process, so both are reset
 * before and after each test.
 */
#include "engine/render/TextureCache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/services/Files.h"
#include "tests/engine/TestSupport.h"

using engine::Files;
using engine::Texture;
using engine::TextureCache;
namespace fs = std::filesystem;

namespace {

const std::string kImages = std::string(TANVEL_TEST_FIXTURES) + "/images/";

class TextureCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Files::resetForTests(root.path(), root.path() + "writable/");
    Files::instance().addSearchPath("pics");
    fs::create_directories(root.path() + "pics");
    TextureCache::resetForTests();
  }
  void TearDown() override {
    TextureCache::resetForTests();
    Files::resetForTests();
  }
  // Puts a copy of a fixture into the search folder under another name.
  std::string place(const std::string& fixture, const std::string& name) {
    const std::string target = root.path() + "pics/" + name;
    // Without overwrite_existing, copy_file would fail when a test replaces a picture under a name
    // already in use.
    fs::copy_file(kImages + fixture, target, fs::copy_options::overwrite_existing);
    return target;
  }

  // Destroyed only after TearDown, so the folder still exists while the cache and the file lookup
  // are reset.
  enginetest::TempFolder root;
  // Bound before SetUp calls resetForTests, so the tests rely on that reset keeping the same
  // object.
  TextureCache& cache = TextureCache::instance();
};

TEST_F(TextureCacheTest, OneTexturePerResolvedPath) {
  const std::string path = place("valid.png", "a.png");
  Texture* byName = cache.addImage("a.png");
  ASSERT_NE(byName, nullptr);
  EXPECT_EQ(byName->getPixelsWide(), 5);
  EXPECT_EQ(byName->getPixelsHigh(), 3);
  EXPECT_EQ(byName->getContentSize(), engine::Size(5, 3));
  EXPECT_EQ(byName->getPath(), path);
  EXPECT_EQ(cache.addImage(path), byName);  // the absolute path is the same file
  EXPECT_EQ(cache.getTextureForKey(path), byName);
  EXPECT_EQ(cache.getTextureCount(), 1u);

  // A cached path does not read the file again.
  place("valid.jpg", "a.png");
  // a.png now holds the 24-pixel-wide picture, so a width of 5 proves the cached texture came
  // back.
  EXPECT_EQ(cache.addImage("a.png")->getPixelsWide(), 5);
}

TEST_F(TextureCacheTest, AFailedLoadIsTriedAgain) {
  enginetest::LogCapture log;
  // Two ways to fail: later.png does not exist yet, while broken.png exists but cannot be loaded.
  // Neither may leave an entry, or the later attempts would not reach the new files.
  EXPECT_EQ(cache.addImage("later.png"), nullptr);
  place("truncated_data.png", "broken.png");
  EXPECT_EQ(cache.addImage("broken.png"), nullptr);
  EXPECT_EQ(cache.getTextureCount(), 0u);
  EXPECT_TRUE(log.contains("broken.png"));

  // Downloaded again, both now load.
  place("valid.png", "later.png");
  place("valid.jpg", "broken.png");
  ASSERT_NE(cache.addImage("later.png"), nullptr);
  ASSERT_NE(cache.addImage("broken.png"), nullptr);
  EXPECT_EQ(cache.addImage("broken.png")->getPixelsWide(), 24);
  EXPECT_EQ(cache.addImage(""), nullptr);
}

TEST_F(TextureCacheTest, RemoveUnusedKeepsTexturesInUse) {
  place("valid.png", "used.png");
  place("valid.jpg", "idle.png");
  Texture* used = cache.addImage("used.png");
  Texture* idle = cache.addImage("idle.png");
  ASSERT_TRUE(used && idle);
  // This second reference, beside the cache's own, is what marks the texture as used. The idle one
  // has only the cache's, so its pointer must not be dereferenced after removeUnusedTextures.
  used->retain();  // as a sprite would
  cache.removeUnusedTextures();
  EXPECT_EQ(cache.getTextureForKey("used.png"), used);
  EXPECT_EQ(cache.getTextureForKey("idle.png"), nullptr);

  cache.removeTextureForKey("used.png");
  EXPECT_EQ(cache.getTextureCount(), 0u);
  EXPECT_EQ(used->getReferenceCount(), 1u);  // the holder's reference survives
  used->release();
}

TEST_F(TextureCacheTest, PixelsAreDecodedOnlyWhenAsked) {
  const std::string path = place("valid.png", "p.png");
  Texture* texture = cache.addImage("p.png");
  ASSERT_NE(texture, nullptr);
  EXPECT_FALSE(texture->hasPixels());
  ASSERT_TRUE(texture->decodePixels());
  // 5 x 3 pixels at four bytes each make 60 bytes, with no row padding.
  EXPECT_EQ(texture->getPixels().size(), 5u * 3u * 4u);
  texture->releasePixels();
  EXPECT_FALSE(texture->hasPixels());

  // The file was replaced by a picture of another size: nothing is kept.
  place("valid.jpg", "p.png");
  // The texture still stands for a 5 x 3 picture and the file now holds 24 x 16, so decoding must
  // refuse it.
  EXPECT_FALSE(texture->decodePixels());
  fs::remove(path);
  EXPECT_FALSE(texture->decodePixels());
  EXPECT_FALSE(texture->hasPixels());
}

}  // namespace

TEST_F(TextureCacheTest, ANameShownBeforeFollowsALaterDownloadIntoAnEarlierFolder) {
  Files& files = Files::instance();
  // Replaces the list from SetUp. The downloads folder does not exist yet, so cover.png first
  // resolves to the copy in pics.
  files.setSearchPaths({"downloads", "pics"});
  place("valid.png", "cover.png");
  Texture* shipped = cache.addImage("cover.png");
  ASSERT_NE(shipped, nullptr);
  EXPECT_EQ(cache.addImage("cover.png"), shipped);

  // The download lands in the earlier folder through the files' writer.
  fs::create_directories(root.path() + "downloads");
  const std::vector<unsigned char> bytes = files.getDataFromFile(kImages + "valid.jpg");
  ASSERT_TRUE(files.writeDataToFile(bytes, root.path() + "downloads/cover.png"));
  Texture* downloaded = cache.addImage("cover.png");
  ASSERT_NE(downloaded, nullptr);
  EXPECT_NE(downloaded, shipped);
  EXPECT_EQ(downloaded->getPixelsWide(), 24);

  // Removed again: the shipped picture shows; a dropped texture is not
  // found by its name any more.
  ASSERT_TRUE(files.removeFile(root.path() + "downloads/cover.png"));
  // The shipped texture stayed cached under its own path while the download was shown, so the same
  // pointer returns.
  EXPECT_EQ(cache.addImage("cover.png"), shipped);
  cache.removeTexture(shipped);
  EXPECT_EQ(cache.getTextureForKey("cover.png"), nullptr);
  // The file in pics is still there, so the name loads afresh. Only null is checked, as shipped
  // may no longer be a live object to compare with.
  EXPECT_NE(cache.addImage("cover.png"), nullptr);
}
