// The plan drawing of a building element when the plan representation gives
// none: an outline per kind on the element's layer, dashed for what lies
// above the cut (beams, roofs), with labels for rooms and grid lines. Label
// sizes are fixed on paper in millimetres and turned into drawing units.

#include "engine/IO/DxfWriter.h"

#include "engine/Geometry/GeometryOps.h"
#include "engine/Model/BIMElement.h"
#include "engine/Model/Document.h"
#include "engine/Model/Layers.h"
#include "engine/Model/WallRecords.h"
#include "engine/Render/DrawList.h"

#include <cmath>
#include <cstdio>

namespace zorva::DXFWriter {

namespace {

const std::vector<double> kHiddenOutlineDash{12, -6};
const std::vector<double> kGridAxisDash{30, -6, 6, -6};

// Corners of a w × h rectangle centred on c and turned by `angle` about it.
std::vector<Vec2> planRect(Vec2 c, double w, double h, double angle) {
    const Vec2 u{std::cos(angle), std::sin(angle)}, v = u.perp();
    const Vec2 corners[4] = {{-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}};
    std::vector<Vec2> out;
    for (Vec2 k : corners) out.push_back(c + k.x * u + k.y * v);
    return out;
}

// n + 1 points, the last repeating the first.
std::vector<Vec2> planCircle(Vec2 c, double r) {
    const double turn = 2 * kPi;
    const int n = std::max(1, GeometryOps::segments(r, turn));
    std::vector<Vec2> out;
    for (int i = 0; i <= n; ++i) out.push_back(c + r * Vec2{std::cos(i * turn / n), std::sin(i * turn / n)});
    return out;
}

struct PlanPen {
    RGBA color{1, 1, 1, 1};
    double lineweight = 0.25;
    std::vector<DrawItem> items;

    void stroke(std::vector<Vec2> points, bool closed, const std::vector<double>& dash = {}) {
        items.push_back(DrawItem::stroke(std::move(points), closed, StrokeStyle{color, lineweight, dash}));
    }
    void label(std::string content, Vec2 at, double height) {
        TextGeom t;
        t.position = at;
        t.height = height;
        t.rotation = 0;
        t.content = std::move(content);
        t.style = "Standard";
        t.halign = HAlign::center;
        t.valign = VAlign::middle;
        t.width = 0;
        items.push_back(DrawItem::text(std::move(t), "Helvetica", color));
    }
};

void openingPlan(PlanPen& pen, const OpeningGeom& o, const ZorvaDocument& doc) {
    const auto host = doc.element(o.hostWall);
    if (!host || host->geometry.kind() != BIMGeometry::Case::wall) return;
    const auto& wall = std::get<WallGeom>(host->geometry.value);
    const Vec2 along = wall.end - wall.start;
    const double length = along.length();
    if (!(length > 1e-9)) return;
    const Vec2 d = along / length, n = d.perp();
    const double t = wall.thickness;
    const Vec2 centre = wall.centerStart() + o.offset * d;
    pen.stroke(planRect(centre, o.width, t, d.angle()), true);
    if (o.kind == OpeningKind::window) pen.stroke({centre - (o.width / 2) * d, centre + (o.width / 2) * d}, false);
    if (o.kind != OpeningKind::door) return;
    const double F = o.flipFacing ? -1 : 1, H = o.flipHand ? -1 : 1;
    const Vec2 hinge = centre + (o.flipHand ? 1.0 : -1.0) * (o.width / 2) * d + (t * F / 2) * n;
    const double a0 = o.flipHand ? (-d).angle() : d.angle();
    const double s = F * H * kPi / 2;
    pen.stroke({hinge, hinge + o.width * Vec2{std::cos(a0 + s), std::sin(a0 + s)}}, false);
    const int m = std::max(1, GeometryOps::segments(o.width, s));
    std::vector<Vec2> swing;
    for (int i = 0; i <= m; ++i) swing.push_back(hinge + o.width * Vec2{std::cos(a0 + i * s / m), std::sin(a0 + i * s / m)});
    pen.stroke(std::move(swing), false);
}

void stairPlan(PlanPen& pen, const StairGeom& st) {
    const Vec2 u{std::cos(st.direction), std::sin(st.direction)};
    const Vec2 o = Vec2{-std::sin(st.direction), std::cos(st.direction)} * (st.width / 2);
    const double c = double(st.riserCount), td = st.treadDepth;
    const double run = std::max(td, (c <= 1 ? 0 : c - 1) * td);
    const Vec2 P = st.start;
    pen.stroke({P - o, P - o + run * u, P + o + run * u, P + o}, true);
    for (std::int64_t i = 1; i <= st.riserCount - 2; ++i) pen.stroke({P + double(i) * td * u - o, P + double(i) * td * u + o}, false);
}

}  // namespace

std::vector<DrawItem> fallbackPlan(const BIMElement& e, const ZorvaDocument& doc) {
    PlanPen pen;
    if (const auto layer = doc.layer(e.layer)) {
        pen.color = layer->color;
        pen.lineweight = layer->lineweight;
    }
    const double k = mm(doc.units);
    using Case = BIMGeometry::Case;
    const auto& value = e.geometry.value;
    switch (e.geometry.kind()) {
    case Case::wall: pen.stroke(wallOutline(std::get<WallGeom>(value)), true); break;
    case Case::slab: {
        const auto& slab = std::get<SlabGeom>(value);
        pen.stroke(slab.boundary, true);
        for (const auto& hole : slab.holes) pen.stroke(hole, true);
        break;
    }
    case Case::column: {
        const auto& c = std::get<ColumnGeom>(value);
        if (c.round) pen.stroke(planCircle(c.position, c.width / 2), true);
        else pen.stroke(planRect(c.position, c.width, c.depth, c.rotation), true);
        break;
    }
    case Case::beam: {
        const auto& b = std::get<BeamGeom>(value);
        const Vec2 d = b.end - b.start;
        pen.stroke(planRect((b.start + b.end) / 2, d.length(), b.width, std::atan2(d.y, d.x)), true, kHiddenOutlineDash);
        break;
    }
    case Case::opening: openingPlan(pen, std::get<OpeningGeom>(value), doc); break;
    case Case::roof: pen.stroke(std::get<RoofGeom>(value).boundary, true, kHiddenOutlineDash); break;
    case Case::stair: stairPlan(pen, std::get<StairGeom>(value)); break;
    case Case::railing: pen.stroke(std::get<RailingGeom>(value).path, false); break;
    case Case::space: {
        const auto& sp = std::get<SpaceGeom>(value);
        if (sp.boundary.size() < 3) break;
        pen.stroke(sp.boundary, true);
        const double area = std::fabs(GeometryOps::signedArea(sp.boundary)) * k * k / 1000000;
        char figure[64];
        std::snprintf(figure, sizeof figure, "%.2f m\u00B2", area);
        const std::string title = sp.number.empty() ? sp.name : sp.number + " " + sp.name;
        pen.label(title + "\n" + figure, GeometryOps::centroid(sp.boundary), 250 / k);
        break;
    }
    case Case::curtainWall: {
        const auto& cw = std::get<CurtainWallGeom>(value);
        pen.stroke({cw.start, cw.end}, false);
        break;
    }
    case Case::component: {
        const auto& c = std::get<ComponentGeom>(value);
        pen.stroke(planRect(c.position, c.size.x, c.size.y, c.rotation), true);
        break;
    }
    case Case::gridLine: {
        const auto& g = std::get<GridLineGeom>(value);
        const double R = 400 / k;
        const Vec2 d = g.end - g.start;
        const double length = d.length();
        const Vec2 bubble = length > 1e-9 ? g.end + R * (d / length) : g.end;
        pen.stroke({g.start, g.end}, false, kGridAxisDash);
        pen.stroke(planCircle(bubble, R), true);
        pen.label(g.label, bubble, R);
        break;
    }
    }
    return std::move(pen.items);
}

}  // namespace zorva::DXFWriter
