#pragma once
// The axis frame of one wall: its centre line, straight or a circular arc,
// measured by stations and offsets.
//
// A station s runs along the centre axis from its start: 0 at the start, L
// at the end, arc length on a curved wall; stations outside [0, L] extend
// the axis (along the line, or around the circle). An offset is signed
// across the axis along left(s): positive on the left of travel. The left
// face lies at +h, the right face at −h. On a curved wall turning
// counter-clockwise the left side is the side of the arc's centre.

#include "engine/Model/WallRecords.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace zorva {

struct WallFrame {
    std::int64_t id = 0;
    std::int64_t level = 0;
    WallGeom g;           // the wall's geometry as stored
    double h = 0;         // half the thickness; 0 when the thickness is not positive
    Vec2 cs, ce;          // centre axis ends, justification applied
    double L = 0;         // axis length (arc length when curved)
    std::optional<Vec2> arcC;  // present for a curved wall
    double arcR = 0;
    double arcA0 = 0;     // polar angle of cs about arcC
    double arcSweep = 0;  // signed, counter-clockwise positive

    // None when the centre axis is 1e-9 long or shorter (or not finite).
    static std::optional<WallFrame> make(std::int64_t id, std::int64_t level, const WallGeom& g);

    bool isCurved() const { return arcC.has_value(); }
    Vec2 pos(double s) const;
    Vec2 tangent(double s) const;
    Vec2 left(double s) const;
    // The polyline at an offset from station s0 to s1: two points when
    // straight, the chord-tolerance arc (backwards when s1 < s0) when curved.
    std::vector<Vec2> face(double offset, double s0, double s1) const;
    struct Projection {
        double s = 0;  // station
        double t = 0;  // offset
    };
    // The station and offset of a point. On a curved wall the gap outside the
    // arc is split in half: the half after the end gives stations above L,
    // the half before the start negative ones.
    Projection project(Vec2 p) const;
};

}  // namespace zorva
