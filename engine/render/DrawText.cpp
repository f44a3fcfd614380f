/*
 * Paints a label's laid-out lines with cairo. A label with a bitmap font has its glyphs cut from
 * page pictures; any other label is shaped by Pango. Both paths take line texts and origins from
 * the label's layout and stop at its shownLines count. The Pango path keeps shaped lines in a
 * cache that outlives the call, while the bitmap path asks the context for each page in the node's
 * colour.
 */
#include <cstring>
#include <string>
#include <unordered_map>

#include "engine/render/BitmapFont.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Label.h"
#include "engine/render/PangoText.h"
#include "engine/render/SystemFont.h"
#include "engine/render/Texture.h"

namespace engine {
namespace {

// Shaped lines, kept across frames: most texts stay the same for many
// frames, and shaping is the costly part of drawing text.
class LineCache {
 public:
  ~LineCache() { clear(); }

  // The cache keeps ownership of the returned layout. A later call that misses while the cache is
  // full releases every entry, so use the pointer before asking for another line.
  PangoLayout* line(const std::string& utf8, float fontSize) {
    // The size's raw bytes come first and have a fixed length, so the same text at two sizes gets
    // two entries and the two parts cannot run together.
    std::string key(sizeof fontSize, '\0');
    std::memcpy(key.data(), &fontSize, sizeof fontSize);
    key += utf8;
    auto found = lines_.find(key);
    if (found != lines_.end()) return found->second;
    // A bound on what a long run of changing texts (timers, scores) keeps.
    if (lines_.size() >= kMaxLines) clear();
    PangoLayout* layout = pangotext::createLineLayout(utf8, fontSize);
    lines_.emplace(std::move(key), layout);
    return layout;
  }

 private:
  static constexpr size_t kMaxLines = 4096;

  void clear() {
    for (auto& [key, layout] : lines_) g_object_unref(layout);
    lines_.clear();
  }

  std::unordered_map<std::string, PangoLayout*> lines_;
};

void drawSystemFontLines(DrawContext& context, const DrawState& state, Label* label) {
  if (!SystemFont::instance().hasFont()) context.cannotDraw("label in Chinese", "no font with Chinese glyphs");
  // One cache serves all labels. Colour stays out of the key because it is set on the cairo
  // context, so a recoloured text is not shaped again.
  static LineCache cache;
  const TextLayoutResult& layout = label->getLayout();
  const Color4B& text = label->getTextColor();
  const double alpha = text.a / 255.0 * state.opacity;
  if (alpha <= 0) return;
  cairo_t* cr = state.cr;
  // Two 0..255 channels are multiplied, so dividing by 65025 = 255 x 255 gives 0..1: text 255
  // under node colour 128 gives about 0.5.
  cairo_set_source_rgba(cr, text.r * state.color.r / 65025.0, text.g * state.color.g / 65025.0,
                        text.b * state.color.b / 65025.0, alpha);
  const float lineHeight = label->getLineHeight();
  for (int i = 0; i < layout.shownLines; ++i) {
    const TextLine& line = layout.lines[static_cast<size_t>(i)];
    if (line.text.empty()) continue;
    PangoLayout* shaped = cache.line(toUtf8(line.text), label->getSystemFontSize());
    PangoRectangle logical;
    pango_layout_get_extents(shaped, nullptr, &logical);
    const double shapedHeight = static_cast<double>(logical.height) / PANGO_SCALE;
    cairo_save(cr);
    // The line's box is y up from its lower-left corner; Pango draws y down
    // from the top of its logical box, centred in the line's height.
    cairo_translate(cr, line.origin.x, line.origin.y + lineHeight);
    cairo_scale(cr, 1, -1);
    // A 30-high line holding 24 of shaped text starts 3 down; text taller than the line gets a
    // negative offset and sticks out equally at both ends.
    cairo_translate(cr, 0, (lineHeight - shapedHeight) / 2);
    cairo_move_to(cr, 0, 0);
    pango_cairo_show_layout(cr, shaped);
    cairo_restore(cr);
  }
}

void drawBitmapFontLines(DrawContext& context, const DrawState& state, Label* label) {
  BitmapFont* font = label->getBitmapFont();
  const float scale = label->getBitmapFontSize() / static_cast<float>(font->getNativeSize());
  const TextLayoutResult& layout = label->getLayout();
  const float height = label->getContentSize().height;
  const float lineHeight = label->getLineHeight();
  cairo_t* cr = state.cr;
  cairo_save(cr);
  cairo_translate(cr, 0, height);
  cairo_scale(cr, 1, -1);
  for (int i = 0; i < layout.shownLines; ++i) {
    const TextLine& line = layout.lines[static_cast<size_t>(i)];
    // Line origins are y up but the space is now flipped: with height 100, origin y 60 and line
    // height 30, the top lies at 10.
    const float top = height - (line.origin.y + lineHeight);
    float pen = line.origin.x;
    char32_t previous = 0;
    for (char32_t c : line.text) {
      const BitmapGlyph* glyph = font->glyph(c);
      if (glyph) {
        Texture* page = font->getPageTexture(glyph->page);
        cairo_surface_t* surface = page ? context.surfaceFor(page, state.color) : nullptr;
        // A missing page ends the whole label; glyphs painted before it stay. The outer save must
        // be undone before returning.
        if (!surface) {
          context.cannotDraw("bitmap-font label", font->getPath() + ": no page picture");
          cairo_restore(cr);
          return;
        }
        // previous is 0 at the start of a line, so the first glyph gets no kerning.
        const float kern = previous == 0 ? 0.0f : static_cast<float>(font->kerning(previous, c)) * scale;
        const Rect src(static_cast<float>(glyph->x), static_cast<float>(glyph->y), static_cast<float>(glyph->width),
                       static_cast<float>(glyph->height));
        const Rect dst(pen + kern + static_cast<float>(glyph->xoffset) * scale,
                       top + static_cast<float>(glyph->yoffset) * scale, src.size.width * scale,
                       src.size.height * scale);
        if (src.size.width > 0 && src.size.height > 0) {
          cairo_save(cr);
          cairo_rectangle(cr, dst.origin.x, dst.origin.y, dst.size.width, dst.size.height);
          cairo_clip(cr);
          cairo_translate(cr, dst.origin.x, dst.origin.y);
          cairo_scale(cr, scale, scale);
          // The source is the whole page, shifted so the glyph's corner lands on the origin: a
          // glyph at (40, 8) puts the page at (-40, -8). The clip hides its neighbours.
          cairo_set_source_surface(cr, surface, -src.origin.x, -src.origin.y);
          cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
          cairo_paint_with_alpha(cr, state.opacity);
          cairo_restore(cr);
        }
      }
      // Runs for characters without a glyph or with an empty one too, so the pen and the kerning
      // pair stay in step with the text.
      pen += font->advance(previous, c, scale);
      previous = c;
    }
  }
  cairo_restore(cr);
}

}  // namespace

void drawLabel(DrawContext& context, const DrawState& state, Label* label) {
  if (label->getString().empty()) return;
  if (label->getBitmapFont()) {
    drawBitmapFontLines(context, state, label);
  } else {
    drawSystemFontLines(context, state, label);
  }
}

}  // namespace engine
