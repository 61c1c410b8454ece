#pragma once
// Pieces and vertices shared by the curve edits of `Modify`: where a pick
// falls on a path, arc pieces from angles, polyline vertices from pieces, and
// the rewrite of a polyline's end that extend and lengthen share. Internal to
// the Modify*.cpp files.

#include "engine/Geometry/CurveMath.h"

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>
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

// The start and end points of the chains waiting to be joined, filed in
// cells of the meeting tolerance, so that finding the first waiting chain
// that meets a point looks at nine cells, not at every chain. Waiting chains
// never change (only the one being grown does), so their ends are filed once;
// a chain taken into another is only marked taken. Two points meet when they
// differ by at most the tolerance in x and in y.
class EndGrid {
public:
    EndGrid(std::vector<std::pair<Vec2, Vec2>> ends, Vec2 origin, double tol);

    void take(std::size_t i) { taken_[i] = true; }
    bool taken(std::size_t i) const { return taken_[i]; }

    // The lowest-numbered chain not yet taken with an end meeting a or b: the
    // one a scan of the waiting list from its start would find first.
    std::optional<std::size_t> firstMeeting(Vec2 a, Vec2 b) const;

private:
    std::int64_t cellNumber(double offset) const;
    std::pair<std::int64_t, std::int64_t> cell(Vec2 p) const;
    void file(Vec2 p, std::size_t i);

    std::vector<std::pair<Vec2, Vec2>> ends_;
    Vec2 origin_;
    double tol_;
    std::vector<bool> taken_;
    std::unordered_map<std::uint64_t, std::vector<std::size_t>> cells_;
};

}  // namespace zorva::ModifySupport
