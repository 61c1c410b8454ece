#pragma once
// Helices stored as plain open polylines: the plan projection as vertices,
// each vertex's height in the "vertexZ" prop and the defining parameters in
// the "helix" prop, by which later commands (sweeps) recognise one.

#include "engine/Math/Vector.h"
#include "engine/Model/Entity.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zorva::Helix {

inline constexpr std::string_view prop = "helix";
inline constexpr std::string_view vertexZProp = "vertexZ";
// Chords per revolution of `entity`.
inline constexpr int entitySegmentsPerTurn = 72;
// Ceiling on the chord count, so a huge or non-finite turn count cannot
// exhaust memory or convert out of the integer range.
inline constexpr double maxSegments = 1'000'000;

// Plan points and, index for index, their heights: ceil(segmentsPerTurn x
// turns) chords (at least 2; a count that is not a finite number gives 2),
// turning counter-clockwise seen from above when `ccw`.
std::pair<std::vector<Vec2>, std::vector<double>> points(Vec2 center, double baseRadius, double topRadius,
                                                         double turns, double height, double startAngle, bool ccw,
                                                         int segmentsPerTurn);

// A new open polyline (id 0, colour by layer, no line-type or weight
// override) through the plan points at 72 chords per turn, with the
// "vertexZ" (6 decimals) and "helix" (9 decimals, then "ccw" or "cw") props.
Entity entity(Vec2 center, double baseRadius, double topRadius, double turns, double height, double startAngle,
              bool ccw, const std::string& layer);

// True length in space; 0 for fewer than two points or lists of unequal length.
double length(const std::vector<Vec2>& plan, const std::vector<double>& z);

}  // namespace zorva::Helix
