// Plan symbols of the elements that are not walls: slabs, columns, beams,
// roofs, stairs, railings, rooms, components and grid lines; and the pen
// every symbol is drawn with.
//
// Sizes of symbols (label heights, grid heads, arrowheads) are building
// millimetres at 1:100, converted to drawing units, so a plan reads the same
// in any unit.

#include "engine/Render/PlanSymbols.h"

#include "engine/BIM/BIMContext.h"
#include "engine/BIM/ElementOutlines.h"
#include "engine/Geometry/GeometryOps.h"
#include "engine/Geometry/PointLists.h"
#include "engine/Math/TextValues.h"
#include "engine/Model/Document.h"
#include "engine/Render/DrawListBuilder.h"
#include "engine/Render/HatchPatterns.h"
#include "engine/Render/PlanDetails.h"
#include "engine/Render/PlanRepresentation.h"
#include "engine/Render/RenderHooks.h"

#include <algorithm>
#include <cmath>

namespace zorva::PlanSymbols {

namespace {

constexpr double kLabelHeight = 250;  // mm: 2.5 mm on paper at 1:100
constexpr double kGridHeadRadius = 400;
// Stairs with more treads than this draw only their outline; the count comes
// from stored data and bounds the loops below.
constexpr std::int64_t kMaxTreads = 1000;

std::vector<Vec2> cleanLoop(const std::vector<Vec2>& loop) {
    auto out = RG::dedupe(loop, true, 1e-9);
    if (out.size() < 3) out.clear();
    return out;
}

}  // namespace

// ---- the sheet ---------------------------------------------------------------

Sheet::Sheet(const BIMContext& c, const BIMElement& e, const DrawOptions& o)
    : ctx(c), doc(c.doc()), options(o), element(e), unit(1 / mm(c.doc().units)) {
    const auto layer = doc.layer(element.layer);
    color = layer ? layer->color : RGBA::white;
    lineweight = layer ? layer->lineweight : 0.25;
    if (options.forPaper) color = DrawItems::paperInk(color);
    if (layer) {
        if (const auto linetype = doc.linetype(layer->linetype)) {
            double scale = options.linetypeScale;
            if (auto v = TextValues::number(doc.variable("LTSCALE")); v && *v > 0) scale *= *v;
            bool allZero = true;
            for (double d : linetype->pattern) allZero = allZero && d == 0;
            if (!allZero)
                for (double d : linetype->pattern) dash.push_back(d * scale);
        }
    }
}

StrokeStyle Sheet::thin() const { return {color, std::min(lineweight, 0.18), {}}; }

StrokeStyle Sheet::hidden() const {
    return {color, std::min(lineweight, 0.18), PlanRepresentation::hiddenDash(doc, options)};
}

void Sheet::stroke(std::vector<Vec2> points, bool closed, const StrokeStyle& style) {
    if (points.empty()) return;
    items.push_back(DrawItem::stroke(std::move(points), closed, style));
}

void Sheet::fill(std::vector<std::vector<Vec2>> loops, RGBA c) {
    std::erase_if(loops, [](const std::vector<Vec2>& l) { return l.size() < 3; });
    if (loops.empty()) return;
    items.push_back(DrawItem::fill(std::move(loops), c));
}

void Sheet::cut(const std::vector<std::vector<Vec2>>& loops) {
    if (!options.cutHatches) return;
    std::string pattern = "SOLID";
    if (const auto material = doc.material(element.material); material && !material->cutPattern.empty())
        pattern = material->cutPattern;
    const bool solid = TextValues::upper(pattern) == "SOLID";
    // Poché: a solid cut reads dark at 30 %; under pattern lines a tint only.
    fill(loops, RGBA(color.r, color.g, color.b, solid ? 0.3 : 0.08));
    if (solid) return;
    const double scale = PlanRepresentation::patternScale(pattern, &doc);
    const StrokeStyle lines{color, 0.09, {}};
    for (auto& line : HatchPatterns::lines(loops, pattern, scale, 0))
        items.push_back(DrawItem::stroke(std::move(line), false, lines));
}

void Sheet::label(Vec2 at, const std::vector<std::string>& lines, double height) {
    const std::string fontName = PlanRepresentation::font(doc);
    const double step = 1.5 * height;
    const double first = (double(lines.size()) - 1) / 2 * step;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].empty()) continue;
        TextGeom t;
        t.position = at + Vec2(0, first - double(i) * step);
        t.height = height;
        t.content = lines[i];
        t.style = "Standard";
        t.halign = HAlign::center;
        t.valign = VAlign::middle;
        items.push_back(DrawItem::text(std::move(t), fontName, color));
    }
}

// ---- slabs, columns, beams, roofs ----------------------------------------------

void slab(Sheet& s, const SlabGeom& g) {
    std::vector<std::vector<Vec2>> loops;
    if (auto outer = cleanLoop(g.boundary); !outer.empty()) loops.push_back(std::move(outer));
    if (loops.empty()) return;
    for (const auto& hole : g.holes)
        if (auto h = cleanLoop(hole); !h.empty()) loops.push_back(std::move(h));
    const auto kind = s.element.props.find("kind");
    if (kind != s.element.props.end() && kind->second == "ceiling") {
        if (s.options.showCeilings == false) return;
        if (const auto& hook = RenderServices::hooks().ceilingItems) {
            auto items = hook(s.element, s.ctx, s.color, s.options);
            s.items.insert(s.items.end(), items.begin(), items.end());
            return;
        }
        // A ceiling lies above the cut plane: overhead, dashed, unless the
        // plan looks up at it.
        const StrokeStyle style = s.options.reflectedCeiling ? s.pen() : s.hidden();
        for (auto& loop : loops) s.stroke(loop, true, style);
        return;
    }
    for (const auto& loop : loops) s.stroke(loop, true, s.pen());
    auto edges = PlanDetails::slabEdgeItems(g, s.pen());
    s.items.insert(s.items.end(), edges.begin(), edges.end());
    auto tiles = PlanRepresentation::tileGrid(s.element.props, loops.front(),
                                              std::vector<std::vector<Vec2>>(loops.begin() + 1, loops.end()), s.doc,
                                              s.color);
    s.items.insert(s.items.end(), tiles.begin(), tiles.end());
}

void column(Sheet& s, const ColumnGeom& g) {
    std::vector<Vec2> poly;
    if (g.profile)
        if (const auto& hook = RenderServices::hooks().structuralSection)
            if (auto section = hook(*g.profile)) {
                for (Vec2 p : *section) poly.push_back(g.position + p.rotated(g.rotation));
            }
    if (poly.empty()) poly = ElementOutlines::columnPoly(g);
    poly = cleanLoop(poly);
    if (poly.empty()) return;
    s.cut({poly});
    s.stroke(poly, true, s.pen());
}

void beam(Sheet& s, const BeamGeom& g) {
    auto poly = cleanLoop(ElementOutlines::beamPoly(g));
    if (!poly.empty()) s.stroke(std::move(poly), true, s.hidden());
}

void roof(Sheet& s, const RoofGeom& g) {
    const auto footprint = cleanLoop(g.extrusion ? g.extrusion->footprint() : g.boundary);
    if (footprint.empty()) return;
    const double overhang = g.extrusion ? 0 : g.overhang;
    auto eaves = overhang > 0 ? RG::offsetPolygon(footprint, overhang) : footprint;
    s.stroke(eaves, true, s.hidden());
    // Ridge and hips of a gable or hip roof on a four-sided plan.
    if (g.extrusion || footprint.size() != 4 || (g.kind != RoofKind::gable && g.kind != RoofKind::hip)) return;
    if (!RG::isConvex(footprint)) return;
    const auto& p = eaves.size() == 4 ? eaves : footprint;
    const std::int64_t e = ((g.eaveEdge % 4) + 4) % 4;
    auto corner = [&](std::int64_t i) { return p[std::size_t((e + i) % 4)]; };
    // Edges e and e+2 are eaves; the ridge joins the middles of the gable ends.
    Vec2 a = (corner(1) + corner(2)) / 2, b = (corner(3) + corner(0)) / 2;
    if (g.kind == RoofKind::hip) {
        const double halfSpan = GeometryOps::distance(a, corner(0), corner(1));
        const Vec2 along = (b - a).normalized();
        const double length = a.distance(b);
        const double inset = std::min(halfSpan, length / 2);
        a = a + along * inset;
        b = b - along * inset;
        s.stroke({corner(1), a}, false, s.hidden());
        s.stroke({corner(2), a}, false, s.hidden());
        s.stroke({corner(3), b}, false, s.hidden());
        s.stroke({corner(0), b}, false, s.hidden());
    }
    if (a.distance(b) > 1e-9) s.stroke({a, b}, false, s.hidden());
}

// ---- stairs and railings -------------------------------------------------------

namespace {

// One straight flight: outline, tread lines every `tread` from its start, and
// the walking line's arrow when asked.
void flight(Sheet& s, Vec2 start, Vec2 d, double width, double run, double tread, bool arrow) {
    const Vec2 n = d.perp() * (width / 2);
    if (run > 1e-9) s.stroke({start - n, start + d * run - n, start + d * run + n, start + n}, true, s.pen());
    if (tread > 1e-9) {
        const double count = std::min(std::floor(run / tread + 1e-9), double(kMaxTreads));
        for (double i = 1; i < count; i += 1) s.stroke({start + d * (i * tread) - n, start + d * (i * tread) + n}, false, s.thin());
    }
    if (arrow && run > 1e-9) {
        const Vec2 tip = start + d * run;
        s.stroke({start, tip}, false, s.thin());
        s.fill({RG::triangleArrow(tip, d, std::min(width * 0.25, 250 * s.unit))}, s.color);
    }
}

}  // namespace

void stair(Sheet& s, const StairGeom& g) {
    const double width = std::fabs(g.width), tread = std::fabs(g.treadDepth);
    if (g.sketchRisers) {
        std::vector<Vec2> leftSide, rightSide;
        std::size_t drawn = 0;
        for (const auto& riser : *g.sketchRisers) {
            if (riser.size() < 2 || ++drawn > std::size_t(kMaxTreads)) continue;
            s.stroke(riser, false, s.thin());
            leftSide.push_back(riser.front());
            rightSide.push_back(riser.back());
        }
        if (leftSide.size() >= 2) {
            s.stroke(leftSide, false, s.pen());
            s.stroke(rightSide, false, s.pen());
        }
        return;
    }
    if (!(width > 1e-9)) return;
    const Vec2 d = Vec2::polar(1, g.direction);
    const std::int64_t risers = std::clamp<std::int64_t>(g.riserCount, 1, kMaxTreads);
    const double landing = g.landingDepth && *g.landingDepth > 0 ? *g.landingDepth : width;
    const std::int64_t below = std::clamp<std::int64_t>(g.landingAt.value_or(risers / 2), 1, std::max<std::int64_t>(1, risers - 1));
    const double turn = g.turnsRight() ? -1 : 1;
    switch (g.kind) {
    case StairKind::straight: flight(s, g.start, d, width, double(risers - 1) * tread, tread, true); return;
    case StairKind::lShape: {
        const double run1 = double(below - 1) * tread, run2 = double(std::max<std::int64_t>(risers - below - 1, 0)) * tread;
        flight(s, g.start, d, width, run1, tread, false);
        const Vec2 n = d.perp() * turn;
        const Vec2 l0 = g.start + d * run1;
        s.stroke({l0 - n * (width / 2), l0 + d * landing - n * (width / 2), l0 + d * landing + n * (width / 2),
                  l0 + n * (width / 2)},
                 true, s.pen());
        flight(s, l0 + d * (landing / 2) + n * (width / 2), n, landing, run2, tread, true);
        s.stroke({g.start, l0 + d * (landing / 2), l0 + d * (landing / 2) + n * (width / 2)}, false, s.thin());
        return;
    }
    case StairKind::uShape: {
        const double run1 = double(below - 1) * tread, run2 = double(std::max<std::int64_t>(risers - below - 1, 0)) * tread;
        const Vec2 n = d.perp() * turn;
        flight(s, g.start, d, width, run1, tread, false);
        const Vec2 l0 = g.start + d * run1;
        s.stroke({l0 - n * (width / 2), l0 + d * landing - n * (width / 2), l0 + d * landing + n * (1.5 * width),
                  l0 + n * (1.5 * width)},
                 true, s.pen());
        flight(s, l0 + n * width, -d, width, run2, tread, true);
        s.stroke({g.start, l0 + d * (landing / 2), l0 + d * (landing / 2) + n * width, l0 + n * width}, false, s.thin());
        return;
    }
    case StairKind::spiral: {
        const double inner = g.spiralInnerRadius(), outer = inner + width;
        const double step = tread / (inner + width / 2);
        const double sweep = std::min(double(risers - 1) * step, 2 * kTwoPi) * (g.turnsRight() ? -1 : 1);
        if (!(std::fabs(sweep) > 1e-9)) return;
        s.stroke(GeometryOps::arcPoints(g.start, inner, g.direction, sweep), false, s.pen());
        s.stroke(GeometryOps::arcPoints(g.start, outer, g.direction, sweep), false, s.pen());
        for (std::int64_t i = 0; i < risers; ++i) {
            const double a = g.direction + std::clamp(double(i) * step, 0.0, std::fabs(sweep)) * (sweep < 0 ? -1 : 1);
            s.stroke({g.start + Vec2::polar(inner, a), g.start + Vec2::polar(outer, a)}, false, s.thin());
        }
        return;
    }
    }
}

void railing(Sheet& s, const RailingGeom& g) {
    auto path = RG::dedupe(g.path, false, 1e-9);
    if (path.size() >= 2) s.stroke(std::move(path), false, s.pen());
}

// ---- rooms, components, grids ----------------------------------------------------

void space(Sheet& s, const SpaceGeom& g) {
    const auto boundary = cleanLoop(g.boundary);
    if (boundary.empty()) return;
    s.fill({boundary}, RGBA(s.color.r, s.color.g, s.color.b, 0.1));
    const auto tag = s.element.props.find("tag");
    if (!s.options.showAnnotations || (tag != s.element.props.end() && tag->second == "0")) return;
    std::vector<std::string> lines;
    lines.push_back(g.name.empty() ? s.element.name : g.name);
    if (!g.number.empty()) lines.push_back(g.number);
    lines.push_back(PlanRepresentation::formatArea(s.doc, std::fabs(GeometryOps::signedArea(boundary))));
    s.label(GeometryOps::centroid(boundary), lines, kLabelHeight * s.unit);
}

void component(Sheet& s, const ComponentGeom& g) {
    bool drawn = false;
    if (g.block) {
        const auto& blocks = *s.doc.blocks;
        if (auto it = blocks.find(*g.block); it != blocks.end()) {
            const Transform2D place = Transform2D::translation(g.position) * Transform2D::rotation(g.rotation, Vec2::zero) *
                                      Transform2D::translation(-it->second.basePoint);
            DrawListBuilder::Inherit inherit;
            inherit.color = s.color;
            inherit.lineweight = s.lineweight;
            inherit.layer = s.element.layer;
            inherit.depth = 1;
            for (const Entity& e : it->second.entities)
                for (const auto& item : DrawListBuilder::items(e, s.doc, s.options, inherit)) {
                    s.items.push_back(DrawItems::transformed(item, place));
                    drawn = true;
                }
        }
    }
    if (const auto kind = s.element.props.find("kind");
        !drawn && kind != s.element.props.end() && kind->second == "skylight") {
        auto items = PlanDetails::skylightPlan(g, s.color, s.unit);
        s.items.insert(s.items.end(), items.begin(), items.end());
        drawn = true;
    }
    if (const auto& familyLines = RenderServices::hooks().familyPlanLines; !drawn && !g.block && familyLines)
        if (auto lines = familyLines(s.element, s.doc); lines && !lines->empty()) {
            for (auto& line : *lines) s.stroke(std::move(line.points), line.closed, line.dashed ? s.hidden() : s.pen());
            drawn = true;
        }
    if (!drawn && g.path && g.path->size() >= 2) {
        s.stroke(g.worldPath(), false, s.pen());
        drawn = true;
    }
    if (!drawn) {
        auto poly = cleanLoop(ElementOutlines::componentPoly(g));
        if (!poly.empty() && std::fabs(GeometryOps::signedArea(poly)) > 1e-12) s.stroke(std::move(poly), true, s.pen());
    }
    // Connection points of MEP components, while MEPCONNECTORS is "1".
    const auto& connectors = RenderServices::hooks().componentConnectors;
    if (!connectors || s.doc.variable("MEPCONNECTORS") != "1") return;
    const RGBA blue(0.3, 0.7, 1.0, 1.0);
    const double r = 35 * s.unit;
    for (const auto& [at, system] : connectors(s.element, s.doc)) {
        s.stroke(RG::circle(at, r, 12), true, StrokeStyle{blue, 0.13, {}});
        if (!s.options.showAnnotations) continue;
        TextGeom t;
        t.position = at + Vec2(1.3 * r, 0);
        t.height = 60 * s.unit;
        t.content = system;
        t.style = "Standard";
        s.items.push_back(DrawItem::text(std::move(t), PlanRepresentation::font(s.doc), blue));
    }
}

void gridLine(Sheet& s, const GridLineGeom& g) {
    const auto points = g.points();
    if (points.size() < 2) return;
    s.stroke(points, false, s.pen());
    const auto heads = g.headEnds();
    const double r = kGridHeadRadius * s.unit;
    auto head = [&](Vec2 end, Vec2 inner) {
        const Vec2 out = (end - inner).normalized();
        if (out == Vec2::zero) return;
        const Vec2 c = end + out * r;
        s.stroke(RG::circle(c, r, 0), true, StrokeStyle{s.color, s.lineweight, {}});
        if (g.label.empty()) return;
        TextGeom t;
        t.position = c;
        t.height = r * 0.8;
        t.content = g.label;
        t.style = "Standard";
        t.halign = HAlign::center;
        t.valign = VAlign::middle;
        s.items.push_back(DrawItem::text(std::move(t), PlanRepresentation::font(s.doc), s.color));
    };
    if (heads.start) head(points.front(), points[1]);
    if (heads.end) head(points.back(), points[points.size() - 2]);
}

}  // namespace zorva::PlanSymbols
