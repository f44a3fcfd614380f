/*
 * Checks the size, line breaking, alignment, colour and opacity of labels drawn with a system font
 * or a bitmap font. Expected widths for the system font are summed from that font's own advances,
 * so the tests do not depend on which glyph widths it has. Bitmap labels use a fixture font with
 * known metrics, so their sizes are plain numbers.
 */
#include "engine/render/Label.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/SystemFont.h"
#include "engine/scene/Layer.h"
#include "engine/testing/Harness.h"
#include "tests/engine/TestSupport.h"

using engine::Label;
using engine::Size;
using engine::TextHAlignment;
using engine::TextVAlignment;

namespace {

// The width a line of text draws at in the system font.
float measured(const std::string& text, float size) {
  float width = 0;
  // Goes by code point, not by byte, so a three-byte Chinese character adds one advance. No
  // kerning is added.
  for (char32_t c : engine::toCodePoints(text)) width += engine::SystemFont::instance().advance(c, size);
  return width;
}

class LabelTest : public ::testing::Test {
 protected:
  engine::testing::Harness harness{std::string(TANVEL_TEST_FIXTURES) + "/fonts"};
};

TEST_F(LabelTest, SystemFontContentSizeFollowsTheText) {
  Label* label = Label::createWithSystemFont("加载中 0%", "Arial", 30);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));
  // As wide as the font draws it, 1.2 x the size high.
  EXPECT_EQ(label->getContentSize(), Size(measured("加载中 0%", 30), 36));
  EXPECT_GT(measured("加载中 0%", 30), measured("0%", 30));

  label->setString("加载中 99%");
  EXPECT_EQ(label->getContentSize(), Size(measured("加载中 99%", 30), 36));
  label->setSystemFontSize(20);
  EXPECT_EQ(label->getContentSize(), Size(measured("加载中 99%", 20), 24));
  // Empty text has no line at all, so the height drops to 0 too, not to one line's 24.
  label->setString("");
  EXPECT_EQ(label->getContentSize(), Size(0, 0));

  Label* unnamed = Label::createWithSystemFont("a", "", 10);
  EXPECT_EQ(unnamed->getSystemFontName(), Label::defaultFontName);
}

TEST_F(LabelTest, DimensionsWrapAndClip) {
  // At 28 a line is 33.6 high: a 448 x 80 box shows two of the three lines.
  const auto perLine = static_cast<size_t>(448 / measured("x", 28));
  const std::string text(3 * perLine, 'x');  // one word, three full lines
  Label* boxed = Label::createWithSystemFont(text, "Arial", 28, Size(448, 80), TextHAlignment::Center);
  ASSERT_NE(boxed, nullptr);
  EXPECT_EQ(boxed->getContentSize(), Size(448, 80));
  EXPECT_EQ(boxed->getLineCount(), 3);
  EXPECT_EQ(boxed->getShownLines().size(), 2u);

  Label* label = Label::createWithSystemFont("one two three", "Arial", 20);
  // The spare unit keeps rounding from pushing "two" down, and is too little for "three" to join
  // the first line.
  const float wrap = measured("one two", 20) + 1;
  label->setDimensions(wrap, 0);  // a width alone wraps and grows downwards
  EXPECT_EQ(label->getShownLines(), (std::vector<std::string>{"one two", "three"}));
  // Two lines of 1.2 x 20 = 24 make 48.
  EXPECT_EQ(label->getContentSize(), Size(wrap, 48));
  label->setDimensions(300, 64);
  EXPECT_EQ(label->getContentSize(), Size(300, 64));
  label->setAlignment(TextHAlignment::Right, TextVAlignment::Center);
  EXPECT_EQ(label->getHorizontalAlignment(), TextHAlignment::Right);
  EXPECT_FLOAT_EQ(label->getLayout().lines[0].origin.x, 300 - measured("one two three", 20));
  EXPECT_FLOAT_EQ(label->getLayout().lines[0].origin.y, 20);
}

TEST_F(LabelTest, TextColourIsApartFromNodeColourAndOpacity) {
  Label* label = Label::createWithSystemFont("text", "Arial", 20);
  label->setTextColor(engine::Color4B(74, 27, 27, 153));
  label->setColor(engine::Color3B(10, 20, 30));
  EXPECT_EQ(label->getTextColor(), engine::Color4B(74, 27, 27, 153));
  EXPECT_EQ(label->getColor(), engine::Color3B(10, 20, 30));
  EXPECT_EQ(label->getDisplayedTextAlpha(), 153);

  // Through a layer that passes its opacity on.
  engine::Layer* layer = engine::Layer::create();
  layer->addChild(label);
  layer->setOpacity(128);
  // The product is 76.8, so the alpha is rounded, not cut to 76.
  EXPECT_EQ(label->getDisplayedTextAlpha(), 77);  // 153 x 128 / 255
}

TEST_F(LabelTest, BitmapFontLabels) {
  // digits.fnt: native 20, line height 24; "1" 10 and "2" 12 wide, kerning 1-1 = -2.
  Label* label = Label::createWithBitmapFont("digits.fnt", "112", TextHAlignment::Center);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->getBitmapFontSize(), 20);
  EXPECT_EQ(label->getContentSize(), Size(10 + 10 - 2 + 12, 24));
  label->setBitmapFontSize(40);
  // 40 is twice the native 20, so 30 x 24 becomes 60 x 48.
  EXPECT_EQ(label->getContentSize(), Size(60, 48));
  label->setString("2\n11");
  // The wider line is "11": 10 + 10 - 2 = 18, doubled to 36, against 24 for "2". Two lines of 48
  // give 96.
  EXPECT_EQ(label->getContentSize(), Size(36, 96));
  label->setScale(3);  // the node scale does not change the measured size
  EXPECT_EQ(label->getContentSize(), Size(36, 96));

  enginetest::LogCapture log;
  // A font that cannot be loaded gives no label, whether the file is absent or is not a font
  // description.
  EXPECT_EQ(Label::createWithBitmapFont("missing.fnt", "1"), nullptr);
  EXPECT_EQ(Label::createWithBitmapFont("digits_0.png", "1"), nullptr);
}

}  // namespace
