#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class Texture;

struct BitmapGlyph {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  int xoffset = 0;
  int yoffset = 0;
  int xadvance = 0;
  int page = 0;
};

// What a BMFont text-format file says. Kept apart from BitmapFont so the
// parser can be fed any bytes.
struct BitmapFontData {
  int nativeSize = 0;  // the absolute value of info size
  int lineHeight = 0;
  int base = 0;
  int scaleW = 0;
  int scaleH = 0;
  std::map<int, std::string> pages;  // id -> file, as written
  std::unordered_map<char32_t, BitmapGlyph> glyphs;
  std::unordered_map<uint64_t, int> kernings;  // (first << 32 | second) -> amount
};

// Reads the text format: one tag per line, key=value pairs in any order,
// quoted values for face and file, unknown keys and lines ignored. A file
// without info, common or any char, or with a native size of 0, is invalid.
bool parseBitmapFont(const std::string& text, BitmapFontData& font, std::string& error);

// A parsed .fnt file, shared by every label that uses it.
class BitmapFont : public Ref {
 public:
  // Parsed once per resolved path (a bare name goes through the search
  // paths) and kept; null when the file is missing or invalid. The cache
  // holds the reference.
  static BitmapFont* forFile(const std::string& nameOrPath);
  static void resetCacheForTests();

  const std::string& getPath() const { return path_; }
  int getNativeSize() const { return data_.nativeSize; }
  int getLineHeight() const { return data_.lineHeight; }
  int getBase() const { return data_.base; }
  const BitmapGlyph* glyph(char32_t codePoint) const;
  int kerning(char32_t first, char32_t second) const;

  // The page picture, looked up next to the .fnt first, then through the
  // search paths, and loaded only when drawing asks for it.
  Texture* getPageTexture(int page) const;

  // The advance of `current` after `previous` (0 = first on its line) at
  // `scale` = shown size / native size: xadvance plus the pair's kerning. A
  // code point without a glyph adds nothing; it is logged once per font so a
  // long text does not flood the log.
  float advance(char32_t previous, char32_t current, float scale);

 private:
  BitmapFont() = default;

  std::string path_;
  BitmapFontData data_;
  bool missingGlyphLogged_ = false;
};

}  // namespace engine
