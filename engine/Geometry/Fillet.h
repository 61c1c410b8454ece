#pragma once
// The answer of the corner edits (fillet and chamfer): the two picked
// geometries as they should be replaced, and the connecting arc or line.

#include "engine/Model/Entity.h"

#include <optional>

namespace zorva {

struct FilletResult {
    Geometry first;   // replaces the geometry picked first
    Geometry second;  // replaces the geometry picked second
    // The fillet arc or chamfer line to add. Absent for a sharp corner, and
    // for a corner made inside one polyline (then first and second are the
    // same new polyline).
    std::optional<Geometry> arc;

    friend bool operator==(const FilletResult&, const FilletResult&) = default;
};

}  // namespace zorva
