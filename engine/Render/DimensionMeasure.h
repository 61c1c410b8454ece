#pragma once
// The numeric and textual core of the dimension renderer: which points define
// a dimension, the value it measures, the text that value becomes, how wide
// that text is, and whether arrow heads and text fit between the extension
// lines. Dimension styles, commands and exchange writers read the measured
// value and the text from here, so every caller shows the same digits.
// All functions are pure and never throw.

#include "engine/Math/Vector.h"
#include "engine/Model/AnnotationRecords.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorva {

class Hasher;
struct DimStyle;

// How a dimension fits its text and arrow heads. `fit` is compared
// lower-cased: "arrows", "text" and "both" move those outside when they do
// not fit; any other word ("best") moves only the arrows.
struct DimLayout {
    std::string fit;
    // The text sits on the dimension line, which is split around it.
    bool textCentered = false;

    // "best" fit with the text above the line: the plain drawing.
    bool isDefault() const;

    friend bool operator==(const DimLayout&, const DimLayout&) = default;
};

void hashAppend(Hasher& h, const DimLayout& v);

namespace DimensionRenderer {

// A counter-clockwise sector: `start` and `sweep` in radians.
struct Sector {
    double start = 0;
    double sweep = 0;
    friend bool operator==(const Sector&, const Sector&) = default;
};

// Where the arrow heads and the text go.
struct FitPlacement {
    bool arrowsOutside = false;
    bool textOutside = false;
    friend bool operator==(const FitPlacement&, const FitPlacement&) = default;
};

// An angle into [0, 2π): a negative remainder gets one turn added, and a
// remainder that rounds up to a whole turn is 0.
double modTurn(double a);

// 4 for angular and arc-length dimensions, 3 for every other kind.
int definitionCount(DimKind kind);
// The leading definition points; the pairs after them carry breaks and jogs.
std::vector<Vec2> definitionPoints(const DimensionGeom& dimension);

// The unit direction of a linear dimension's line: its rotation when set,
// else horizontal or vertical as the location calls for.
Vec2 linearDirection(const DimensionGeom& dimension);
// The smaller sector between the rays, or the other one when the arc
// location lies in it; none with fewer than three points.
std::optional<Sector> angularSector(const DimensionGeom& dimension);

// The measured value in drawing units (radians for angles), before the
// style's linear scale; 0 with fewer than two points. Ordinates keep their sign.
double measurement(const DimensionGeom& dimension);
// Fixed-point text with 0 to 8 decimals; a negative value that shows only
// zeros loses its "-". Always a full stop, no grouping.
std::string number(double value, std::int64_t decimals);
// The dimension text: prefix, kind sign and value, suffix; an override
// replaces it, each "<>" in the override standing for it.
std::string formatted(const DimensionGeom& dimension, const DimStyle& style);

// The width of a text in the stroke font at this height (the widest line).
double textWidth(std::string_view text, double height);
// Arrow heads and text inside or outside a span between extension lines.
FitPlacement fitPlacement(std::string_view fit, double span, double textWidth, double arrow);

}  // namespace DimensionRenderer
}  // namespace zorva
