#pragma once
// Reading typed numbers and angles. A number may carry unit suffixes
// ("2.5m", "2m+300mm"), be written in feet and inches (5'6"), or be a small
// arithmetic expression of + - * / and parentheses; an angle may be decimal
// degrees, degrees-minutes-seconds (10d30'15"), radians (1.2r), grads (100g),
// a compass letter (N) or a surveyor's bearing (N45d30'E).
//
// Every reader is total: text it cannot read gives nothing, never an
// exception. Lengths come back in drawing units; the unit comes either from
// an explicit argument or from InputParser::context (InputParser.h).

#include "engine/Drafting/CoordinateFrames.h"
#include "engine/Model/ProjectInfo.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace zorva::InputParser {

// The process-wide context of typed coordinates: drawing unit, current frame
// and survey frame. The editor replaces it before every parse; a caller that
// needs other settings saves, replaces and restores it around its own calls.
// Starts as millimetres, the world frame and zero shared coordinates.
extern ParseContext context;

// Unit suffixes and their length in millimetres, matched exactly against the
// lower-cased letters that follow a number. "km" precedes "m" only by table
// order; matching is whole-word, so the order decides nothing.
inline constexpr std::pair<std::string_view, double> unitSuffixes[] = {
    {"mm", 1}, {"cm", 10}, {"dm", 100}, {"km", 1000000}, {"m", 1000}, {"in", 25.4}, {"ft", 304.8}, {"yd", 914.4},
};

// A length, in the drawing unit `units`.
std::optional<double> parseNumber(std::string_view text, Units units);
// The same in the unit of InputParser::context.
std::optional<double> parseNumber(std::string_view text);

// The text with every unit-marked number replaced by "(value)" in drawing
// units; nothing when a unit is unknown or a letter stands alone.
std::optional<std::string> convertUnitSuffixes(std::string_view text, Units units);
std::optional<std::string> convertUnitSuffixes(std::string_view text);

// Four-operator arithmetic over "0123456789.+-*/()eE"; nothing for any other
// character or for text without an operator or parenthesis.
std::optional<double> evalArithmetic(std::string_view text);

// Degrees counter-clockwise from east.
std::optional<double> parseAngleDegrees(std::string_view text, Units units);
std::optional<double> parseAngleDegrees(std::string_view text);

// The plain decimal reading: optional sign, digits with an optional point,
// optional exponent, nothing else. No "inf", "nan" or hexadecimal forms.
// A value too large for a double is not a number; one too small reads as 0.
std::optional<double> readDecimal(std::string_view text);

// The recursive-descent reader behind evalArithmetic. Each rule reads from
// pos onwards, advances past what it read and gives nothing on failure.
struct ExprParser {
    // Parentheses and signs together may nest this deep; deeper text gives
    // nothing instead of exhausting the stack.
    static constexpr int maxNesting = 200;

    std::string chars;
    std::size_t pos = 0;
    int nesting = 0;

    std::optional<double> expr();    // term (("+" | "-") term)*
    std::optional<double> term();    // factor (("*" | "/") factor)*
    std::optional<double> factor();  // "(" expr [")"] | "-" factor | number

    friend bool operator==(const ExprParser&, const ExprParser&) = default;
};

}  // namespace zorva::InputParser
