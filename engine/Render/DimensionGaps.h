#pragma once
// Breaks and jogs of a dimension, stored in its own points.
//
// After the definition points (4 for angular and arc-length dimensions, 3 for
// the rest) the points come in pairs: a pair of equal points is a jog at that
// point, a pair further apart than 1e-12 is a break (a circular gap cut into
// the dimension's lines) with its centre at the first point and its radius the
// distance between them. Writers put every break first, as centre and
// centre + (radius, 0), then every jog twice; readers take pairs in any order
// and ignore a last unpaired point. Because they live in the points, breaks
// and jogs follow the dimension through copies, transforms, undo and files.
// Pure functions; nothing here throws.

#include "engine/Geometry/GeometryServices.h"

#include <optional>
#include <vector>

namespace zorva {

class Hasher;
struct DimStyle;

namespace DimensionRenderer {

struct DimBreak {
    Vec2 center;
    double radius = 0;
    friend bool operator==(const DimBreak&, const DimBreak&) = default;
};

// The jog mark's height as a factor of the scaled text height, and the slant
// of a jogged radius leader (radians). Read afresh at each use.
inline double jogHeightFactor = 1.5;
inline double jogAngle = 0.7853981633974483;

std::vector<DimBreak> breaks(const DimensionGeom& dimension);
std::vector<Vec2> jogs(const DimensionGeom& dimension);

// Cut to the definition points: no breaks and no jogs.
DimensionGeom withoutBreaks(const DimensionGeom& dimension);
// No breaks; the jogs stay.
DimensionGeom withoutGaps(const DimensionGeom& dimension);
// Exactly these breaks (or jogs), the others kept. A dimension whose
// definition points cannot be completed (an angular or arc-length dimension
// of two points) comes back cut to its definition points.
DimensionGeom withBreaks(const DimensionGeom& dimension, const std::vector<DimBreak>& gaps, const DimStyle& style);
DimensionGeom withJogs(const DimensionGeom& dimension, const std::vector<Vec2>& jogPoints, const DimStyle& style);
// Cut to the definition points and completed with the ones the drawing takes
// by default, so completing never changes the drawing.
DimensionGeom padded(const DimensionGeom& dimension, const DimStyle& style);

// The polylines with every part inside a break removed; a gap that only
// touches a segment cuts nothing.
std::vector<PointRun> clip(const std::vector<PointRun>& lines, const std::vector<DimBreak>& gaps);
// The segment a-b with a zig-zag of this height centred on the projection of
// the jog point, kept clear of both ends; the plain segment without a jog.
PointRun jogLine(Vec2 a, Vec2 b, std::optional<Vec2> jog, double height);
// A jogged radius leader from the tip T (on the circle, w the unit direction
// from the centre to it) to the centre override, with its slanted jog near the
// jog point, and its arrow head; returns where the text goes.
Vec2 jogged(DimensionPrimitives& into, Vec2 tip, Vec2 w, double radius, Vec2 centerOverride, Vec2 jog,
            std::optional<Vec2> location, const DimStyle& style);

}  // namespace DimensionRenderer

void hashAppend(Hasher& h, const DimensionRenderer::DimBreak& v);

}  // namespace zorva
