#include "engine/Drafting/SelectionGeometry.h"

#include "engine/Drafting/ElementOutlines.h"
#include "engine/Drafting/PickFilter.h"
#include "engine/Geometry/GeometryOps.h"
#include "engine/Geometry/Snap.h"
#include "engine/Math/TextCase.h"
#include "engine/Model/Document.h"
#include "engine/Model/ModelSets.h"

#include <algorithm>
#include <cmath>

namespace zorva::SelectionGeometry {

namespace {

// Even-odd ray test along +x.
bool inside(Vec2 p, const std::vector<Vec2>& polygon) {
    bool in = false;
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const Vec2 a = polygon[i], b = polygon[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y)) in = !in;
    }
    return in;
}

bool closedRun(const std::vector<Vec2>& run) {
    return run.size() >= 3 && std::fabs(run.front().x - run.back().x) <= 1e-9 &&
           std::fabs(run.front().y - run.back().y) <= 1e-9;
}

}  // namespace

bool segmentsCross(const std::vector<Vec2>& a, const std::vector<Vec2>& b, bool closedB) {
    if (a.size() < 2 || b.size() < 2) return false;
    const std::size_t bSegments = closedB ? b.size() : b.size() - 1;
    for (std::size_t i = 0; i + 1 < a.size(); ++i) {
        const Vec2 p = a[i], r = a[i + 1] - a[i];
        for (std::size_t k = 0; k < bSegments; ++k) {
            const Vec2 q = b[k], s = b[(k + 1) % b.size()] - b[k];
            const double d = r.cross(s);
            if (std::fabs(d) < 1e-12) continue;  // parallel, collinear or zero length
            const Vec2 w = q - p;
            const double t = w.cross(s) / d, u = w.cross(r) / d;
            if (t >= -1e-9 && t <= 1.000000001 && u >= -1e-9 && u <= 1.000000001) return true;
        }
    }
    return false;
}

bool hits(const std::vector<std::vector<Vec2>>& outline, const std::vector<Vec2>& polygon, Mode mode) {
    std::vector<Vec2> points;
    for (const auto& run : outline) points.insert(points.end(), run.begin(), run.end());
    if (points.empty()) return false;
    switch (mode) {
    case Mode::windowPolygon:
        if (polygon.size() < 3) return false;
        for (Vec2 p : points)
            if (!inside(p, polygon)) return false;
        for (const auto& run : outline)
            if (segmentsCross(run, polygon, true)) return false;
        return true;
    case Mode::crossingPolygon:
        if (polygon.size() < 3) return false;
        for (Vec2 p : points)
            if (inside(p, polygon)) return true;
        for (const auto& run : outline)
            if (segmentsCross(run, polygon, true)) return true;
        for (const auto& run : outline)
            if (closedRun(run) && inside(polygon.front(), run)) return true;
        return false;
    case Mode::fence:
        if (polygon.size() < 2) return false;
        for (const auto& run : outline)
            if (segmentsCross(run, polygon, false)) return true;
        return false;
    }
    return false;
}

namespace {

bool entityHit(const Entity& entity, const ZorvaDocument& doc, const std::vector<Vec2>& polygon, Mode mode) {
    std::vector<std::vector<Vec2>> outline = GeometryOps::tessellate(entity.geometry, &doc, 0);
    const bool anySegment = std::any_of(outline.begin(), outline.end(), [](const auto& r) { return r.size() >= 2; });
    // A point entity becomes a zero-length segment.
    if (!outline.empty() && !anySegment && !outline.front().empty())
        outline = {{outline.front().front(), outline.front().front()}};
    return hits(outline, polygon, mode);
}

void addElements(const ZorvaDocument& doc, const PickFilter& filter, const std::vector<Vec2>& polygon, Mode mode,
                 std::int64_t level, std::vector<std::int64_t>& ids) {
    for (const BIMElement& element : doc.elements) {
        if (!filter.pickable(element) || element.level != level) continue;
        std::vector<Vec2> run = CommandHelpers::footprint(element, doc);
        if (run.size() < 2) continue;
        run.push_back(run.front());
        if (hits({run}, polygon, mode)) ids.push_back(element.id);
    }
}

// The box an outline must meet to be taken. Every mode needs a point of the
// outline inside the polygon or a crossing of the two, and the crossing test
// accepts a miss of 1e-9 of a segment's length at either end, so the box is
// widened by a part per million of the polygon's size: a crossing found only
// through that allowance on an outline segment more than a thousand times the
// polygon's size is rounding noise the box may drop.
BBox2 searchBox(const std::vector<Vec2>& polygon) {
    const BBox2 box(polygon);
    const double size = std::max({box.width(), box.height(), std::fabs(box.min.x), std::fabs(box.min.y),
                                  std::fabs(box.max.x), std::fabs(box.max.y), 1.0});
    return box.expanded(1e-6 * size);
}

bool allPointsFinite(const std::vector<Vec2>& points) {
    return std::all_of(points.begin(), points.end(),
                       [](Vec2 p) { return p.isFinite(); });
}

}  // namespace

std::vector<std::int64_t> select(const ZorvaDocument& doc, const std::vector<Vec2>& polygon, Mode mode,
                                 std::int64_t level) {
    // A polygon with a non-finite corner has no box to search by.
    if (polygon.empty() || !allPointsFinite(polygon)) return selectByScan(doc, polygon, mode, level);
    std::vector<std::size_t> candidates;
    if (mode == Mode::fence) {
        // A long diagonal fence has a box as big as the drawing. A fenced
        // outline meets the box of one of the fence's segments, so the search
        // goes by segment, and each segment by sixteenths: their boxes cover
        // the segment and hold a sixteenth of its box's length.
        constexpr int pieces = 16;
        for (std::size_t k = 0; k + 1 < polygon.size(); ++k) {
            const Vec2 a = polygon[k], step = (polygon[k + 1] - a) * (1.0 / pieces);
            for (int j = 0; j < pieces; ++j) {
                const Vec2 from = a + step * double(j);
                const Vec2 to = j + 1 == pieces ? polygon[k + 1] : a + step * double(j + 1);
                const std::vector<std::size_t> near = Snap::candidatesInBox(doc, searchBox({from, to}));
                candidates.insert(candidates.end(), near.begin(), near.end());
            }
        }
        std::sort(candidates.begin(), candidates.end());
        candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    } else {
        candidates = Snap::candidatesInBox(doc, searchBox(polygon));
    }
    const PickFilter filter(doc);
    std::vector<std::int64_t> ids;
    for (std::size_t i : candidates) {
        const Entity& entity = doc.entities[i];
        if (filter.pickable(entity) && entityHit(entity, doc, polygon, mode)) ids.push_back(entity.id);
    }
    addElements(doc, filter, polygon, mode, level, ids);
    return ids;
}

std::vector<std::int64_t> selectByScan(const ZorvaDocument& doc, const std::vector<Vec2>& polygon, Mode mode,
                                       std::int64_t level) {
    const PickFilter filter(doc);
    std::vector<std::int64_t> ids;
    for (const Entity& entity : doc.entities)
        if (filter.pickable(entity) && entityHit(entity, doc, polygon, mode)) ids.push_back(entity.id);
    addElements(doc, filter, polygon, mode, level, ids);
    return ids;
}

std::optional<Mode> lassoMode(const std::vector<Vec2>& points) {
    if (points.size() < 3) return std::nullopt;
    double area = 0;
    for (std::size_t i = 0; i < points.size(); ++i) area += points[i].cross(points[(i + 1) % points.size()]);
    area *= 0.5;
    if (std::fabs(area) <= 1e-12) return std::nullopt;
    return area > 0 ? Mode::crossingPolygon : Mode::windowPolygon;
}

}  // namespace zorva::SelectionGeometry
