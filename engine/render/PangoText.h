#pragma once

// Internal to the engine's drawing: Pango types stay out of every header
// the app includes.
#include <pango/pangocairo.h>

#include <string>

namespace engine::pangotext {

// The one Pango context (no hinting, so sizes do not depend on the scale
// a line is drawn at) and a layout of one line of text at a font size, in
// design units, with kerning and ligatures off.
PangoContext* context();
// The caller owns the layout (g_object_unref).
PangoLayout* createLineLayout(const std::string& utf8, float fontSize);
// The logical width of a layout in design units.
float logicalWidth(PangoLayout* layout);

}  // namespace engine::pangotext
