#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <filesystem>
#include <string>

#include "engine/services/Files.h"
#include "engine/services/KeyValueStore.h"
#include "tests/engine/TestSupport.h"

using engine::Files;
using engine::KeyValueStore;

namespace {

class KeyValueStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Files::resetForTests("", folder.path());
    KeyValueStore::resetForTests(folder.path());
  }
  std::string file() const { return folder.path() + "settings.json"; }
  void writeFile(const std::string& text) { ASSERT_TRUE(Files::instance().writeStringToFile(text, file())); }

  enginetest::TempFolder folder;
  KeyValueStore& store = KeyValueStore::instance();
};

}  // namespace

TEST_F(KeyValueStoreTest, AnyTextKeyAndValueSurvivesARestartWithoutFlush) {
  const std::string keys[] = {
      "http://host:8080/song/pu?id=3&kind=a=b",
      "practiceStar-1_12_0",
      "key with \"quotes\", <tags> & a\nnewline\\",
      "中文键",
      "",
      std::string("nul\0inside", 10),
  };
  const std::string json = R"({"rows":[{"name":"用户昵称","n":1}],"ok":true})";
  for (const std::string& key : keys) store.setString(key, json + key);
  store.setBool("privateShowed", true);
  store.setInt("count", -2147483647 - 1);

  store.open(folder.path());  // what a restart reads
  for (const std::string& key : keys) {
    SCOPED_TRACE(key);
    EXPECT_EQ(store.getString(key), json + key);
  }
  EXPECT_TRUE(store.getBool("privateShowed"));
  EXPECT_EQ(store.getInt("count"), -2147483647 - 1);

  // One JSON object on disk, no temporary file left beside it.
  rapidjson::Document document;
  const std::string text = Files::instance().getStringFromFile(file());
  document.Parse(text.data(), text.size());
  ASSERT_TRUE(document.IsObject());
  EXPECT_EQ(document.MemberCount(), std::size(keys) + 2);
  EXPECT_FALSE(Files::instance().isFileExist(file() + ".tmp"));
}

TEST_F(KeyValueStoreTest, MissingOrOtherTypeGivesTheDefault) {
  store.setInt("n", 5);
  store.setString("s", "text");
  EXPECT_EQ(store.getInt("absent"), 0);
  EXPECT_EQ(store.getInt("absent", 7), 7);
  EXPECT_EQ(store.getString("n", "d"), "d");
  EXPECT_FALSE(store.getBool("s"));
  EXPECT_EQ(store.getInt("s", -1), -1);

  // A set of another type replaces the key's type.
  store.setBool("n", true);
  EXPECT_TRUE(store.getBool("n"));
  EXPECT_EQ(store.getInt("n", 9), 9);

  store.remove("n");
  store.remove("absent");
  store.open(folder.path());
  EXPECT_FALSE(store.hasKey("n"));
  EXPECT_TRUE(store.hasKey("s"));
}

// Each damaged file is set aside under a name of its own: a later one never
// overwrites what an earlier one held.
TEST_F(KeyValueStoreTest, UnreadableFileIsSetAsideAndTheStoreStartsEmpty) {
  const std::string damaged[] = {"{\"privateShowed\":tru", "[true]", "", std::string(100000, '['),
                                 std::string("{\"privateShowed\":true}\0{}", 25)};
  const std::string asideNames[] = {".corrupt", ".corrupt.1", ".corrupt.2", ".corrupt.3", ".corrupt.4"};
  for (size_t i = 0; i < std::size(damaged); ++i) {
    const std::string& text = damaged[i];
    SCOPED_TRACE(text.substr(0, 20));
    writeFile(text);
    enginetest::LogCapture log;
    store.open(folder.path());
    EXPECT_FALSE(store.hasKey("privateShowed"));
    EXPECT_TRUE(log.contains("settings.json" + asideNames[i]));
    for (size_t j = 0; j <= i; ++j) {
      EXPECT_EQ(Files::instance().getStringFromFile(file() + asideNames[j]), damaged[j]) << asideNames[j];
    }
    EXPECT_FALSE(Files::instance().isFileExist(file()));

    // The store works on from empty.
    store.setBool("privateShowed", true);
    store.open(folder.path());
    EXPECT_TRUE(store.getBool("privateShowed"));
  }
}

// Values of kinds the store does not write itself (another program's, or an
// older version's) are kept, whatever their depth, through every later write.
TEST_F(KeyValueStoreTest, ValuesOfOtherKindsSurviveLaterWrites) {
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  const std::string others =
      R"("fraction":1.5,"large":9007199254740993,"list":[1,{"c":null}],"none":null,"object":{"k":"v"},)"
      R"("deep":)" + deep;
  writeFile("{" + others + R"(,"s":"text"})");
  store.open(folder.path());
  EXPECT_EQ(store.getString("s"), "text");
  EXPECT_TRUE(store.hasKey("fraction"));
  EXPECT_EQ(store.getInt("fraction", -1), -1);  // not an int of the store's
  store.setInt("n", 3);
  store.remove("s");
  store.open(folder.path());

  rapidjson::Document document;
  const std::string text = Files::instance().getStringFromFile(file());
  document.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
  ASSERT_TRUE(document.IsObject());
  EXPECT_EQ(document["fraction"].GetDouble(), 1.5);
  EXPECT_EQ(document["large"].GetUint64(), 9007199254740993u);
  EXPECT_TRUE(document["list"][1]["c"].IsNull());
  EXPECT_TRUE(document["none"].IsNull());
  EXPECT_STREQ(document["object"]["k"].GetString(), "v");
  EXPECT_NE(text.find(R"("deep":)" + deep), std::string::npos);
  EXPECT_EQ(document["n"].GetInt(), 3);
  EXPECT_FALSE(document.HasMember("s"));

  // A set of the store's own kind replaces such a value.
  store.setString("fraction", "now a text");
  store.open(folder.path());
  EXPECT_EQ(store.getString("fraction"), "now a text");
}

TEST_F(KeyValueStoreTest, NumbersOfOtherKindsAreWrittenBackDigitForDigit) {
  // Too long for 64 bits, past the double range, a fraction with a trailing
  // zero, and the same inside a list: none may come back as another number,
  // nor (past the double range) cut the file short.
  const std::string others =
      R"("huge":123456789012345678901234567890,"past":9e308,"tenths":1.10,)"
      R"("list":[123456789012345678901234567890,-9e308,{"k":1E+2}])";
  writeFile("{" + others + R"(,"n":7})");
  store.open(folder.path());
  EXPECT_EQ(store.getInt("n"), 7);
  EXPECT_EQ(store.getInt("huge", -1), -1);
  store.setInt("m", 3);
  const std::string text = Files::instance().getStringFromFile(file());
  for (const char* kept : {R"("huge":123456789012345678901234567890)", R"("past":9e308)", R"("tenths":1.10)",
                           R"("list":[123456789012345678901234567890,-9e308,{"k":1E+2}])"}) {
    EXPECT_NE(text.find(kept), std::string::npos) << kept << " in " << text;
  }
  store.open(folder.path());
  EXPECT_EQ(store.getInt("m"), 3) << "the file written back reads again";
  EXPECT_EQ(store.getInt("n"), 7);
}

TEST_F(KeyValueStoreTest, FailedWritesKeepValuesInMemoryAndTheOldFileWhole) {
  // A folder that cannot exist: its parent is a regular file.
  writeFile("{}");
  const std::string impossible = file() + "/inside/";
  store.open(impossible);
  {
    enginetest::LogCapture log;
    store.setBool("a", true);
    EXPECT_TRUE(store.getBool("a"));
    EXPECT_FALSE(store.flush());
    EXPECT_TRUE(log.contains("cannot write"));
  }

  // A write that fails before its rename leaves the last good file in place.
  store.open(folder.path());
  store.setInt("n", 1);
  std::filesystem::create_directory(file() + ".tmp");
  enginetest::LogCapture log;
  store.setInt("n", 2);
  EXPECT_EQ(store.getInt("n"), 2);
  EXPECT_FALSE(store.flush());
  store.open(folder.path());
  EXPECT_EQ(store.getInt("n"), 1);
}
