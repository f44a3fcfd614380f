#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"

namespace engine {

enum class TextHAlignment { Left, Center, Right };
enum class TextVAlignment { Top, Center, Bottom };

// UTF-8 to code points; invalid bytes become U+FFFD (one per maximal
// invalid subsequence) and the text ends at a NUL.
std::u32string toCodePoints(const std::string& utf8);
std::string toUtf8(const std::u32string& codePoints);

// The system-font metric, the only one the engine has, so measured widths
// are the same on every device: CJK and full-width code points advance by
// the font size, control characters by 0, everything else by half the size.
bool isWideCodePoint(char32_t codePoint);
float systemFontAdvance(char32_t codePoint, float fontSize);
constexpr float kSystemLineHeightFactor = 1.2f;

// The advance of `current` when it follows `previous` on a line (0 = first
// on the line): a bitmap font adds its kerning here.
using AdvanceFunction = std::function<float(char32_t previous, char32_t current)>;

struct TextLine {
  std::u32string text;
  float width = 0;
  Vec2 origin;  // lower-left corner of the line in the label's content space
};

struct TextLayoutResult {
  std::vector<TextLine> lines;  // every line after wrapping
  int shownLines = 0;           // the first lines that fit the box whole
  Size contentSize;
};

// Lays out text: "\n" always breaks; a width > 0 wraps greedily, breaking
// after a space or before or after a wide code point (spaces at a break are
// dropped; a word wider than the box breaks between code points); a height
// > 0 shows only the lines that fit whole. Content size: the dimensions when
// both are > 0; (width, lines x line height) for a width alone; otherwise
// (widest line, lines x line height), (0, 0) for an empty text.
TextLayoutResult layoutText(const std::u32string& text, const AdvanceFunction& advance, float lineHeight,
                            Size dimensions, TextHAlignment hAlign, TextVAlignment vAlign);

}  // namespace engine
