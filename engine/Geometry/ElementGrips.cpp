// Grips of building elements: wall and beam ends, outline vertices and edges
// of slabs, roofs and rooms, a roof's slope grip, an opening's position along
// its host wall.
//
// The slope grip stands where the roof surface has risen one metre above the
// eave: dragging it across the eave's normal changes the pitch, atan(rise /
// run). An opening has one grip, its centre on the host wall's centre line,
// and slides along the wall without leaving it.

#include "engine/Geometry/Grips.h"

#include "engine/Geometry/GeometryOps.h"
#include "engine/Model/BIMElement.h"
#include "engine/Model/Document.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace zorva::ElementGrips {
namespace {

// A pitch at or below this many degrees is flat: no slope grip.
constexpr double kFlatPitch = 0.5;
constexpr double kMinPitch = 5;
constexpr double kMaxPitch = 75;

// One metre in drawing units: the rise the slope grip is placed for.
double metre(const ZorvaDocument& doc) { return 1000 / mm(doc.units); }

std::optional<WallGeom> hostWall(const OpeningGeom& opening, const ZorvaDocument& doc) {
    const auto host = doc.element(opening.hostWall);
    if (!host) return std::nullopt;
    if (const auto* wall = std::get_if<WallGeom>(&host->geometry.value)) return *wall;
    return std::nullopt;
}

std::vector<Vec2> outlineGrips(const std::vector<Vec2>& outline) {
    std::vector<Vec2> out = outline;
    const auto mids = edgeMidpoints(outline);
    out.insert(out.end(), mids.begin(), mids.end());
    return out;
}

// Start, end and their midpoint; any grip past the two ends moves both.
template <class T>
T movedEnds(T geometry, int grip, Vec2 d, Vec2 to) {
    if (grip == 0) {
        geometry.start = to;
    } else if (grip == 1) {
        geometry.end = to;
    } else {
        geometry.start += d;
        geometry.end += d;
    }
    return geometry;
}

OpeningGeom slid(OpeningGeom opening, Vec2 to, const ZorvaDocument& doc) {
    const auto wall = hostWall(opening, doc);
    if (!wall) return opening;
    const Vec2 u = wall->direction();
    const double t = (to - wall->centerStart()).dot(u);
    const double w = opening.width / 2;
    // Kept within the wall; a wall shorter than the opening holds it at w, so
    // it never starts before the wall does.
    const double offset = std::min(std::max(w, t), std::max(w, wall->length() - w));
    if (std::isfinite(offset)) opening.offset = offset;
    return opening;
}

}  // namespace

std::vector<Vec2> points(const BIMElement& element, const ZorvaDocument& doc) {
    return std::visit(
        [&](const auto& g) -> std::vector<Vec2> {
            using T = std::decay_t<decltype(g)>;
            if constexpr (std::is_same_v<T, WallGeom> || std::is_same_v<T, BeamGeom> ||
                          std::is_same_v<T, CurtainWallGeom> || std::is_same_v<T, GridLineGeom>) {
                return {g.start, g.end, (g.start + g.end) * 0.5};
            } else if constexpr (std::is_same_v<T, SlabGeom> || std::is_same_v<T, SpaceGeom>) {
                return outlineGrips(g.boundary);
            } else if constexpr (std::is_same_v<T, RoofGeom>) {
                auto out = outlineGrips(g.boundary);
                if (const auto slope = slopeGrip(g, metre(doc))) out.push_back(*slope);
                return out;
            } else if constexpr (std::is_same_v<T, ColumnGeom> || std::is_same_v<T, ComponentGeom>) {
                return {g.position};
            } else if constexpr (std::is_same_v<T, StairGeom>) {
                return {g.start};
            } else if constexpr (std::is_same_v<T, RailingGeom>) {
                return g.path;
            } else {
                static_assert(std::is_same_v<T, OpeningGeom>);
                const auto wall = hostWall(g, doc);
                if (!wall) return {};
                return {wall->centerStart() + wall->direction() * g.offset};
            }
        },
        element.geometry.value);
}

BIMGeometry moved(const BIMElement& element, int grip, Vec2 from, Vec2 to, const ZorvaDocument& doc) {
    // A target or origin that is no point would put NaN into the element.
    if (!std::isfinite(from.x) || !std::isfinite(from.y) || !std::isfinite(to.x) || !std::isfinite(to.y))
        return element.geometry;
    const Vec2 d = to - from;
    return std::visit(
        [&](auto g) -> BIMGeometry {
            using T = std::decay_t<decltype(g)>;
            if constexpr (std::is_same_v<T, WallGeom> || std::is_same_v<T, BeamGeom> ||
                          std::is_same_v<T, CurtainWallGeom> || std::is_same_v<T, GridLineGeom>) {
                // A grid line's bends stay where they are.
                return movedEnds(std::move(g), grip, d, to);
            } else if constexpr (std::is_same_v<T, SlabGeom> || std::is_same_v<T, SpaceGeom>) {
                g.boundary = moved(g.boundary, grip, from, to);
                return g;
            } else if constexpr (std::is_same_v<T, RoofGeom>) {
                const auto n = static_cast<std::int64_t>(g.boundary.size());
                if (grip == 2 * n)
                    g.pitch = pitch(g, to, metre(doc));
                else
                    g.boundary = moved(g.boundary, grip, from, to);
                return g;
            } else if constexpr (std::is_same_v<T, ColumnGeom> || std::is_same_v<T, ComponentGeom>) {
                g.position = to;
                return g;
            } else if constexpr (std::is_same_v<T, StairGeom>) {
                g.start = to;
                return g;
            } else if constexpr (std::is_same_v<T, RailingGeom>) {
                if (grip >= 0 && static_cast<std::size_t>(grip) < g.path.size()) g.path[static_cast<std::size_t>(grip)] = to;
                return g;
            } else {
                static_assert(std::is_same_v<T, OpeningGeom>);
                return slid(std::move(g), to, doc);
            }
        },
        element.geometry.value);
}

std::vector<Vec2> moved(const std::vector<Vec2>& outline, int grip, Vec2 from, Vec2 to) {
    const auto n = static_cast<std::int64_t>(outline.size());
    std::vector<Vec2> out = outline;
    if (grip >= 0 && grip < n) {
        out[static_cast<std::size_t>(grip)] = to;
    } else if (grip >= n && grip < 2 * n) {
        const auto i = static_cast<std::size_t>(grip - n);
        const Vec2 d = to - from;
        out[i] += d;
        out[(i + 1) % out.size()] += d;
    }
    return out;
}

std::vector<Vec2> edgeMidpoints(const std::vector<Vec2>& outline) {
    if (outline.size() < 2) return {};
    std::vector<Vec2> out;
    out.reserve(outline.size());
    for (std::size_t i = 0; i < outline.size(); ++i) out.push_back((outline[i] + outline[(i + 1) % outline.size()]) * 0.5);
    return out;
}

std::optional<std::pair<Vec2, Vec2>> eave(const RoofGeom& roof) {
    const auto& b = roof.boundary;
    if (b.size() < 3) return std::nullopt;
    const auto last = static_cast<std::int64_t>(b.size()) - 1;
    const auto e = static_cast<std::size_t>(roof.eaveEdge <= 0 ? 0 : std::min(roof.eaveEdge, last));
    const Vec2 a = b[e], c = b[(e + 1) % b.size()];
    const Vec2 dir = (c - a).normalized();
    if (dir == Vec2{}) return std::nullopt;
    // A counter-clockwise outline has its inside on the left of every edge.
    const Vec2 normal = GeometryOps::signedArea(b) >= 0 ? dir.perp() : -dir.perp();
    return std::pair{(a + c) * 0.5, normal};
}

std::optional<Vec2> slopeGrip(const RoofGeom& roof, double unit) {
    const auto edge = eave(roof);
    if (!edge || !(roof.pitch > kFlatPitch)) return std::nullopt;
    return edge->first + edge->second * (unit / std::tan(rad(roof.pitch)));
}

double pitch(const RoofGeom& roof, Vec2 target, double unit) {
    const auto edge = eave(roof);
    if (!edge) return roof.pitch;
    double run = (target - edge->first).dot(edge->second);
    // At or beyond the eave the roof is as steep as it may be.
    if (!(run > 1e-9)) run = 1e-9;
    return std::clamp(deg(std::atan(unit / run)), kMinPitch, kMaxPitch);
}

std::optional<Transform2D> quarterTurn(int count, Vec2 about) {
    // Exact quarter-turn matrices: cos and sin of multiples of π/2 would leave
    // 1e-16 residues in the zero entries.
    static constexpr double cosines[] = {1, 0, -1, 0};
    static constexpr double sines[] = {0, 1, 0, -1};
    const unsigned q = static_cast<unsigned>(count) & 3u;
    if (q == 0) return std::nullopt;
    Transform2D t{cosines[q], sines[q], -sines[q], cosines[q], 0, 0};
    const Vec2 shift = about - t.apply(about);
    t.tx = shift.x;
    t.ty = shift.y;
    return t;
}

}  // namespace zorva::ElementGrips
