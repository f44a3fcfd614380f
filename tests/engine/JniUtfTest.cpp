/*
 * Runs both directions of a UTF-8 and UTF-16 conversion over tables of inputs with exact expected
 * outputs. The checks in the loops do not stop at a mismatch, so one bad row, named by its label,
 * does not hide the others. The directions differ on NUL: it ends the text on the way to UTF-16
 * but is kept on the way to UTF-8.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/jni/Utf.h"

namespace {

using engine::utf16ToUtf8;
using engine::utf8ToUtf16;

struct ToJavaCase {
  const char* what;
  std::string utf8;
  std::u16string expected;
};

TEST(JniUtf, Utf8ToJavaCutsAtNulKeepsAstralAndReplacesInvalid) {
  // F0 9F 8E begins a valid character, so cut short it gives one U+FFFD, while C0 AF cannot begin
  // one and gives a U+FFFD for each byte.
  const ToJavaCase cases[] = {
      {"empty", "", u""},
      {"embedded NUL cuts", std::string("a\0b", 3), u"a"},
      {"Chinese", "中文古筝", u"中文古筝"},
      {"beyond the basic plane", "\xF0\x9F\x8E\xB5", u"\U0001F3B5"},
      {"lone invalid byte", "\xFF", u"\uFFFD"},
      {"overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
      {"overlong three-byte", "\xE0\x80\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"truncated at the end", "a\xE4\xB8", u"a\uFFFD"},
      {"truncated four-byte is one replacement", "a\xF0\x9F\x8E" "b", u"a\uFFFDb"},
      {"stray continuation", "\x80x", u"\uFFFDx"},
      {"highest code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf8ToUtf16(c.utf8), c.expected) << c.what;
  }
}

struct ToNativeCase {
  const char* what;
  std::u16string utf16;
  std::string expected;
};

TEST(JniUtf, JavaToUtf8JoinsPairsAndReplacesLoneSurrogates) {
  const std::u16string loneHigh = {0xD83C, u'x'};
  const std::u16string loneLow = {u'x', 0xDFB5};
  const std::u16string swapped = {0xDFB5, 0xD83C};
  const ToNativeCase cases[] = {
      {"empty", u"", ""},
      {"Chinese", u"中文", "中文"},
      {"surrogate pair", u"\U0001F3B5", "\xF0\x9F\x8E\xB5"},
      {"lone high surrogate", loneHigh, "\xEF\xBF\xBDx"},
      {"lone low surrogate", loneLow, "x\xEF\xBF\xBD"},
      {"pair in the wrong order", swapped, "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"NUL is kept", std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf16ToUtf8(c.utf16), c.expected) << c.what;
  }
}

}  // namespace
