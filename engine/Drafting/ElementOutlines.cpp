#include "engine/Drafting/ElementOutlines.h"

#include "engine/Geometry/GeometryOps.h"
#include "engine/Model/Document.h"
#include "engine/Render/PlanRepresentation.h"

#include <algorithm>
#include <cmath>

namespace zorva::CommandHelpers {

namespace {

// a - N, b - N, b + N, a + N with N the left normal of a→b, half the width long.
std::vector<Vec2> bandAlong(Vec2 a, Vec2 b, double width) {
    const Vec2 n = (b - a).normalized().perp() * (width / 2);
    return {a - n, b - n, b + n, a + n};
}

// The width × depth rectangle centred on the position, turned by the rotation.
std::vector<Vec2> turnedRect(Vec2 position, double width, double depth, double rotation) {
    const double w = width / 2, d = depth / 2;
    std::vector<Vec2> out;
    for (Vec2 corner : {Vec2{-w, -d}, Vec2{w, -d}, Vec2{w, d}, Vec2{-w, d}}) out.push_back(position + corner.rotated(rotation));
    return out;
}

struct OpeningPlacement {
    Vec2 center;  // on the host's centre line
    Vec2 along;   // unit direction of the host
    double halfThickness = 0;
};

// Where an opening sits on its host wall; a curved host counts as its chord.
std::optional<OpeningPlacement> openingPlacement(const OpeningGeom& opening, const ZorvaDocument& doc) {
    const auto host = doc.element(opening.hostWall);
    if (!host) return std::nullopt;
    const auto* wall = std::get_if<WallGeom>(&host->geometry.value);
    if (!wall) return std::nullopt;
    const Vec2 u = (wall->end - wall->start).normalized();
    return OpeningPlacement{wall->centerStart() + u * opening.offset, u, wall->thickness / 2};
}

bool isOpenOutline(const BIMElement& element) {
    switch (element.geometry.kind()) {
    case BIMGeometry::Case::railing:
    case BIMGeometry::Case::gridLine: return true;
    case BIMGeometry::Case::component: {
        const auto& c = std::get<ComponentGeom>(element.geometry.value);
        return c.path && c.path->size() >= 2;
    }
    default: return false;
    }
}

}  // namespace

std::vector<Vec2> wallRect(const WallGeom& wall) {
    const double h = wall.thickness / 2;
    const Vec2 cs = wall.centerStart(), ce = wall.centerEnd();
    if (std::fabs(wall.bulge) <= 1e-9) {
        const Vec2 n = (wall.end - wall.start).normalized().perp() * h;
        return {cs - n, ce - n, ce + n, cs + n};
    }
    const BulgeArc arc = GeometryOps::bulgeArc(cs, ce, wall.bulge);
    const int n = GeometryOps::segments(arc.radius, arc.sweep);
    std::vector<Vec2> outer, inner;
    for (int i = 0; i <= n; ++i) {
        const double a = arc.start + i * arc.sweep / n;
        const Vec2 u{std::cos(a), std::sin(a)};
        const Vec2 p = arc.center + u * arc.radius;
        outer.push_back(p + u * h);
        inner.push_back(p - u * h);
    }
    outer.insert(outer.end(), inner.rbegin(), inner.rend());
    return outer;
}

std::vector<Vec2> footprint(const BIMElement& element, const ZorvaDocument& doc) {
    return std::visit(
        [&](const auto& g) -> std::vector<Vec2> {
            using G = std::decay_t<decltype(g)>;
            if constexpr (std::is_same_v<G, WallGeom>) {
                auto outline = PlanRepresentation::wallOutline(element.id, doc);
                return outline.size() > 2 ? outline : wallRect(g);
            } else if constexpr (std::is_same_v<G, SlabGeom> || std::is_same_v<G, RoofGeom> ||
                                 std::is_same_v<G, SpaceGeom>) {
                return g.boundary;
            } else if constexpr (std::is_same_v<G, RailingGeom>) {
                return g.path;
            } else if constexpr (std::is_same_v<G, ColumnGeom>) {
                if (!g.round) return turnedRect(g.position, g.width, g.depth, g.rotation);
                const double r = g.width / 2;
                const int n = GeometryOps::segments(r, kTwoPi);
                std::vector<Vec2> out;
                for (int i = 0; i < n; ++i) out.push_back(g.position + Vec2::polar(r, kTwoPi * i / n));
                return out;
            } else if constexpr (std::is_same_v<G, BeamGeom>) {
                return bandAlong(g.start, g.end, g.width);
            } else if constexpr (std::is_same_v<G, CurtainWallGeom>) {
                return bandAlong(g.start, g.end, std::max(50.0, g.mullionSize));
            } else if constexpr (std::is_same_v<G, OpeningGeom>) {
                const auto at = openingPlacement(g, doc);
                if (!at) return {};
                const Vec2 u = at->along * (g.width / 2), n = at->along.perp() * at->halfThickness;
                return {at->center - u - n, at->center + u - n, at->center + u + n, at->center - u + n};
            } else if constexpr (std::is_same_v<G, StairGeom>) {
                // Compared before subtracting so that the lowest count cannot overflow.
                const double treads = g.riserCount > 1 ? static_cast<double>(g.riserCount - 1) : 0.0;
                const double run = std::max(treads * g.treadDepth, g.treadDepth);
                const Vec2 dir{std::cos(g.direction), std::sin(g.direction)};
                const Vec2 n = dir.perp() * (g.width / 2);
                return {g.start - n, g.start + dir * run - n, g.start + dir * run + n, g.start + n};
            } else if constexpr (std::is_same_v<G, ComponentGeom>) {
                if (g.path && g.path->size() >= 2) return g.worldPath();
                return turnedRect(g.position, g.size.x, g.size.y, g.rotation);
            } else {
                static_assert(std::is_same_v<G, GridLineGeom>);
                return {g.start, g.end};
            }
        },
        element.geometry.value);
}

double elementDistance(Vec2 point, const BIMElement& element, const ZorvaDocument& doc) {
    const double symbol = PlanRepresentation::distance(point, element, doc);
    std::vector<Vec2> outline = footprint(element, doc);
    if (outline.empty()) return symbol;
    if (isOpenOutline(element)) return std::min(symbol, GeometryOps::distance(point, outline));
    const auto kind = element.geometry.kind();
    const bool area = kind == BIMGeometry::Case::slab || kind == BIMGeometry::Case::roof || kind == BIMGeometry::Case::space;
    if (!area && outline.size() > 2 && GeometryOps::pointInPolygon(point, outline)) return 0;
    outline.push_back(outline.front());
    return std::min(symbol, GeometryOps::distance(point, outline));
}

std::optional<Vec2> axisMidpoint(const BIMElement& element, const ZorvaDocument& doc) {
    return std::visit(
        [&](const auto& g) -> std::optional<Vec2> {
            using G = std::decay_t<decltype(g)>;
            if constexpr (std::is_same_v<G, WallGeom>) {
                return (g.centerStart() + g.centerEnd()) * 0.5;
            } else if constexpr (std::is_same_v<G, BeamGeom> || std::is_same_v<G, CurtainWallGeom> ||
                                 std::is_same_v<G, GridLineGeom>) {
                return (g.start + g.end) * 0.5;
            } else if constexpr (std::is_same_v<G, OpeningGeom>) {
                const auto at = openingPlacement(g, doc);
                if (!at) return std::nullopt;
                return at->center;
            } else {
                return std::nullopt;
            }
        },
        element.geometry.value);
}

}  // namespace zorva::CommandHelpers
