#pragma once
// The values every 3D output is built from: `Mesh`, an indexed triangle mesh,
// and `MeshGroup`, one meshed piece of the model (an element, an entity or a
// datum) with its kind, material name and feature edges.
//
// Conventions: drawing units, Z up; a triangle lists its corners
// counter-clockwise seen from the side its normals point to; one texture unit
// is 1000 drawing units. Every polygon added brings its own copies of its
// corners, so normals stay flat per face or smooth per corner as the adding
// operation chooses.
//
// Indices are 32-bit. An addition that would take a mesh past 4,294,967,295
// positions is refused: the mesh stays as it was (see `fits`).

#include "engine/Math/Hash.h"
#include "engine/Math/Vector.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zorva {

namespace MeshLimits {
// Stored values drive loops (risers, posts by length, louvre blades, grid
// cells, nested inserts). An element that would run one of them past this
// many rounds gets no mesh instead of exhausting time or memory.
inline constexpr std::size_t loopCap = 100000;
}  // namespace MeshLimits

struct Mesh {
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;  // one per position; unit, or zero where none was found
    std::vector<Vec2> uvs;      // one per position
    std::vector<std::uint32_t> indices;  // three per triangle

    // The most positions a mesh can address with 32-bit indices.
    static constexpr std::uint64_t kMaxPositions = 4294967295ULL;
    // Whether a mesh holding `count` positions can take `added` more.
    static bool fits(std::uint64_t count, std::uint64_t added) {
        return added <= kMaxPositions && count <= kMaxPositions - added;
    }

    bool isEmpty() const { return indices.empty(); }
    std::size_t triangleCount() const { return indices.size() / 3; }
    // Per-axis extent of the positions; BBox3::empty without positions.
    BBox3 bounds() const;

    // Appends another mesh, its indices shifted past this mesh's positions.
    // False (and nothing appended) when the result would pass the index range.
    bool append(const Mesh& other);
    // Adds a planar polygon with its own copies of the corners, facing its
    // normal: the given one, or the Newell normal of the corners. Fewer than
    // three corners add nothing.
    void addPolygon(const std::vector<Vec3>& corners, std::optional<Vec3> normal = std::nullopt);
    void addQuad(Vec3 a, Vec3 b, Vec3 c, Vec3 d);

    // Newell's normal of the closed loop, unit length, or zero when shorter
    // than 1e-9 (fewer than three, collinear or coincident corners).
    static Vec3 polygonNormal(const std::vector<Vec3>& corners);
    // Two in-plane axes (u, v) with (u, v, n) right-handed: u = a × n, v = n × u
    // normalised, a the z axis unless |n.z| >= 0.9, then the x axis.
    static std::pair<Vec3, Vec3> basis(Vec3 normal);
    // (p·u, p·v) / 1000 in the basis of the normal.
    static std::vector<Vec2> planarUV(const std::vector<Vec3>& points, Vec3 normal);

    friend bool operator==(const Mesh&, const Mesh&) = default;
};

// An indexed triangle mesh as the solid kernel passes it around: triangle k
// is entries 3k, 3k+1, 3k+2 of `triangles`; one or two trailing entries are
// ignored by every operation.
struct IndexedMesh {
    std::vector<Vec3> vertices;
    std::vector<std::int64_t> triangles;  // three per triangle

    friend bool operator==(const IndexedMesh&, const IndexedMesh&) = default;
};

struct MeshGroup {
    std::optional<std::int64_t> id;  // absent for model-wide datums
    std::string kind;                // "wall", "solid", "extrusion", "datum"...
    std::string material;
    Mesh mesh;                                // empty for groups that carry only edges
    std::vector<std::vector<Vec3>> edges;     // feature edges as 3D polylines

    MeshGroup() = default;
    MeshGroup(std::optional<std::int64_t> id_, std::string kind_, std::string material_, Mesh mesh_,
              std::vector<std::vector<Vec3>> edges_)
        : id(id_), kind(std::move(kind_)), material(std::move(material_)), mesh(std::move(mesh_)),
          edges(std::move(edges_)) {}

    friend bool operator==(const MeshGroup&, const MeshGroup&) = default;
};

void hashAppend(Hasher& h, const Mesh& v);
void hashAppend(Hasher& h, const MeshGroup& v);

}  // namespace zorva
