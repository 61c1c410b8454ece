#include "engine/Model/GridLineRecords.h"

#include "engine/Math/JsonCoding.h"
#include "engine/Math/TextCase.h"
#include "engine/Model/CurveRecords.h"

#include <algorithm>
#include <cmath>

namespace zorva {

std::optional<GridLineGeom> GridLineGeom::through(const std::vector<Vec2>& points, std::string label) {
    if (points.size() < 2 || points.front().distance(points.back()) <= 1e-9) return std::nullopt;
    GridLineGeom line;
    line.start = points.front();
    line.end = points.back();
    line.label = std::move(label);
    const double length = line.start.distance(line.end);
    const Vec2 d = (line.end - line.start) / length;
    // The inverse of vertices(): project each inner point on the chord and its
    // left normal, in units of the chord's length.
    for (std::size_t i = 1; i + 1 < points.size(); ++i) {
        const Vec2 o = points[i] - line.start;
        line.bends.push_back({o.dot(d) / length, d.cross(o) / length});
    }
    return line;
}

std::vector<Vec2> GridLineGeom::vertices() const {
    const double length = start.distance(end);
    if (bends.empty() || !(length > 1e-9)) return {start, end};
    const Vec2 d = (end - start) / length;
    const Vec2 n = d.perp();
    std::vector<Vec2> result;
    result.reserve(bends.size() + 2);
    result.push_back(start);
    for (Vec2 b : bends) result.push_back(start + d * (b.x * length) + n * (b.y * length));
    result.push_back(end);
    return result;
}

std::vector<Vec2> GridLineGeom::points() const {
    if (!bends.empty()) return vertices();
    if (!(std::fabs(bulge) > 1e-12 && start.distance(end) > 1e-9)) return {start, end};
    const BulgeArc arc = GeometryOps::bulgeArc(start, end, bulge);
    // |sweep| <= 2π, so the count stays within 8…96.
    const double steps = std::floor(std::fabs(arc.sweep) / (kPi / 48));
    const int n = std::max(8, static_cast<int>(std::min(steps, 96.0)));
    std::vector<Vec2> result;
    result.reserve(static_cast<std::size_t>(n) + 1);
    for (int j = 0; j <= n; ++j) result.push_back(arc.center + Vec2::polar(arc.radius, arc.start + j * arc.sweep / n));
    return result;
}

bool GridLineGeom::isStraight() const { return bends.empty() && std::fabs(bulge) < 1e-12; }

GridLineGeom::HeadEnds GridLineGeom::headEnds() const {
    const std::string text = TextCase::lower(heads.value_or("start"));
    if (text == "end") return {false, true};
    if (text == "both") return {true, true};
    if (text == "none") return {false, false};
    return {true, false};
}

void hashAppend(Hasher& h, const GridLineGeom& v) {
    hashAppend(h, v.start);
    hashAppend(h, v.end);
    hashAppend(h, v.label);
    hashAppend(h, v.bulge);
    hashAppend(h, v.bends);
    hashAppend(h, v.heads);
}

boost::json::value toJson(const GridLineGeom& v) {
    Json::ObjectWriter w;
    w.set("start", v.start).set("end", v.end).set("label", v.label);
    if (v.bulge != 0) w.set("bulge", v.bulge);  // NaN != 0, so a NaN bulge is kept
    if (!v.bends.empty()) w.set("bends", v.bends);
    w.setOptional("heads", v.heads);
    return w.take();
}

void fromJson(const boost::json::value& j, GridLineGeom& out) {
    Json::ObjectReader r(j);
    GridLineGeom v;
    r.required("start", v.start);
    r.required("end", v.end);
    r.orDefault("label", v.label, std::string());
    r.orDefault("bulge", v.bulge, 0.0);
    r.orDefault("bends", v.bends, std::vector<Vec2>{});
    r.optional("heads", v.heads);
    out = std::move(v);
}

}  // namespace zorva
