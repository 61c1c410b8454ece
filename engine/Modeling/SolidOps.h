#pragma once
// Solids as welded indexed meshes: moving, mapping through a point function
// (mirrors and rotations), and the closed-manifold and volume measures.
// Pure functions; none throws.

#include "engine/BIM/Mesh.h"
#include "engine/Math/EnumTable.h"

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zorva {

struct SolidGeom;

namespace SolidOps {

// The three coordinate planes a solid mirrors through.
enum class Plane { xy, yz, zx };
// "xy", "yz", "zx" exactly; none otherwise.
std::optional<Plane> plane(std::string_view raw);

// A mesh solid's stored mesh as it is (triples naming no stored vertex left
// out); any other solid tessellated and welded at max(1, extent) × 1e-9.
IndexedMesh welded(const SolidGeom& solid);
// A copy moved: its origin and every stored vertex.
SolidGeom translated(const SolidGeom& solid, Vec3 offset);
// The welded mesh with every vertex mapped; with `mirroring` every triangle
// turned so a reflection stays outward. A mesh solid without history.
SolidGeom mapped(const SolidGeom& solid, bool mirroring, const std::function<Vec3(Vec3)>& map);

// Through the plane parallel to the coordinate plane through `origin`.
Vec3 reflect(Vec3 p, Plane plane, Vec3 origin);
// Through the vertical plane on the plan line from a to b; z unchanged.
Vec3 reflect(Vec3 p, Vec2 lineA, Vec2 lineB);
// Right-handed about the axis through `origin` parallel to x ('x', 'X'),
// y ('y', 'Y') or z (any other character). Radians.
Vec3 rotate(Vec3 p, char axis, double angle, Vec3 origin);

// Every edge shared by exactly two triangles running it in opposite
// directions: closed and consistently oriented (either way round).
bool isClosedManifold(const std::vector<Vec3>& vertices, const std::vector<std::int64_t>& triangles);
// Signed volume of the triples that name vertices.
double volume(const std::vector<Vec3>& vertices, const std::vector<std::int64_t>& triangles);

// ---- solid operations that can fail (SolidLoft.cpp) ---------------------------

// The one error of the throwing solid operations; what() is the message the
// calling command prints.
class OpError : public std::runtime_error {
public:
    enum class Kind { unsupported, radiusTooLarge, invalidProfile, tooLarge };
    explicit OpError(Kind kind);
    Kind kind() const { return kind_; }
    static std::string_view description(Kind kind);
    friend bool operator==(const OpError& a, const OpError& b) { return a.kind_ == b.kind_; }

private:
    Kind kind_;
};

// One horizontal plan section of a loft at its height.
struct Section {
    std::vector<Vec2> pts;
    double z = 0;
};

// Side walls between neighbouring sections (bottom first, counter-clockwise,
// equal point counts) and a flat cap at each end. Throws invalidProfile for
// fewer than two sections, a first section under three points or unequal
// counts. A degenerate end outline leaves that end open.
SolidGeom closedLoft(const std::vector<Section>& sections);

// ---- prism fillets, chamfers and shells (SolidFillet.cpp) ------------------------

// A box or vertical extrusion as its counter-clockwise placed plan profile
// between two heights, z0 < z1.
struct Prism {
    std::vector<Vec2> profile;
    double z0 = 0;
    double z1 = 0;
};

// Which edges of a prism: the bits vertical, top and bottom.
struct EdgeSet {
    static constexpr int vertical = 1, top = 2, bottom = 4, all = 7;
    int rawValue = 0;
    bool empty() const { return rawValue == 0; }
    bool contains(EdgeSet other) const { return (other.rawValue & ~rawValue) == 0; }
    bool has(int bit) const { return (rawValue & bit) != 0; }
    friend EdgeSet operator|(EdgeSet a, EdgeSet b) { return {a.rawValue | b.rawValue}; }
    friend EdgeSet operator&(EdgeSet a, EdgeSet b) { return {a.rawValue & b.rawValue}; }
    friend EdgeSet operator-(EdgeSet a, EdgeSet b) { return {a.rawValue & ~b.rawValue}; }
    friend bool operator==(EdgeSet, EdgeSet) = default;
};

// None for any other kind, a degenerate profile or a flat height.
std::optional<Prism> prism(const SolidGeom& solid);
// Every edge moved left by d with mitred corners (a positive d shrinks a
// counter-clockwise profile); the mitre is bounded at very sharp corners.
std::vector<Vec2> inset(const std::vector<Vec2>& profile, double d);
// Whether b is a well-formed inset of a: equal counts, no edge turned
// over, counter-clockwise and not collapsed.
bool sameOrientation(const std::vector<Vec2>& a, const std::vector<Vec2>& b);
// Every corner replaced by exactly segs + 1 points, round or straight (a
// chamfer, or segs below 2); the radius is reduced by `shrink` at convex
// corners and enlarged at the others. None when a corner's tangent points
// would pass the middle of a neighbouring edge.
std::optional<std::vector<Vec2>> filleted(const std::vector<Vec2>& profile, double radius, double shrink, int segs,
                                          bool chamfer);
// Throw radiusTooLarge for a radius the prism cannot take, invalidProfile
// from the loft.
SolidGeom filletPrism(const std::vector<Vec2>& profile, double z0, double z1, double radius, EdgeSet edges,
                      bool chamfer, int segments);
// Throws unsupported for a solid that is not a prism.
SolidGeom filletEdges(const SolidGeom& solid, double radius, EdgeSet edges, bool chamfer, int segments);
// The prism hollowed to walls of the thickness, open at the top or closed
// round a cavity. Throws unsupported or radiusTooLarge.
SolidGeom shell(const SolidGeom& solid, double thickness, bool openTop);

// ---- subdivision (SolidSmooth.cpp) ------------------------------------------------

// One Loop step: every triangle becomes four, old vertices smoothed (the
// boundary as a curve of its own), new ones on the edges. Triples naming no
// stored vertex are left out.
IndexedMesh loopSubdivide(const std::vector<Vec3>& vertices, const std::vector<std::int64_t>& triangles);
// The welded solid subdivided `levels` times (clamped to 0 … 5) as a mesh
// solid. Throws unsupported for a solid without triangles, tooLarge before a
// level that would pass maxTriangles.
SolidGeom smooth(const SolidGeom& solid, int levels, std::int64_t maxTriangles);

}  // namespace SolidOps

template <>
struct EnumTable<SolidOps::Plane> {
    static constexpr std::pair<SolidOps::Plane, std::string_view> entries[] = {
        {SolidOps::Plane::xy, "xy"}, {SolidOps::Plane::yz, "yz"}, {SolidOps::Plane::zx, "zx"}};
};

}  // namespace zorva
