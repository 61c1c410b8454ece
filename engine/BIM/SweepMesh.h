#pragma once
// Meshes from cross-sections: a plane profile moved along a 3D path with
// mitred frames, a skin lofted through 3D sections of equal point counts,
// and profiles resampled to a fixed count so that unlike profiles loft.
//
// A frame places a profile point (px, py) at o + px·x + py·y. At a corner
// each axis is the mitre of the two segments' axes, so the section is
// stretched by 1/cos(θ/2); a turn whose axes differ by more than about
// 143 degrees is not mitred (the outgoing axes are taken).

#include "engine/BIM/MeshAcc.h"

#include <vector>

namespace zorva {

struct SweepFrame {
    Vec3 o, x, y;
};

namespace SweepMesh {

std::vector<SweepFrame> frames(const std::vector<Vec3>& path, Vec3 up, bool closed);
// Flat-shaded bands between successive sections (and from the last back to
// the first when closed), caps at both ends when capped, the sections as
// feature edges; turned inside out when that makes it face outward.
void loft(const std::vector<std::vector<Vec3>>& sections, bool closed, bool capped, MeshAcc& acc);
void sweep(const std::vector<Vec2>& profile, const std::vector<Vec3>& path, Vec3 up, bool closedPath, MeshAcc& acc);
std::vector<Vec2> resample(const std::vector<Vec2>& profile, std::size_t count);

}  // namespace SweepMesh
}  // namespace zorva
