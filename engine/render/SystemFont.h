#pragma once

#include <string>

namespace engine {

// The font system-font labels measure and draw with: one family that holds
// Chinese glyphs, found through fontconfig (or named by the TANVEL_FONT
// environment variable). Kerning and ligatures are off, so a line is as wide
// as the sum of its code points' advances, and a label's content size is
// what it draws.
class SystemFont {
 public:
  static SystemFont& instance();

  // The advance of one code point at a font size in design units; control
  // characters advance by 0. Without a usable font: the fixed metric of
  // systemFontAdvance (logged once, clearly).
  float advance(char32_t codePoint, float fontSize);
  // False when no font with Chinese glyphs was found.
  bool hasFont();
  const std::string& family();

 private:
  SystemFont() = default;
  void find();

  bool searched_ = false;
  bool found_ = false;
  std::string family_;
};

}  // namespace engine
