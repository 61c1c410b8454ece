#pragma once
// The one drawing of a dimension that the draw list, exporters, exploding and
// the geometric queries share: open polylines, filled arrow heads and a
// positioned text, in drawing units. Sizes come from the dimension style
// multiplied by its scale; the text is `DimensionRenderer::formatted`.
// Pure functions; a dimension that cannot be drawn gives empty primitives.

#include "engine/Geometry/GeometryServices.h"
#include "engine/Render/DimensionGaps.h"
#include "engine/Render/DimensionMeasure.h"

#include <vector>

namespace zorva {

struct DimStyle;

namespace DimensionRenderer {

using Primitives = DimensionPrimitives;

// The plain drawing.
Primitives primitives(const DimensionGeom& dimension, const DimStyle& style);
// The drawing under a fit layout; the default layout, and every kind but
// linear and aligned, give the plain drawing.
Primitives primitives(const DimensionGeom& dimension, const DimStyle& style, const DimLayout& layout);

// Appends one arrow head of the style's kind with its tip at `tip`, its body
// behind it against `dir`. Tick marks slant at 45° to `lineDir`. Nothing when
// the arrow size times the style's scale is not positive or `dir` is zero.
void arrow(Primitives& into, Vec2 tip, Vec2 dir, const DimStyle& style, Vec2 lineDir);

// A text direction turned by a half turn when it would read upside down,
// in [0, 2π); 90° reads upwards and stays.
double readableAngle(double angle);

}  // namespace DimensionRenderer
}  // namespace zorva
