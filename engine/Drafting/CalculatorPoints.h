#pragma once
// Point functions for the prompt calculator: dist(p1;p2), the plan distance,
// and ang(p1;p2), the direction from p1 to p2 in degrees [0, 360). Each call
// is replaced by its value in parentheses and the text then goes to the
// arithmetic calculator:
//
//   dist(0,0;3,4)*2          ->  (5)*2        -> 10
//   ang([0,0],[0,10])        ->  (90)         -> 90
//
// Point arguments are separated by ";" or each written in brackets, and are
// read with the editor's point syntax in world coordinates. The point reader
// comes from the caller (the input parser lives above this library); it is
// called while InputParser::context holds the world frame.

#include "engine/Math/Vector.h"

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace zorva::CalcFunctions {

using PointReader = std::function<std::optional<Vec2>(std::string_view)>;

// At most this many calls are replaced in one expression; the rest are left
// to the arithmetic calculator, which rejects them.
inline constexpr int maxCalls = 100;

// The points of one call's argument text, in order; nothing as soon as one
// does not read. The parser's context is restored however the call ends.
std::optional<std::vector<Vec2>> points(std::string_view arguments, const PointReader& readPoint);

// The value of an expression with dist and ang calls (names in any case,
// blanks ignored); nothing for an unclosed call, a call without exactly two
// points, or text neither the calculator nor the number reader accepts.
std::optional<double> evaluate(std::string_view text, const PointReader& readPoint);

}  // namespace zorva::CalcFunctions
