/*
 * Drives the attachment engine against a fake HTTP transport and a real temporary folder, checking
 * what is requested, what ends up on disk and what the delegate hears. A test asks for an
 * attachment, answers the recorded request by its index, then runs one frame, since the outcome of
 * a transfer is delivered in the step and not in the answer. Cached files and refused input are
 * reported inside the call itself. The engine is a singleton, so the fixture resets it around each
 * test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/AttachmentEngine.h"
#include "app/ServiceSettings.h"
#include "engine/net/HttpClient.h"
#include "engine/services/Files.h"
#include "engine/testing/FakeHttpTransport.h"
#include "engine/testing/Harness.h"

namespace {

namespace fs = std::filesystem;
using engine::testing::FakeHttpTransport;

class RecordingAttachmentDelegate : public AttachmentEngineDelegate {
 public:
  void onAttachmentSuccess(const std::string& fileName) override { outcomes.push_back("success " + fileName); }
  void onAttachmentFailed() override { outcomes.push_back("failed"); }
  std::vector<std::string> outcomes;
};

class AttachmentEngineTest : public ::testing::Test {
 protected:
  // harness_ is declared before fake_, so the harness is up when the installed transport is looked
  // up. The delegate is set after the reset, which would otherwise be free to drop it.
  AttachmentEngineTest() : fake_(*FakeHttpTransport::installed()) {
    engine()->resetForTests();
    engine()->setDelegate(&delegate_);
  }
  // The destructor body runs before the members go, so the engine is reset while delegate_ still
  // exists.
  ~AttachmentEngineTest() override { engine()->resetForTests(); }

  static AttachmentEngine* engine() { return AttachmentEngine::getInstance(); }
  std::string path(const std::string& name) const { return harness_.writablePath() + name; }
  std::string read(const std::string& name) const { return engine::Files::instance().getStringFromFile(path(name)); }
  // Directory order is unspecified, so comparing the result with a list works only while at most
  // one entry is expected, as in these tests.
  std::vector<std::string> writableEntries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(harness_.writablePath())) names.push_back(entry.path().filename());
    return names;
  }

  engine::testing::Harness harness_;
  FakeHttpTransport& fake_;
  RecordingAttachmentDelegate delegate_;
};

TEST_F(AttachmentEngineTest, DownloadsOnceThenReportsTheCachedFileAtOnce) {
  engine()->getAttachment("123", "tanvel_123.xml");
  ASSERT_EQ(fake_.requestCount(), 1u);
  EXPECT_EQ(fake_.request(0).url, ServiceSettings::baseAddress() + "/attachment?id=123");
  EXPECT_EQ(fake_.request(0).connectTimeoutSeconds, 15);
  EXPECT_EQ(fake_.request(0).readTimeoutSeconds, 30);
  // The time-outs are the shared client's from now on.
  EXPECT_EQ(engine::HttpClient::instance().getTimeoutForConnect(), 15);
  EXPECT_EQ(engine::HttpClient::instance().getTimeoutForRead(), 30);

  fake_.respond(0, 200, "<score-partwise/>");
  // Answering the request does not call the delegate yet; the outcome arrives with the next frame.
  EXPECT_TRUE(delegate_.outcomes.empty());
  harness_.step(1);
  EXPECT_EQ(delegate_.outcomes, std::vector<std::string>{"success tanvel_123.xml"});
  EXPECT_EQ(read("tanvel_123.xml"), "<score-partwise/>");

  engine()->getAttachment("123", "tanvel_123.xml");
  EXPECT_EQ(delegate_.outcomes.size(), 2u);  // inside the call, without traffic
  EXPECT_EQ(delegate_.outcomes[1], "success tanvel_123.xml");
  EXPECT_EQ(fake_.requestCount(), 1u);
}

TEST_F(AttachmentEngineTest, FailedTransfersWriteNothingAndTheNextRequestTriesAgain) {
  struct Case {
    const char* what;
    bool completed;
    long status;
    const char* body;
  };
  // The "cut short" row pairs status 200 with an unfinished transfer, so checking the status alone
  // would not pass.
  const Case cases[] = {
      {"transport failure", false, -1, ""},
      {"cut short", false, 200, ""},
      {"not found", true, 404, "<html>not found</html>"},
      {"created", true, 201, "<score-partwise/>"},  // only 200 counts
      {"server error", true, 500, "oops"},
  };
  // Counts requests over all rows, because the fake keeps earlier ones. In the third row the count
  // must become 3, and the request to complete is index 2. A failure remembered as cached would
  // stop the count from rising.
  size_t sent = 0;
  for (const Case& c : cases) {
    delegate_.outcomes.clear();
    engine()->getAttachment("77", "tanvel_77.xml");
    ASSERT_EQ(fake_.requestCount(), ++sent) << c.what;
    engine::HttpTransferResult result;
    result.completed = c.completed;
    result.status = c.status;
    result.body.assign(c.body, c.body + std::char_traits<char>::length(c.body));
    fake_.complete(sent - 1, result);
    harness_.step(1);
    EXPECT_EQ(delegate_.outcomes, std::vector<std::string>{"failed"}) << c.what;
    EXPECT_TRUE(writableEntries().empty()) << c.what;
  }
}

TEST_F(AttachmentEngineTest, AJpegBodyIsStoredAndReportedUnderJpg) {
  // The length is given by hand: four marker bytes plus the eight characters of " picture" make
  // 12. The leading bytes are what mark the body as JPEG, whatever extension was asked for.
  const std::string jpeg("\xFF\xD8\xFF\xE0 picture", 12);
  engine()->getAttachment("9", "avatar_9.png");
  fake_.respond(0, 200, jpeg);
  harness_.step(1);
  EXPECT_EQ(delegate_.outcomes, std::vector<std::string>{"success avatar_9.jpg"});
  EXPECT_EQ(read("avatar_9.jpg"), jpeg);
  EXPECT_EQ(writableEntries(), std::vector<std::string>{"avatar_9.jpg"});

  engine()->getAttachment("9", "avatar_9.png");  // the ".png" name is not cached
  EXPECT_EQ(fake_.requestCount(), 2u);

  struct Rename {
    const char* from;
    const char* to;
  };
  // The last two names have no extension to replace, so ".jpg" is simply appended.
  for (const Rename& r : {Rename{"tanvel_1.xml", "tanvel_1.jpg"}, Rename{"a.png", "a.jpg"}, Rename{"abc", "abc.jpg"},
                          Rename{"", ".jpg"}}) {
    EXPECT_EQ(AttachmentEngine::jpegFileName(r.from), r.to) << r.from;
  }
}

TEST_F(AttachmentEngineTest, UnsafeIdsAndNamesFailAtOnceWithoutNetworkOrDisk) {
  // The folder has to exist so that "sub/../victim.xml" would really resolve to the victim file.
  // Its content then shows whether a refused name still overwrote or removed it.
  fs::create_directory(path("sub"));
  engine::Files::instance().writeStringToFile("keep", path("victim.xml"));
  struct Case {
    std::string id;
    std::string fileName;
  };
  // Rows with a bad id carry an ordinary file name, and rows with a bad name carry id "1", so each
  // row has one reason to be refused. The explicit lengths 3 and 6 keep the embedded zero bytes;
  // without them the strings would end at "x" and "v".
  const Case cases[] = {
      {"../x", "tanvel_x.xml"},   {"a/b", "tanvel_b.xml"},       {"a\\b", "tanvel_b.xml"},
      {"", "tanvel_.xml"},        {std::string("x\0y", 3), "tanvel_x.xml"}, {std::string(300, '7'), "tanvel_7.xml"},
      {"1&x=y", "tanvel_1.xml"},  {"1?x", "tanvel_1.xml"},       {"\xC3\xA9", "tanvel_e.xml"},
      {"1", "../tanvel_1.xml"},   {"1", "sub/../victim.xml"},    {"1", ".hidden"},
      {"1", ""},                  {"1", std::string("v\0.xml", 6)},
  };
  for (const Case& c : cases) {
    delegate_.outcomes.clear();
    engine()->getAttachment(c.id, c.fileName);
    EXPECT_EQ(delegate_.outcomes, std::vector<std::string>{"failed"}) << c.id << " / " << c.fileName;
    // In the rows where only the id is bad, removal returns false because no file of that name was
    // ever stored.
    EXPECT_FALSE(engine()->removeAttachment(c.fileName)) << c.fileName;
  }
  EXPECT_EQ(fake_.requestCount(), 0u);
  EXPECT_EQ(read("victim.xml"), "keep");
  EXPECT_TRUE(fs::is_directory(path("sub")));
  EXPECT_FALSE(engine()->removeAttachment("sub"));  // a folder is never removed
  EXPECT_TRUE(engine()->removeAttachment("victim.xml"));
  EXPECT_FALSE(engine()->removeAttachment("victim.xml"));
}

TEST_F(AttachmentEngineTest, AFileThatCannotBeWrittenFailsAndLeavesNothingBehind) {
  // A folder in the way makes the final rename fail after the body was written.
  fs::create_directory(path("tanvel_5.xml"));
  engine()->getAttachment("5", "tanvel_5.xml");
  fake_.respond(0, 200, "<score-partwise/>");
  harness_.step(1);
  EXPECT_EQ(delegate_.outcomes, std::vector<std::string>{"failed"});
  // The single entry is the folder made above, so no partly written file is left beside it.
  EXPECT_EQ(writableEntries(), std::vector<std::string>{"tanvel_5.xml"});
  EXPECT_TRUE(fs::is_empty(path("tanvel_5.xml")));

  fs::remove(path("tanvel_5.xml"));
  // With the folder gone the same request goes to the network again, so the failed write was not
  // taken for a cached file.
  engine()->getAttachment("5", "tanvel_5.xml");
  EXPECT_EQ(fake_.requestCount(), 2u);
}

// The delegate is looked up when a transfer ends, not when it starts: one request begins with no
// delegate and one with delegate_, yet both outcomes reach other.
TEST_F(AttachmentEngineTest, OutcomesGoToTheDelegateSetWhenTheyHappen) {
  engine()->setDelegate(nullptr);
  engine()->getAttachment("1", "tanvel_1.xml");
  engine()->setDelegate(&delegate_);
  engine()->getAttachment("2", "tanvel_2.xml");
  RecordingAttachmentDelegate other;
  engine()->setDelegate(&other);
  engine()->removeDelegate(&delegate_);  // not the listener: nothing changes
  EXPECT_EQ(engine()->getDelegate(), &other);
  fake_.respond(0, 200, "one");
  fake_.respond(1, 200, "two");
  harness_.step(1);
  EXPECT_TRUE(delegate_.outcomes.empty());
  EXPECT_EQ(other.outcomes, (std::vector<std::string>{"success tanvel_1.xml", "success tanvel_2.xml"}));

  // other is local and dies before the fixture's reset, so the engine must let go of it here.
  engine()->removeDelegate(&other);
  engine()->getAttachment("1", "tanvel_1.xml");  // written without a listener, now a cache hit
  EXPECT_EQ(other.outcomes.size(), 2u);
  EXPECT_EQ(fake_.requestCount(), 2u);
  // A completion with neither client nor response must be tolerated; the test passes if the call
  // returns.
  engine()->onGetAttachmentComplete(nullptr, nullptr);
}

}  // namespace
