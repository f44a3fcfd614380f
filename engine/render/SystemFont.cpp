/*
 * Picks one font family through fontconfig and measures single code points with it through Pango.
 * The search is lazy: hasFont and family run find once, and its answer, good or bad, then stays.
 * advance gives control characters no width, uses the fixed metric when there is no font, and
 * otherwise lays out the one code point and remembers its width. The pangotext functions share one
 * context, so text drawn through createLineLayout has the same settings as text that was measured.
 */
#include "engine/render/SystemFont.h"

#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "engine/base/Log.h"
#include "engine/render/FontCacheLeaks.h"
#include "engine/render/PangoText.h"
#include "engine/render/TextLayout.h"

namespace engine {
namespace {

// Code points a font must hold to show the app's Chinese texts: 中 歌 曲.
constexpr FcChar32 kProbeGlyphs[] = {0x4E2D, 0x6B4C, 0x66F2};

bool holdsProbeGlyphs(FcPattern* font) {
  FcCharSet* charset = nullptr;
  if (FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) != FcResultMatch || !charset) return false;
  for (FcChar32 c : kProbeGlyphs) {
    if (!FcCharSetHasChar(charset, c)) return false;
  }
  return true;
}

// The family fontconfig picks for a request, when that font holds the glyphs.
std::string matchFamily(const char* family, const char* lang) {
  // Both substitutions must run on the pattern before FcFontMatch, which expects a completed
  // request.
  FcPattern* pattern = FcPatternCreate();
  if (family) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  if (lang) FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(lang));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* font = FcFontMatch(nullptr, pattern, &result);
  std::string found;
  FcChar8* name = nullptr;
  // Fontconfig answers with its nearest font even for an unknown family, so the glyph check
  // decides. The name belongs to the font and is copied before the font is destroyed.
  if (font && holdsProbeGlyphs(font) && FcPatternGetString(font, FC_FAMILY, 0, &name) == FcResultMatch) {
    found = reinterpret_cast<const char*>(name);
  }
  if (font) FcPatternDestroy(font);
  FcPatternDestroy(pattern);
  return found;
}

// Size bits fill the upper half and the code point the lower: size 24 (0x41C00000) with U+4E2D
// gives 0x41C0000000004E2D.
uint64_t advanceKey(char32_t codePoint, float fontSize) {
  uint32_t sizeBits = 0;
  std::memcpy(&sizeBits, &fontSize, sizeof sizeBits);
  return (static_cast<uint64_t>(sizeBits) << 32) | codePoint;
}

bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

}  // namespace

SystemFont& SystemFont::instance() {
  static SystemFont font;
  return font;
}

void SystemFont::find() {
  // Set before the search, so a failed one is neither repeated nor logged again.
  searched_ = true;
  if (!FcInit()) {
    log("SystemFont: fontconfig did not start; labels use the fixed metric and cannot show Chinese");
    return;
  }
  const char* wanted = std::getenv("TANVEL_FONT");
  // An empty variable counts as unset. family_ takes the name of the font matched, which can
  // differ from the one asked for.
  if (wanted && *wanted) {
    family_ = matchFamily(wanted, nullptr);
    if (family_.empty()) log("SystemFont: TANVEL_FONT \"%s\" has no Chinese glyphs; looking for another", wanted);
  }
  if (family_.empty()) family_ = matchFamily(nullptr, "zh-cn");
  found_ = !family_.empty();
  if (!found_) {
    log("SystemFont: no font with Chinese glyphs found through fontconfig (install fonts-wqy-microhei, or name "
        "one in TANVEL_FONT); labels use the fixed metric and Chinese cannot show");
  }
}

bool SystemFont::hasFont() {
  if (!searched_) find();
  return found_;
}

const std::string& SystemFont::family() {
  if (!searched_) find();
  return family_;
}

float SystemFont::advance(char32_t codePoint, float fontSize) {
  if (isControl(codePoint) || fontSize <= 0) return 0;
  if (!hasFont()) return systemFontAdvance(codePoint, fontSize);
  // The key needs no family because the family stays fixed once searched for. Entries are kept for
  // good.
  static std::unordered_map<uint64_t, float> measured;
  const uint64_t key = advanceKey(codePoint, fontSize);
  auto it = measured.find(key);
  if (it != measured.end()) return it->second;
  PangoLayout* layout = pangotext::createLineLayout(toUtf8(std::u32string(1, codePoint)), fontSize);
  const float width = pangotext::logicalWidth(layout);
  g_object_unref(layout);
  measured.emplace(key, width);
  return width;
}

namespace pangotext {

PangoContext* context() {
  static PangoContext* shared = [] {
    // Built on first use and kept. With outline and metric hinting off, advances keep their
    // fractions instead of snapping to whole pixels.
    PangoContext* made = pango_font_map_create_context(pango_cairo_font_map_get_default());
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(made, options);
    cairo_font_options_destroy(options);
    return made;
  }();
  return shared;
}

PangoLayout* createLineLayout(const std::string& utf8, float fontSize) {
  PangoLayout* layout = pango_layout_new(context());
  PangoFontDescription* description = pango_font_description_from_string(SystemFont::instance().family().c_str());
  // An absolute size skips the point-to-pixel conversion and is given in Pango units, 1024 to a
  // pixel: 24 becomes 24576.
  pango_font_description_set_absolute_size(description, static_cast<double>(fontSize) * PANGO_SCALE);
  pango_layout_set_font_description(layout, description);
  pango_font_description_free(description);
  PangoAttrList* attributes = pango_attr_list_new();
  // The list takes ownership of the attribute and the layout takes its own reference to the list,
  // so just the list is unreferenced here.
  pango_attr_list_insert(attributes, pango_attr_font_features_new("kern 0, liga 0, clig 0"));
  pango_layout_set_attributes(layout, attributes);
  pango_attr_list_unref(attributes);
  pango_layout_set_single_paragraph_mode(layout, TRUE);
  pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));
  // The caller owns the layout and must unreference it, as advance does.
  return layout;
}

float logicalWidth(PangoLayout* layout) {
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  return static_cast<float>(logical.width) / PANGO_SCALE;
}

}  // namespace pangotext
}  // namespace engine
