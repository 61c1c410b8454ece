#pragma once
// Hatch patterns: the built-in table, the process-wide table of patterns a
// drawing brings along (PAT definitions kept in "HPPAT:<name>" variables), and
// the generation of a pattern's line pieces inside boundary loops.
//
// A pattern is a list of line families in the PAT form: each family is a set
// of parallel lines at `angle` degrees through `origin`, the next line moved
// by `delta` (x along the line, y across it), drawn with `dashes` (positive a
// dash, negative a gap, 0 a dot; none: continuous). Built-in definitions are in
// millimetres; names starting "AR-" are drawn at real size, the others are
// drafting patterns meant to be scaled up (see PlanRepresentation::patternScale).

#include "engine/Math/Vector.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zorva {

struct ZorvaDocument;

namespace HatchPatterns {

struct Family {
    double angle = 0;  // degrees
    Vec2 origin;
    Vec2 delta;  // along and across the line
    std::vector<double> dashes;

    friend bool operator==(const Family&, const Family&) = default;
};

// The built-in patterns by upper-case name; constant. "SOLID" is a fill, not
// a pattern, and is not in it.
const std::map<std::string, std::vector<Family>>& families();
// The built-in names in table order, upper case.
const std::vector<std::string>& names();
// The built-in names, then the registered custom names that are not built
// in, in ascending order.
std::vector<std::string> allNames();

// One PAT line: fields split at commas (empty ones dropped), trimmed and read
// as numbers; five or more numbers give (angle, origin x, origin y, delta x,
// delta y, dashes...), anything else none.
std::optional<Family> familyFromLine(std::string_view line);
// The (name, definition) pairs of a .pat file's text in file order.
std::vector<std::pair<std::string, std::string>> parsePat(std::string_view text);

// Registers a custom pattern under its upper-cased name from its definition
// (PAT lines separated by line feeds). True when registered or already
// registered with the same text; false, registering nothing, when no line
// reads as a family or a family's spacing (delta y) is 1e-12 or less.
bool registerPattern(std::string_view name, std::string_view definition);
// Whether registerPattern would take the definition; registers nothing.
bool acceptsDefinition(std::string_view definition);
// Registers every "HPPAT:<name>" variable of the document.
void registerPatterns(const ZorvaDocument& doc);

// The families of a name, built-in first, then custom; none when unknown.
std::optional<std::vector<Family>> find(std::string_view name);

// Most line pieces one call makes; a pattern that would need more over its
// loops (a tiny scale over a huge area) gives none instead.
inline constexpr std::size_t kMaxPieces = 200'000;

// The line pieces of the named pattern at the scale and angle (radians) inside
// the loops (even-odd), as open polylines in drawing coordinates; a dot is a
// one-point piece. The pattern is laid from `origin`. Empty for an unknown
// name, "SOLID", a non-positive or non-finite scale, or past kMaxPieces.
// INSUL is the batt insulation symbol: one zigzag filling the loops' band.
std::vector<std::vector<Vec2>> lines(const std::vector<std::vector<Vec2>>& loops, std::string_view pattern,
                                     double scale, double angle, Vec2 origin = {});

// The scale a hatch's pattern lines are drawn at: `scale` (1 when not above
// 1e-12), divided by the document's millimetres per unit for prop
// "patternType" "model", and times the annotation scale (CANNOSCALE) over
// that for "drafting".
double effectiveScale(double scale, const std::map<std::string, std::string>& props, const ZorvaDocument* doc);

}  // namespace HatchPatterns
}  // namespace zorva
