/*
 * Converts text between UTF-8 and UTF-16, turning malformed input into U+FFFD instead of failing.
 * Both directions go through a single code point: utf8ToUtf16 checks each sequence against
 * leadRule and writes with appendUtf16, while utf16ToUtf8 joins surrogate pairs and writes with
 * appendUtf8. Nothing is shared between calls, so any thread may convert.
 */
#include "engine/jni/Utf.h"

#include <cstdint>

namespace engine {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Lead byte → how many continuation bytes follow and the allowed range of the
// first of them (the range is what rules out overlong forms, surrogates and
// values above U+10FFFF).
struct LeadRule {
  int continuations;
  // The narrowed range applies to the first continuation byte only; later ones take 0x80 to 0xBF.
  unsigned char firstLow;
  unsigned char firstHigh;
  unsigned char payloadMask;
};

// False means the byte cannot start a multi-byte sequence: 0x80 to 0xC1 or 0xF5 to 0xFF, with
// ASCII handled by the caller beforehand. The 0xED test must stay ahead of the 0xE1 to 0xEF range,
// which would otherwise let surrogates through.
bool leadRule(unsigned char lead, LeadRule& rule) {
  if (lead >= 0xC2 && lead <= 0xDF) rule = {1, 0x80, 0xBF, 0x1F};
  else if (lead == 0xE0) rule = {2, 0xA0, 0xBF, 0x0F};
  else if (lead == 0xED) rule = {2, 0x80, 0x9F, 0x0F};
  else if (lead >= 0xE1 && lead <= 0xEF) rule = {2, 0x80, 0xBF, 0x0F};
  else if (lead == 0xF0) rule = {3, 0x90, 0xBF, 0x07};
  else if (lead >= 0xF1 && lead <= 0xF3) rule = {3, 0x80, 0xBF, 0x07};
  else if (lead == 0xF4) rule = {3, 0x80, 0x8F, 0x07};
  else return false;
  return true;
}

void appendUtf16(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out.push_back(static_cast<char16_t>(cp));
    return;
  }
  // U+1F600 leaves 0xF600 here: the top ten bits, 0x3D, give 0xD83D and the low ten, 0x200, give
  // 0xDE00.
  cp -= 0x10000;
  out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
  out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
}

void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

std::u16string utf8ToUtf16(std::string_view utf8) {
  const size_t nul = utf8.find('\0');
  if (nul != std::string_view::npos) utf8 = utf8.substr(0, nul);

  std::u16string out;
  // Enough for the whole result, since no sequence yields more UTF-16 units than it has bytes.
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    if (lead < 0x80) {
      out.push_back(lead);
      ++i;
      continue;
    }
    LeadRule rule{};
    if (!leadRule(lead, rule)) {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    // A byte that breaks the sequence is not consumed: it starts the next one.
    char32_t cp = lead & rule.payloadMask;
    size_t next = i + 1;
    bool valid = true;
    for (int k = 0; k < rule.continuations; ++k, ++next) {
      if (next >= utf8.size()) {
        valid = false;
        break;
      }
      const auto byte = static_cast<unsigned char>(utf8[next]);
      const unsigned char low = k == 0 ? rule.firstLow : 0x80;
      const unsigned char high = k == 0 ? rule.firstHigh : 0xBF;
      // For ED A0 80 (a surrogate) A0 exceeds 0x9F, so only ED is consumed; A0 and 80 then fail as
      // leads, giving three U+FFFD.
      if (byte < low || byte > high) {
        valid = false;
        break;
      }
      cp = (cp << 6) | (byte & 0x3F);
    }
    appendUtf16(out, valid ? cp : kReplacement);
    i = next;
  }
  return out;
}

std::string utf16ToUtf8(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size());
  for (size_t i = 0; i < utf16.size(); ++i) {
    const char16_t unit = utf16[i];
    if (isHighSurrogate(unit) && i + 1 < utf16.size() && isLowSurrogate(utf16[i + 1])) {
      // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
      const char32_t cp = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                          (static_cast<char32_t>(utf16[i + 1]) - 0xDC00);
      appendUtf8(out, cp);
      ++i;
    } else if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
      // Only this unit is replaced; whatever follows an unpaired high surrogate is converted on
      // its own.
      appendUtf8(out, kReplacement);
    } else {
      appendUtf8(out, unit);
    }
  }
  return out;
}

}  // namespace engine
