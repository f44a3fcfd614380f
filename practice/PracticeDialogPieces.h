#pragma once

#include <functional>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/render/TextLayout.h"

namespace engine {
class Label;
class Menu;
class MenuItem;
class NineSliceSprite;
class Node;
class Ref;
}  // namespace engine

// Building blocks shared by the practice dialogs. A picture that cannot be
// loaded is logged and left out (null), so the rest of a dialog still builds.
namespace practicedialog {

// Visible widths below this take the narrow layouts.
constexpr float kNarrowBelow = 700;
constexpr const char* kFontName = "Arial";
// The brown of the dialogs' titles and texts on the light panels.
constexpr engine::Color4B kBrown{153, 100, 0, 255};
// The dimmer under every practice dialog.
constexpr engine::Color4B kDimmer{0, 0, 0, 120};

// A sprite of the picture with this anchor and position, added to `parent` at `z`.
engine::Node* addPicture(engine::Node* parent, const std::string& picture, const engine::Vec2& anchor,
                         const engine::Vec2& position, int z);
// A sprite of the picture, or when it cannot be loaded (logged) an empty
// node of no size in its place, so that what stands on it still has a parent.
engine::Node* pictureOrStandIn(const std::string& picture);
// A 9-slice of the whole picture stretched to `size`; null (logged) when the picture is missing.
engine::NineSliceSprite* stretched(const std::string& picture, const engine::Size& size);
// A system-font label in `colour` (its text colour), added to `parent` at `z`.
engine::Label* addText(engine::Node* parent, const std::string& text, float fontSize, const engine::Color4B& colour,
                       const engine::Vec2& anchor, const engine::Vec2& position, int z,
                       engine::TextHAlignment align = engine::TextHAlignment::Left);
// An image button with one picture for both states, in `menu`.
engine::MenuItem* addButton(engine::Menu* menu, const std::string& picture, const engine::Vec2& anchor,
                            const engine::Vec2& position, std::function<void(engine::Ref*)> press);
// A full-screen dimmer added to `parent` at `z`.
engine::Node* addDimmer(engine::Node* parent, const engine::Size& size, int z);
// A figure in a bitmap font at `fontSize`, its colour and opacity from
// `colour`, added to `parent` at `z`; null (logged) when the font is missing.
engine::Label* addFigure(engine::Node* parent, const std::string& font, const std::string& text, float fontSize,
                         engine::TextHAlignment align, const engine::Color4B& colour, const engine::Vec2& anchor,
                         const engine::Vec2& position, int z,
                         engine::TextVAlignment vAlign = engine::TextVAlignment::Center);
// The frame of the result cards, centred on `layer` (of the visible size):
// the dimmer at `dimmerZ`, "bg_window.png" cut to `cardSize` (an empty
// stand-in of that size when it does not load) and the narrow caps
// `capOffset` above and below the middle, all at `z`. Returns the card.
engine::Node* addResultCard(engine::Node* layer, const engine::Size& visibleSize, const engine::Size& cardSize,
                            float capOffset, int z, int dimmerZ);

}  // namespace practicedialog
