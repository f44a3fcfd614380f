/*
 * Loads text-format bitmap fonts and answers glyph, kerning and advance queries from them. forFile
 * resolves the name, looks in a cache keyed by full path and, on a miss, has parseBitmapFont fill
 * a BitmapFontData that the new font then keeps. The parser cuts each line into a tag and text
 * pairs with splitLine, and readInts turns the known keys into numbers. Page pictures are not
 * touched during loading; getPageTexture asks the TextureCache for them later.
 */
#include "engine/render/BitmapFont.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sstream>
#include <utility>

#include "engine/base/Log.h"
#include "engine/render/TextureCache.h"
#include "engine/services/Files.h"

namespace engine {
namespace {

constexpr char32_t kMaxCodePoint = 0x10FFFF;

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Splits `tag key=value key="quoted value" ...`.
bool splitLine(const std::string& line, std::string& tag, Pairs& pairs) {
  size_t i = 0;
  auto skipSpaces = [&] {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
  };
  // A carriage return counts as a space, since getline leaves it on lines that end in CR LF.
  skipSpaces();
  const size_t tagStart = i;
  while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
  tag = line.substr(tagStart, i - tagStart);
  pairs.clear();
  // Each pass takes one pair and moves i forward by at least one character, so the loop ends.
  // `char id=65 x=10` gives the tag "char" and the pairs (id, 65) and (x, 10); a key without '='
  // gets an empty value.
  while (true) {
    skipSpaces();
    if (i >= line.size()) return true;
    const size_t keyStart = i;
    while (i < line.size() && line[i] != '=' && line[i] != ' ' && line[i] != '\t') ++i;
    std::string key = line.substr(keyStart, i - keyStart);
    std::string value;
    if (i < line.size() && line[i] == '=') {
      ++i;
      if (i < line.size() && line[i] == '"') {
        const size_t close = line.find('"', i + 1);
        // An opening quote without a closing one is the only thing that makes a line fail here.
        if (close == std::string::npos) return false;
        value = line.substr(i + 1, close - i - 1);
        i = close + 1;
      } else {
        const size_t valueStart = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
        value = line.substr(valueStart, i - valueStart);
      }
    }
    pairs.emplace_back(std::move(key), std::move(value));
  }
}

bool toInt(const std::string& text, int& value) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const long parsed = std::strtol(text.c_str(), &end, 10);
  // The whole text must be a number, so "12px" fails. ERANGE catches overflow where long is as
  // narrow as int, the INT limits where it is wider. On failure value keeps what it had.
  if (*end != '\0' || errno == ERANGE || parsed < INT_MIN || parsed > INT_MAX) return false;
  value = static_cast<int>(parsed);
  return true;
}

// Reads the integer keys of one line into their fields; unknown keys pass.
struct IntField {
  const char* key;
  int* field;
};

// Fields whose keys are absent keep the caller's defaults, which is how the parser notices a
// missing id. When a key is repeated, the last value wins.
bool readInts(const Pairs& pairs, std::initializer_list<IntField> fields, std::string& badKey) {
  for (const auto& [key, value] : pairs) {
    for (const IntField& f : fields) {
      if (key == f.key && !toInt(value, *f.field)) {
        badKey = key;
        return false;
      }
    }
  }
  return true;
}

// The first code point is widened before the shift, as shifting a 32-bit value by 32 is undefined.
// The order matters: (65, 86) and (86, 65) are different keys.
uint64_t kerningKey(char32_t first, char32_t second) {
  return (static_cast<uint64_t>(first) << 32) | static_cast<uint64_t>(second);
}

std::map<std::string, BitmapFont*>& fontCache() {
  // The map is never deleted, so it stays usable while other static objects are destroyed at exit.
  static auto* cache = new std::map<std::string, BitmapFont*>;
  return *cache;
}

// The slash is kept so that a file name can be appended directly: "fonts/a.fnt" gives "fonts/",
// and a bare name gives an empty folder.
std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

bool parseBitmapFont(const std::string& text, BitmapFontData& font, std::string& error) {
  // Results of an earlier parse are cleared first. After a failure font may be partly filled, so
  // callers use it only when the result is true.
  font = BitmapFontData{};
  bool haveInfo = false;
  bool haveCommon = false;
  std::istringstream lines(text);
  std::string line;
  std::string tag;
  Pairs pairs;
  int lineNumber = 0;
  auto fail = [&](const std::string& problem) {
    error = "line " + std::to_string(lineNumber) + ": " + problem;
    return false;
  };

  while (std::getline(lines, line)) {
    ++lineNumber;
    if (!splitLine(line, tag, pairs)) return fail("unterminated quote");
    std::string badKey;
    if (tag == "info") {
      int size = 0;
      if (!readInts(pairs, {{"size", &size}}, badKey)) return fail("bad " + badKey);
      // A negative size asks for matching cell heights; the magnitude is the size.
      font.nativeSize = size < 0 ? -size : size;
      haveInfo = true;
    } else if (tag == "common") {
      if (!readInts(pairs,
                    {{"lineHeight", &font.lineHeight}, {"base", &font.base}, {"scaleW", &font.scaleW},
                     {"scaleH", &font.scaleH}},
                    badKey)) {
        return fail("bad " + badKey);
      }
      haveCommon = true;
    } else if (tag == "page") {
      int id = 0;
      if (!readInts(pairs, {{"id", &id}}, badKey)) return fail("bad " + badKey);
      // The id was read from the whole line above, so file may stand before it. A page line
      // without an id counts as page 0.
      for (const auto& [key, value] : pairs) {
        if (key == "file") font.pages[id] = value;
      }
    } else if (tag == "char") {
      int id = -1;
      BitmapGlyph glyph;
      if (!readInts(pairs,
                    {{"id", &id}, {"x", &glyph.x}, {"y", &glyph.y}, {"width", &glyph.width},
                     {"height", &glyph.height}, {"xoffset", &glyph.xoffset}, {"yoffset", &glyph.yoffset},
                     {"xadvance", &glyph.xadvance}, {"page", &glyph.page}},
                    badKey)) {
        return fail("bad " + badKey);
      }
      // A char line without an id still has -1 and is refused here. A repeated id replaces the
      // earlier glyph.
      if (id < 0 || static_cast<char32_t>(id) > kMaxCodePoint) return fail("char id out of range");
      font.glyphs[static_cast<char32_t>(id)] = glyph;
    } else if (tag == "kerning") {
      int first = -1, second = -1, amount = 0;
      if (!readInts(pairs, {{"first", &first}, {"second", &second}, {"amount", &amount}}, badKey)) {
        return fail("bad " + badKey);
      }
      if (first < 0 || second < 0) return fail("kerning pair out of range");
      font.kernings[kerningKey(static_cast<char32_t>(first), static_cast<char32_t>(second))] = amount;
    }
  }
  lineNumber = 0;
  if (!haveInfo) return fail("no info line");
  if (!haveCommon) return fail("no common line");
  if (font.glyphs.empty()) return fail("no char line");
  if (font.nativeSize == 0) return fail("info size is 0");
  return true;
}

BitmapFont* BitmapFont::forFile(const std::string& nameOrPath) {
  const std::string path = Files::instance().fullPathForFilename(nameOrPath);
  if (path.empty()) {
    log("BitmapFont: %s not found", nameOrPath.c_str());
    return nullptr;
  }
  auto& cache = fontCache();
  auto found = cache.find(path);
  if (found != cache.end()) return found->second;

  BitmapFontData data;
  std::string error;
  // Failures are not cached: the next call for this path reads and parses the file again.
  if (!parseBitmapFont(Files::instance().getStringFromFile(path), data, error)) {
    log("BitmapFont: %s is not a valid font file: %s", path.c_str(), error.c_str());
    return nullptr;
  }
  auto* font = new BitmapFont;
  font->path_ = path;
  font->data_ = std::move(data);
  cache.emplace(path, font);
  return font;
}

void BitmapFont::resetCacheForTests() {
  std::map<std::string, BitmapFont*> old;
  // The shared map is emptied before the fonts are released, so it never holds a released pointer.
  // Callers must not use a font they got earlier unless they hold a reference of their own.
  old.swap(fontCache());
  for (auto& entry : old) entry.second->release();
}

const BitmapGlyph* BitmapFont::glyph(char32_t codePoint) const {
  auto found = data_.glyphs.find(codePoint);
  // The pointer leads into the font's own map and is good only as long as the font lives.
  return found == data_.glyphs.end() ? nullptr : &found->second;
}

int BitmapFont::kerning(char32_t first, char32_t second) const {
  auto found = data_.kernings.find(kerningKey(first, second));
  return found == data_.kernings.end() ? 0 : found->second;
}

Texture* BitmapFont::getPageTexture(int page) const {
  auto found = data_.pages.find(page);
  if (found == data_.pages.end()) {
    log("BitmapFont: %s has no page %d", path_.c_str(), page);
    return nullptr;
  }
  const std::string beside = folderOf(path_) + found->second;
  if (Files::instance().isFileExist(beside)) return TextureCache::instance().addImage(beside);
  return TextureCache::instance().addImage(found->second);
}

float BitmapFont::advance(char32_t previous, char32_t current, float scale) {
  const BitmapGlyph* g = glyph(current);
  if (!g) {
    if (!missingGlyphLogged_) {
      missingGlyphLogged_ = true;
      log("BitmapFont: %s has no glyph for U+%04X", path_.c_str(), static_cast<unsigned>(current));
    }
    return 0;
  }
  // Kerning is in native pixels like xadvance, so it is added before scaling: xadvance 20 with
  // kerning -2 at scale 0.5 gives 9.
  const int kern = previous == 0 ? 0 : kerning(previous, current);
  return static_cast<float>(g->xadvance + kern) * scale;
}

}  // namespace engine
