#include "engine/render/Renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/render/GridNode.h"
#include "engine/render/Label.h"
#include "engine/render/NineSliceSprite.h"
#include "engine/render/Sprite.h"
#include "engine/render/SystemFont.h"
#include "engine/render/TextLayout.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Harness.h"
#include "tests/engine/TestSupport.h"

using engine::Color3B;
using engine::Color4B;
using engine::Rect;
using engine::Size;
using engine::Sprite;
using engine::Vec2;

namespace {

constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kBlue = 0xFF0000FFu;
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// A frame at the design size (one pixel per unit), so design point (x, y)
// with y up is pixel (x, 1279 - y).
struct Frame {
  static constexpr int kWidth = 720;
  static constexpr int kHeight = 1280;
  std::vector<uint32_t> pixels = std::vector<uint32_t>(static_cast<size_t>(kWidth) * kHeight, 0);

  uint32_t at(int x, int yUp) const {
    return pixels[static_cast<size_t>(kHeight - 1 - yUp) * kWidth + static_cast<size_t>(x)];
  }
  // Pixels that are not black, and their bounding box in design units (y up).
  int lit(Rect* box = nullptr) const {
    int count = 0, minX = kWidth, minY = kHeight, maxX = -1, maxY = -1;
    for (int row = 0; row < kHeight; ++row) {
      for (int x = 0; x < kWidth; ++x) {
        if (pixels[static_cast<size_t>(row) * kWidth + static_cast<size_t>(x)] == kBlack) continue;
        ++count;
        const int yUp = kHeight - 1 - row;
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, yUp), maxY = std::max(maxY, yUp);
      }
    }
    if (box) *box = Rect(float(minX), float(minY), float(maxX - minX + 1), float(maxY - minY + 1));
    return count;
  }
};

int channel(uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFF); }

class RendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scene = engine::Scene::create();
    engine::Director::instance().runWithScene(scene);
    harness.step();
  }

  // A picture of w x h pixels, colour(x, y) from its top-left corner.
  template <class ColourAt>
  std::string picture(const std::string& name, int w, int h, ColourAt colourAt) {
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) pixels[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = colourAt(x, y);
    }
    const std::string path = folder.path() + name;
    EXPECT_TRUE(engine::Renderer::writePng(path, pixels.data(), w, h));
    return path;
  }
  std::string plain(const std::string& name, int w, int h, uint32_t colour) {
    return picture(name, w, h, [colour](int, int) { return colour; });
  }

  Frame draw() {
    Frame frame;
    EXPECT_TRUE(engine::Renderer::instance().draw(scene, frame.pixels.data(), Frame::kWidth, Frame::kHeight));
    return frame;
  }

  engine::testing::Harness harness;
  enginetest::TempFolder folder;
  engine::Scene* scene = nullptr;
};

TEST_F(RendererTest, ASpriteCoversTheBoxItsPositionAnchorAndScaleGiveAndNothingElse) {
  const std::string red = plain("red.png", 10, 20, kRed);
  const struct {
    Vec2 anchor;
    float scaleX, scaleY;
    Rect box;  // design units, y up
  } cases[] = {
      {{0, 0}, 1, 1, {100, 200, 10, 20}},
      {{0.5f, 0.5f}, 1, 1, {95, 190, 10, 20}},  // the default anchor: centred on the position
      {{0, 0}, 3, 2, {100, 200, 30, 40}},
      {{1, 1}, 2, 0.5f, {80, 190, 20, 10}},  // scale pivots on the anchor point
  };
  for (const auto& c : cases) {
    Sprite* sprite = Sprite::create(red);
    ASSERT_NE(sprite, nullptr);
    sprite->setAnchorPoint(c.anchor);
    sprite->setPosition(100, 200);
    sprite->setScaleX(c.scaleX);
    sprite->setScaleY(c.scaleY);
    scene->addChild(sprite);
    Frame frame = draw();
    Rect box;
    EXPECT_EQ(frame.lit(&box), int(c.box.size.width * c.box.size.height)) << c.box.origin.x;
    EXPECT_EQ(box, c.box);
    EXPECT_EQ(frame.at(int(c.box.getMidX()), int(c.box.getMidY())), kRed);
    scene->removeChild(sprite);
  }
}

TEST_F(RendererTest, ASpriteShowsOnlyItsRectangleAndTheFrameScalesWithItsHeight) {
  // Left half blue, right half red; the sprite shows the right half only.
  const std::string halves = picture("halves.png", 20, 10, [](int x, int) { return x < 10 ? kBlue : kRed; });
  Sprite* sprite = Sprite::create(halves, Rect(10, 0, 10, 10));
  sprite->setAnchorPoint(Vec2(0, 0));
  sprite->setPosition(40, 40);
  scene->addChild(sprite);
  Frame frame = draw();
  EXPECT_EQ(frame.lit(), 100);
  EXPECT_EQ(frame.at(40, 40), kRed);

  // At 1080 x 1920 a design unit is 1.5 pixels: the 10 x 10 box is 15 x 15.
  std::vector<uint32_t> big(1080u * 1920u);
  ASSERT_TRUE(engine::Renderer::instance().draw(scene, big.data(), 1080, 1920));
  int lit = 0;
  for (uint32_t p : big) lit += p == kRed ? 1 : 0;
  EXPECT_EQ(lit, 225);
  EXPECT_EQ(big[(1920u - 61u) * 1080u + 61u], kRed);
}

TEST_F(RendererTest, LaterSiblingsAndHigherZDrawOverAndChildrenBelowZeroUnderTheirParent) {
  engine::ColorLayer* parent = engine::ColorLayer::create(Color4B(255, 0, 0, 255), 100, 100);
  engine::ColorLayer* under = engine::ColorLayer::create(Color4B(0, 0, 255, 255), 200, 50);
  engine::ColorLayer* over = engine::ColorLayer::create(Color4B(0, 255, 0, 255), 50, 200);
  parent->addChild(over, 1);
  parent->addChild(under, -1);
  scene->addChild(parent);
  engine::ColorLayer* later = engine::ColorLayer::create(Color4B(255, 255, 255, 255), 20, 20);
  later->setPosition(90, 90);
  scene->addChild(later);
  Frame frame = draw();
  EXPECT_EQ(frame.at(150, 10), kBlue);   // the z < 0 child outside its parent
  EXPECT_EQ(frame.at(80, 10), kRed);     // the parent covers it
  EXPECT_EQ(frame.at(10, 10), kGreen);   // the z 1 child covers the parent
  EXPECT_EQ(frame.at(10, 150), kGreen);
  EXPECT_EQ(frame.at(95, 95), kWhite);   // a later sibling of the parent covers it all
  EXPECT_EQ(frame.at(105, 105), kWhite);

  // Raising the under layer above the over one.
  parent->reorderChild(under, 2);
  EXPECT_EQ(draw().at(10, 10), kBlue);
}

TEST_F(RendererTest, OpacityAndColourBlendAsTheCascadeRulesSay) {
  const std::string white = plain("white.png", 10, 10, kWhite);
  auto placed = [&](engine::Node* parent, float x) {
    Sprite* sprite = Sprite::create(white);
    sprite->setAnchorPoint(Vec2(0, 0));
    sprite->setPosition(x, 0);
    parent->addChild(sprite);
    return sprite;
  };
  // A plain layer passes its opacity on; a colour layer and a plain node do not.
  engine::Layer* fading = engine::Layer::create();
  fading->setOpacity(128);
  placed(fading, 0);
  scene->addChild(fading);
  engine::Node* plainNode = engine::Node::create();
  plainNode->setOpacity(128);
  placed(plainNode, 20);
  scene->addChild(plainNode);
  // Own opacity and tint.
  Sprite* tinted = placed(scene, 40);
  tinted->setColor(Color3B(255, 128, 0));
  Sprite* halfTinted = placed(scene, 60);
  halfTinted->setColor(Color3B(0, 0, 255));
  halfTinted->setOpacity(51);
  // Over a red ground, a half-transparent white sprite blends.
  engine::ColorLayer* ground = engine::ColorLayer::create(Color4B(255, 0, 0, 255), 10, 10);
  ground->setPosition(80, 0);
  scene->addChild(ground);
  Sprite* veil = placed(scene, 80);
  veil->setOpacity(128);

  Frame frame = draw();
  auto near = [](uint32_t pixel, int r, int g, int b) {
    return std::abs(channel(pixel, 16) - r) <= 1 && std::abs(channel(pixel, 8) - g) <= 1 &&
           std::abs(channel(pixel, 0) - b) <= 1;
  };
  EXPECT_TRUE(near(frame.at(5, 5), 128, 128, 128)) << std::hex << frame.at(5, 5);
  EXPECT_EQ(frame.at(25, 5), kWhite);
  EXPECT_TRUE(near(frame.at(45, 5), 255, 128, 0)) << std::hex << frame.at(45, 5);
  EXPECT_TRUE(near(frame.at(65, 5), 0, 0, 51)) << std::hex << frame.at(65, 5);
  EXPECT_TRUE(near(frame.at(85, 5), 255, 128, 128)) << std::hex << frame.at(85, 5);
}

TEST_F(RendererTest, RotationTurnsClockwiseAndANegativeScaleFlips) {
  // Left half blue, right half red, 20 x 10.
  const std::string halves = picture("halves.png", 20, 10, [](int x, int) { return x < 10 ? kBlue : kRed; });
  const struct {
    float rotation, scaleX, scaleY;
    Vec2 bluePoint, redPoint;  // sprite centred at (200, 200)
  } cases[] = {
      {0, 1, 1, {195, 200}, {205, 200}},
      {90, 1, 1, {200, 205}, {200, 195}},   // clockwise: the left half goes up
      {180, 1, 1, {205, 200}, {195, 200}},
      {0, -1, 1, {205, 200}, {195, 200}},   // flipped across its vertical axis
      {90, -1, 1, {200, 195}, {200, 205}},
  };
  for (const auto& c : cases) {
    Sprite* sprite = Sprite::create(halves);
    sprite->setPosition(200, 200);
    sprite->setRotation(c.rotation);
    sprite->setScaleX(c.scaleX);
    sprite->setScaleY(c.scaleY);
    scene->addChild(sprite);
    Frame frame = draw();
    EXPECT_EQ(frame.at(int(c.bluePoint.x), int(c.bluePoint.y)), kBlue) << c.rotation << " " << c.scaleX;
    EXPECT_EQ(frame.at(int(c.redPoint.x), int(c.redPoint.y)), kRed) << c.rotation << " " << c.scaleX;
    EXPECT_EQ(frame.lit(), 200);
    scene->removeChild(sprite);
  }
}

TEST_F(RendererTest, ANineSliceKeepsItsCornersAndStretchesItsCentreAtEverySize) {
  // 30 x 30: corners red, edges blue, centre white; caps of 10.
  const std::string framed = picture("framed.png", 30, 30, [](int x, int y) {
    const bool edgeX = x < 10 || x >= 20, edgeY = y < 10 || y >= 20;
    if (edgeX && edgeY) return kRed;
    if (edgeX || edgeY) return kBlue;
    return kWhite;
  });
  for (const Size size : {Size(100, 60), Size(300, 24)}) {
    engine::NineSliceSprite* slices = engine::NineSliceSprite::create(framed, Rect(10, 10, 10, 10));
    ASSERT_NE(slices, nullptr);
    slices->setPreferredSize(size);
    slices->setAnchorPoint(Vec2(0, 0));
    slices->setPosition(100, 100);
    scene->addChild(slices);
    Frame frame = draw();
    Rect box;
    EXPECT_EQ(frame.lit(&box), int(size.width * size.height));
    EXPECT_EQ(box, Rect(100, 100, size.width, size.height));
    const int right = 100 + int(size.width) - 1, top = 100 + int(size.height) - 1;
    // Corners stay 10 x 10 (or shrink together when the box is lower than both caps).
    const int cap = std::min(10, int(size.height) / 2);
    for (auto [x, y] : {std::pair{100, 100}, {right, 100}, {100, top}, {right, top}}) {
      EXPECT_EQ(frame.at(x, y), kRed) << size.width << " " << x << "," << y;
    }
    EXPECT_EQ(frame.at(100 + cap - 1, 100 + cap - 1), kRed);
    EXPECT_EQ(frame.at(100 + cap + 1, 100), kBlue) << size.width;  // the bottom edge stretches
    EXPECT_EQ(frame.at(right - cap - 1, top), kBlue);
    if (size.height > 20) {
      EXPECT_EQ(frame.at(100, 100 + int(size.height) / 2), kBlue);  // the left edge
      EXPECT_EQ(frame.at(100 + int(size.width) / 2, 100 + int(size.height) / 2), kWhite);
    }
    scene->removeChild(slices);
  }
}

TEST_F(RendererTest, AChineseLabelDrawsItsGlyphsInsideAContentSizeThatFitsItsText) {
  ASSERT_TRUE(engine::SystemFont::instance().hasFont()) << "no font with Chinese glyphs";
  engine::Label* label = engine::Label::createWithSystemFont("歌曲加载中", "Arial", 40);
  label->setPosition(360, 640);
  scene->addChild(label);
  const Size size = label->getContentSize();
  float sum = 0;
  for (char32_t c : engine::toCodePoints("歌曲加载中")) sum += engine::SystemFont::instance().advance(c, 40);
  EXPECT_FLOAT_EQ(size.width, sum);
  EXPECT_FLOAT_EQ(size.height, 48);

  Frame frame = draw();
  Rect ink;
  ASSERT_GT(frame.lit(&ink), 200);  // glyphs, not blank text
  const Rect box = label->getBoundingBox();
  EXPECT_GE(ink.getMinX(), std::floor(box.getMinX()));
  EXPECT_LE(ink.getMaxX(), std::ceil(box.getMaxX()));
  EXPECT_GE(ink.getMinY(), std::floor(box.getMinY()));
  EXPECT_LE(ink.getMaxY(), std::ceil(box.getMaxY()));
  // Its size is its text's: the ink spans nearly all of its width.
  EXPECT_GT(ink.size.width, 0.85f * size.width);
  EXPECT_GT(ink.size.height, 0.6f * size.height);

  // Each glyph is a different picture: the five do not come out as boxes alike.
  const int glyphWidth = int(size.width / 5);
  std::vector<int> columns;
  for (int g = 0; g < 5; ++g) {
    int count = 0;
    for (int x = int(box.getMinX()) + g * glyphWidth; x < int(box.getMinX()) + (g + 1) * glyphWidth; ++x) {
      for (int y = int(box.getMinY()); y < int(box.getMaxY()); ++y) count += frame.at(x, y) != kBlack ? 1 : 0;
    }
    columns.push_back(count);
  }
  EXPECT_NE(columns[0], columns[1]);
  EXPECT_NE(columns[1], columns[4]);
}

TEST_F(RendererTest, APictureThatCannotBeReadIsLoggedOnceAndTheRestDraws) {
  const std::string gone = plain("gone.png", 10, 10, kRed);
  Sprite* first = Sprite::create(gone);
  Sprite* second = Sprite::create(gone);
  std::filesystem::remove(gone);
  first->setPosition(50, 50);
  second->setPosition(80, 50);
  scene->addChild(first);
  scene->addChild(second);
  engine::ColorLayer* shown = engine::ColorLayer::create(Color4B(0, 0, 255, 255), 10, 10);
  scene->addChild(shown);
  enginetest::LogCapture log;
  Frame frame = draw();
  draw();
  EXPECT_EQ(frame.at(5, 5), kBlue);
  int lines = 0;
  for (const std::string& line : log.lines()) lines += line.find("Renderer: cannot draw") != std::string::npos;
  EXPECT_EQ(lines, 1);
}

// The frame a draw leaves, whatever the buffer held before it.
TEST_F(RendererTest, TheGroundIsBlackWhereNothingDrawsWhateverTheFrameHeld) {
  const std::string red = plain("red.png", 10, 10, kRed);
  Sprite* sprite = Sprite::create(red);
  sprite->setPosition(100, 100);
  for (Sprite* shown : {static_cast<Sprite*>(nullptr), sprite}) {
    if (shown) scene->addChild(shown);
    Frame frame;
    frame.pixels.assign(frame.pixels.size(), kGreen);
    ASSERT_TRUE(engine::Renderer::instance().draw(scene, frame.pixels.data(), Frame::kWidth, Frame::kHeight));
    EXPECT_EQ(frame.lit(), shown ? 100 : 0);
    EXPECT_EQ(frame.at(0, 0), kBlack);
    EXPECT_EQ(frame.at(719, 1279), kBlack);
  }
}

TEST_F(RendererTest, ARippleMovesTheCellsNearItsCentreByWholePixelsAndLeavesTheRest) {
  // A background scaled up 10 times, under a grid holding the same picture.
  const std::string shades = picture("shades.png", 72, 128, [](int x, int y) {
    return 0xFF000000u | uint32_t(x * 3) << 16 | uint32_t(y * 2) << 8 | uint32_t((x + y) & 0xFF);
  });
  auto background = [&shades] {
    Sprite* sprite = Sprite::create(shades);
    sprite->setAnchorPoint(Vec2(0, 0));
    sprite->setScale(10);
    return sprite;
  };
  scene->addChild(background());
  engine::GridNode* gridNode = engine::GridNode::create();
  gridNode->addChild(background());
  scene->addChild(gridNode);
  const Frame still = draw();

  engine::Grid* grid = engine::Grid::create(Size(16, 16));
  engine::Grid::Ripple ripple;
  ripple.centre = Vec2(360, 640);
  ripple.radius = 300;
  ripple.waves = 4;
  ripple.amplitude = 120;
  ripple.duration = 1;
  grid->setRipple(ripple);
  grid->setProgress(0.3f);
  gridNode->setGrid(grid);
  Frame rippled;
  rippled.pixels.assign(rippled.pixels.size(), kGreen);
  ASSERT_TRUE(engine::Renderer::instance().draw(scene, rippled.pixels.data(), Frame::kWidth, Frame::kHeight));
  EXPECT_EQ(draw().pixels, rippled.pixels);  // nothing of what the frame held shows

  // Far from the centre every pixel is the picture's; near it, cells moved.
  int moved = 0;
  for (int y = 0; y < Frame::kHeight; ++y) {
    for (int x = 0; x < Frame::kWidth; ++x) {
      if (rippled.at(x, y) == still.at(x, y)) continue;
      ++moved;
      ASSERT_LT(std::hypot(x - 360.0, y - 640.0), 300 + 80) << x << ", " << y;
    }
  }
  EXPECT_GT(moved, 1000);
}

}  // namespace
