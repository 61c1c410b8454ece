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

}  // namespace SolidOps

template <>
struct EnumTable<SolidOps::Plane> {
    static constexpr std::pair<SolidOps::Plane, std::string_view> entries[] = {
        {SolidOps::Plane::xy, "xy"}, {SolidOps::Plane::yz, "yz"}, {SolidOps::Plane::zx, "zx"}};
};

}  // namespace zorva
