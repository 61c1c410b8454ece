// Drafting entities as draw items: the builder's own drawing of every
// geometry kind, used whenever the drafting renderer (a RenderHooks entry)
// leaves an entity to it.
//
// Resolution order for one entity: its layer (an entity on layer "0" inside a
// block takes the block reference's layer), its colour, line weight and line
// type (ByBlock values from the enclosing reference), then the routes that
// props choose (wipeouts, tags, section marks, insulation, terrain), the
// drafting renderer, and last the geometry itself. Block references draw
// their block's entities through the same path, placed by the reference,
// nested at most kMaxBlockDepth deep and within one item budget, so a block
// that inserts itself ends.

#include "engine/Render/Drafter.h"
#include "engine/Render/DimensionMeasure.h"

#include "engine/Geometry/GeometryOps.h"
#include "engine/Geometry/GeometryServices.h"
#include "engine/Geometry/PointLists.h"
#include "engine/Math/Format.h"
#include "engine/Math/TextValues.h"
#include "engine/Model/Solid.h"
#include "engine/Render/HatchPatterns.h"
#include "engine/Render/PlanRepresentation.h"
#include "engine/Render/RenderHooks.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace zorva::DrawListDetail {

using DrawListBuilder::Inherit;

namespace {

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const char x = a[i] >= 'A' && a[i] <= 'Z' ? char(a[i] - 'A' + 'a') : a[i];
        if (x != b[i]) return false;
    }
    return true;
}

bool hasProp(const Entity& e, const char* key, const char* value) {
    auto it = e.props.find(key);
    return it != e.props.end() && it->second == value;
}

// A closed point run without its repeated last point.
std::vector<Vec2> openLoop(std::vector<Vec2> run) {
    if (run.size() >= 2 && run.back() == run.front()) run.pop_back();
    return run;
}

RGBA hatchFillColor(const std::optional<ColorRef>& fill, RGBA own) {
    if (!fill) return own;
    if (const auto* aci = fill->asAci()) return aci->index == 0 || aci->index == 256 ? own : aciColor(aci->index);
    if (const auto* rgb = fill->asRgb()) return RGBA(rgb->r / 255.0, rgb->g / 255.0, rgb->b / 255.0, 1);
    return own;
}

bool isAnnotation(const Geometry& g) {
    switch (g.kind()) {
    case Geometry::Kind::text:
    case Geometry::Kind::dimension:
    case Geometry::Kind::leader:
    case Geometry::Kind::table: return true;
    default: return false;
    }
}

}  // namespace

Drafter::Drafter(const ZorvaDocument& doc, const DrawOptions& options) : doc_(doc), options_(options) {
    if (auto v = TextValues::number(doc.variable("LTSCALE")); v && *v > 0) ltscale_ = *v;
    if (auto mode = doc.variable("ATTMODE"))
        if (auto v = TextValues::integer(*mode)) attmode_ = int(std::clamp<long long>(*v, -1000, 1000));
}

const Drafter::LayerInfo& Drafter::layer(const std::string& name) {
    auto [it, added] = layers_.try_emplace(name);
    if (added) {
        it->second.row = doc_.layer(name);
        const auto& row = it->second.row;
        it->second.shown = !row || (row->visible && !row->frozen && (row->plot || !options_.forPaper));
    }
    return it->second;
}

bool Drafter::layerShown(const std::string& name) { return layer(name).shown; }

RGBA Drafter::colorOf(const Entity& entity) {
    const LayerInfo& info = layer(entity.layer);
    const RGBA color = DrawListBuilder::color(entity, info.row ? &*info.row : nullptr, {});
    return options_.forPaper ? DrawItems::paperInk(color) : color;
}

std::vector<double> Drafter::dashOf(std::string_view name, double scale) {
    auto it = linetypes_.find(name);
    if (it == linetypes_.end()) it = linetypes_.emplace(std::string(name), doc_.linetype(name)).first;
    if (!it->second) return {};
    const auto& pattern = it->second->pattern;
    if (std::all_of(pattern.begin(), pattern.end(), [](double d) { return d == 0; })) return {};
    // Legal but undrawable patterns ("A,0" scaled to nothing, thousands of
    // elements) draw solid: a dash walk over them would never end.
    constexpr std::size_t kMostDashes = 1024;
    if (pattern.size() > kMostDashes) return {};
    std::vector<double> out;
    out.reserve(pattern.size());
    double period = 0;
    for (double d : pattern) {
        out.push_back(d * scale);
        period += std::fabs(d * scale);
    }
    if (!(period > 1e-9) || !std::isfinite(period)) return {};
    return out;
}

std::string_view Drafter::linetypeName(const Entity& e, const LayerInfo& info, const Inherit& inherit) {
    const std::string_view layerType = info.row ? std::string_view(info.row->linetype) : "Continuous";
    if (!e.linetype || equalsIgnoringAsciiCase(*e.linetype, "bylayer")) return layerType;
    if (equalsIgnoringAsciiCase(*e.linetype, "byblock")) return inherit.linetype ? std::string_view(*inherit.linetype) : layerType;
    return *e.linetype;
}

bool Drafter::attributeShown(const Entity& e) const {
    if (!e.props.count("attdef")) return true;
    if (attmode_ == 0) return false;
    if (attmode_ == 1) return !hasProp(e, "invisible", "1");
    return true;
}

std::vector<DrawItem> Drafter::items(const Entity& entity, const Inherit& inherit) {
    budget_ = DrawListBuilder::kMaxItemsPerEntity;
    std::vector<DrawItem> out;
    draw(entity, inherit, nullptr, out);
    std::erase_if(out, [](const DrawItem& item) { return !DrawItems::isFinite(item); });
    return out;
}

void Drafter::draw(const Entity& e, const Inherit& inherit, const Attributes* attributes, std::vector<DrawItem>& out) {
    if (budget_ == 0) return;
    if (!options_.showAnnotations && isAnnotation(e.geometry)) return;
    const std::string& layerName = e.layer == "0" && inherit.layer ? *inherit.layer : e.layer;
    const LayerInfo& info = layer(layerName);
    // Contents of a block on a hidden or frozen layer stay hidden.
    if (inherit.depth > 0 && !info.shown) return;

    RGBA color = DrawListBuilder::color(e, info.row ? &*info.row : nullptr, inherit);
    if (options_.forPaper) color = DrawItems::paperInk(color);
    double lineweight = info.row ? info.row->lineweight : 0.25;
    if (e.lineweight && *e.lineweight >= 0) lineweight = *e.lineweight;
    else if (e.lineweight && *e.lineweight == -2 && inherit.lineweight) lineweight = *inherit.lineweight;
    double scale = ltscale_;
    if (auto it = e.props.find("ltscale"); it != e.props.end())
        if (auto own = TextValues::number(it->second); own && *own > 0) scale *= *own;
    const std::string_view linetype = linetypeName(e, info, inherit);
    const StrokeStyle pen{color, lineweight, dashOf(linetype, scale * options_.linetypeScale)};

    if (const auto* insert = e.geometry.as<InsertGeom>()) {
        // What a block reference passes to its contents; they place themselves.
        drawInsert(*insert, Inherit{color, std::string(linetype), lineweight, layerName, inherit.depth + 1}, pen, out);
        return;
    }
    const std::size_t before = out.size();
    drawEntity(e, color, pen, attributes, out);
    // Contents of blocks are placed once, by every enclosing reference at once.
    if (inherit.depth > 0)
        for (std::size_t i = before; i < out.size(); ++i) out[i] = DrawItems::transformed(out[i], place_);
    budget_ -= std::min(budget_, out.size() - before);
}

void Drafter::drawEntity(const Entity& e, RGBA color, const StrokeStyle& pen, const Attributes* attributes,
                         std::vector<DrawItem>& out) {
    const auto& hooks = RenderServices::hooks();
    auto take = [&](const std::vector<DrawItem>& items) { out.insert(out.end(), items.begin(), items.end()); };
    // Routes chosen by props, then the drafting renderer, then the geometry.
    if (hasProp(e, "wipeout", "1")) {
        std::vector<std::vector<Vec2>> loops;
        for (auto& run : GeometryOps::tessellate(e.geometry, &doc_)) {
            auto loop = openLoop(std::move(run));
            if (loop.size() >= 3) loops.push_back(std::move(loop));
        }
        if (!loops.empty())
            out.push_back(DrawItem::fill(std::move(loops), options_.forPaper ? RGBA::white : RenderServices::screenBackground()));
        return;
    }
    if (e.props.count("tagOf") && e.geometry.as<TextGeom>() && hooks.tagItems) return take(hooks.tagItems(e, doc_, color));
    if (e.props.count("sectionMark") && hooks.sectionItems) return take(hooks.sectionItems(e, doc_, color, pen.lineweight));
    if (const auto* line = e.geometry.as<LineGeom>(); line && hooks.insulationCurve) {
        if (auto it = e.props.find("insulation"); it != e.props.end())
            if (auto width = TextValues::number(it->second)) {
                auto curve = hooks.insulationCurve(line->a, line->b, *width);
                if (curve.size() >= 2) out.push_back(DrawItem::stroke(std::move(curve), false, pen));
                return;
            }
    }
    if (const auto* solid = e.geometry.as<SolidGeom>();
        solid && solid->kind == SolidGeom::Kind::mesh && solid->meshTriangles.size() >= 3 && hooks.terrainItems)
        if (auto it = e.props.find("contourInterval"); it != e.props.end())
            if (const auto interval = TextValues::number(it->second); interval && *interval > 0) {
                int major = 5;
                if (auto m = e.props.find("contourMajor"); m != e.props.end())
                    if (auto v = TextValues::integer(m->second)) major = int(std::clamp<long long>(*v, INT_MIN, INT_MAX));
                return take(hooks.terrainItems(*solid, *interval, major, doc_, color, pen.lineweight,
                                               options_.showAnnotations));
            }
    if (hooks.draftItems)
        if (auto items = hooks.draftItems(e, doc_, options_, color, pen.lineweight)) return take(*items);
    drawGeometry(e, color, pen, attributes, out);
}

void Drafter::drawGeometry(const Entity& e, RGBA color, const StrokeStyle& pen, const Attributes* attributes,
                           std::vector<DrawItem>& out) {
    auto stroke = [&](std::vector<Vec2> points, bool closed) {
        if (!points.empty()) out.push_back(DrawItem::stroke(std::move(points), closed, pen));
    };
    const Geometry& g = e.geometry;
    switch (g.kind()) {
    case Geometry::Kind::point: stroke({*g.as<Vec2>()}, false); return;
    case Geometry::Kind::line: stroke({g.as<LineGeom>()->a, g.as<LineGeom>()->b}, false); return;
    case Geometry::Kind::circle: {
        const auto& c = *g.as<CircleGeom>();
        const double r = std::fabs(c.radius);
        if (r > 0 && std::isfinite(r)) stroke(RG::circle(c.center, r, 0), true);
        return;
    }
    case Geometry::Kind::arc: {
        const auto& a = *g.as<ArcGeom>();
        if (std::fabs(a.radius) > 0 && std::isfinite(a.radius))
            stroke(GeometryOps::arcPoints(a.center, std::fabs(a.radius), a.start, a.sweep()), false);
        return;
    }
    case Geometry::Kind::ellipse: {
        const auto& el = *g.as<EllipseGeom>();
        if (el.isFull()) stroke(openLoop(GeometryOps::ellipsePoints(el)), true);
        else stroke(GeometryOps::ellipsePoints(el), false);
        return;
    }
    case Geometry::Kind::polyline: {
        const auto& p = *g.as<PolylineGeom>();
        auto points = GeometryOps::polylinePoints(p.vertices, p.closed);
        if (p.closed) points = openLoop(std::move(points));
        if (p.width > 0 && std::isfinite(p.width) && points.size() >= 2) {
            // A wide polyline is the band of its width, filled.
            if (p.closed && points.size() >= 3) {
                out.push_back(DrawItem::fill({RG::offsetPolygon(points, p.width / 2), RG::offsetPolygon(points, -p.width / 2)}, color));
            } else {
                auto band = PlanRepresentation::offsetPolyline(points, p.width / 2);
                auto other = PlanRepresentation::offsetPolyline(points, -p.width / 2);
                band.insert(band.end(), other.rbegin(), other.rend());
                out.push_back(DrawItem::fill({std::move(band)}, color));
            }
            return;
        }
        stroke(std::move(points), p.closed && points.size() > 2);
        return;
    }
    case Geometry::Kind::spline: {
        const auto& s = *g.as<SplineGeom>();
        auto points = GeometryOps::splinePoints(s, 16);
        if (s.closed) stroke(openLoop(std::move(points)), true);
        else stroke(std::move(points), false);
        return;
    }
    case Geometry::Kind::text: {
        TextGeom text = *g.as<TextGeom>();
        if (attributes) {
            auto tag = e.props.find("attdef");
            if (tag == e.props.end()) tag = e.props.find("tag");
            if (tag != e.props.end())
                if (auto value = attributes->find(tag->second); value != attributes->end()) text.content = value->second;
        }
        auto items = DrawListBuilder::textItems(text, doc_, color);
        out.insert(out.end(), items.begin(), items.end());
        return;
    }
    case Geometry::Kind::dimension: drawDimension(*g.as<DimensionGeom>(), color, pen, out); return;
    case Geometry::Kind::hatch: drawHatch(e, *g.as<HatchGeom>(), color, pen, out); return;
    case Geometry::Kind::insert: return;  // drawn by draw()
    case Geometry::Kind::leader: {
        const auto& l = *g.as<LeaderGeom>();
        if (l.points.size() < 2) return;
        const DimStyle& style = doc_.dimStyle();
        const double textHeight = l.textHeight > 0 ? l.textHeight : style.textHeight * style.effectiveScale();
        stroke(l.points, false);
        const double arrow = style.arrowSize * style.effectiveScale();
        if (arrow > 0) out.push_back(DrawItem::fill({RG::triangleArrow(l.points[0], l.points[0] - l.points[1], arrow)}, color));
        if (!l.text.empty() && textHeight > 0) {
            const Vec2 last = l.points.back(), prior = l.points[l.points.size() - 2];
            TextGeom t;
            t.height = textHeight;
            t.content = l.text;
            t.style = "Standard";
            t.valign = VAlign::middle;
            const bool rightward = last.x >= prior.x;
            t.halign = rightward ? HAlign::left : HAlign::right;
            t.position = last + Vec2(rightward ? textHeight * 0.5 : -textHeight * 0.5, 0);
            auto items = DrawListBuilder::textItems(t, doc_, color);
            out.insert(out.end(), items.begin(), items.end());
        }
        return;
    }
    case Geometry::Kind::image: out.push_back(DrawItem::image(*g.as<ImageGeom>())); return;
    case Geometry::Kind::table: drawTable(*g.as<TableGeom>(), color, pen, out); return;
    case Geometry::Kind::solid: {
        const auto& solid = *g.as<SolidGeom>();
        std::vector<Vec2> outline;
        if (solid.kind == SolidGeom::Kind::mesh) {
            std::vector<Vec2> plan;
            plan.reserve(solid.meshVertices.size());
            for (const Vec3& v : solid.meshVertices) plan.push_back(v.xy());
            outline = RG::convexHull(plan);
        } else {
            outline = openLoop(GeometryOps::solidFootprint(solid));
        }
        if (outline.size() >= 2) stroke(std::move(outline), true);
        return;
    }
    }
}

void Drafter::drawInsert(const InsertGeom& insert, const Inherit& inner, const StrokeStyle& pen, std::vector<DrawItem>& out) {
    const auto& blocks = *doc_.blocks;
    const auto it = blocks.find(insert.block);
    if (it == blocks.end()) {
        // A reference to a missing block still marks where it stands.
        out.push_back(DrawItems::transformed(DrawItem::stroke({insert.position}, false, pen), place_));
        return;
    }
    if (inner.depth > DrawListBuilder::kMaxBlockDepth) return;
    const Transform2D local = insert.transform() * Transform2D::translation(-it->second.basePoint);
    if (!std::isfinite(local.a + local.b + local.c + local.d + local.tx + local.ty)) return;
    const Transform2D outer = place_;
    place_ = outer * local;
    for (const Entity& child : it->second.entities) {
        if (budget_ == 0) break;
        if (attributeShown(child)) draw(child, inner, &insert.attributes, out);
    }
    place_ = outer;
}

void Drafter::drawHatch(const Entity& e, const HatchGeom& hatch, RGBA color, const StrokeStyle& pen,
                        std::vector<DrawItem>& out) {
    std::vector<std::vector<Vec2>> loops;
    for (const auto& loop : hatch.loops) {
        auto points = openLoop(GeometryOps::polylinePoints(loop, true));
        if (points.size() >= 3) loops.push_back(std::move(points));
    }
    if (loops.empty()) return;
    if (hatch.isSolid()) {
        out.push_back(DrawItem::fill(std::move(loops), hatchFillColor(hatch.fill, color)));
        return;
    }
    // A patterned hatch with a fill colour has a solid background beneath its lines.
    if (hatch.fill && !hatch.fill->isByLayer() && !hatch.fill->isByBlock())
        out.push_back(DrawItem::fill(loops, hatchFillColor(hatch.fill, color)));
    Vec2 origin;
    if (auto it = e.props.find("hatchOrigin"); it != e.props.end()) {
        const auto comma = it->second.find(',');
        if (comma != std::string::npos) {
            auto x = TextValues::number(std::string_view(it->second).substr(0, comma));
            auto y = TextValues::number(std::string_view(it->second).substr(comma + 1));
            if (x && y) origin = {*x, *y};
        }
    }
    const double scale = HatchPatterns::effectiveScale(hatch.scale, e.props, &doc_);
    auto lines = HatchPatterns::lines(loops, hatch.pattern, scale, hatch.angle, origin);
    if (lines.empty() && !HatchPatterns::find(hatch.pattern) && TextValues::upper(hatch.pattern) != "INSUL") {
        // An unknown pattern shows its boundary, so the hatch is not lost from view.
        for (auto& loop : loops) out.push_back(DrawItem::stroke(std::move(loop), true, pen));
        return;
    }
    const StrokeStyle linePen{pen.color, pen.lineweight, {}};
    out.reserve(out.size() + lines.size());
    for (auto& line : lines) out.push_back(DrawItem::stroke(std::move(line), false, linePen));
}

void Drafter::drawDimension(const DimensionGeom& dim, RGBA color, const StrokeStyle& pen, std::vector<DrawItem>& out) {
    const DimStyle& style = doc_.dimStyle(dim.style);
    const auto primitives = GeometryServices::dimensionPrimitives(dim, style);
    const StrokeStyle linePen{pen.color, pen.lineweight, {}};
    for (const auto& line : primitives.lines)
        if (line.size() >= 2) out.push_back(DrawItem::stroke(line, false, linePen));
    for (const auto& arrow : primitives.arrows)
        if (arrow.size() >= 3) out.push_back(DrawItem::fill({arrow}, color));
    std::optional<TextGeom> text = primitives.text;
    if (!text && !GeometryServices::hooks().dimensionPrimitives) {
        // Without the dimension renderer the definition lines carry the
        // measured text, at the dimension-line point (or midway).
        const auto points = GeometryServices::definitionPoints(dim);
        const std::string content = DimensionRenderer::formatted(dim, style);
        if (!points.empty() && !content.empty()) {
            TextGeom t;
            t.content = content;
            t.height = style.textHeight * style.effectiveScale();
            t.position = points.size() >= 3 ? points[2] : (points.size() == 2 ? (points[0] + points[1]) / 2 : points[0]);
            t.halign = HAlign::center;
            t.valign = VAlign::bottom;
            t.style = "Standard";
            text = std::move(t);
        }
    }
    if (text && !text->content.empty() && text->height > 0) {
        out.push_back(DrawItem::text(*text, DrawListBuilder::textFont(text->style, doc_).font, color));
    }
}

void Drafter::drawTable(const TableGeom& table, RGBA color, const StrokeStyle& pen, std::vector<DrawItem>& out) {
    const Vec2 o = table.origin;
    const double rowHeight = table.rowHeight;
    const std::size_t rows = table.cells.size();
    std::vector<double> xs{0};
    for (double w : table.columnWidths) xs.push_back(xs.back() + w);
    const double width = xs.back(), height = rowHeight * double(rows);
    if (table.fills) {
        for (const auto& [key, fill] : *table.fills) {
            const auto comma = key.find(',');
            if (comma == std::string::npos) continue;
            const auto r = TextValues::integer(std::string_view(key).substr(0, comma));
            const auto c = TextValues::integer(std::string_view(key).substr(comma + 1));
            if (!r || !c || *r < 0 || *c < 0 || std::size_t(*r) >= rows || std::size_t(*c) + 1 >= xs.size()) continue;
            const double top = o.y - double(*r) * rowHeight, x0 = o.x + xs[std::size_t(*c)], x1 = o.x + xs[std::size_t(*c) + 1];
            out.push_back(DrawItem::fill({{{x0, top - rowHeight}, {x1, top - rowHeight}, {x1, top}, {x0, top}}}, fill));
        }
    }
    const StrokeStyle grid{pen.color, pen.lineweight, {}};
    for (std::size_t r = 0; r <= rows; ++r)
        out.push_back(DrawItem::stroke({{o.x, o.y - double(r) * rowHeight}, {o.x + width, o.y - double(r) * rowHeight}}, false, grid));
    for (double x : xs) out.push_back(DrawItem::stroke({{o.x + x, o.y}, {o.x + x, o.y - height}}, false, grid));
    const double textHeight = table.textHeight > 0 ? table.textHeight : rowHeight * 0.5;
    for (std::size_t r = 0; r < rows; ++r) {
        for (std::size_t c = 0; c < table.cells[r].size() && c + 1 < xs.size(); ++c) {
            if (table.cells[r][c].empty() || budget_ == 0) continue;
            TextGeom t;
            t.content = table.cells[r][c];
            t.height = textHeight;
            t.position = {o.x + xs[c] + textHeight * 0.5, o.y - (double(r) + 0.5) * rowHeight};
            t.valign = VAlign::middle;
            t.style = "Standard";
            auto items = DrawListBuilder::textItems(t, doc_, color);
            out.insert(out.end(), items.begin(), items.end());
        }
    }
}

}  // namespace zorva::DrawListDetail
