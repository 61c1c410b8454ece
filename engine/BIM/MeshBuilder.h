#pragma once
// The mesh builder: turns a drawing into the mesh groups that everything 3D
// consumes (views, renderers, analyses, exchange writers, 3D snapping).
//
// build() meshes the visible model: every element on a shown layer that the
// phase filter and an isolated assembly let through, in document order,
// then every entity, then (DATUMS3D = "1") the level and grid datums. One
// geometry context serves all elements, so joins and opening positions are
// worked out once. Element geometry is pure: the rules read their arguments
// and the document and add triangles; they throw nothing, and degenerate
// input gives fewer groups or none.
//
// Fixed dimensions of the rules are millimetres scaled by u = 1 / Units.mm
// of the document (35u is 35 millimetres); dimensions read from elements are
// drawing units already.

#include "engine/BIM/MeshAcc.h"
#include "engine/Model/Document.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zorva {

class BIMContext;
struct WallFrame;
struct WallCut;

namespace MeshBuilder {

// ---- the model --------------------------------------------------------------

std::vector<MeshGroup> build(const ZorvaDocument& doc);
// One entity on the document as it is (no updaters, filters or layer test).
std::vector<MeshGroup> groups(const Entity& entity, const ZorvaDocument& doc);
// One element in the document's shared context.
std::vector<MeshGroup> groups(const BIMElement& element, const ZorvaDocument& doc);

// What a model build meshes, worked out once: the regenerated and filtered
// document, its context, and the elements and entities that pass the layer,
// phase, parts and assembly tests, in document order.
struct BuildPlan {
    ZorvaDocument model;
    std::shared_ptr<const BIMContext> ctx;
    std::vector<const BIMElement*> elements;
    std::vector<const Entity*> entities;
    bool datums = false;

    std::size_t itemCount() const { return elements.size() + entities.size(); }
    // The groups of work item i: element i, else entity i − elements.
    std::vector<MeshGroup> itemGroups(std::size_t i) const;
};
BuildPlan plan(const ZorvaDocument& doc);

// ---- elements ----------------------------------------------------------------

// The groups of one element in a shared context; the order is part of the result.
std::vector<MeshGroup> groups(const BIMElement& element, const BIMContext& ctx);
// Drawing units per millimetre of the document's units.
double unitScale(const ZorvaDocument& doc);

// ---- solids, entities, datums ----------------------------------------------------

// The tessellation of a solid, added to the accumulator.
void solid(const SolidGeom& solid, MeshAcc& into);
// One entity's geometry: a solid, an insert expanded (depth 0 at the top,
// nothing deeper than 7), or a flat entity extruded by its "thickness" prop.
std::vector<MeshGroup> entityGroups(const Geometry& geometry, std::int64_t id, const std::string& layer,
                                    const std::map<std::string, std::string>& props, const ZorvaDocument& doc,
                                    int depth);
// Level rectangles and markers, and the grid lines on every level.
std::vector<MeshGroup> datumGroups(const ZorvaDocument& doc);

// ---- wall shapes -------------------------------------------------------------------

struct BandKind {
    enum class Case { niche, solid, open };
    Case kind = Case::solid;
    double depth = 0;       // niche only
    bool fromLeft = false;  // niche only: the hosting opening's flipFacing
    static BandKind niche(double depth, bool fromLeft) { return {Case::niche, depth, fromLeft}; }
    static BandKind solidWall() { return {}; }
    static BandKind open() { return {Case::open, 0, false}; }
    friend bool operator==(const BandKind& a, const BandKind& b) {
        return a.kind == b.kind && (a.kind != Case::niche || (a.depth == b.depth && a.fromLeft == b.fromLeft));
    }
};

struct Band {
    double z0 = 0;
    double z1 = 0;
    BandKind kind;
    friend bool operator==(const Band&, const Band&) = default;
};

struct CutPart {
    double s0 = 0;
    double s1 = 0;
    std::vector<Band> bands;  // bottom to top, covering the wall's height
};

// One cut interval of a wall split into parts along the axis and solid,
// open and niche bands up its height (z0..z1 absolute; sills measured from
// openingBase).
std::vector<CutPart> wallCutBands(const WallCut& cut, const WallFrame& f, double z0, double z1, double openingBase);

// The wedge between a straight wall's top and a sloped slab it is attached to.
void slabTopInfill(const WallFrame& f, const BIMElement& wall, double z1, const ZorvaDocument& doc, MeshAcc& into);
// The gable or wedge between a straight wall's top and the roof over it.
void roofInfill(const WallFrame& f, const BIMElement& wall, double z1, const BIMContext& ctx, MeshAcc& into);
// One decorative profile swept along a face, broken at the openings it meets.
void wallSweep(const WallSweep& sweep, const WallFrame& f, double z0, const BIMContext& ctx, MeshAcc& into);

// ---- roofs and slabs -----------------------------------------------------------------

// The roof shell: faces with their thickness, or a flat prism. Empty when
// the footprint has fewer than three points.
std::vector<MeshGroup> roofGroups(const BIMElement& element, const RoofGeom& roof, double elev);
// A tilted plate through the slab's slope origin.
void slopedSlab(const SlabGeom& slab, double elev, MeshAcc& into);

}  // namespace MeshBuilder
}  // namespace zorva
