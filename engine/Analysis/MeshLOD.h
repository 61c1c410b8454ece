#pragma once
// Levels of detail of a mesh group: coarser copies for display at a
// distance, and the choice of one by the group's size on screen.

#include "engine/BIM/Mesh.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace zorva {

struct LODGroup {
    MeshGroup group;
    std::vector<Mesh> levels;  // 0: the group's own mesh; each further one coarser
    Vec3 center;               // of the mesh's bounding box
    double radius = 0;         // half the box's diagonal
};

namespace MeshLOD {

// Target fractions of the full triangle count for levels 1 and 2.
extern const std::vector<double> defaultRatios;

// The group's levels: a coarser one (decimated from the welded full mesh)
// is kept only when it drops at least a tenth of the last level's
// triangles; groups below minTriangles keep their own mesh alone.
LODGroup build(const MeshGroup& group, const std::vector<double>& ratios, std::int64_t minTriangles);
// The projected diameter in pixels of a sphere; infinite with the eye inside it.
double projectedSize(double radius, double distance, double fovY, double viewportHeight);
// The level to draw, or none when the group is smaller than `cull` pixels.
std::optional<std::size_t> level(const LODGroup& group, Vec3 eye, double fovY, double viewportHeight, double fine,
                                 double cull);
// Triangles a view draws, at 300 pixels fine and 1.5 pixels cull.
std::int64_t drawnTriangles(const std::vector<LODGroup>& groups, Vec3 eye, double fovY, double viewportHeight);
// Flat-shaded triangles of welded vertices and a flat index list.
Mesh mesh(const std::vector<Vec3>& vertices, const std::vector<std::int64_t>& triangles);

}  // namespace MeshLOD
}  // namespace zorva
