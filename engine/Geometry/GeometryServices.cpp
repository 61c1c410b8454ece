#include "engine/Geometry/GeometryServices.h"

#include "engine/Model/Entity.h"
#include "engine/Model/Solid.h"
#include "engine/Model/Styles.h"

#include <cmath>

namespace zorva::GeometryServices {

GeometryHooks& hooks() {
    static GeometryHooks table;
    return table;
}

std::vector<Vec2> textBoxCorners(const TextGeom& text, const ZorvaDocument& doc) {
    if (const auto& hook = hooks().textBoxCorners) return hook(text, doc);
    return GeometryOps::textBoxCorners(text, 1);
}

DimensionPrimitives dimensionPrimitives(const DimensionGeom& dimension, const DimStyle& style) {
    if (const auto& hook = hooks().dimensionPrimitives) return hook(dimension, style);
    DimensionPrimitives plain;
    auto points = definitionPoints(dimension);
    if (!points.empty()) plain.lines.push_back(std::move(points));
    return plain;
}

std::optional<Vec2> constructionBasePoint(const Entity& entity) {
    if (const auto& hook = hooks().constructionBasePoint) return hook(entity);
    return std::nullopt;
}

BBox2 elementsPlanBounds(const ZorvaDocument& doc, const std::vector<const BIMElement*>& elements) {
    if (const auto& hook = hooks().elementsPlanBounds) return hook(doc, elements);
    return BBox2::empty;
}

namespace {

// The triangles of a solid without the mesher: its stored mesh (triples that
// name no position skipped), or a box built from its size.
std::vector<std::array<Vec3, 3>> plainSolidTriangles(const SolidGeom& solid) {
    std::vector<std::array<Vec3, 3>> out;
    if (!solid.meshVertices.empty() && !solid.meshTriangles.empty()) {
        const auto& v = solid.meshVertices;
        const auto& idx = solid.meshTriangles;
        const auto named = [&](std::int64_t i) { return i >= 0 && std::uint64_t(i) < v.size(); };
        for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
            if (!named(idx[i]) || !named(idx[i + 1]) || !named(idx[i + 2])) continue;
            out.push_back({v[std::size_t(idx[i])], v[std::size_t(idx[i + 1])], v[std::size_t(idx[i + 2])]});
        }
        return out;
    }
    if (solid.kind != SolidGeom::Kind::box) return out;
    const Vec3 s = solid.size;
    const double c = std::cos(solid.rotation), sn = std::sin(solid.rotation);
    auto corner = [&](double x, double y, double z) {
        return Vec3{solid.origin.x + x * c - y * sn, solid.origin.y + x * sn + y * c, solid.origin.z + z};
    };
    Vec3 p[8];
    for (int i = 0; i < 8; ++i) p[i] = corner(i & 1 ? s.x : 0, i & 2 ? s.y : 0, i & 4 ? s.z : 0);
    // Outward-wound quads: bottom, top, front, back, left, right.
    const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& q : quads) {
        out.push_back({p[q[0]], p[q[1]], p[q[2]]});
        out.push_back({p[q[0]], p[q[2]], p[q[3]]});
    }
    return out;
}

}  // namespace

std::vector<MeshPiece> entityMeshes(const Entity& entity, const ZorvaDocument& doc) {
    if (const auto& hook = hooks().entityMeshes) return hook(entity, doc);
    const auto* solid = entity.geometry.as<SolidGeom>();
    if (!solid) return {};
    MeshPiece piece{plainSolidTriangles(*solid), {}};
    if (piece.triangles.empty()) return {};
    return {std::move(piece)};
}

const DimStyle& standardDimStyle() {
    static const DimStyle standard{"Standard", 2.5, 2.5, ArrowKind::closedFilled, 1, 1.25, 0.8, 0, "", "", 1, 1};
    return standard;
}

std::vector<Vec2> definitionPoints(const DimensionGeom& dimension) {
    const bool fourPoints = dimension.kind == DimKind::angular || dimension.kind == DimKind::arcLength;
    const std::size_t count = std::min<std::size_t>(dimension.points.size(), fourPoints ? 4 : 3);
    return {dimension.points.begin(), dimension.points.begin() + std::ptrdiff_t(count)};
}

}  // namespace zorva::GeometryServices
