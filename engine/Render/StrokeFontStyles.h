#pragma once
// How a text style's font is drawn: with the built-in stroke font when the
// style names a stroke (SHX) font, otherwise as an outline font by name; and
// how the style's width factor and slant shape a text's box.

#include "engine/Math/Vector.h"
#include "engine/Model/AnnotationRecords.h"
#include "engine/Model/Color.h"
#include "engine/Render/DrawList.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorva {

struct TextStyle;
struct ZorvaDocument;

namespace TextStyleFonts {

// The built-in stroke font's own name.
inline constexpr std::string_view strokeFontName = "Zorva Stroke";
// "truetype" (any case) keeps fonts mapped from SHX files as outline fonts.
inline constexpr std::string_view shxModeVariable = "SHXFONTS";

// The style of that name (letter case ignored), else the document's first
// style; none without styles.
std::optional<TextStyle> style(std::string_view name, const ZorvaDocument& doc);
// Slant in radians (a magnitude above about 85 degrees in radians is stored
// degrees) and stretch (1 when not positive).
double obliqueRadians(const TextStyle& style);
double widthFactor(const TextStyle& style);
// The font name (trimmed, lower-cased) ends in ".shx" or is a known SHX name.
bool isStrokeFont(std::string_view font);
// Texts of the style are drawn with the stroke font: a stroke font by name,
// or, unless SHXFONTS is "truetype", an outline font the DXF reader mapped
// from an SHX file recorded in "DXFFONT:" + style name.
bool usesStrokes(const TextStyle& style, const ZorvaDocument& doc);
bool drawsStrokes(const TextGeom& text, const ZorvaDocument& doc);

// The four corners of the text's box with the style's stretch and slant
// applied about the insertion point (a wrapped text keeps its box width).
std::vector<Vec2> boxCorners(const TextGeom& text, const ZorvaDocument& doc);
// The text as stroke items when its style uses the stroke font; none
// otherwise, and the caller draws an ordinary text item.
std::optional<std::vector<DrawItem>> strokeItems(const TextGeom& text, const ZorvaDocument& doc, RGBA color,
                                                 double lineweight);

}  // namespace TextStyleFonts
}  // namespace zorva
