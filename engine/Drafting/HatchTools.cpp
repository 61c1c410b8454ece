#include "engine/Drafting/HatchTools.h"

#include "engine/Geometry/CommandGeometry.h"
#include "engine/Drafting/AssociativeHatch.h"
#include "engine/Geometry/GeometryOps.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace zorva::HatchTools {

namespace {

double separatedArea(const std::vector<Vec2>& points) {
    return points.size() < 3 ? 0 : std::fabs(GeometryOps::signedArea(points));
}

}  // namespace

std::vector<PolylineGeom> boundaryPolylines(const HatchGeom& hatch) {
    std::vector<PolylineGeom> out;
    for (const auto& loop : hatch.loops) {
        if (loop.size() <= 1) continue;
        PolylineGeom p;
        p.vertices = loop;
        p.closed = true;
        p.width = 0;
        out.push_back(std::move(p));
    }
    return out;
}

std::vector<HatchGeom> separate(const HatchGeom& hatch) {
    if (hatch.loops.size() <= 1) return {hatch};
    const std::size_t n = hatch.loops.size();
    std::vector<std::vector<Vec2>> points(n);
    std::vector<double> areas(n);
    for (std::size_t i = 0; i < n; ++i) {
        points[i] = AssociativeHatch::pointLoop(hatch.loops[i]);
        areas[i] = separatedArea(points[i]);
    }
    std::vector<std::optional<std::size_t>> parent(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (points[i].empty()) continue;
        for (std::size_t j = 0; j < n; ++j) {
            if (j == i || !(areas[j] > areas[i]) || points[j].size() <= 2) continue;
            if (!GeometryOps::pointInPolygon(points[i].front(), points[j])) continue;
            if (!parent[i] || areas[j] < areas[*parent[i]]) parent[i] = j;
        }
    }
    std::vector<HatchGeom> out;
    for (std::size_t i = 0; i < n; ++i) {
        int ancestors = 0;
        for (auto p = parent[i]; p && ancestors < 63; p = parent[*p]) ++ancestors;
        if (ancestors % 2 != 0) continue;  // an island
        HatchGeom piece = hatch;
        piece.loops = {hatch.loops[i]};
        for (std::size_t j = 0; j < n; ++j)
            if (parent[j] == i) piece.loops.push_back(hatch.loops[j]);
        out.push_back(std::move(piece));
    }
    std::stable_sort(out.begin(), out.end(), [](const HatchGeom& a, const HatchGeom& b) {
        return std::fabs(GeometryOps::signedArea(CommandHelpers::loopPoints(a.loops.front()))) >
               std::fabs(GeometryOps::signedArea(CommandHelpers::loopPoints(b.loops.front())));
    });
    return out;
}

}  // namespace zorva::HatchTools
