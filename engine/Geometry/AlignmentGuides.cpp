// Alignment guides. Every candidate is an infinite line (a kind, an origin,
// a unit direction): the frame's axes through the base, the reference
// direction and its normal through the base, and the frame's axes through
// each given point. The cursor's foot on each line within the tolerance is a
// candidate answer; the nearest wins, unless it and a later, non-parallel one
// cross close enough to the cursor, in which case the crossing wins.
//
// Example: base (0,0), a point (100,100), cursor (101,2), tolerance 5. The
// vertical through (100,100) passes 1 away, the X axis through the base 2
// away; they cross at (100,0), 2.2 from the cursor, inside 7.5: the answer is
// (100,0) with both guides.

#include "engine/Geometry/AlignmentGuides.h"

#include <algorithm>
#include <cmath>

namespace zorva::AlignmentGuides {
namespace {

// Unit vectors, coincidence and parallelism.
constexpr double kEps = 1e-9;
// How far a crossing may lie from the cursor, in tolerances.
constexpr double kCrossingReach = 1.5;

struct Line {
    Kind kind;
    Vec2 origin;
    Vec2 direction;  // unit
    Vec2 foot;       // the cursor projected onto the line
    double distance = 0;  // from the cursor to the foot
};

std::vector<Line> candidates(std::optional<Vec2> base, double ucsAngle, std::optional<Vec2> reference,
                             const std::vector<Vec2>& points) {
    const Vec2 x{std::cos(ucsAngle), std::sin(ucsAngle)};
    const Vec2 y{-std::sin(ucsAngle), std::cos(ucsAngle)};
    std::vector<Line> lines;
    if (base) {
        lines.push_back({Kind::onAxisX, *base, x, {}, 0});
        lines.push_back({Kind::onAxisY, *base, y, {}, 0});
        if (reference) {
            const Vec2 d = reference->normalized();
            // A reference along either frame axis would repeat an axis guide.
            const bool alongX = !(std::fabs(x.cross(d)) > kEps), alongY = !(std::fabs(x.dot(d)) > kEps);
            if (d != Vec2{} && !alongX && !alongY) {
                lines.push_back({Kind::parallel, *base, d, {}, 0});
                lines.push_back({Kind::perpendicular, *base, d.perp(), {}, 0});
            }
        }
    }
    for (const Vec2& p : points) {
        if (base && base->isClose(p, kEps)) continue;
        lines.push_back({Kind::fromPoint, p, x, {}, 0});
        lines.push_back({Kind::fromPoint, p, y, {}, 0});
    }
    return lines;
}

}  // namespace

void hashAppend(Hasher& h, const Guide& v) {
    zorva::hashAppend(h, v.kind);
    zorva::hashAppend(h, v.from);
    zorva::hashAppend(h, v.to);
}

std::optional<Result> infer(Vec2 cursor, std::optional<Vec2> base, double ucsAngle, std::optional<Vec2> reference,
                            const std::vector<Vec2>& points, double tolerance) {
    std::vector<Line> kept;
    for (Line line : candidates(base, ucsAngle, reference, points)) {
        line.foot = line.origin + line.direction * (cursor - line.origin).dot(line.direction);
        line.distance = cursor.distance(line.foot);
        if (line.distance <= tolerance) kept.push_back(line);
    }
    if (kept.empty()) return std::nullopt;
    std::stable_sort(kept.begin(), kept.end(), [](const Line& a, const Line& b) { return a.distance < b.distance; });

    const Line& best = kept.front();
    for (auto it = kept.begin() + 1; it != kept.end(); ++it) {
        const double denominator = best.direction.cross(it->direction);
        if (!(std::fabs(denominator) > kEps)) continue;
        const double t = (it->origin - best.origin).cross(it->direction) / denominator;
        const Vec2 crossing = best.origin + best.direction * t;
        if (!(cursor.distance(crossing) <= kCrossingReach * tolerance)) continue;
        return Result{crossing, {{best.kind, best.origin, crossing}, {it->kind, it->origin, crossing}}};
    }
    return Result{best.foot, {{best.kind, best.origin, best.foot}}};
}

}  // namespace zorva::AlignmentGuides
