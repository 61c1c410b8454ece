#pragma once
// The mesh accumulator: the triangles and feature edges of one shape being
// built, and the primitives every meshing rule shares (prisms over plan
// loops with holes, caps, side walls, vertical plates, planar faces, single
// triangles, members and section extrusions, mapped copies). When the shape
// is complete, group() closes it into a MeshGroup.
//
// Plan loops are lists of Vec2 read as closed. Where a primitive cleans a
// loop it drops points within 1e-9 (both coordinates) of the last kept one
// and a last point within 1e-9 of the first; a usable loop then has three
// points or more and an area above 1e-12. Outer loops are made
// counter-clockwise and holes clockwise, so side walls face out of the
// material. Heights are drawing units along +Z.

#include "engine/BIM/Mesh.h"

#include <optional>
#include <string>
#include <vector>

namespace zorva {

struct MeshAcc {
    Mesh mesh;
    std::vector<std::vector<Vec3>> edges;

    // One triangle with corner normals, turned to face the side the normals
    // point to; nothing when degenerate (|(b−a)×(c−a)| <= 1e-14).
    void tri(Vec3 a, Vec3 b, Vec3 c, Vec3 na, Vec3 nb, Vec3 nc);
    // One planar polygon facing `outward` when given; nothing when degenerate.
    void face(const std::vector<Vec3>& polygon, std::optional<Vec3> outward = std::nullopt);
    // A horizontal face with holes at height z, facing +Z when up.
    void cap(const std::vector<Vec2>& outline, const std::vector<std::vector<Vec2>>& holes, double z, bool up);
    // Vertical walls along every edge of the loop from z0 to z1; with
    // featureEdges the bottom and top rings and the vertical creases.
    void sides(const std::vector<Vec2>& loop, double z0, double z1, bool smooth, bool featureEdges);
    // A closed vertical prism: caps and sides of the outline and the holes.
    void prism(const std::vector<Vec2>& outline, const std::vector<std::vector<Vec2>>& holes, double z0, double z1,
               bool smooth, bool featureEdges);
    // A plate standing on a profile of (x, z) pairs: x along the plan axis ax
    // from origin, spanning offsets y0 to y1 along ay.
    void verticalPlate(const std::vector<Vec2>& profile, Vec2 origin, Vec2 ax, Vec2 ay, double y0, double y1);

    // Another accumulator's triangles and edges, a local point (x, y, z)
    // placed at origin + X·x + Y·y + Z·z.
    void appendMapped(const MeshAcc& other, Vec3 origin, Vec3 X, Vec3 Y, Vec3 Z);
    // A section with holes extruded along an axis for a length; section x
    // runs along xAxis made square to the axis, section y along axis × x.
    void extrudeSection(const std::vector<Vec2>& section, const std::vector<std::vector<Vec2>>& holes, Vec3 origin,
                        Vec3 axis, Vec3 xAxis, double length, bool smooth);
    // A straight member: a section with holes swept from one point to another.
    void member(const std::vector<Vec2>& section, const std::vector<std::vector<Vec2>>& holes, Vec3 from, Vec3 to,
                bool smooth);

    // The group of the accumulated mesh and edges; nothing when the mesh has
    // no triangles, or when a position, normal or edge point is not finite
    // (huge stored coordinates overflow somewhere in the shape: the element
    // then gets no mesh rather than one that poisons bounds and exports).
    std::optional<MeshGroup> group(std::optional<std::int64_t> id, const std::string& kind,
                                   const std::string& material) const&;
    std::optional<MeshGroup> group(std::optional<std::int64_t> id, const std::string& kind,
                                   const std::string& material) &&;
};

namespace MeshLoops {
// The loop cleaned as the primitives clean it (closed, tolerance 1e-9).
std::vector<Vec2> clean(const std::vector<Vec2>& loop);
// Cleaned and usable: three points or more, |area| > 1e-12.
bool usable(const std::vector<Vec2>& cleaned);
}  // namespace MeshLoops

}  // namespace zorva
