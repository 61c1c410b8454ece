#include "engine/Commands/ElementTransform.h"

#include "engine/Geometry/GeometryOps.h"
#include "engine/Model/Document.h"
#include "engine/Render/PlanRepresentation.h"

#include <algorithm>
#include <cmath>

namespace zorva::CommandHelpers {

namespace {

struct Mapper {
    const Transform2D& t;
    bool mirrors;

    Vec2 point(Vec2 p) const { return t.apply(p); }

    // Points in order, never reversed (open runs such as railing paths).
    std::vector<Vec2> run(const std::vector<Vec2>& points) const {
        std::vector<Vec2> out;
        out.reserve(points.size());
        for (Vec2 p : points) out.push_back(t.apply(p));
        return out;
    }

    // A closed outline; reversed under a mirror so its winding is kept.
    std::vector<Vec2> loop(const std::vector<Vec2>& points) const {
        auto out = run(points);
        if (mirrors) std::reverse(out.begin(), out.end());
        return out;
    }

    // The direction at `angle` after the linear part, as an angle.
    double angle(double a) const {
        double c = std::cos(a), s = std::sin(a);
        return std::atan2(t.b * c + t.d * s, t.a * c + t.c * s);
    }
};

}  // namespace

BIMGeometry transform(const BIMGeometry& geometry, const Transform2D& t) {
    const Mapper m{t, t.isMirroring()};
    BIMGeometry out = geometry;
    std::visit(
        [&](auto& g) {
            using G = std::decay_t<decltype(g)>;
            if constexpr (std::is_same_v<G, WallGeom>) {
                g.start = m.point(g.start);
                g.end = m.point(g.end);
                if (m.mirrors) {
                    g.bulge = -g.bulge;
                    if (g.justification == WallJustification::left) g.justification = WallJustification::right;
                    else if (g.justification == WallJustification::right) g.justification = WallJustification::left;
                }
            } else if constexpr (std::is_same_v<G, SlabGeom>) {
                g.boundary = m.loop(g.boundary);
                for (auto& hole : g.holes) hole = m.loop(hole);
            } else if constexpr (std::is_same_v<G, ColumnGeom>) {
                g.position = m.point(g.position);
                g.rotation = m.angle(g.rotation);
            } else if constexpr (std::is_same_v<G, BeamGeom> || std::is_same_v<G, CurtainWallGeom> ||
                                 std::is_same_v<G, GridLineGeom>) {
                g.start = m.point(g.start);
                g.end = m.point(g.end);
            } else if constexpr (std::is_same_v<G, OpeningGeom>) {
                // The opening follows its host wall through hostWall and offset.
                if (m.mirrors) g.flipHand = !g.flipHand;
            } else if constexpr (std::is_same_v<G, RoofGeom>) {
                g.boundary = m.loop(g.boundary);
                auto n = static_cast<std::int64_t>(g.boundary.size());
                if (m.mirrors && n >= 2) {
                    // Edge i runs from vertex i to i + 1; after reversal the
                    // same edge is number 2n - 2 - i, reduced modulo n.
                    std::int64_t e = ((g.eaveEdge % n) + n) % n;
                    g.eaveEdge = (2 * n - 2 - e) % n;
                }
            } else if constexpr (std::is_same_v<G, StairGeom>) {
                g.start = m.point(g.start);
                g.direction = m.angle(g.direction);
            } else if constexpr (std::is_same_v<G, RailingGeom>) {
                g.path = m.run(g.path);
            } else if constexpr (std::is_same_v<G, SpaceGeom>) {
                g.boundary = m.loop(g.boundary);
            } else if constexpr (std::is_same_v<G, ComponentGeom>) {
                std::vector<Vec2> world = g.worldPath();
                g.position = m.point(g.position);
                g.rotation = m.angle(g.rotation);
                if (g.path) {
                    const double c = std::cos(g.rotation), s = std::sin(g.rotation);
                    std::vector<Vec2> local;
                    local.reserve(world.size());
                    for (Vec2 p : world) {
                        Vec2 d = m.point(p) - g.position;
                        local.emplace_back(c * d.x + s * d.y, -s * d.x + c * d.y);
                    }
                    g.path = std::move(local);
                }
            }
        },
        out.value);
    return out;
}

}  // namespace zorva::CommandHelpers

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

struct Placement {
    Vec2 center;  // on the host's centre line
    Vec2 along;   // unit direction of the host
    double halfThickness = 0;
};

// Where an opening sits on its host wall; a curved host counts as its chord.
std::optional<Placement> placement(const OpeningGeom& opening, const ZorvaDocument& doc) {
    const auto host = doc.element(opening.hostWall);
    if (!host) return std::nullopt;
    const auto* wall = std::get_if<WallGeom>(&host->geometry.value);
    if (!wall) return std::nullopt;
    const Vec2 u = (wall->end - wall->start).normalized();
    return Placement{wall->centerStart() + u * opening.offset, u, wall->thickness / 2};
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
                const auto at = placement(g, doc);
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
                const auto at = placement(g, doc);
                if (!at) return std::nullopt;
                return at->center;
            } else {
                return std::nullopt;
            }
        },
        element.geometry.value);
}

}  // namespace zorva::CommandHelpers
