#pragma once
// Walls shaped other than as upright prisms of constant thickness: slanted
// (leaning left by tan(slant) per unit of height), tapered (thickness
// varying linearly up to topThickness) and trimmed to an elevation profile.
//
// A wall is shaped when |slant| > 1e-9 or topThickness differs from its
// thickness by more than 1e-9. The mesh builder meshes the wall as plain
// prisms, trims it to its profile solid, then moves every vertex through the
// joint mapper: away from the ends only the lateral offset changes; at a
// joint a vertex slides along the neighbour's (itself mapped) face to meet
// the wall's own moved face, so joined walls stay closed. The plan cut of a
// shaped wall takes the same mapper at the cut height.

#include "engine/BIM/MeshHooks.h"
#include "engine/BIM/WallFrame.h"

#include <optional>
#include <vector>

namespace zorva {

class BIMContext;

// (signed lateral offset, absolute elevation) → the offset once the wall is
// tapered and leaned. Identity for unshaped walls.
struct ThicknessMap {
    bool identity = true;
    double z0 = 0, H = 1, T0 = 1, T1 = 1, k = 0;
    double operator()(double offset, double z) const;
};

namespace WallShapes {

bool isShaped(const WallGeom& g);
ThicknessMap tMap(const BIMElement& el, const ZorvaDocument& doc);
// None when nothing at the wall or its joints is shaped.
std::optional<PlanMapping> jointMapper(const WallFrame& f, const BIMElement& el, const BIMContext& ctx);
// Every vertex and feature-edge point mapped (z kept); flat shaded again,
// degenerate triangles dropped.
void shape(MeshAcc& acc, const PlanMapping& map);
// The closed prism across the wall whose section is the profile; none for a
// missing, short or degenerate profile or a curved wall.
std::optional<MeshAcc> profileSolid(const WallGeom& g, const WallFrame& f, double zBase);
std::vector<std::vector<Vec3>> profileEdges(const WallGeom& g, const WallFrame& f, double zBase);
// The part of the accumulator inside the cutter (no feature edges).
MeshAcc trim(const MeshAcc& acc, const MeshAcc& cutter);

// Triangles of a mesh, one per whole index triple naming positions it has
// (the solid kernel's MeshTools::triangles); and an
// accumulator made of a boolean's triangles, flat shaded in their order.
std::vector<std::array<Vec3, 3>> triangles(const Mesh& mesh);
MeshAcc fromTriangles(const std::vector<std::array<Vec3, 3>>& tris);

}  // namespace WallShapes
}  // namespace zorva
