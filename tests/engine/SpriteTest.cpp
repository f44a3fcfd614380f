#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "engine/render/MenuItem.h"
#include "engine/render/NineSliceSprite.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/testing/Harness.h"
#include "tests/engine/TestSupport.h"

using engine::NineSliceSprite;
using engine::Rect;
using engine::Size;
using engine::Sprite;
using engine::SpriteFrame;
using engine::Vec2;

namespace {

// Pictures: valid.png is 5 x 3, valid.jpg 24 x 16.
class SpriteTest : public ::testing::Test {
 protected:
  engine::testing::Harness harness{std::string(TANVEL_TEST_FIXTURES) + "/images"};
};

TEST_F(SpriteTest, SizeComesFromThePictureOrTheRect) {
  Sprite* whole = Sprite::create("valid.png");
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(whole->getContentSize(), Size(5, 3));
  EXPECT_EQ(whole->getTextureRect(), Rect(0, 0, 5, 3));
  EXPECT_EQ(whole->getAnchorPoint(), Vec2(0.5f, 0.5f));

  // A rect larger than the picture keeps its own size.
  Sprite* cut = Sprite::create("valid.png", Rect(0, 0, 40, 8));
  ASSERT_NE(cut, nullptr);
  EXPECT_EQ(cut->getContentSize(), Size(40, 8));
  EXPECT_EQ(cut->getTexture(), whole->getTexture());

  Sprite* fromTexture = Sprite::createWithTexture(whole->getTexture(), Rect(1, 1, 2, 2));
  ASSERT_NE(fromTexture, nullptr);
  EXPECT_EQ(fromTexture->getContentSize(), Size(2, 2));

  // An absolute path into the writable folder, as downloads are shown.
  const std::string download = harness.writablePath() + "picture.png";
  std::filesystem::copy_file(std::string(TANVEL_TEST_FIXTURES) + "/images/valid.jpg", download);
  Sprite* downloaded = Sprite::create(download);
  ASSERT_NE(downloaded, nullptr);
  EXPECT_EQ(downloaded->getContentSize(), Size(24, 16));

  EXPECT_EQ(Sprite::create()->getContentSize(), Size(0, 0));
}

TEST_F(SpriteTest, ChangingThePicture) {
  Sprite* sprite = Sprite::create("valid.png", Rect(0, 0, 4, 2));
  ASSERT_NE(sprite, nullptr);
  sprite->setPosition(10, 20);
  sprite->setScale(2);
  engine::Texture* jpeg = engine::TextureCache::instance().addImage("valid.jpg");
  ASSERT_NE(jpeg, nullptr);

  // setTexture swaps the picture only.
  sprite->setTexture(jpeg);
  EXPECT_EQ(sprite->getTexture(), jpeg);
  EXPECT_EQ(sprite->getTextureRect(), Rect(0, 0, 4, 2));
  EXPECT_EQ(sprite->getContentSize(), Size(4, 2));
  EXPECT_EQ(sprite->getPosition(), Vec2(10, 20));
  EXPECT_EQ(sprite->getScale(), 2);

  // By name it shows the whole new picture.
  EXPECT_TRUE(sprite->setTextureByName("valid.png"));
  EXPECT_EQ(sprite->getTextureRect(), Rect(0, 0, 5, 3));
  EXPECT_EQ(sprite->getContentSize(), Size(5, 3));

  // A failed load changes nothing.
  EXPECT_FALSE(sprite->setTextureByName("truncated_data.png"));
  EXPECT_FALSE(sprite->setTextureByName("missing.png"));
  EXPECT_EQ(sprite->getTextureRect(), Rect(0, 0, 5, 3));
  EXPECT_EQ(sprite->getTexture()->getPixelsWide(), 5);

  sprite->setTextureRect(Rect(0, 0, 80, 80));
  EXPECT_EQ(sprite->getContentSize(), Size(80, 80));

  // An empty sprite given a picture shows all of it.
  Sprite* empty = Sprite::create();
  empty->setTexture(jpeg);
  EXPECT_EQ(empty->getContentSize(), Size(24, 16));
}

TEST_F(SpriteTest, FramesCarryTextureAndRect) {
  SpriteFrame* frame = SpriteFrame::create("valid.jpg", Rect(0, 0, 12, 8));
  ASSERT_NE(frame, nullptr);
  Sprite* sprite = Sprite::createWithSpriteFrame(frame);
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->getContentSize(), Size(12, 8));
  EXPECT_EQ(sprite->getTexture(), frame->getTexture());

  SpriteFrame* other = SpriteFrame::create(engine::TextureCache::instance().addImage("valid.png"), Rect(0, 0, 5, 1));
  ASSERT_NE(other, nullptr);
  sprite->setSpriteFrame(other);
  EXPECT_EQ(sprite->getTextureRect(), Rect(0, 0, 5, 1));
  EXPECT_EQ(sprite->getContentSize(), Size(5, 1));
  EXPECT_EQ(SpriteFrame::create(nullptr, Rect(0, 0, 1, 1)), nullptr);
}

TEST_F(SpriteTest, PicturesThatDoNotLoadGiveNullAndLeakNothing) {
  const std::function<engine::Ref*(const std::string&)> makers[] = {
      [](const std::string& n) { return Sprite::create(n); },
      [](const std::string& n) { return Sprite::create(n, Rect(0, 0, 2, 2)); },
      [](const std::string& n) { return NineSliceSprite::create(n); },
      [](const std::string& n) { return NineSliceSprite::create(n, Rect(0, 0, 2, 2), Rect(1, 1, 0, 0)); },
      [](const std::string& n) { return SpriteFrame::create(n, Rect(0, 0, 2, 2)); },
      [](const std::string& n) { return engine::MenuItemImage::create(n, "", nullptr); },
      [](const std::string& n) { return engine::MenuItemImage::create("valid.png", n, nullptr); },
  };
  enginetest::LogCapture log;
  engine::TextureCache::instance().addImage("valid.png");  // the cache's own texture is not a leak
  const long before = engine::Ref::liveCount();
  for (const char* name : {"missing.png", "truncated_data.png", "html.png", "empty.png"}) {
    for (size_t i = 0; i < std::size(makers); ++i) {
      SCOPED_TRACE(std::string(name) + " maker " + std::to_string(i));
      EXPECT_EQ(makers[i](name), nullptr);
    }
  }
  harness.step();  // drains what the valid normal pictures left autoreleased
  EXPECT_EQ(engine::Ref::liveCount(), before);
}

TEST_F(SpriteTest, NineSliceSizesAndCaps) {
  NineSliceSprite* plain = NineSliceSprite::create("valid.jpg");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->getContentSize(), Size(24, 16));
  EXPECT_EQ(plain->getCapInsets(), Rect(8, 16.0f / 3, 8, 16.0f / 3));  // the middle third

  // Zero right, top and bottom caps are a valid centre.
  NineSliceSprite* link = NineSliceSprite::create("valid.jpg", Rect(0, 0, 24, 16), Rect(12, 0, 12, 16));
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->getCapInsets(), Rect(12, 0, 12, 16));
  EXPECT_EQ(link->getOriginalSize(), Size(24, 16));

  // The preferred size is the content size; the anchor stays a fraction.
  plain->setAnchorPoint(Vec2(0, 0.5f));
  plain->setPreferredSize(Size(300, 48));
  EXPECT_EQ(plain->getContentSize(), Size(300, 48));
  EXPECT_EQ(plain->getPreferredSize(), Size(300, 48));
  EXPECT_EQ(plain->getAnchorPointInPoints(), Vec2(0, 24));
  plain->setPreferredSize(Size(4, 2));  // smaller than the caps: kept as given
  EXPECT_EQ(plain->getContentSize(), Size(4, 2));

  // From a loaded texture: the same picture, no file lookup; null without one.
  engine::Texture* texture = engine::TextureCache::instance().addImage("valid.jpg");
  NineSliceSprite* shared = NineSliceSprite::createWithTexture(texture, Rect(12, 8, 1, 1));
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(shared->getTexture(), texture);
  EXPECT_EQ(shared->getContentSize(), Size(24, 16));
  EXPECT_EQ(shared->getCapInsets(), Rect(12, 8, 1, 1));
  EXPECT_EQ(NineSliceSprite::createWithTexture(nullptr, Rect()), nullptr);

  // A centre outside the picture falls back to the middle third.
  enginetest::LogCapture log;
  NineSliceSprite* wrong = NineSliceSprite::create("valid.jpg", Rect(20, 4, 10, 4));
  ASSERT_NE(wrong, nullptr);
  EXPECT_EQ(wrong->getCapInsets(), NineSliceSprite::defaultCapInsets(Size(24, 16)));
  EXPECT_EQ(log.lines().size(), 1u);
}

}  // namespace
