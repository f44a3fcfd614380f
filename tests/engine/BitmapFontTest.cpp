/*
 * Tests the reading of text-format bitmap fonts, from the parser up to the widths of laid-out
 * text. The fixture points the file service at the font fixtures and clears the font and texture
 * caches around each test, because both outlive a single test. The first tests load a font by name
 * and check its metrics, its page picture and the advances it gives to the layout. The last one
 * hands strings straight to the parser, without files or caches.
 */
#include "engine/render/BitmapFont.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/render/TextLayout.h"
#include "engine/render/TextureCache.h"
#include "engine/services/Files.h"
#include "tests/engine/TestSupport.h"

using engine::BitmapFont;
using engine::BitmapFontData;

namespace {

class BitmapFontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The root has to be set before a font is loaded, since tests name their files relative to it.
    engine::Files::resetForTests(std::string(TANVEL_TEST_FIXTURES) + "/fonts");
    BitmapFont::resetCacheForTests();
    engine::TextureCache::resetForTests();
  }
  void TearDown() override {
    BitmapFont::resetCacheForTests();
    engine::TextureCache::resetForTests();
    engine::Files::resetForTests();
  }
};

TEST_F(BitmapFontTest, ReadsARealTextFormatFile) {
  BitmapFont* font = BitmapFont::forFile("digits.fnt");
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->getNativeSize(), 20);  // written as -20
  EXPECT_EQ(font->getLineHeight(), 24);
  EXPECT_EQ(font->getBase(), 18);
  ASSERT_NE(font->glyph(U'2'), nullptr);
  EXPECT_EQ(font->glyph(U'2')->xadvance, 12);  // keys in another order
  EXPECT_EQ(font->glyph(U'3')->x, 22);         // runs of spaces
  EXPECT_EQ(font->glyph(U'a'), nullptr);
  EXPECT_EQ(font->kerning(U'1', U'1'), -2);
  // A pair without a kerning entry counts as 0.
  EXPECT_EQ(font->kerning(U'1', U'2'), 0);
  EXPECT_EQ(BitmapFont::forFile("digits.fnt"), font);  // parsed once per path

  // The page picture is found beside the font and loaded only on request.
  EXPECT_EQ(engine::TextureCache::instance().getTextureCount(), 0u);
  ASSERT_NE(font->getPageTexture(0), nullptr);
  EXPECT_EQ(font->getPageTexture(0)->getPixelsWide(), 5);
  // The font has a single page, and asking for one past it gives null.
  EXPECT_EQ(font->getPageTexture(1), nullptr);
}

// In "1 1" at half size, 12.5 stands for 25 native units: two digits of 10 leave 5 for the space.
// "1x1" gives 20, not 18, because the -2 kerning applies only to neighbouring ones.
TEST_F(BitmapFontTest, WidthIsTheSumOfAdvancesAndKerningsScaled) {
  BitmapFont* font = BitmapFont::forFile("digits.fnt");
  ASSERT_NE(font, nullptr);
  struct Case {
    const char* text;
    float size;
    float width;
  };
  // "11": 10 + 10 - 2; "23": 12 + 12 + 1; "1%": 26; at size 40 twice as wide.
  const Case cases[] = {{"11", 20, 18}, {"23", 20, 25}, {"1%", 20, 26}, {"11", 40, 36}, {"1 1", 10, 12.5f},
                        {"1x1", 20, 20}};  // no glyph for "x": it adds nothing
  enginetest::LogCapture log;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A size of 40 over the native 20 gives 2, which scales both the advances and the line height.
    const float scale = c.size / static_cast<float>(font->getNativeSize());
    const engine::TextLayoutResult result = engine::layoutText(
        engine::toCodePoints(c.text), [&](char32_t p, char32_t q) { return font->advance(p, q, scale); },
        static_cast<float>(font->getLineHeight()) * scale, engine::Size(), engine::TextHAlignment::Left,
        engine::TextVAlignment::Top);
    EXPECT_FLOAT_EQ(result.contentSize.width, c.width);
    // Each text takes one line, so the height is a single line height.
    EXPECT_FLOAT_EQ(result.contentSize.height, 24 * scale);
  }
  EXPECT_EQ(log.lines().size(), 1u);  // the missing glyph, once
}

TEST_F(BitmapFontTest, MissingOrInvalidFilesGiveNull) {
  enginetest::LogCapture log;
  EXPECT_EQ(BitmapFont::forFile("nothing.fnt"), nullptr);
  EXPECT_EQ(BitmapFont::forFile(""), nullptr);
  EXPECT_EQ(BitmapFont::forFile("digits_0.png"), nullptr);  // a picture is not a font
}

// Most cases drop or spoil one line of an otherwise valid font, so each refusal has one cause. Id
// 1114112 is 0x110000, one past the last Unicode code point, and 99999999999 does not fit in 32
// bits.
TEST(BitmapFontParse, RefusesFilesThatAreNotFonts) {
  // These three lines together are a font the parser accepts, as the check after the loop
  // confirms. Each ends in a newline so that they can be joined in any selection.
  const std::string info = "info face=\"f\" size=20\n";
  const std::string common = "common lineHeight=24 base=18\n";
  const std::string glyph = "char id=49 xadvance=10\n";
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {
      {"empty", ""},
      {"html", "<html><body>404</body></html>\n"},
      {"no info", common + glyph},
      {"no common", info + glyph},
      {"no char", info + common},
      {"size 0", "info size=0\n" + common + glyph},
      {"bad number", info + common + "char id=49 xadvance=ten\n"},
      {"number too large", info + common + "char id=49 xadvance=99999999999\n"},
      {"char id out of range", info + common + "char id=1114112 xadvance=1\n"},
      {"unterminated quote", "info face=\"f size=20\n" + common + glyph},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Created anew for each case, so that an error text left by an earlier case cannot satisfy the
    // check.
    BitmapFontData data;
    std::string error;
    EXPECT_FALSE(engine::parseBitmapFont(c.text, data, error));
    EXPECT_FALSE(error.empty());
  }
  BitmapFontData data;
  std::string error;
  EXPECT_TRUE(engine::parseBitmapFont(info + common + glyph, data, error)) << error;
  // Windows line ends are accepted, and so are a missing face and a missing base.
  EXPECT_TRUE(engine::parseBitmapFont("info size=20\r\ncommon lineHeight=24\r\nchar id=49 xadvance=10\r\n", data, error))
      << error;
}

}  // namespace
