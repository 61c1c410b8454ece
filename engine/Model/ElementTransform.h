#pragma once
// Moving, rotating, scaling and mirroring the geometry of building elements.

#include "engine/Math/Vector.h"
#include "engine/Model/BIMElement.h"

namespace zorva::CommandHelpers {

// The geometry mapped through the transform: plan points move, plan
// directions and angles turn with it, sizes (thicknesses, widths, radii,
// heights) are never scaled. A mirroring transform keeps closed outlines
// counter-clockwise by reversing them, swaps a wall's left and right
// justification and an opening's hand. An opening otherwise keeps its host,
// offset and sizes: it follows its wall. It cannot fail.
BIMGeometry transform(const BIMGeometry& geometry, const Transform2D& t);

}  // namespace zorva::CommandHelpers
