/*
 * Checks how the image engine shares one download among several waiters, where it stores the body
 * and whom it tells. A waiter observes a tag, the MD5 of the URL, and asks for the picture; the
 * test answers the fake request and runs a frame, which stores the file and notifies the observers
 * of that tag. The engine's list of pending waiters and the notification centre's observers are
 * separate, and several tests depend on one changing without the other. Waiters read the result
 * from disk, since the notification does not say whether the download worked.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/ImageEngine.h"
#include "app/MD5.h"
#include "engine/base/Ref.h"
#include "engine/net/HttpClient.h"
#include "engine/render/TextureCache.h"
#include "engine/services/Files.h"
#include "engine/services/NotificationCentre.h"
#include "engine/testing/FakeHttpTransport.h"
#include "engine/testing/Harness.h"

namespace {

namespace fs = std::filesystem;
using engine::testing::FakeHttpTransport;

const std::string kUrl = "http://127.0.0.1:18080/attachment?id=5&size=60x60";
// Four marker bytes plus the five characters of " jpeg" make the length of 9.
const std::string kJpeg("\xFF\xD8\xFF\xE0 jpeg", 9);

// A waiter as the web sprite and the page pane are: observe the tag, ask, and
// on the notification look for the file (".png", then ".jpg") and stop observing.
class Waiter : public engine::Ref {
 public:
  // The tag is computed from the member url_, since the parameter has been moved from by then.
  // This relies on url_ being declared before tag_.
  Waiter(std::string url, std::string sceneTag) : url_(std::move(url)), sceneTag_(std::move(sceneTag)), tag_(MD5::md5(url_)) {}
  void ask() {
    // Observing comes first, so a notification cannot slip by between the request and the
    // registration.
    engine::NotificationCentre::instance().addObserver(this, &Waiter::picDownload, tag_);
    ImageEngine::shareInstance()->downloadImage(url_, tag_, ".png", sceneTag_, "server_token");
  }
  // Leaves both the engine's list and the notification centre, but does not stop the transfer,
  // which may still finish and write its file.
  void giveUp() {
    ImageEngine::shareInstance()->removeSceneOneInfo(sceneTag_, tag_, this);
    engine::NotificationCentre::instance().removeObserver(this, tag_);
  }
  void picDownload(engine::Ref*) {
    engine::Files& files = engine::Files::instance();
    const std::string base = files.getWritablePath() + tag_;
    // The ".png" is looked for first, so an old one would hide a newer ".jpg". The "jpg:" prefix
    // lets a test tell which of the two was read.
    found.push_back(files.isFileExist(base + ".png") ? files.getStringFromFile(base + ".png")
                    : files.isFileExist(base + ".jpg") ? "jpg:" + files.getStringFromFile(base + ".jpg")
                                                       : "none");
    engine::NotificationCentre::instance().removeObserver(this, tag_);
  }
  const std::string& tag() const { return tag_; }
  std::vector<std::string> found;

 private:
  std::string url_;
  std::string sceneTag_;
  std::string tag_;
};

class ImageEngineTest : public ::testing::Test {
 protected:
  ImageEngineTest() : fake_(*FakeHttpTransport::installed()) { images()->resetForTests(); }
  // The engine is reset before the waiters are released, so it is cleared while they still exist.
  // Each release gives back the reference that came with new.
  ~ImageEngineTest() override {
    images()->resetForTests();
    sprite_->release();
    pane_->release();
  }
  static ImageEngine* images() { return ImageEngine::shareInstance(); }
  // Asks about the image engine's own observation of the tag, not that of a waiter.
  bool observing(const std::string& tag) const {
    return engine::NotificationCentre::instance().hasObserver(images(), tag);
  }
  std::string cachePath(const std::string& ext) const { return harness_.writablePath() + sprite_->tag() + ext; }

  engine::testing::Harness harness_;
  FakeHttpTransport& fake_;
  // Both waiters use the same URL and so the same tag, but different scene tags, which makes them
  // two separate entries in the engine's list.
  Waiter* sprite_ = new Waiter(kUrl, "spriteWebs");
  Waiter* pane_ = new Waiter(kUrl, MD5::md5(kUrl));
};

TEST_F(ImageEngineTest, TwoWaitersOfOnePictureShareOneDownloadAndAreBothTold) {
  sprite_->ask();
  sprite_->ask();  // the same waiter again adds nothing
  pane_->ask();
  ASSERT_EQ(fake_.requestCount(), 1u);
  // Three asks leave two entries: the sprite's repeat is recognised by its scene tag and picture
  // tag, while the pane's differs in the scene tag.
  EXPECT_EQ(images()->pendingCount(), 2);
  // No header, no token, the client's default time-outs.
  EXPECT_EQ(fake_.request(0).url, kUrl);
  EXPECT_TRUE(fake_.request(0).headers.empty());
  EXPECT_EQ(fake_.request(0).connectTimeoutSeconds, engine::HttpClient::kDefaultConnectTimeout);

  fake_.respond(0, 200, "png bytes");
  harness_.step(1);
  EXPECT_EQ(sprite_->found, std::vector<std::string>{"png bytes"});
  EXPECT_EQ(pane_->found, std::vector<std::string>{"png bytes"});
  EXPECT_EQ(images()->pendingCount(), 0);
  EXPECT_FALSE(observing(sprite_->tag()));
}

TEST_F(ImageEngineTest, AJpegBodyAskedAsPngIsStoredAsJpg) {
  sprite_->ask();
  fake_.respond(0, 200, kJpeg);
  harness_.step(1);
  EXPECT_EQ(sprite_->found, std::vector<std::string>{"jpg:" + kJpeg});
  EXPECT_FALSE(fs::exists(cachePath(".png")));
}

TEST_F(ImageEngineTest, AFailedDownloadWritesNothingAndStillTellsTheWaiters) {
  // The file already being there does not spare the request: the engine asks the network each
  // time, and looking in the cache first is left to the caller.
  engine::Files::instance().writeStringToFile("older picture", cachePath(".png"));
  for (bool transportFailure : {true, false}) {
    sprite_->found.clear();
    sprite_->ask();
    // The newest request is the last index, 0 in the first round and 1 in the second, which is why
    // the third one below is failed as index 2.
    transportFailure ? fake_.fail(fake_.requestCount() - 1) : fake_.respond(fake_.requestCount() - 1, 404, "<html/>");
    harness_.step(1);
    EXPECT_EQ(sprite_->found, std::vector<std::string>{"older picture"}) << "the cached file is left alone";
    EXPECT_EQ(images()->pendingCount(), 0);
  }
  fs::remove(cachePath(".png"));
  sprite_->found.clear();
  sprite_->ask();
  fake_.fail(2);
  harness_.step(1);
  EXPECT_EQ(sprite_->found, std::vector<std::string>{"none"});
}

TEST_F(ImageEngineTest, ABodyThatIsNoPictureIsStoredThenRefusedByTheReaderAndFetchedAgain) {
  sprite_->ask();
  fake_.respond(0, 200, "<html><body>502 Bad Gateway</body></html>");
  harness_.step(1);
  ASSERT_TRUE(fs::exists(cachePath(".png")));
  // The engine stores whatever comes with status 200, so a bad body is noticed only when the
  // texture cache cannot load it. The reader then has to remove the file before asking again.
  EXPECT_EQ(engine::TextureCache::instance().addImage(cachePath(".png")), nullptr);
  // Zero means the file was removed; the second call returns non-zero because it is already gone.
  EXPECT_EQ(images()->removeFile(sprite_->tag() + ".png"), 0);
  EXPECT_NE(images()->removeFile(sprite_->tag() + ".png"), 0);
  sprite_->ask();
  EXPECT_EQ(fake_.requestCount(), 2u);
}

TEST_F(ImageEngineTest, AFileThatCannotBeWrittenLeavesNothingAndTheWaiterIsTold) {
  fs::create_directory(cachePath(".png"));  // in the way of the rename
  sprite_->ask();
  fake_.respond(0, 200, "png bytes");
  harness_.step(1);
  // The folder bears the very name the waiter looks for, but a folder does not count as an
  // existing file.
  EXPECT_EQ(sprite_->found, std::vector<std::string>{"none"});
  EXPECT_TRUE(fs::is_empty(harness_.writablePath() + sprite_->tag() + ".png"));
  // The only entry is the folder itself, so no temporary file was left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(harness_.writablePath()), fs::directory_iterator()), 1);
}

TEST_F(ImageEngineTest, AWaiterThatGivesUpLetsTheNextAskStartASecondDownload) {
  sprite_->ask();
  sprite_->giveUp();
  EXPECT_EQ(images()->pendingCount(), 0);
  pane_->ask();
  // Sharing goes by the list of waiters, not by the transfers under way. With the sprite's entry
  // gone the pane counts as the first to ask, although the first download is still running.
  EXPECT_EQ(fake_.requestCount(), 2u);

  // The first download ends: it drops the new entry too and the registry stops observing.
  fake_.respond(0, 200, "first");
  harness_.step(1);
  EXPECT_EQ(images()->pendingCount(), 0);
  EXPECT_FALSE(observing(pane_->tag()));
  EXPECT_EQ(pane_->found, std::vector<std::string>{"first"});
  EXPECT_TRUE(sprite_->found.empty());

  // The second still reaches whoever observes, and its file wins.
  auto* late = new Waiter(kUrl, "late");
  engine::NotificationCentre::instance().addObserver(late, &Waiter::picDownload, late->tag());
  fake_.respond(1, 200, "second");
  harness_.step(1);
  EXPECT_EQ(late->found, std::vector<std::string>{"second"});
  // The waiter stopped observing when it was told, so releasing it leaves no observer pointing at
  // a dead object.
  late->release();
}

TEST_F(ImageEngineTest, ANotificationWithNothingPendingChangesNothing) {
  sprite_->ask();
  // Removes only the entry in the engine's list; the sprite itself still observes the tag.
  images()->removeSceneOneInfo("spriteWebs", sprite_->tag(), sprite_);
  fake_.respond(0, 200, "png");
  harness_.step(1);
  EXPECT_TRUE(observing(sprite_->tag()));  // it keeps observing that name
  images()->onDownloadImage(nullptr);
  EXPECT_NE(images()->removeFile("../" + sprite_->tag() + ".png"), 0);
  // The file was stored although no entry was left, and the refused name did not remove it.
  EXPECT_TRUE(fs::exists(cachePath(".png")));
}

TEST_F(ImageEngineTest, AnAbandonedDownloadFreesWhatItHeld) {
  // The singletons are made before counting.
  images()->downloadImage(kUrl, "warmup", ".png", "s", "t");
  engine::HttpClient::instance().abandonTransfers();
  images()->resetForTests();
  // A frame runs before each of the two counts, so objects whose release waits for the end of a
  // frame do not distort the comparison.
  harness_.step(1);
  const long before = engine::Ref::liveCount();
  images()->downloadImage(kUrl, sprite_->tag(), ".png", "spriteWebs", "server_token");
  engine::HttpClient::instance().abandonTransfers();
  images()->removeSceneOneInfo("spriteWebs", sprite_->tag(), sprite_);
  harness_.step(1);
  EXPECT_EQ(engine::Ref::liveCount(), before);
}

}  // namespace
