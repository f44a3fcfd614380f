/*
 * Checks which picture a web sprite shows as it moves between its creation picture, placeholder,
 * fallback and download, using a fake HTTP transport. A test calls setImageWith, which either
 * takes a cached file at once or waits for a request; answerLast then delivers the reply and runs
 * one frame. Results are read from the sprite's texture, compared by pointer with the one the
 * texture cache gives for a path, and from the files on disk and the request and pending counts.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/ImageEngine.h"
#include "app/MD5.h"
#include "app/SpriteWeb.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/services/Files.h"
#include "engine/services/NotificationCentre.h"
#include "engine/testing/FakeHttpTransport.h"
#include "engine/testing/Harness.h"

namespace {

namespace fs = std::filesystem;
using engine::testing::FakeHttpTransport;

const std::string kImages = std::string(TANVEL_TEST_FIXTURES) + "/images/";
const std::string kCreation = kImages + "valid.png";           // 5 x 3
const std::string kPlaceholder = kImages + "palette_interlaced.png";
const std::string kFallback = kImages + "gray16.png";
const std::string kUrl = "http://127.0.0.1:18080/attachment?id=12&size=60x60";

std::string bytesOf(const std::string& path) { return engine::Files::instance().getStringFromFile(path); }

class SpriteWebTest : public ::testing::Test {
 protected:
  // The image engine is shared by the whole process, so it is reset before and after each test to
  // keep waiting sprites from leaking into the next one. harness_ is declared before fake_ and is
  // therefore already built when installed() is dereferenced here.
  SpriteWebTest() : fake_(*FakeHttpTransport::installed()) { ImageEngine::shareInstance()->resetForTests(); }
  ~SpriteWebTest() override { ImageEngine::shareInstance()->resetForTests(); }

  // Made and retained by the test, like a parent would.
  SpriteWeb* makeSprite() {
    SpriteWeb* sprite = SpriteWeb::spriteWithFile(kCreation.c_str());
    // This reference keeps the sprite alive when a frame step drains the autorelease pool; the
    // test has to balance it with release().
    sprite->retain();
    return sprite;
  }
  static engine::Texture* texture(const std::string& path) { return engine::TextureCache::instance().addImage(path); }
  // The cache file is named by the MD5 of the URL plus the extension. The same MD5, without the
  // extension, is the notification name the observer checks use.
  std::string cached(const std::string& ext) const { return harness_.writablePath() + MD5::md5(kUrl) + ext; }
  void answerLast(long status, const std::string& body) {
    // Answers the newest request, so at least one must have been made: with two requests the index
    // is 1. The frame step afterwards lets the answer take effect before the test looks.
    fake_.respond(fake_.requestCount() - 1, status, body);
    harness_.step(1);
  }

  engine::testing::Harness harness_;
  FakeHttpTransport& fake_;
};

TEST_F(SpriteWebTest, ACachedPictureIsShownAtOnceWithoutRequestOrObserver) {
  struct Case {
    const char* ext;
    const char* picture;
  };
  for (const Case& c : {Case{".png", "gray16.png"}, Case{".jpg", "valid.jpg"}}) {
    const std::string ext = c.ext;
    engine::Files::instance().writeStringToFile(bytesOf(kImages + c.picture), cached(ext));
    SpriteWeb* sprite = makeSprite();
    sprite->setImageWith(kUrl, kPlaceholder, kFallback);
    EXPECT_EQ(sprite->getTexture(), texture(cached(ext))) << ext;
    EXPECT_FALSE(engine::NotificationCentre::instance().hasObserver(sprite, MD5::md5(kUrl)));
    sprite->release();
    // Without this the .png of the first round would still be there in the .jpg round and could be
    // shown instead.
    fs::remove(cached(ext));
  }
  EXPECT_EQ(fake_.requestCount(), 0u);
}

TEST_F(SpriteWebTest, TwoSpritesOfOneUrlShareTheDownloadAndBothSwapThePictureIn) {
  SpriteWeb* first = makeSprite();
  SpriteWeb* second = makeSprite();
  const engine::Rect rect = first->getTextureRect();
  first->setImageWith(kUrl, kPlaceholder, kFallback);
  second->setImageWith(kUrl, kPlaceholder, kFallback);
  EXPECT_EQ(first->getTexture(), texture(kPlaceholder));
  // The second sprite joins the download already under way for the same URL, so two calls make one
  // request.
  EXPECT_EQ(fake_.requestCount(), 1u);

  answerLast(200, bytesOf(kImages + "valid.jpg"));  // a JPEG for a ".png" request
  EXPECT_TRUE(fs::exists(cached(".jpg")));
  EXPECT_EQ(first->getTexture(), texture(cached(".jpg")));
  EXPECT_EQ(second->getTexture(), first->getTexture());
  EXPECT_EQ(first->getTextureRect(), rect);  // only the texture changes
  first->release();
  second->release();
}

TEST_F(SpriteWebTest, AFailedDownloadShowsTheFallbackOrThePlaceholderOrKeepsThePicture) {
  struct Case {
    std::string placeholder;
    std::string fallback;
    std::string shown;
  };
  const Case cases[] = {
      {kPlaceholder, kFallback, kFallback},
      {kPlaceholder, "", kPlaceholder},
      {"", "", kCreation},
      {kPlaceholder, kImages + "html.png", kPlaceholder},  // a fallback that does not load changes nothing
      {kImages + "missing.png", "", kCreation},            // neither does a placeholder that does not load
  };
  // A 404 stores no picture, so each round starts a new request for the same URL and answerLast
  // picks that newest one.
  for (const Case& c : cases) {
    SpriteWeb* sprite = makeSprite();
    sprite->setImageWith(kUrl, c.placeholder, c.fallback);
    answerLast(404, "<html>not found</html>");
    EXPECT_EQ(sprite->getTexture(), texture(c.shown)) << c.placeholder << " / " << c.fallback;
    EXPECT_FALSE(engine::NotificationCentre::instance().hasObserver(sprite, MD5::md5(kUrl)));
    sprite->release();
  }
}

TEST_F(SpriteWebTest, APictureThatDoesNotLoadIsDeletedAndFetchedAgainNextTime) {
  SpriteWeb* sprite = makeSprite();
  sprite->setImageWith(kUrl, kPlaceholder, kFallback);
  answerLast(200, "<html><body>gateway</body></html>");
  EXPECT_EQ(sprite->getTexture(), texture(kPlaceholder));  // not the fallback: the download worked
  EXPECT_FALSE(fs::exists(cached(".png")));

  // A corrupt cache file met by setImageWith goes the same way.
  engine::Files::instance().writeStringToFile(bytesOf(kImages + "truncated_data.png"), cached(".png"));
  sprite->setImageWith(kUrl, kPlaceholder, kFallback);
  EXPECT_FALSE(fs::exists(cached(".png")));
  // One request for the gateway page and one for the truncated cache file; had the bad file been
  // kept, the second would not have been made.
  EXPECT_EQ(fake_.requestCount(), 2u);
  answerLast(200, bytesOf(kImages + "gray16.png"));
  EXPECT_EQ(sprite->getTexture(), texture(cached(".png")));
  sprite->release();
}

TEST_F(SpriteWebTest, ASpriteThatLeftTheSceneKeepsItsPlaceholderButThePictureIsStored) {
  engine::Scene* scene = engine::Scene::create();
  harness_.director().runWithScene(scene);
  harness_.step(1);
  SpriteWeb* sprite = makeSprite();
  scene->addChild(sprite);
  sprite->setImageWith(kUrl, kPlaceholder, "");
  sprite->removeFromParent();
  // Leaving the parent withdraws the sprite's claim, but the transport request stays open and can
  // still be answered below.
  EXPECT_EQ(ImageEngine::shareInstance()->pendingCount(), 0);

  answerLast(200, bytesOf(kImages + "gray16.png"));
  EXPECT_EQ(sprite->getTexture(), texture(kPlaceholder));
  SpriteWeb* next = makeSprite();
  next->setImageWith(kUrl, kPlaceholder, "");
  EXPECT_EQ(next->getTexture(), texture(cached(".png")));
  // The second sprite found the stored file, so the count stays at the one request made by the
  // sprite that left.
  EXPECT_EQ(fake_.requestCount(), 1u);
  sprite->release();
  next->release();
}

TEST_F(SpriteWebTest, ASpriteFreedWhileWaitingIsNeverCalledAndDropsItsClaim) {
  SpriteWeb* sprite = makeSprite();
  sprite->setImageWith(kUrl, kPlaceholder, kFallback);
  // Drops the test's own reference; the pool's reference goes in the next step, and only then is
  // the sprite freed with its request still unanswered.
  sprite->release();
  harness_.step(1);  // the autorelease pool lets go too
  EXPECT_EQ(ImageEngine::shareInstance()->pendingCount(), 0);
  answerLast(200, bytesOf(kImages + "gray16.png"));
  EXPECT_TRUE(fs::exists(cached(".png")));
  EXPECT_EQ(SpriteWeb::spriteWithFile((kImages + "missing.png").c_str()), nullptr);
  EXPECT_EQ(SpriteWeb::spriteWithFile(nullptr), nullptr);
}

}  // namespace
