#include "practice/ScoreText.h"

#include <cstddef>

namespace {

// One character: its length in bytes and its width as a fraction of the font
// size, both chosen by its first byte.
struct Glyph {
  size_t bytes;
  double factor;
};

constexpr double kNarrowFactor = 0.26;
constexpr double kDigitFactor = 0.520349;
constexpr double kLowerFactor = 0.452987;  // also ";", two-byte characters and the "..." dots
constexpr double kUpperFactor = 0.591385;
constexpr double kWideFactor = 1.0;
constexpr const char* kEllipsis = "...";

Glyph glyphFor(unsigned char first) {
  if (first >= '0' && first <= '9') return {1, kDigitFactor};
  if (first < ';') return {1, kNarrowFactor};
  if (first == ';') return {1, kLowerFactor};
  if (first <= 'Z') return {1, kUpperFactor};
  if (first <= 0x7F) return {1, kLowerFactor};
  if (first <= 0xDF) return {2, kLowerFactor};
  if (first <= 0xEF) return {3, kWideFactor};
  if (first <= 0xF7) return {4, kWideFactor};
  if (first <= 0xFB) return {5, kWideFactor};
  if (first <= 0xFD) return {6, kWideFactor};
  return {1, 0};
}

// Computed in double precision, added in single precision.
float widthOf(const Glyph& glyph, float fontSize) { return static_cast<float>(fontSize * glyph.factor); }

// Where the last whole character of `text` starts, walking from the front.
size_t lastGlyphStart(const std::string& text) {
  size_t start = 0;
  for (size_t at = 0; at < text.size(); at += glyphFor(static_cast<unsigned char>(text[at])).bytes) start = at;
  return start;
}

}  // namespace

std::string insertThousandsSeparators(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 3);
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] < '0' || text[i] > '9') {
      out += text[i++];
      continue;
    }
    size_t end = i;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    const size_t digits = end - i;
    for (size_t k = 0; k < digits; ++k) {
      if (k > 0 && (digits - k) % 3 == 0) out += ',';
      out += text[i + k];
    }
    i = end;
  }
  return out;
}

std::string fitTextToWidth(const std::string& text, float maxWidth, float fontSize) {
  // A size of 0 or less would never make room for the dots.
  if (!(fontSize > 0)) return text;
  if (maxWidth < 0) maxWidth = 0;

  float sum = 0;
  size_t cut = text.size();
  for (size_t at = 0; at < text.size();) {
    const Glyph glyph = glyphFor(static_cast<unsigned char>(text[at]));
    if (at + glyph.bytes > text.size()) break;  // a character cut short ends the text
    const float width = widthOf(glyph, fontSize);
    if (sum + width > maxWidth) {
      cut = at;
      break;
    }
    sum += width;
    at += glyph.bytes;
  }
  if (cut == text.size()) return text;

  std::string kept = text.substr(0, cut);
  float room = maxWidth - sum;
  const double ellipsis = static_cast<float>(3 * fontSize) * kLowerFactor;
  while (ellipsis > room) {
    // Nothing left to drop: the dots stand alone. (Growing the room instead
    // never ends for a font size so small that the step rounds away.)
    if (kept.empty()) break;
    const size_t start = lastGlyphStart(kept);
    room = static_cast<float>(room + fontSize * glyphFor(static_cast<unsigned char>(kept[start])).factor);
    kept.erase(start);
  }
  return kept + kEllipsis;
}
