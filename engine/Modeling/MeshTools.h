#pragma once
// The forms in which the solid kernel passes triangles around, and the
// conversions between them, solids and render meshes.
//
//   soup          TriangleSoup: corner triples, nothing shared
//   indexed mesh  IndexedMesh: vertices and three indices per triangle
//   mesh solid    SolidGeom of kind mesh: absolute meshVertices and
//                 meshTriangles, origin the minimum corner (informative only)
//
// The road from a solid to an indexed mesh is mesh(of:) → triangles → weld;
// the road back is solid(from:tolerance:). A triangle (a, b, c) faces along
// (b − a) × (c − a); closed solids are outward-oriented (positive volume).
// Every function is pure; none throws. Indices outside the vertex list and
// non-finite corners are skipped, never read.

#include "engine/BIM/Mesh.h"
#include "engine/Geometry/CSG.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zorva {

struct SolidGeom;

// What a mesh repair did, worded for the user by `description`.
struct MeshRepairReport {
    int weldedVertices = 0;
    int degenerate = 0;
    int duplicates = 0;
    int flipped = 0;
    int holesFilled = 0;
    int openEdgesLeft = 0;

    std::string description() const;
    friend bool operator==(const MeshRepairReport&, const MeshRepairReport&) = default;
};

struct MeshRepairResult {
    std::vector<Vec3> vertices;
    std::vector<std::int64_t> triangles;
    MeshRepairReport report;
};

namespace MeshTools {

// One triangle per complete index triple, in order.
TriangleSoup triangles(const Mesh& mesh);
// The solid's tessellation by the element mesh builder, edges dropped.
Mesh mesh(const SolidGeom& solid);

// Corners within 1.5 tolerances merged (tolerance at least 1e-12); a vertex
// keeps the first corner that made it. Triangles whose corners merge are
// dropped (their vertices stay); so are triangles with a non-finite corner.
IndexedMesh weld(const TriangleSoup& soup, double tolerance);
// The welded soup as a mesh solid.
SolidGeom solid(const TriangleSoup& soup, double tolerance);
// An indexed mesh as a mesh solid: origin its minimum corner (zero without
// vertices), size (1, 1, 1), no profile, history or source.
SolidGeom meshSolid(IndexedMesh mesh);

double signedVolume(const Mesh& mesh);
double surfaceArea(const Mesh& mesh);
// Normals negated, every triple (i, j, k) made (i, k, j).
Mesh flipped(const Mesh& mesh);

// Boundary edges, edges of three or more triangles, and creases of at least
// `angleDegrees`, each [v_smaller, v_larger], in order of first use.
std::vector<std::vector<Vec3>> featureEdges(const std::vector<Vec3>& vertices, const std::vector<std::int64_t>& triangles,
                                            double angleDegrees);
// The feature edges at 30 degrees in plan, those longer than 1e-9 in plan.
std::vector<std::vector<Vec2>> planEdges(const std::vector<Vec3>& vertices, const std::vector<std::int64_t>& triangles);

// Bad triples dropped, vertices welded, degenerate and duplicate faces
// removed, every connected piece consistently and outwardly oriented, and
// holes closed when asked.
MeshRepairResult repair(const std::vector<Vec3>& vertices, const std::vector<std::int64_t>& triangles, double tolerance,
                        bool fillHoles);

// About `ratio` of the triangles by vertex clustering; a closed mesh never
// comes back open. The input unchanged when nothing acceptable is found.
IndexedMesh decimate(const std::vector<Vec3>& vertices, const std::vector<std::int64_t>& triangles, double ratio);

// Fills the element mesh builder's kernel hooks (weld, feature edges,
// decimation). Start-up calls it once.
void installHooks();

}  // namespace MeshTools
}  // namespace zorva
