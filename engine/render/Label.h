#pragma once

#include <string>
#include <vector>

#include "engine/render/TextLayout.h"
#include "engine/scene/Node.h"

namespace engine {

class BitmapFont;

// Text in the system font (measured by the engine's one metric, so widths
// are the same everywhere) or in a bitmap font (.fnt). The content size is
// the measured text, current right after every change.
class Label : public Node {
 public:
  static const char* const defaultFontName;

  static Label* createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                     const Size& dimensions = Size::ZERO,
                                     TextHAlignment hAlign = TextHAlignment::Left,
                                     TextVAlignment vAlign = TextVAlignment::Top);
  // Null when the font file is missing or invalid. Shown at the font's
  // native size until setBitmapFontSize.
  static Label* createWithBitmapFont(const std::string& fntName, const std::string& text,
                                     TextHAlignment hAlign = TextHAlignment::Left);
  ~Label() override;

  virtual bool initWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                  const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign);
  virtual bool initWithBitmapFont(const std::string& fntName, const std::string& text, TextHAlignment hAlign);

  void setString(const std::string& text);
  const std::string& getString() const { return text_; }

  // The text's own colour and alpha, apart from the node's colour and opacity.
  void setTextColor(const Color4B& color) { textColor_ = color; }
  const Color4B& getTextColor() const { return textColor_; }
  // Text alpha as drawn: the text colour's alpha scaled by the displayed opacity.
  uint8_t getDisplayedTextAlpha() const;

  // A box: both > 0 fixes the content size; a width wraps; a height clips.
  void setDimensions(float width, float height);
  const Size& getDimensions() const { return dimensions_; }
  void setHorizontalAlignment(TextHAlignment hAlign);
  void setVerticalAlignment(TextVAlignment vAlign);
  void setAlignment(TextHAlignment hAlign);
  void setAlignment(TextHAlignment hAlign, TextVAlignment vAlign);
  TextHAlignment getHorizontalAlignment() const { return hAlign_; }
  TextVAlignment getVerticalAlignment() const { return vAlign_; }

  void setSystemFontSize(float size);
  float getSystemFontSize() const { return systemFontSize_; }
  const std::string& getSystemFontName() const { return systemFontName_; }

  // Glyphs scale by size / the font's native size (not the node's scale).
  void setBitmapFontSize(float size);
  float getBitmapFontSize() const { return bitmapFontSize_; }
  BitmapFont* getBitmapFont() const { return bitmapFont_; }

  float getLineHeight() const;
  int getLineCount() const { return static_cast<int>(layout_.lines.size()); }
  // The lines a box shows (all of them without a height).
  std::vector<std::string> getShownLines() const;
  const TextLayoutResult& getLayout() const { return layout_; }

 protected:
  Label();

 private:
  void relayout();

  std::string text_;
  std::string systemFontName_;
  float systemFontSize_ = 0;
  BitmapFont* bitmapFont_ = nullptr;  // retained
  float bitmapFontSize_ = 0;
  Size dimensions_;
  TextHAlignment hAlign_ = TextHAlignment::Left;
  TextVAlignment vAlign_ = TextVAlignment::Top;
  Color4B textColor_ = Color4B::WHITE;
  TextLayoutResult layout_;
};

}  // namespace engine
