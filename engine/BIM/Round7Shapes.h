#pragma once
// Shapes that do not follow from an element's outline and kind: the faces
// of a roof by extrusion (a profile swept straight), the triangulated
// surface of a flat roof through its shape points (falls and drains), and
// stairs drawn by sketched riser lines (treads, goings and the rule check).
// Pure functions.

#include "engine/BIM/RoofShapes.h"
#include "engine/BIM/StairShapes.h"
#include "engine/Model/ProjectInfo.h"

#include <optional>
#include <string>
#include <vector>

namespace zorva {

struct BIMElement;
struct RoofExtrusion;
struct SlabEdge;
struct SlabGeom;
struct StairGeom;
struct MeshGroup;

// One slab edge covered by a profile; the normal points into the slab.
struct SlabEdgeStrip {
    Vec2 a, b, normal;
};

namespace Round7Shapes {

// One face per profile segment of positive width; boundary and footprint
// are the extrusion's rectangle. None without a rectangle or a face.
std::optional<RoofShape> extrusionFaces(const RoofExtrusion& extrusion);
// The outline triangulated and refined by inserting the points (z above
// the flat top); points outside are dropped, a point near a vertex sets its
// height.
std::vector<RoofFace> tinFaces(const std::vector<Vec2>& outline, const std::vector<Vec3>& points);

// The slab outline without duplicates, anticlockwise.
std::vector<Vec2> slabOutline(const SlabGeom& slab);
// The outline edges a profile covers: a negative index covers every edge,
// any other wraps around the outline (at least 3 points).
std::vector<SlabEdgeStrip> edgeStrips(const std::vector<Vec2>& outline, const SlabEdge& edge);
// Plan quads of every profile: fascias outside the slab, upstands inside.
std::vector<std::vector<Vec2>> slabEdgePlan(const SlabGeom& slab);
// One "slabEdge" group per profile, level along each strip even on a sloped slab.
std::vector<MeshGroup> slabEdgeGroups(const BIMElement& e, const SlabGeom& slab, double elev);

// Treads between neighbouring risers (lines of fewer than two distinct
// points left out); none for fewer than two risers.
std::optional<StairLayout> sketchLayout(const std::vector<std::vector<Vec2>>& risers);
// The distances between successive riser midpoints.
std::vector<double> goings(const std::vector<std::vector<Vec2>>& risers);
// The rule messages of a sketched stair (riser height, going, 2R+G, even
// goings); empty when every rule passes. Sizes in millimetres.
std::vector<std::string> check(const StairGeom& stair, Units units, double maxRiser, double minGoing);

}  // namespace Round7Shapes
}  // namespace zorva
