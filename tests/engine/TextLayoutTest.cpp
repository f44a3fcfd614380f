#include "engine/render/TextLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using engine::Size;
using engine::TextHAlignment;
using engine::TextVAlignment;

namespace {

engine::AdvanceFunction systemFont(float size) {
  return [size](char32_t, char32_t c) { return engine::systemFontAdvance(c, size); };
}

engine::TextLayoutResult layout(const std::string& text, float size, Size box = Size(),
                                TextHAlignment h = TextHAlignment::Left, TextVAlignment v = TextVAlignment::Top) {
  return engine::layoutText(engine::toCodePoints(text), systemFont(size), size * engine::kSystemLineHeightFactor, box,
                            h, v);
}

std::vector<std::string> lineTexts(const engine::TextLayoutResult& result) {
  std::vector<std::string> texts;
  for (const engine::TextLine& line : result.lines) texts.push_back(engine::toUtf8(line.text));
  return texts;
}

struct MetricCase {
  const char* text;
  float size;
  float width;
  float height;
};

// Widths are what layouts read, so they must not depend on a device's fonts.
constexpr MetricCase kMetric[] = {
    {"abc", 20, 30, 24},
    {"歌曲", 20, 40, 24},
    {"得分：", 32, 96, 38.4f},           // the full-width colon is wide
    {"a\tb\x7f", 20, 20, 24},            // control characters take no room
    {"\xff\xfe", 20, 20, 24},            // two invalid bytes, two U+FFFD of half size
    {"\xf0\x9f\x8e\xb5", 20, 10, 24},    // U+1F3B5 is not CJK
    {"\xf0\xa0\x80\x80", 20, 20, 24},    // U+20000 is
    {"한", 30, 30, 36},
    {"歌曲加载中\n请稍候...", 30, 150, 72},  // widest line, two line heights
    {"", 30, 0, 0},
    {"x\n", 10, 5, 24},                  // a trailing newline opens an empty line
};

TEST(TextLayout, SystemFontMetric) {
  for (const MetricCase& c : kMetric) {
    SCOPED_TRACE(c.text);
    const engine::TextLayoutResult result = layout(c.text, c.size);
    EXPECT_FLOAT_EQ(result.contentSize.width, c.width);
    EXPECT_FLOAT_EQ(result.contentSize.height, c.height);
  }
}

struct WrapCase {
  const char* text;
  float boxWidth;
  std::vector<std::string> lines;
};

// Size 20: half-width code points advance 10, CJK 20.
const WrapCase kWraps[] = {
    {"hello world", 60, {"hello", "world"}},
    {"aa    bb", 30, {"aa", "bb"}},              // spaces at the break are dropped
    {"abcdefgh", 30, {"abc", "def", "gh"}},      // a word wider than the box
    {"我们abc", 50, {"我们", "abc"}},            // a break after a CJK code point
    {"ab我们", 50, {"ab我", "们"}},              // and before one
    {"one two\nthree", 200, {"one two", "three"}},
    {"a b c d", 30, {"a b", "c d"}},
};

TEST(TextLayout, WrapsGreedilyAtAllowedBreaks) {
  for (const WrapCase& c : kWraps) {
    SCOPED_TRACE(c.text);
    const engine::TextLayoutResult result = layout(c.text, 20, Size(c.boxWidth, 0));
    EXPECT_EQ(lineTexts(result), c.lines);
    EXPECT_EQ(result.contentSize, Size(c.boxWidth, 24.0f * static_cast<float>(c.lines.size())));
  }
}

TEST(TextLayout, ABoxClipsToTheLinesThatFitWhole) {
  // 448 x 80 at size 28: lines are 33.6 high, so two fit.
  const engine::TextLayoutResult result = layout("一二三四五六七八九十一二三四五六一二三四五六七八九十一二三四五六一二三四五六七八九十", 28,
                                                 Size(448, 80));
  EXPECT_EQ(result.lines.size(), 3u);
  EXPECT_EQ(result.shownLines, 2);
  EXPECT_EQ(result.contentSize, Size(448, 80));

  EXPECT_EQ(layout("", 28, Size(300, 64)).contentSize, Size(300, 64));
  EXPECT_EQ(layout("a", 28, Size(300, 20)).shownLines, 0);
  EXPECT_EQ(layout("a\nb", 10, Size(100, 24)).shownLines, 2);  // exactly two line heights
}

TEST(TextLayout, AlignmentPlacesLinesInTheBox) {
  // Without a box the lines align within the widest one.
  engine::TextLayoutResult centred = layout("ab\nabcd", 20, Size(), TextHAlignment::Center);
  ASSERT_EQ(centred.lines.size(), 2u);
  EXPECT_EQ(centred.lines[0].origin, engine::Vec2(10, 24));
  EXPECT_EQ(centred.lines[1].origin, engine::Vec2(0, 0));

  engine::TextLayoutResult right = layout("ab", 20, Size(100, 100), TextHAlignment::Right, TextVAlignment::Center);
  EXPECT_EQ(right.lines[0].origin, engine::Vec2(80, 38));
  engine::TextLayoutResult bottom = layout("ab", 20, Size(100, 100), TextHAlignment::Left, TextVAlignment::Bottom);
  EXPECT_EQ(bottom.lines[0].origin, engine::Vec2(0, 0));
  engine::TextLayoutResult top = layout("ab", 20, Size(100, 100));
  EXPECT_EQ(top.lines[0].origin, engine::Vec2(0, 76));
}

}  // namespace
