#pragma once
// Where later subsystems plug into the mesh builder: element details,
// families and the component library, structural sections and profiles,
// the solid kernel, sketches and sub-objects, and
// the shaped walls, plies, sweeps and skeletons of the element shapes.
//
// Each entry is filled once at start-up by the layer that provides it,
// before any thread builds a mesh; tests may swap the table and put it back.
// An empty entry, or an empty answer where one is allowed, sends the builder
// down its own plain path, named beside each entry. The shaper table lets a
// subsystem take over a whole element kind: a shaper that answers replaces
// the builder's rule for that kind; one that answers nothing leaves it.

#include "engine/BIM/MeshAcc.h"
#include "engine/Model/BIMElement.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zorva {

struct Entity;
struct ZorvaDocument;
struct WallFrame;
class BIMContext;
struct RoofFace;
struct RoofShape;
struct StairLayout;

// One layer band across a wall, from offset tlo up to thi (the +h face is the top).
struct WallBand {
    std::optional<std::string> material;
    double thi = 0;
    double tlo = 0;
    friend bool operator==(const WallBand&, const WallBand&) = default;
};

// A structural section in drawing units, centred on the member axis.
struct StructuralOutline {
    std::string shape;   // "i", "c", "l", "t", "rhs", "chs", "rect", "round"
    double h = 0;        // section height in millimetres
    std::vector<Vec2> outer;
    std::vector<std::vector<Vec2>> holes;
};

struct SkeletonFace {
    std::size_t edge = 0;  // the polygon edge the face rises from
    std::vector<Vec2> poly;
};

using Polylines3 = std::vector<std::vector<Vec3>>;
using GroupList = std::vector<MeshGroup>;
using PlanMapping = std::function<Vec2(Vec2, double)>;
using MeshShaper = std::function<std::optional<GroupList>(const BIMElement&, const BIMContext&)>;

struct MeshHooks {
    // ---- the element kinds ----------------------------------------------------
    std::array<MeshShaper, 12> shapers;  // by BIMGeometry::Case

    // ---- the document meshed --------------------------------------------------
    // (The associative updaters are applied first, by BIMUpdaters::regenerated.)
    // The 3D polylines of an entity drawn on a sketch plane; none when it is
    // on none. Fallback: none (the entity is meshed as itself).
    std::function<std::optional<Polylines3>(const Entity&, const ZorvaDocument&)> sketchEdges;
    // The imprinted segments of a solid's "imprint" text. Fallback: none.
    std::function<std::vector<std::pair<Vec3, Vec3>>(std::string_view)> imprintSegments;
    // Display smoothing of a solid's accumulator at an angle in degrees.
    // Fallback: the accumulator unchanged.
    std::function<void(MeshAcc&, double)> softenEdges;
    // The plan outline of an element, for the extent of the datums.
    // Fallback: none (the element adds nothing to the extent).
    std::function<std::vector<Vec2>(const BIMElement&, const ZorvaDocument&)> footprint;

    // ---- the solid kernel -------------------------------------------------------
    // Boundary edges and creases sharper than the angle. Fallback: none.
    std::function<Polylines3(const std::vector<Vec3>&, const std::vector<std::int64_t>&, double)> featureEdges;
    // Corners within 1.5 tolerances merged. Fallback: every corner its own vertex.
    std::function<IndexedMesh(const std::vector<std::array<Vec3, 3>>&, double)> weld;
    // About ratio × the triangles by vertex clustering. Fallback: unchanged.
    std::function<IndexedMesh(const IndexedMesh&, double)> decimate;

    // ---- wall plies, shaped walls, sweeps ---------------------------------------
    // The layer bands across a wall of half thickness h. Fallback: the one
    // band (no material, h, −h).
    std::function<std::vector<WallBand>(const BIMElement&, const ZorvaDocument&, double)> wallBands;
    // The loops of a plan polygon between offsets tlo and thi; filled
    // together with wallBands (without it a wall is meshed as one band).
    std::function<std::vector<std::vector<Vec2>>(const std::vector<Vec2>&, const WallFrame&, double, double)> plyClip;
    // Adds one reveal's cutting solid and its edge lines, and the solid
    // difference of a wall accumulator and the cutter. Fallback: reveals cut nothing.
    std::function<void(const WallSweep&, const WallFrame&, double, const BIMContext&, MeshAcc&, Polylines3&)> revealCutter;
    std::function<MeshAcc(const MeshAcc&, const MeshAcc&, const Polylines3&)> plySubtract;
    // Shaped joints: a plan mapping by height. Fallback: none.
    std::function<std::optional<PlanMapping>(const WallFrame&, const BIMElement&, const BIMContext&)> jointMapper;
    std::function<void(MeshAcc&, const PlanMapping&)> applyMapping;
    // An elevation profile's solid and edges, and the trim to it. Fallback: none.
    std::function<std::optional<MeshAcc>(const WallGeom&, const WallFrame&, double)> profileSolid;
    std::function<Polylines3(const WallGeom&, const WallFrame&, double)> profileEdges;
    std::function<MeshAcc(const MeshAcc&, const MeshAcc&)> trimToSolid;
    // A plane profile swept along a 3D path. Fallback: nothing added.
    std::function<void(const std::vector<Vec2>&, const std::vector<Vec3>&, Vec3, bool, MeshAcc&)> sweep;
    // Straight-skeleton faces of a counter-clockwise polygon. Fallback: none
    // (hip roofs on concave outlines take the convex hull).
    std::function<std::vector<SkeletonFace>(const std::vector<Vec2>&)> straightSkeleton;
    // Roof faces of an extruded roof, of a flat roof's shape points.
    // Fallback: none (the roof's kind decides).
    std::function<std::optional<RoofShape>(const RoofGeom&)> extrusionFaces;
    std::function<std::vector<RoofFace>(const std::vector<Vec2>&, const std::vector<Vec3>&)> tinFaces;
    // The layout of a stair drawn by riser lines. Fallback: none (the stair's kind decides).
    std::function<std::optional<StairLayout>(const StairGeom&)> sketchLayout;
    // Slab edge profiles. Fallback: none.
    std::function<GroupList(const BIMElement&, const SlabGeom&, double)> slabEdgeGroups;

    // ---- element details --------------------------------------------------------
    // The largest part of a polygon inside a region; none when nothing is
    // left. Fallback: the polygon cut back to the wall's own stations.
    std::function<std::optional<std::vector<Vec2>>(const std::vector<Vec2>&, const std::vector<Vec2>&)> cornerWindowClip;
    // Fallback: the window is meshed as an ordinary window.
    std::function<GroupList(const BIMElement&, const OpeningGeom&, const WallFrame&, const BIMContext&, double, double, double)>
        cornerWindowGroups;
    // Casings, sill boards and lintels. Fallback: none.
    std::function<GroupList(const BIMElement&, const OpeningGeom&, const WallFrame&, double, double, double)> openingTrimGroups;
    // Fallback: the untyped railing's rail and posts.
    std::function<GroupList(const BIMElement&, const RailingGeom&, double, const ZorvaDocument&)> railingTypeGroups;
    // Fallback: the roof shell alone.
    std::function<GroupList(const BIMElement&, const RoofGeom&, double, const BIMContext&)> roofDetailGroups;
    // Fallback: none (the roof details are asked).
    std::function<std::optional<GroupList>(const BIMElement&, const RoofGeom&, double, const ZorvaDocument&)> roofJoinGroups;
    // Fallback: the plain slab.
    std::function<GroupList(const BIMElement&, const SlabGeom&, double, const BIMContext&)> slabDetailGroups;
    // Fallback: the component's next rule.
    std::function<GroupList(const BIMElement&, const ComponentGeom&, const ZorvaDocument&)> skylightGroups;

    // ---- families and the component library ----------------------------------------
    // A door or window of a document family. Fallback: the ordinary door or window.
    std::function<GroupList(const BIMElement&, const OpeningGeom&, const WallFrame&, double, const ZorvaDocument&)>
        familyOpeningGroups;
    // A component of a document family. Fallback: the component's next rule.
    std::function<GroupList(const BIMElement&, const ComponentGeom&, const ZorvaDocument&, double)> familyGroups;
    // A run component (pipe, duct, tray, conduit); none when its family is
    // no run family. Fallback: none.
    std::function<std::optional<GroupList>(const BIMElement&, const ComponentGeom&, double, double)> runFamilyGroups;
    // A built-in library component; none when its family is no built-in one.
    // Fallback: none.
    std::function<std::optional<GroupList>(const BIMElement&, const ComponentGeom&, double)> libraryComponentGroups;
    // A component carrying its own mesh. Fallback: the component's next rule.
    std::function<GroupList(const BIMElement&, const ComponentGeom&, double)> inPlaceModelGroups;

    // ---- structure ----------------------------------------------------------------
    // The section named by a designation at drawing units per millimetre.
    // Fallback: none (plain rectangles and circles).
    std::function<std::optional<StructuralOutline>(std::string_view, double)> structuralOutline;
    // A named profile of the profile library sized to width and height.
    // Fallback: none (the built-in sweep outlines).
    std::function<std::optional<std::vector<Vec2>>(std::string_view, double, double, const ZorvaDocument&)> profileOutline;
};

namespace MeshServices {

// The process-wide table. Fill it at start-up only.
MeshHooks& hooks();

// Gives the geometry kernel the mesh builder (3D object snaps on solids).
// Start-up calls it once; calling it again changes nothing.
void connectGeometryHooks();

}  // namespace MeshServices
}  // namespace zorva
