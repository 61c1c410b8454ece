#pragma once
// Pieces and vertices shared by the curve edits of `Modify`: where a pick
// falls on a path, arc pieces from angles, polyline vertices from pieces, and
// the rewrite of a polyline's end that extend and lengthen share. Internal to
// the Modify*.cpp files.

#include "engine/Geometry/CurveMath.h"

#include <optional>
#include <vector>

namespace zorva::ModifySupport {

// The path parameter of the path's point nearest the pick; nothing when the
// pick or the answer is not finite, so callers never index with a NaN.
std::optional<double> pickParam(const CurvePath& path, Vec2 pick);

// The arc piece on a circle from angle a0 through a signed sweep.
CurvePiece arcPiece(Vec2 center, double radius, double a0, double sweep);

// Polyline vertices for a chain of pieces: one at each piece's start with the
// bulge tan(sweep/4) of an arc piece (0 for a straight one), and for an open
// chain one more at the last piece's end with bulge 0.
std::vector<PolyVertex> vertices(const std::vector<CurvePiece>& pieces, bool closed);

// The open polyline whose first or last segment (the segment of `piece`,
// found through its tag) now runs to the piece's point at parameter t: at the
// end, the vertices after that segment go and its end vertex moves; at the
// start, the vertices before it go and its start vertex moves. An arc
// segment's bulge is rescaled to the new sweep.
PolylineGeom movedEnd(const PolylineGeom& polyline, const CurvePiece& piece, bool atEnd, double t);

}  // namespace zorva::ModifySupport
