/*
 * Keeps a text node's measured layout in step with its text, font, size, box and alignment. Both
 * factories run an init method that fills the fields and then calls relayout(), and the setters
 * here that change a measured value end the same way, so layout_ and the content size are current
 * when they return. A null bitmapFont_ means system-font mode; that one test picks the glyph
 * advance, the line height and which size setter is accepted.
 */
#include "engine/render/Label.h"

#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/render/BitmapFont.h"
#include "engine/render/SystemFont.h"

namespace engine {

const char* const Label::defaultFontName = "Arial";

Label::Label() { setAnchorPoint(Vec2::ANCHOR_MIDDLE); }

Label::~Label() {
  if (bitmapFont_) bitmapFont_->release();
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                   const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
  return twoPhaseCreate(new Label, [&](Label* label) {
    return label->initWithSystemFont(text, fontName, fontSize, dimensions, hAlign, vAlign);
  });
}

Label* Label::createWithBitmapFont(const std::string& fntName, const std::string& text, TextHAlignment hAlign) {
  return twoPhaseCreate(new Label, [&](Label* label) { return label->initWithBitmapFont(fntName, text, hAlign); });
}

bool Label::initWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                               const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
  if (!init()) return false;
  text_ = text;
  // Only the stored name changes with this fallback: relayout() measures system text by size
  // alone, without the name.
  systemFontName_ = fontName.empty() ? defaultFontName : fontName;
  systemFontSize_ = fontSize;
  dimensions_ = dimensions;
  hAlign_ = hAlign;
  vAlign_ = vAlign;
  relayout();
  return true;
}

bool Label::initWithBitmapFont(const std::string& fntName, const std::string& text, TextHAlignment hAlign) {
  BitmapFont* font = BitmapFont::forFile(fntName);
  if (!font) {
    log("Label: no bitmap font \"%s\"", fntName.c_str());
    return false;
  }
  if (!init()) return false;
  // The label keeps a raw pointer to the font, so it takes its own reference here; the destructor
  // gives it back.
  font->retain();
  bitmapFont_ = font;
  // Starting at the native size makes the scale in relayout() exactly 1.
  bitmapFontSize_ = static_cast<float>(font->getNativeSize());
  text_ = text;
  hAlign_ = hAlign;
  relayout();
  return true;
}

uint8_t Label::getDisplayedTextAlpha() const {
  // Adding 127 before dividing by 255 rounds to the nearest value instead of down. Alpha 128 at
  // opacity 127 gives 16256, then 16383 / 255 = 64, where plain division would give 63; 255 at 255
  // stays 255.
  return static_cast<uint8_t>((static_cast<unsigned>(textColor_.a) * getDisplayedOpacity() + 127) / 255);
}

void Label::setString(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  relayout();
}

void Label::setDimensions(float width, float height) {
  dimensions_ = Size(width, height);
  relayout();
}

void Label::setHorizontalAlignment(TextHAlignment hAlign) {
  hAlign_ = hAlign;
  relayout();
}

void Label::setVerticalAlignment(TextVAlignment vAlign) {
  vAlign_ = vAlign;
  relayout();
}

void Label::setAlignment(TextHAlignment hAlign) { setHorizontalAlignment(hAlign); }

void Label::setAlignment(TextHAlignment hAlign, TextVAlignment vAlign) {
  hAlign_ = hAlign;
  vAlign_ = vAlign;
  relayout();
}

void Label::setSystemFontSize(float size) {
  if (bitmapFont_) {
    log("Label::setSystemFontSize: a bitmap-font label; use setBitmapFontSize");
    return;
  }
  systemFontSize_ = size;
  relayout();
}

void Label::setBitmapFontSize(float size) {
  if (!bitmapFont_) {
    log("Label::setBitmapFontSize: not a bitmap-font label");
    return;
  }
  bitmapFontSize_ = size;
  relayout();
}

float Label::getLineHeight() const {
  if (bitmapFont_) {
    // Scales the font's own line height like its glyphs: a line height of 40 at native size 32,
    // shown at size 16, becomes 20.
    return static_cast<float>(bitmapFont_->getLineHeight()) * bitmapFontSize_ /
           static_cast<float>(bitmapFont_->getNativeSize());
  }
  return systemFontSize_ * kSystemLineHeightFactor;
}

std::vector<std::string> Label::getShownLines() const {
  std::vector<std::string> lines;
  for (int i = 0; i < layout_.shownLines; ++i) lines.push_back(toUtf8(layout_.lines[static_cast<size_t>(i)].text));
  return lines;
}

void Label::relayout() {
  AdvanceFunction advance;
  if (bitmapFont_) {
    BitmapFont* font = bitmapFont_;
    // The same ratio as in getLineHeight(), so widths and line spacing grow together: native size
    // 32 shown at 48 gives 1.5.
    const float scale = bitmapFontSize_ / static_cast<float>(font->getNativeSize());
    advance = [font, scale](char32_t previous, char32_t current) { return font->advance(previous, current, scale); };
  } else {
    const float size = systemFontSize_;
    advance = [size](char32_t, char32_t current) { return SystemFont::instance().advance(current, size); };
  }
  // Reads the current fields, so callers must store their new value before calling relayout().
  layout_ = layoutText(toCodePoints(text_), advance, getLineHeight(), dimensions_, hAlign_, vAlign_);
  setContentSize(layout_.contentSize);
}

}  // namespace engine
