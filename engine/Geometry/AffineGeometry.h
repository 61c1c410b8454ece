#pragma once
// Geometry under general affine maps. `GeometryOps::transform` is exact for
// similarities (moves, rotations, uniform scales, mirrors); an insert with
// different x and y scales is not one, and under it a circle becomes an
// ellipse, an arc an elliptical arc, a bulged polyline an outline that bulges
// can no longer describe, and a text stretches. `apply` carries those kinds
// over by hand and hands everything else to `GeometryOps::transform`.

#include "engine/Math/Vector.h"

namespace zorva {

struct Geometry;

namespace GeometryTransform {

// The images of the unit axes are perpendicular and equally long (within a
// relative 1e-9). Mirrors are similarities.
bool isSimilarity(const Transform2D& t);

// The geometry under the map. Circles and arcs become ellipses and
// elliptical arcs that still run counter-clockwise; polylines with bulges and
// hatch loops become straight outlines of their chords.
Geometry apply(const Geometry& geometry, const Transform2D& t);

}  // namespace GeometryTransform
}  // namespace zorva
