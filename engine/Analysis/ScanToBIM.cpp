#include "engine/Analysis/ScanToBIM.h"

#include "engine/Geometry/PlaneFit.h"
#include "engine/IO/PointCloud.h"
#include "engine/Math/TextCase.h"

#include <algorithm>
#include <cmath>

namespace zorva {

namespace ScanToBIM {

namespace {

double hullCross(Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

}  // namespace

std::vector<Vec2> convexHull(const std::vector<Vec2>& points) {
    std::vector<Vec2> sorted;
    sorted.reserve(points.size());
    for (Vec2 p : points)
        if (std::isfinite(p.x) && std::isfinite(p.y)) sorted.push_back(p);
    std::stable_sort(sorted.begin(), sorted.end(), [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    if (sorted.size() < 3) return sorted;
    auto chain = [&](auto begin, auto end) {
        std::vector<Vec2> out;
        for (auto it = begin; it != end; ++it) {
            while (out.size() >= 2 && hullCross(out[out.size() - 2], out.back(), *it) <= 0) out.pop_back();
            out.push_back(*it);
        }
        out.pop_back();
        return out;
    };
    std::vector<Vec2> hull = chain(sorted.begin(), sorted.end());
    const std::vector<Vec2> upper = chain(sorted.rbegin(), sorted.rend());
    hull.insert(hull.end(), upper.begin(), upper.end());
    return hull;
}

Result fit(const std::vector<Vec3>& points, double tolerance, std::int64_t minInliers, double wallThickness) {
    Result result;
    const auto planes = PlaneFit::detect(points, tolerance, minInliers, 20, 400, 42);
    result.planes = static_cast<std::int64_t>(planes.size());
    const double minSize = 4 * tolerance, minArea = 100 * tolerance * tolerance;
    for (const auto& [plane, inliers] : planes) {
        const Vec3 c = plane.centroid;
        if (plane.isVertical()) {
            const double length = std::hypot(plane.normal.y, plane.normal.x);
            const Vec2 dir = length < 1e-9 ? Vec2() : Vec2(-plane.normal.y / length, plane.normal.x / length);
            double tmin = kInfinity, tmax = -kInfinity, zmin = kInfinity, zmax = -kInfinity;
            for (std::int64_t i : inliers) {
                const Vec3& p = points[static_cast<std::size_t>(i)];
                const double t = (p.x - c.x) * dir.x + (p.y - c.y) * dir.y;
                tmin = std::min(tmin, t);
                tmax = std::max(tmax, t);
                zmin = std::min(zmin, p.z);
                zmax = std::max(zmax, p.z);
            }
            if (!(tmax - tmin > minSize) || !(zmax - zmin > minSize)) continue;
            WallGeom wall;
            wall.start = Vec2(c.x + dir.x * tmin, c.y + dir.y * tmin);
            wall.end = Vec2(c.x + dir.x * tmax, c.y + dir.y * tmax);
            wall.thickness = wallThickness;
            wall.height = zmax - zmin;
            wall.baseOffset = zmin;
            result.walls.push_back(std::move(wall));
        } else if (plane.isHorizontal()) {
            std::vector<Vec2> plan;
            plan.reserve(inliers.size());
            for (std::int64_t i : inliers) plan.emplace_back(points[static_cast<std::size_t>(i)].x, points[static_cast<std::size_t>(i)].y);
            std::vector<Vec2> outline = convexHull(plan);
            if (outline.size() < 3) continue;
            double twice = 0;
            for (std::size_t i = 0; i < outline.size(); ++i) {
                const Vec2 a = outline[i], b = outline[(i + 1) % outline.size()];
                twice += a.x * b.y - a.y * b.x;
            }
            if (!(std::abs(twice) / 2 > minArea)) continue;
            result.slabs.push_back(Slab{std::move(outline), c.z});
        }
    }
    return result;
}

CloudPoints cloudPoints(const ZorvaDocument& doc, const std::optional<std::string>& layer) {
    CloudPoints out;
    for (const Entity& e : doc.entities) {
        const Vec2* p = e.geometry.as<Vec2>();
        if (!p || (layer && !TextCase::equalIgnoringCase(e.layer, *layer))) continue;
        double z = 0;
        if (auto it = e.props.find("z"); it != e.props.end()) z = PointCloud::readNumber(it->second).value_or(0);
        out.points.emplace_back(p->x, p->y, z);
        out.ids.push_back(e.id);
    }
    return out;
}

}  // namespace ScanToBIM

namespace PointCloudCommands {

std::vector<CloudEntry> cloud(const ZorvaDocument& doc) {
    std::vector<CloudEntry> out;
    std::int64_t index = 0;
    for (const Entity& e : doc.entities) {
        const Vec2* p = e.geometry.as<Vec2>();
        if (p) {
            if (auto it = e.props.find("z"); it != e.props.end())
                if (auto z = PointCloud::readNumber(it->second)) out.push_back(CloudEntry{index, Vec3(p->x, p->y, *z)});
        }
        ++index;
    }
    return out;
}

}  // namespace PointCloudCommands
}  // namespace zorva
