#include "engine/Render/ViewGraphics.h"

#include "engine/Math/TextValues.h"
#include "engine/Model/Document.h"
#include "engine/Model/Styles.h"
#include "engine/Render/DrawListBuilder.h"

#include <algorithm>
#include <cmath>

namespace zorva::ViewGraphics {

namespace {

constexpr double kCellsAlongLongerSide = 96;
// Cell indices beyond this are outside any grid the occluder builds.
constexpr double kLargestCellIndex = 1 << 30;

double cross2(Vec2 u, Vec2 v) { return u.x * v.y - u.y * v.x; }

bool finitePoint(Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Column and row of a position, truncated toward zero; none off any grid.
std::optional<std::pair<std::int64_t, std::int64_t>> occluderCell(const Occluder& o, Vec2 p) {
    const double col = std::trunc((p.x - o.origin.x) / o.cell), row = std::trunc((p.y - o.origin.y) / o.cell);
    if (!(std::abs(col) < kLargestCellIndex) || !(std::abs(row) < kLargestCellIndex)) return std::nullopt;
    return std::pair{static_cast<std::int64_t>(col), static_cast<std::int64_t>(row)};
}

Entity levelDimension(double x0, double xLine, double from, double to, const std::string& style) {
    DimensionGeom d;
    d.kind = DimKind::linear;
    d.rotation = 1.5707963267948966;
    d.points = {{x0, from}, {x0, to}, {xLine, (from + to) / 2}};
    d.style = style;
    Entity e;
    e.layer = "A-ANNO-DIMS";
    e.color = ColorRef::rgb(40, 90, 190);
    e.geometry = Geometry(std::move(d));
    return e;
}

}  // namespace

Settings settings(const ZorvaDocument& doc) {
    Settings s;
    s.lineWeights = doc.variable("ELEVLW") != "0";
    s.hiddenLines = doc.variable("ELEVHIDDEN") == "1";
    s.depthCue = doc.variable("DEPTHCUE") == "1";
    if (auto clip = TextValues::number(doc.variable("ELEVFARCLIP")); clip && *clip > 0) s.farClip = clip;
    s.dimensions = doc.variable("ELEVDIMS") == "1";
    const double m = mm(doc.units);
    s.hiddenDash = {150 / m, -75 / m};
    return s;
}

RGBA cue(RGBA c, double fraction) {
    const double t = fraction <= 0 ? 0 : std::min(fraction, 1.0) * 0.75;
    return RGBA(c.r + (1 - c.r) * t, c.g + (1 - c.g) * t, c.b + (1 - c.b) * t, c.a);
}

double lineweight(double f, bool cut) {
    if (cut) return f < 0.2 ? 0.35 : f < 0.55 ? 0.25 : 0.13;
    return f < 0.15 ? 0.35 : f < 0.5 ? 0.25 : 0.18;
}

Occluder Occluder::make(const std::vector<std::pair<std::vector<Vec2>, double>>& prims) {
    Occluder o;
    BBox2 box;
    for (const auto& [polygon, depth] : prims) {
        if (polygon.size() < 3 || !std::isfinite(depth) || !std::all_of(polygon.begin(), polygon.end(), finitePoint)) continue;
        for (std::size_t k = 1; k + 1 < polygon.size(); ++k) o.tris.push_back({polygon[0], polygon[k], polygon[k + 1], depth});
        for (Vec2 p : polygon) box.add(p);
    }
    if (box.isEmpty()) return o;
    const double width = box.max.x - box.min.x, height = box.max.y - box.min.y;
    o.cell = std::max(std::max(width, height) / kCellsAlongLongerSide, 1e-9);
    o.origin = box.min;
    // Finite points whose spread overflows a double leave the grid unusable.
    const auto cols = std::trunc(width / o.cell) + 2;
    if (!(cols < kLargestCellIndex)) {
        o.tris.clear();
        o.cell = 1;
        o.origin = {};
        return o;
    }
    o.cols = static_cast<std::int64_t>(cols);
    for (std::size_t i = 0; i < o.tris.size(); ++i) {
        const auto& t = o.tris[i];
        const BBox2 tb(std::vector<Vec2>{t.a, t.b, t.c});
        const auto lo = occluderCell(o, tb.min), hi = occluderCell(o, tb.max);
        if (!lo || !hi) continue;
        for (auto c = lo->first; c <= std::max(lo->first, hi->first); ++c)
            for (auto r = lo->second; r <= std::max(lo->second, hi->second); ++r)
                o.grid[r * o.cols + c].push_back(static_cast<std::int32_t>(i));
    }
    return o;
}

bool Occluder::isHidden(Vec2 p, double depth, double tolerance) const {
    if (!finitePoint(p) || tris.empty()) return false;
    const auto at = occluderCell(*this, p);
    if (!at) return false;
    const auto bucket = grid.find(at->second * cols + at->first);
    if (bucket == grid.end()) return false;
    const double eps = tolerance * 0.001;
    for (const auto i : bucket->second) {
        const Tri& t = tris[static_cast<std::size_t>(i)];
        if (!(t.depth < depth - tolerance)) continue;
        const double e1 = cross2(t.b - t.a, p - t.a), e2 = cross2(t.c - t.b, p - t.b), e3 = cross2(t.a - t.c, p - t.c);
        if ((e1 > eps && e2 > eps && e3 > eps) || (e1 < -eps && e2 < -eps && e3 < -eps)) return true;
    }
    return false;
}

std::vector<DrawEntry> elevationDimensions(const ZorvaDocument& doc, const BBox2& box) {
    std::string style = doc.currentDimStyle;
    for (const auto& s : doc.dimStyles)
        if (s.name.starts_with("Architectural")) {
            style = s.name;
            break;
        }
    std::vector<double> heights;
    double lowest = kInfinity;
    for (const auto& l : doc.levels) {
        if (l.elevation >= box.min.y - 1e-6 && l.elevation <= box.max.y + 1e-6) heights.push_back(l.elevation);
        lowest = std::min(lowest, l.elevation);
    }
    heights.push_back(box.max.y);
    heights.push_back(doc.levels.empty() ? box.min.y : std::max(box.min.y, lowest));
    std::sort(heights.begin(), heights.end());
    std::vector<double> v;
    for (double h : heights)
        if (std::isfinite(h) && (v.empty() || h > v.back() + 1e-6)) v.push_back(h);
    if (v.size() < 2) return {};
    const double k = 1 / mm(doc.units);
    const double x0 = box.min.x, xc = x0 - 1500 * k;
    std::vector<Entity> dims;
    for (std::size_t i = 0; i + 1 < v.size(); ++i) dims.push_back(levelDimension(x0, xc, v[i], v[i + 1], style));
    if (v.size() >= 3) dims.push_back(levelDimension(x0, xc - 700 * k, v.front(), v.back(), style));
    std::vector<DrawEntry> out;
    for (const auto& e : dims) out.emplace_back(std::nullopt, DrawListBuilder::items(e, doc, DrawOptions{}));
    return out;
}

}  // namespace zorva::ViewGraphics
