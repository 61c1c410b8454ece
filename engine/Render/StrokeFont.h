#pragma once
// The built-in stroke font: every glyph is a few open polylines on a small
// grid, so text can be drawn, measured and exported as plain line work with
// no outline font installed.
//
// Font units: one unit is a ninth of the text height. The baseline is y = 0,
// capitals and digits reach 9, lower-case letters 6, descenders -3; brackets,
// braces, the bar and "$" run from -2 to 10. Each glyph advances by its width
// plus a letter gap of 2. Accented letters that the table lacks are composed
// from their canonical decomposition: the base glyph plus accent strokes.

#include "engine/Math/Vector.h"
#include "engine/Model/AnnotationRecords.h"

#include <string>
#include <string_view>
#include <vector>

namespace zorva {

struct Geometry;
struct ZorvaDocument;

namespace StrokeFont {

inline constexpr double capHeight = 9;
inline constexpr double letterGap = 2;
// Distance between baselines in text heights (5/3).
inline constexpr double lineSpacing = 1.6666666666666667;

struct Glyph {
    double width = 0;                        // advance without the letter gap, font units
    std::vector<std::vector<Vec2>> strokes;  // open polylines, font units

    friend bool operator==(const Glyph&, const Glyph&) = default;
};

// One row of the glyph table: the character (UTF-8), its width and its
// strokes as text ("x,y x,y|x,y x,y").
struct TableRow {
    std::string_view character;
    double width;
    std::string_view strokes;
};
// The 110 rows of the font, in table order.
const std::vector<TableRow>& table();

// The box drawn for every character the font cannot draw (5 wide).
const Glyph& missing();

// The glyph of one character (a UTF-8 grapheme: a base and any combining
// marks): from the table, composed from its decomposition, or `missing`.
Glyph glyph(std::string_view character);
// The strokes a combining mark adds above (or below) a base glyph of that
// width whose top is at `top`; none for marks without a shape.
std::vector<std::vector<Vec2>> accent(char32_t mark, double width, double top);

// Glyph width plus the letter gap.
double advance(std::string_view character);
// The sum of the advances less one letter gap; 0 for an empty line.
double lineWidth(std::string_view line);
// The characters of a text as the font draws them: each base code point with
// the combining marks that follow it.
std::vector<std::string_view> characters(std::string_view text);

// The text without formatting codes (braces, switches, stacks as "a/b").
std::string stripFormatting(std::string_view text);
// The lines to draw: special codes replaced (%%d, %%p, %%c, %%%), formatting
// stripped, paragraphs wrapped to the text's box width when it has one.
std::vector<std::string> lines(const TextGeom& text, double widthFactor);
// Every stroke of the laid-out text in drawing coordinates; the oblique angle
// is in radians. Nothing for a text without a positive height.
std::vector<std::vector<Vec2>> strokes(const TextGeom& text, double widthFactor, double oblique);
// The strokes as geometries: two-point strokes as lines, others as open
// polylines.
std::vector<Geometry> geometry(const TextGeom& text, double widthFactor, double oblique);
// Shaped by the document's text style of the text's style name (letter case
// ignored); width factor 1 and no slant when no style matches.
std::vector<Geometry> geometry(const TextGeom& text, const ZorvaDocument& doc);

}  // namespace StrokeFont
}  // namespace zorva
