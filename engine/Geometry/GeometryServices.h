#pragma once
// Services of later layers that the geometry kernel calls back into: text
// styles, the dimension renderer, construction lines and the plan drawing of
// building elements. The kernel must not depend on those layers, so each
// service is a hook that the layer providing it fills once at start-up,
// before any thread reads the table. An empty hook means the service is not
// linked in, and the kernel falls back to the plainest answer it can give on
// its own (named beside each hook).

#include "engine/Geometry/GeometryOps.h"
#include "engine/Model/AnnotationRecords.h"

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace zorva {

struct Entity;
struct BIMElement;
struct DimStyle;

// The drawn parts of a dimension: line work as open runs, arrowheads as
// closed polygons, and the measurement text.
struct DimensionPrimitives {
    std::vector<PointRun> lines;
    std::vector<PointRun> arrows;
    std::optional<TextGeom> text;
};

// One meshed piece of a 3D object: its triangles (corner triples) and its
// feature edges (none when the mesher gave none).
struct MeshPiece {
    std::vector<std::array<Vec3, 3>> triangles;
    std::vector<std::vector<Vec3>> edges;
};

struct GeometryHooks {
    // The four corners of a text's box under the document's style of the
    // text's style name (width factor and slant applied).
    // Fallback: the plain corners with width factor 1.
    std::function<std::vector<Vec2>(const TextGeom&, const ZorvaDocument&)> textBoxCorners;
    // A dimension as drawn under the style, its breaks cut and jogs drawn.
    // Fallback: the definition points as one line run, no arrows, no text.
    std::function<DimensionPrimitives(const DimensionGeom&, const DimStyle&)> dimensionPrimitives;
    // The base point of a construction line (midpoint of an xline, first
    // point of a ray), nothing for any other entity.
    // Fallback: nothing (every entity counts with its own geometry).
    std::function<std::optional<Vec2>(const Entity&)> constructionBasePoint;
    // The union of the boxes of the elements' plan draw items, built as the
    // draw list builds them with default options (one plan context for the
    // whole list) and restyled by the document's object styles.
    // Fallback: the empty box (elements add nothing to the extents).
    std::function<BBox2(const ZorvaDocument&, const std::vector<const BIMElement*>&)> elementsPlanBounds;
    // The mesh groups of an entity as the mesh builder makes them, one piece
    // per group. Fallback: a solid's stored mesh, or a box from its origin,
    // size and rotation, as one piece without edges; nothing for other kinds.
    std::function<std::vector<MeshPiece>(const Entity&, const ZorvaDocument&)> entityMeshes;
};

namespace GeometryServices {

// The process-wide table. Fill it at start-up only.
GeometryHooks& hooks();

// Each call goes to its hook, or to the hook's fallback when it is empty.
std::vector<Vec2> textBoxCorners(const TextGeom& text, const ZorvaDocument& doc);
DimensionPrimitives dimensionPrimitives(const DimensionGeom& dimension, const DimStyle& style);
std::optional<Vec2> constructionBasePoint(const Entity& entity);
BBox2 elementsPlanBounds(const ZorvaDocument& doc, const std::vector<const BIMElement*>& elements);
std::vector<MeshPiece> entityMeshes(const Entity& entity, const ZorvaDocument& doc);

// The style dimensions are measured with when no document is at hand:
// "Standard", text height and arrows 2.5 (closed filled), extension offset 1,
// extension 1.25, text gap 0.8, 0 decimals, no prefix or suffix, scales 1.
const DimStyle& standardDimStyle();

// The definition points: the leading 3, or 4 for angular and arc-length dimensions.
std::vector<Vec2> definitionPoints(const DimensionGeom& dimension);

}  // namespace GeometryServices
}  // namespace zorva
