/*
 * Turns text into placed lines. layoutText splits at newlines, lets wrapParagraph break each
 * paragraph when a width is given, measures the finished lines, then derives the box and places
 * each line in it. Widths come from the caller's advance function, so wrapping and final measuring
 * agree, kerning included. The conversions at the end of the helpers go through UTF-16 in both
 * directions, and systemFontAdvance supplies the metric that needs no font.
 */
#include "engine/render/TextLayout.h"

#include <algorithm>
#include <cmath>

#include "engine/jni/Utf.h"

namespace engine {
namespace {

struct Range {
  char32_t first;
  char32_t last;
};

// CJK ideographs, kana, Hangul and the full-width forms.
constexpr Range kWideRanges[] = {
    {0x1100, 0x115F}, {0x2E80, 0x303E}, {0x3041, 0x33FF}, {0x3400, 0x4DBF}, {0x4E00, 0x9FFF},
    {0xA000, 0xA4CF}, {0xAC00, 0xD7A3}, {0xF900, 0xFAFF}, {0xFE30, 0xFE4F}, {0xFF00, 0xFF60},
    {0xFFE0, 0xFFE6}, {0x20000, 0x3FFFD},
};

bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }
bool isSpace(char32_t c) { return c == U' '; }

// Allowed break positions inside a line: index i means "between line[i-1]
// and line[i]".
bool canBreakAt(const std::u32string& line, size_t i) {
  // An index equal to the size asks about a break after the last code point. In "ab cd", 3 is
  // allowed because a space precedes it; 2 is not.
  if (i == 0 || i > line.size()) return false;
  const char32_t before = line[i - 1];
  if (isSpace(before) || isWideCodePoint(before)) return true;
  return i < line.size() && isWideCodePoint(line[i]);
}

float measure(const std::u32string& line, const AdvanceFunction& advance) {
  float width = 0;
  // 0 tells the advance function that the first code point has no neighbour to kern against.
  char32_t previous = 0;
  for (char32_t c : line) {
    width += advance(previous, c);
    previous = c;
  }
  return width;
}

void trimTrailingSpaces(std::u32string& line) {
  while (!line.empty() && isSpace(line.back())) line.pop_back();
}

void dropLeadingSpaces(std::u32string& line) {
  size_t n = 0;
  while (n < line.size() && isSpace(line[n])) ++n;
  line.erase(0, n);
}

// Greedy wrapping of one paragraph (no "\n" inside).
void wrapParagraph(const std::u32string& paragraph, float maxWidth, const AdvanceFunction& advance,
                   std::vector<std::u32string>& out) {
  std::u32string line;
  float width = 0;
  bool afterBreak = false;  // spaces right after a wrap belong to the break
  for (char32_t c : paragraph) {
    // Spaces that open the paragraph are kept, as afterBreak is still false there.
    if (afterBreak && line.empty() && isSpace(c)) continue;
    afterBreak = false;
    const float next = width + advance(line.empty() ? 0 : line.back(), c);
    // An empty line takes any code point, however wide, so a box narrower than one glyph still
    // moves forward.
    if (line.empty() || next <= maxWidth) {
      line.push_back(c);
      width = next;
      continue;
    }
    // The overflowing space is itself the break: it ends the line and appears on neither side.
    if (isSpace(c)) {
      trimTrailingSpaces(line);
      out.push_back(line);
      line.clear();
      width = 0;
      afterBreak = true;
      continue;
    }
    // Break before c when allowed, else at the last allowed place, else
    // (one word wider than the box) between code points.
    size_t at = line.size();
    // With advances of 10 and a box of 50, "ab cd" is full when "e" arrives. Index 5 follows a
    // narrow letter, so the scan goes back to 3; "ab" is emitted and "cde" goes on with width 30.
    if (!isWideCodePoint(c) && !canBreakAt(line, at)) {
      size_t found = 0;
      // The line is not empty here, so size() - 1 cannot wrap around.
      for (size_t i = line.size() - 1; i > 0; --i) {
        if (canBreakAt(line, i)) {
          found = i;
          break;
        }
      }
      if (found > 0) at = found;
    }
    std::u32string rest = line.substr(at);
    line.erase(at);
    trimTrailingSpaces(line);
    out.push_back(line);
    dropLeadingSpaces(rest);
    rest.push_back(c);
    line = std::move(rest);
    // Measured afresh instead of subtracted, because the first code point carried over has lost
    // the neighbour it was kerned against.
    width = measure(line, advance);
  }
  // Runs for an empty paragraph too, so a blank line in the text keeps its place.
  out.push_back(line);
}

}  // namespace

std::u32string toCodePoints(const std::string& utf8) {
  // The strict decoder lives with the UTF-16 conversion; surrogate pairs it
  // makes are always well formed.
  const std::u16string units = utf8ToUtf16(utf8);
  std::u32string out;
  out.reserve(units.size());
  for (size_t i = 0; i < units.size(); ++i) {
    const char16_t unit = units[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size()) {
      // U+1F600 arrives as D83D DE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      out.push_back(0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (units[i + 1] - 0xDC00));
      ++i;
    } else {
      out.push_back(unit);
    }
  }
  return out;
}

std::string toUtf8(const std::u32string& codePoints) {
  std::u16string units;
  units.reserve(codePoints.size());
  for (char32_t c : codePoints) {
    // The reverse split: 0x1F600 leaves 0xF600, whose upper bits 0x3D give D83D and lower ten bits
    // 0x200 give DE00. Values above 0x10FFFF become U+FFFD.
    if (c >= 0x10000 && c <= 0x10FFFF) {
      const char32_t v = c - 0x10000;
      units.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
    } else {
      units.push_back(c > 0x10FFFF ? u'\uFFFD' : static_cast<char16_t>(c));
    }
  }
  return utf16ToUtf8(units);
}

bool isWideCodePoint(char32_t codePoint) {
  for (const Range& range : kWideRanges) {
    if (codePoint >= range.first && codePoint <= range.last) return true;
  }
  return false;
}

float systemFontAdvance(char32_t codePoint, float fontSize) {
  if (isControl(codePoint)) return 0;
  // At size 24 an ideograph advances 24 and a Latin letter 12.
  return isWideCodePoint(codePoint) ? fontSize : fontSize * 0.5f;
}

TextLayoutResult layoutText(const std::u32string& text, const AdvanceFunction& advance, float lineHeight,
                            Size dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
  TextLayoutResult result;
  // A dimension of zero or less means no limit on that axis.
  const bool wrap = dimensions.width > 0;
  const bool clip = dimensions.height > 0;

  // Lines.
  std::vector<std::u32string> lines;
  if (!text.empty()) {
    size_t start = 0;
    while (true) {
      // A newline at the very end yields one more, empty line: start then equals the size, which
      // both find and substr accept.
      const size_t newline = text.find(U'\n', start);
      const std::u32string paragraph = text.substr(start, newline == std::u32string::npos ? newline : newline - start);
      if (wrap) {
        wrapParagraph(paragraph, dimensions.width, advance, lines);
      } else {
        lines.push_back(paragraph);
      }
      if (newline == std::u32string::npos) break;
      start = newline + 1;
    }
  }
  float widest = 0;
  for (std::u32string& line : lines) {
    TextLine laid;
    // Measured after wrapping has trimmed the line, so spaces dropped at a break do not shift
    // centred or right-aligned text.
    laid.width = measure(line, advance);
    laid.text = std::move(line);
    widest = std::max(widest, laid.width);
    result.lines.push_back(std::move(laid));
  }
  const int count = static_cast<int>(result.lines.size());

  // How many fit, and the box.
  result.shownLines = count;
  if (clip && lineHeight > 0) {
    // A small tolerance so a box of exactly n lines is not lost to rounding.
    const int fit = static_cast<int>(std::floor(dimensions.height / lineHeight + 1e-4f));
    result.shownLines = std::min(count, std::max(0, fit));
  }
  const float textHeight = static_cast<float>(count) * lineHeight;
  result.contentSize = Size(wrap ? dimensions.width : widest, clip ? dimensions.height : textHeight);

  // Place the shown lines in the box.
  const float boxWidth = result.contentSize.width;
  const float boxHeight = result.contentSize.height;
  const float blockHeight = static_cast<float>(result.shownLines) * lineHeight;
  // y grows upwards, and top is the upper edge of the shown block. For a box 100 high and two
  // lines of 24 it is 100, 74 or 48 for Top, Center and Bottom, which puts the first line's origin
  // at 76, 50 or 24.
  float top = boxHeight;
  if (vAlign == TextVAlignment::Center) top = (boxHeight + blockHeight) * 0.5f;
  if (vAlign == TextVAlignment::Bottom) top = blockHeight;
  // Lines beyond shownLines get origins as well, continuing below the block; drawing has to stop
  // at shownLines.
  for (int i = 0; i < count; ++i) {
    TextLine& line = result.lines[static_cast<size_t>(i)];
    float x = 0;
    if (hAlign == TextHAlignment::Center) x = (boxWidth - line.width) * 0.5f;
    if (hAlign == TextHAlignment::Right) x = boxWidth - line.width;
    line.origin = Vec2(x, top - static_cast<float>(i + 1) * lineHeight);
  }
  return result;
}

}  // namespace engine
