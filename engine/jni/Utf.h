#pragma once

#include <string>
#include <string_view>

namespace engine {

// Our own conversions between UTF-8 and the UTF-16 of Java strings. The JNI
// "UTF" functions speak modified UTF-8, which mangles characters beyond the
// basic plane and can abort on invalid bytes, so the bridge never uses them.

// Decodes the bytes up to the first NUL strictly: overlong forms, surrogate
// code points, values above U+10FFFF and truncated sequences are invalid, and
// each maximal invalid subsequence becomes one U+FFFD.
std::u16string utf8ToUtf16(std::string_view utf8);

// An unpaired surrogate becomes U+FFFD; U+0000 is kept as a zero byte.
std::string utf16ToUtf8(std::u16string_view utf16);

}  // namespace engine
