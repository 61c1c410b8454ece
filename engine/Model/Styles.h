#pragma once
// Rows of the text-style and dimension-style tables. Text records name their
// style ignoring letter case; dimension styles are matched by exact name.
// Settings beyond these fields (unit format, tolerances, fit...) are kept
// beside the table under the style's name, not here.

#include "engine/Math/EnumTable.h"
#include "engine/Math/Hash.h"

#include <boost/json/fwd.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace zorva {

struct TextStyle {
    std::string name;
    std::string font;  // "Helvetica"
    double height = 0;  // fixed text height; 0 lets each text choose its own
    // Horizontal stretch; 1 is normal. Readers take 0 or less as 1.
    double widthFactor = 0;
    // Slant in radians. Readers take a magnitude above kMaxObliqueRadians as
    // degrees (older styles stored degrees) and convert it.
    double oblique = 0;

    // 85 degrees: the steepest slant the style commands accept.
    static constexpr double kMaxObliqueRadians = 1.4835298651951803;

    // The stretch and slant (radians) text is drawn with.
    double effectiveWidthFactor() const;
    double effectiveOblique() const;

    friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

enum class ArrowKind { closedFilled, open, tick, dot, architecturalTick, none };

// Declaration order, so these are also all the cases in order.
template <>
struct EnumTable<ArrowKind> {
    static constexpr std::pair<ArrowKind, std::string_view> entries[] = {
        {ArrowKind::closedFilled, "closedFilled"},
        {ArrowKind::open, "open"},
        {ArrowKind::tick, "tick"},
        {ArrowKind::dot, "dot"},
        {ArrowKind::architecturalTick, "architecturalTick"},
        {ArrowKind::none, "none"},
    };
};

// Field comments name the drawing variable that shows and sets the field.
struct DimStyle {
    std::string name;  // matched exactly, letter case included
    double textHeight = 0;       // DIMTXT
    double arrowSize = 0;        // DIMASZ
    ArrowKind arrow = ArrowKind::closedFilled;  // DIMBLK
    double extensionOffset = 0;  // DIMEXO: gap between the measured point and its extension line
    double extensionExtend = 0;  // DIMEXE: extension beyond the dimension line
    double textGap = 0;          // DIMGAP
    std::int64_t decimals = 0;   // DIMDEC; the text uses 0 to 8 of them
    std::string prefix;
    std::string suffix;          // DIMPOST
    double linearScale = 0;      // DIMLFAC: multiplies measured lengths, not angles
    // DIMSCALE: multiplies textHeight, arrowSize, extensionOffset,
    // extensionExtend and textGap when drawn; 0 or less counts as 1.
    double scale = 0;

    // `decimals` clamped to the 0 to 8 the dimension text uses.
    int effectiveDecimals() const;
    // `scale`, with 0 or less (or NaN) taken as 1.
    double effectiveScale() const;

    friend bool operator==(const DimStyle&, const DimStyle&) = default;
};

void hashAppend(Hasher& h, const TextStyle& v);
void hashAppend(Hasher& h, const DimStyle& v);

// Every key of both records is required when reading and always written.
boost::json::value toJson(const TextStyle& v);
void fromJson(const boost::json::value& j, TextStyle& v);
boost::json::value toJson(const DimStyle& v);
void fromJson(const boost::json::value& j, DimStyle& v);

}  // namespace zorva
