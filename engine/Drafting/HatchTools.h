#pragma once
// Hatch editing tools: the boundary of a hatch as polylines, and a hatch of
// several outer areas split into one hatch per area (each with its islands).

#include "engine/Model/AnnotationRecords.h"

#include <vector>

namespace zorva::HatchTools {

// One closed polyline per loop of more than one vertex, bulges kept.
std::vector<PolylineGeom> boundaryPolylines(const HatchGeom& hatch);
// One hatch per outer loop with the loops directly inside it; largest first.
// An island inside an island is an outer area of its own.
std::vector<HatchGeom> separate(const HatchGeom& hatch);

}  // namespace zorva::HatchTools
