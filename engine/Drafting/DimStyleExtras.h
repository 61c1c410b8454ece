#pragma once
// What a dimension style says beyond its table row: unit format, default
// tolerance and alternate units, fit, text centring, zero suppression,
// round-off and text style. Kept in the variable "DIMSTYLEX:" + style name as
// "key=value" entries joined by ";", written only when they differ from the
// defaults (the variable exists only while some do), read tolerantly.

#include "engine/Math/EnumTable.h"
#include "engine/Render/DimensionMeasure.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace zorva {

class Hasher;
struct DimStyle;
struct DimensionGeom;
struct Entity;
struct ZorvaDocument;

struct DimStyleExtras {
    enum class UnitFormat { decimal, architectural, engineering, fractional, scientific };

    UnitFormat units = UnitFormat::decimal;
    std::optional<std::string> tolerance;  // the "dimTol" form
    std::optional<std::string> alternate;  // the "dimAlt" form
    std::string fit = "best";              // best, arrows, text or both
    bool textCentered = false;
    bool suppressLeadingZeros = false;
    bool suppressTrailingZeros = false;
    double roundOff = 0;  // step the primary value is rounded to; 0 none, never negative
    std::optional<std::string> textStyle;

    static constexpr std::string_view variablePrefix = "DIMSTYLEX:";

    DimStyleExtras() = default;
    explicit DimStyleExtras(std::string_view encoded);

    friend bool operator==(const DimStyleExtras&, const DimStyleExtras&) = default;

    bool isDefault() const;
    DimLayout layout() const;
    std::string encoded() const;

    // The extras of the style of that name (any case); the defaults when none.
    static DimStyleExtras get(std::string_view style, const ZorvaDocument& doc);
    // Stores the extras; the defaults remove the variable.
    static void set(const DimStyleExtras& extras, std::string_view style, ZorvaDocument& doc);
    static void copy(std::string_view from, std::string_view to, ZorvaDocument& doc);

    // The entity's props with the style's tolerance and alternate units
    // added where the entity has none of its own.
    std::map<std::string, std::string> mergedProps(const std::map<std::string, std::string>& props) const;
    // A length in drawing units in the unit format; unitMM is millimetres per unit.
    std::string format(double value, std::int64_t decimals, double unitMM) const;
    std::string zeros(std::string text) const;
    // n/d reduced; empty when n is 0 or d below 1.
    static std::string fraction(std::int64_t numerator, std::int64_t denominator);
    // The dimension's main text (prefix, kind sign, number, suffix; the override around it).
    std::string primaryText(const DimensionGeom& dimension, const DimStyle& style, double unitMM) const;

    // The whole text of a dimension entity under its style's extras.
    static std::string text(const DimensionGeom& dimension, const std::map<std::string, std::string>& props,
                            const ZorvaDocument& doc);
    // Whether the dimension needs the extended drawing: extras in its props or
    // its style, or a "Standard" text style drawn with the stroke font.
    static bool needsCustomRendering(const Entity& entity, const DimensionGeom& dimension, const ZorvaDocument& doc);
};

template <>
struct EnumTable<DimStyleExtras::UnitFormat> {
    using U = DimStyleExtras::UnitFormat;
    static constexpr std::pair<U, std::string_view> entries[] = {
        {U::decimal, "decimal"},       {U::architectural, "architectural"}, {U::engineering, "engineering"},
        {U::fractional, "fractional"}, {U::scientific, "scientific"},
    };
};

void hashAppend(Hasher& h, const DimStyleExtras& v);

}  // namespace zorva
