#pragma once
// Package mesh formats: the welded mesh the package writers put into their
// files, and the 3MF writer (its reader is ThreeMFImporter, MeshImporters.h).

#include "engine/BIM/Mesh.h"
#include "engine/Model/Materials.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zorva {

// A compact indexed mesh: only the vertices valid triangles use, in order of
// first use, one normal each (unit, zero, or (0, 0, 1) when the source has
// no normal per position). With welding, positions in one cube of edge
// `tolerance` (centred on multiples of it) become one vertex, and triangles
// that collapse are dropped; a triangle with a corner whose cell is not a
// 64-bit integer (NaN, infinity, beyond about 9.2e18 tolerances) is dropped too.
struct WeldedMesh {
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<std::int64_t> indices;  // three per triangle, pairwise different

    WeldedMesh() = default;
    WeldedMesh(const Mesh& mesh, bool weld, double tolerance);
};

namespace ThreeMFExporter {

// The model part: millimetres (`unitScale` per drawing unit), one object
// and build item per group with triangles, one base material per material used.
std::string modelXML(const std::vector<MeshGroup>& groups, const std::vector<Material>& materials,
                     const std::string& name, double unitScale);
// The package: "[Content_Types].xml", "_rels/.rels", "3D/3dmodel.model".
std::vector<std::uint8_t> exportPackage(const std::vector<MeshGroup>& groups, const std::vector<Material>& materials,
                                        const std::string& name, double unitScale);

}  // namespace ThreeMFExporter

}  // namespace zorva
