#include "engine/Model/ElementTransform.h"

#include <algorithm>
#include <cmath>

namespace zorva::CommandHelpers {

namespace {

struct ElementMapper {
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
    const ElementMapper m{t, t.isMirroring()};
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
