#pragma once
// Tolerances, alternate units and inspection labels of a dimension, kept in
// its props and composed here into the text it shows:
//   "dimTol"     kind[:numbers]  sym|symmetric, dev|deviation, limits|lim, basic
//   "dimAlt"     factor,decimals,suffix,prefix  (any field may be empty)
//   "dimInspect" shape;label;rate
// Pure functions.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace zorva {

struct DimStyle;
struct DimensionGeom;
struct Entity;

namespace DimExtras {

inline constexpr std::string_view toleranceProp = "dimTol";
inline constexpr std::string_view alternateProp = "dimAlt";
inline constexpr std::string_view inspectProp = "dimInspect";

// The entity carries a tolerance, alternate units or an inspection label.
bool has(const Entity& entity);
bool has(const std::map<std::string, std::string>& props);
// The dimension text with the tolerance, the alternate units (not for
// angles) and the inspection label applied, in that order.
std::string text(const DimensionGeom& dimension, const DimStyle& style, const std::map<std::string, std::string>& props);
// The frame around the text: "round", "angular", "box" (basic dimensions) or none.
std::optional<std::string> frame(const std::map<std::string, std::string>& props);

}  // namespace DimExtras
}  // namespace zorva
