#pragma once
// The base operations every solid builder stands on: a closed soup stored
// outward-facing as a mesh solid (welded at the fixed 1e-6), the signed volume
// of a soup, planar polygons in space, bands between two polylines, and flat
// outlines with holes. Pure functions; none throws.

#include "engine/BIM/Mesh.h"
#include "engine/Geometry/CSG.h"
#include "engine/Math/EnumTable.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace zorva {

struct SolidGeom;

namespace SolidPrimitives {

// None for an empty soup; a soup of negative volume is turned first.
std::optional<SolidGeom> solid(TriangleSoup soup);
double signedVolume(const TriangleSoup& soup);
// The polygon's triangles, each facing the side of `normal`.
TriangleSoup polygon(const std::vector<Vec3>& points, Vec3 normal);
// Two triangles per segment between a and b (b at least as long as a; a
// shorter b gives the segments it reaches).
TriangleSoup band(const std::vector<Vec3>& a, const std::vector<Vec3>& b, bool closed);
// An upward-facing flat surface at height z; none for a degenerate outline.
std::optional<IndexedMesh> planarSurface(const std::vector<Vec2>& outline, const std::vector<std::vector<Vec2>>& holes,
                                         double z);

// ---- primitive solids (SolidPrimitiveShapes.cpp) --------------------------------
// Each a closed outward mesh solid, none when its parameters are out of range.

// The seven kinds of the mesh primitive command.
enum class MeshKind { box, cylinder, cone, sphere, torus, wedge, pyramid };
std::optional<MeshKind> meshKind(std::string_view raw);

// A torus asking for more triangles than this is refused: its segment
// counts have no range of their own.
inline constexpr double kMaxTorusTriangles = 4000000;

// Faces of n × n cells, n the divisions clamped to 1 … 64.
std::optional<SolidGeom> meshBox(Vec3 origin, Vec3 size, int divisions);
// Segments clamped to 6 … 256 around, half as many bands pole to pole.
std::optional<SolidGeom> meshSphere(Vec3 center, double radius, int segments);
std::optional<SolidGeom> torus(Vec3 center, double radius, double tube, int segments, int tubeSegments);
// Sides 3 … 512; an inner radius above 0 makes a tube. Rotation in radians.
std::optional<SolidGeom> prism(Vec3 center, int sides, double radius, double height, double innerRadius, double rotation);
// Sides 3 … 256; a top radius above 0 makes a frustum.
std::optional<SolidGeom> pyramid(Vec3 center, int sides, double radius, double topRadius, double height, double rotation);

// ---- polyhedra and hulls (SolidPolyhedra.cpp) -------------------------------------

// Polygon faces (point indices, either winding) that must close up into a
// solid after cleaning; none for a short face, a stray index or an open result.
std::optional<SolidGeom> polyhedron(const std::vector<Vec3>& points, const std::vector<std::vector<std::int64_t>>& faces);
// Full height along the edge x = 0, sloping down to x = length; turned by
// the rotation about the corner.
std::optional<SolidGeom> wedge(Vec3 corner, double length, double width, double height, double rotation);
// A rectangular section swept along a plan path: "left" of the path,
// "right" of it, or centred (any other text, case ignored).
std::optional<SolidGeom> polysolid(const std::vector<Vec2>& path, double z, double width, double height,
                                   std::string_view justify, bool closed);
// The convex hull by incremental insertion; none when the points lie
// within 1e-9 of their extent of one plane.
std::optional<SolidGeom> hull(const std::vector<Vec3>& points);


// ---- extrusion and thickening (SolidExtrude.cpp) ------------------------------------

// An extrusion asking for more triangles than this is refused: slices chosen
// from the twist have no cap of their own.
inline constexpr double kMaxExtrudeTriangles = 4000000;

// The plan profile extruded from height z by `height` (either sign) in slices,
// turned by `twist` radians (counter-clockwise) and scaled about its centroid
// to `scale` (0 tapers to a point) on the way up. Slices 0 or less choose:
// one per 5° of twist, at least 4, or 1 without twist; explicit ones stop at
// 512. None for a degenerate profile, a flat height or a negative scale.
std::optional<SolidGeom> linearExtrude(const std::vector<Vec2>& profile, double z, double height, double twist,
                                       double scale, int slices);
// The open surface (three indices a triangle, stray ones skipped) offset
// along its area-weighted vertex normals by the signed thickness and closed
// with rims along its boundary. Creases are not corrected.
std::optional<SolidGeom> thicken(const std::vector<Vec3>& vertices, const std::vector<std::int64_t>& triangles,
                                 double thickness);

}  // namespace SolidPrimitives

template <>
struct EnumTable<SolidPrimitives::MeshKind> {
    using K = SolidPrimitives::MeshKind;
    static constexpr std::pair<K, std::string_view> entries[] = {{K::box, "box"},       {K::cylinder, "cylinder"},
                                                                 {K::cone, "cone"},     {K::sphere, "sphere"},
                                                                 {K::torus, "torus"},   {K::wedge, "wedge"},
                                                                 {K::pyramid, "pyramid"}};
};

}  // namespace zorva
