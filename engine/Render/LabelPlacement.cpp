#include "engine/Render/LabelPlacement.h"

#include "engine/Geometry/GeometryOps.h"

#include <algorithm>
#include <cmath>

namespace zorva::LabelPlacement {

namespace {

constexpr int kMostPoleCells = 20000;

struct PoleCell {
    Vec2 c;
    double h = 0;
    double d = 0;
    double max = 0;
};

PoleCell poleCell(Vec2 c, double h, const std::vector<Vec2>& outline, const std::vector<std::vector<Vec2>>& obstacles) {
    const double d = clearance(c, outline, obstacles);
    return {c, h, d, d + h * std::sqrt(2.0)};
}

// Even-odd crossings of a ray towards +x; the closing edge included.
bool insideByCrossings(Vec2 p, const std::vector<Vec2>& polygon) {
    bool inside = false;
    const std::size_t n = polygon.size();
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const Vec2 a = polygon[i], b = polygon[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside;
}

double distanceToClosed(Vec2 p, const std::vector<Vec2>& polygon) {
    double best = kInfinity;
    const std::size_t n = polygon.size();
    for (std::size_t i = 0; i < n; ++i) best = std::min(best, GeometryOps::distance(p, polygon[i], polygon[(i + 1) % n]));
    return best;
}

bool nearlySamePoint(Vec2 a, Vec2 b) { return std::fabs(a.x - b.x) <= 1e-9 && std::fabs(a.y - b.y) <= 1e-9; }

}  // namespace

double signedDistance(Vec2 p, const std::vector<Vec2>& polygon) {
    if (polygon.size() < 2) return -kInfinity;
    const double d = distanceToClosed(p, polygon);
    return insideByCrossings(p, polygon) ? d : -d;
}

double clearance(Vec2 p, const std::vector<Vec2>& outline, const std::vector<std::vector<Vec2>>& obstacles) {
    double d = signedDistance(p, outline);
    for (const auto& obstacle : obstacles) {
        if (obstacle.size() < 3) continue;
        const double o = distanceToClosed(p, obstacle);
        d = std::min(d, insideByCrossings(p, obstacle) ? -o : o);
    }
    return d;
}

Pole pole(const std::vector<Vec2>& outline, const std::vector<std::vector<Vec2>>& obstacles,
          std::optional<double> precision) {
    std::vector<Vec2> pts;
    for (Vec2 p : outline)
        if (pts.empty() || !nearlySamePoint(p, pts.back())) pts.push_back(p);
    if (pts.size() > 1 && nearlySamePoint(pts.back(), pts.front())) pts.pop_back();
    if (pts.size() < 3) return {pts.empty() ? Vec2{0, 0} : pts.front(), 0};

    const BBox2 box(pts);
    const double s = std::min(box.width(), box.height());
    if (!(s > 0)) return {box.center(), 0};
    const double p = precision.value_or(std::max(1e-9, s / 200));

    std::vector<PoleCell> cells;
    for (double x = box.min.x; x < box.max.x && cells.size() < std::size_t(kMostPoleCells); x += s)
        for (double y = box.min.y; y < box.max.y && cells.size() < std::size_t(kMostPoleCells); y += s)
            cells.push_back(poleCell({x + s / 2, y + s / 2}, s / 2, pts, obstacles));

    PoleCell best = poleCell(GeometryOps::centroid(pts), 0, pts, obstacles);
    const PoleCell centre = poleCell(box.center(), 0, pts, obstacles);
    if (centre.d > best.d) best = centre;

    for (int taken = 0; taken < kMostPoleCells && !cells.empty(); ++taken) {
        std::size_t top = 0;
        for (std::size_t i = 1; i < cells.size(); ++i)
            if (cells[i].max > cells[top].max) top = i;
        std::swap(cells[top], cells.back());
        const PoleCell cell = cells.back();
        cells.pop_back();
        if (cell.d > best.d) best = cell;
        if (cell.max - best.d <= p) continue;
        const double h = cell.h / 2;
        for (Vec2 off : {Vec2{-h, -h}, Vec2{-h, h}, Vec2{h, -h}, Vec2{h, h}})
            cells.push_back(poleCell(cell.c + off, h, pts, obstacles));
    }
    return {best.c, best.d > 0 ? best.d : 0};
}

double fittedTextHeight(const std::vector<int>& lines, double lineSpacing, double radius, double maxHeight,
                        double minHeight) {
    const double n = double(std::max<std::size_t>(lines.size(), 1));
    const int m = lines.empty() ? 0 : *std::max_element(lines.begin(), lines.end());
    const double byRows = 1.6 * radius / (lineSpacing * (n - 1) + 1);
    const double byWidth = 1.8 * radius / (m < 2 ? 0.62 : 0.62 * m);
    const double h = std::min({byRows, byWidth, maxHeight});
    return h < minHeight ? minHeight : h;
}

}  // namespace zorva::LabelPlacement
