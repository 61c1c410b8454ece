#pragma once
// Named 2D cross-sections for everything that sweeps a profile (wall sweeps
// and reveals, railings, fascias and gutters, slab edges, mullions, family
// forms): 23 built-in parametric outlines, x across the width 0..W, y up the
// height 0..H, counter-clockwise, closed implicitly; and the profiles a
// drawing defines in its families, which win over a built-in of that name.

#include "engine/Math/Vector.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zorva {
struct ZorvaDocument;
}

namespace zorva::ProfileLibrary {

// (name, use) in list order.
const std::vector<std::pair<std::string_view, std::string_view>>& builtins();
// True for a built-in name, ignoring case ("baseboard" is an alias, not listed).
bool isBuiltin(std::string_view name);
// The outline of a built-in profile at a size (sides raised to 1e-6); none
// for another name.
std::optional<std::vector<Vec2>> builtin(std::string_view name, double width, double height);
// The outline by name: a family of that name (its first profile), else the
// first family profile of that name, both evaluated with "width" and
// "height" as instance values; else the built-in. A document profile that
// evaluates to nothing gives nothing (no fall back to a built-in).
std::optional<std::vector<Vec2>> outline(std::string_view name, double width, double height, const ZorvaDocument* doc);
// The built-in names in list order, then the document's "Profile" families,
// then the profiles defined inside families (each text once).
std::vector<std::string> names(const ZorvaDocument& doc);

}  // namespace zorva::ProfileLibrary
