#pragma once
// Named 2D cross-sections for everything that sweeps a profile (wall sweeps
// and reveals, railings, fascias and gutters, slab edges, mullions): 23
// built-in parametric outlines, x across the width 0..W, y up the height
// 0..H, counter-clockwise, closed implicitly.

#include "engine/Math/Vector.h"

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace zorva::ProfileLibrary {

// (name, use) in list order.
const std::vector<std::pair<std::string_view, std::string_view>>& builtins();
// True for a built-in name, ignoring case ("baseboard" is an alias, not listed).
bool isBuiltin(std::string_view name);
// The outline of a built-in profile at a size (sides raised to 1e-6); none
// for another name.
std::optional<std::vector<Vec2>> builtin(std::string_view name, double width, double height);

}  // namespace zorva::ProfileLibrary
