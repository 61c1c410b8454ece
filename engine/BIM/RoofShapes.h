#pragma once
// Roof faces: each roof kind (flat, shed, gable, hip, and the mansard,
// gambrel, dome and barrel profiles) yields a few planes over the roof's
// footprint, and the roof surface is their lower envelope: each face is the
// part of the footprint where its plane is the lowest.
//
// Heights are measured above the roof's base (its level's elevation plus its
// base offset): 0 along the boundary (the wall line), rising inward,
// negative over the overhang. Slopes come from the pitch clamped to
// [0, 89] degrees.

#include "engine/Math/Vector.h"

#include <optional>
#include <vector>

namespace zorva {

struct RoofGeom;
struct RoofProfile;

struct RoofFace {
    std::vector<Vec2> poly;  // plan polygon; empty while the face stands for its plane alone
    Vec2 grad;               // height = grad·p + c
    double c = 0;
    double height(Vec2 p) const { return grad.dot(p) + c; }
    friend bool operator==(const RoofFace&, const RoofFace&) = default;
};

struct RoofShape {
    std::vector<Vec2> boundary;   // cleaned, counter-clockwise (or its hull where the rule takes one)
    std::vector<Vec2> footprint;  // the boundary grown by the overhang
    std::vector<RoofFace> faces;
    friend bool operator==(const RoofShape&, const RoofShape&) = default;
};

namespace RoofShapes {

RoofShape faces(const RoofGeom& roof);
// The planes of a profile over a convex counter-clockwise boundary; none
// when the profile cannot be built (the caller falls back to the kind).
std::optional<std::vector<RoofFace>> profileFaces(const RoofGeom& roof, const RoofProfile& profile,
                                                  const std::vector<Vec2>& b, std::size_t eave, double k);

}  // namespace RoofShapes
}  // namespace zorva
