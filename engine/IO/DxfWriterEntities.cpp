// DXF entity records: one Entity as POINT, LINE, CIRCLE, ARC, ELLIPSE,
// LWPOLYLINE, SPLINE, INSERT (with ATTRIB and SEQEND) or LEADER; images as
// their outline, tables as lines and texts, solids as 3DFACE triangles (or
// their footprint). The per-entity state (elevation, props, extended data,
// transparency) is set before the first record and cleared after the last.
//
// DXF angles are degrees; the model's are radians.

#include "engine/IO/DxfWriterState.h"

#include "engine/BIM/MeshBuilder.h"
#include "engine/Geometry/GeometryOps.h"
#include "engine/Geometry/SplineFit.h"
#include "engine/Math/TextCase.h"
#include "engine/Math/TextValues.h"
#include "engine/Model/Blocks.h"
#include "engine/Model/Solid.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zorva::DXFWriter {

namespace {

constexpr double kDxfwTwoPi = 2 * std::numbers::pi;

double dxfwNorm(double a) {
    if (!std::isfinite(a)) return 0;
    double r = std::fmod(a, kDxfwTwoPi);
    if (r < 0) r += kDxfwTwoPi;
    return r >= kDxfwTwoPi ? 0 : r;
}

double dxfwDeg(double a) { return a * 180 / std::numbers::pi; }

bool dxfwSamePoint(Vec2 a, Vec2 b) { return std::abs(a.x - b.x) <= 1e-9 && std::abs(a.y - b.y) <= 1e-9; }

// Blanks and tabs only: a line break is part of the value.
std::optional<double> dxfwPropNumber(const std::map<std::string, std::string>& props, const std::string& key) {
    auto it = props.find(key);
    if (it == props.end()) return std::nullopt;
    std::string_view text = it->second;
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    const auto value = TextValues::number(text);
    if (!value || !std::isfinite(*value)) return std::nullopt;
    return value;
}

}  // namespace

ContourHook& contourHook() {
    static ContourHook hook;
    return hook;
}

double elevation(const Entity& entity) {
    switch (entity.geometry.kind()) {
    case Geometry::Kind::point:
    case Geometry::Kind::line:
    case Geometry::Kind::circle:
    case Geometry::Kind::arc:
    case Geometry::Kind::polyline: break;
    default: return 0;
    }
    // A present but unreadable "elevation" does not fall back to "z".
    const char* key = entity.props.count("elevation") ? "elevation" : entity.props.count("z") ? "z" : nullptr;
    if (!key) return 0;
    return dxfwPropNumber(entity.props, key).value_or(0);
}

ContourLines topoContours(const SolidGeom& solid, const std::map<std::string, std::string>& props) {
    const auto interval = dxfwPropNumber(props, "contourInterval");
    if (!interval || !(*interval > 0) || solid.kind != SolidGeom::Kind::mesh || !contourHook()) return {};
    return contourHook()(solid, *interval, solid.origin.z + 0.01 * *interval);
}

void Writer::entity(const Entity& e, std::string_view owner) {
    elevation = DXFWriter::elevation(e);
    entityProps = e.props;
    auto groups = xdataGroups(e.props);
    if (!groups.empty()) armedXData = std::move(groups);
    if (auto t = dxfwPropNumber(e.props, "transparency")) entityTransparency = DXFColors::transparencyCode(*t);
    const Style style{e.layer, e.color, e.linetype, e.lineweight};
    geometry(e.geometry, style, owner);
    elevation = 0;

    if (const auto* solid = e.geometry.as<SolidGeom>(); solid && e.props.count("topo") && e.props.at("topo") == "1") {
        for (const auto& [z, lines] : topoContours(*solid, e.props)) {
            elevation = z;
            for (std::vector<Vec2> points : lines) {
                if (points.size() < 2) continue;
                bool closed = false;
                if (points.size() >= 4 && dxfwSamePoint(points.front(), points.back())) {
                    points.pop_back();
                    closed = true;
                }
                std::vector<PolyVertex> vertices;
                vertices.reserve(points.size());
                for (Vec2 p : points) vertices.push_back({p, 0});
                lwpolyline(vertices, closed, 0, style, owner);
            }
        }
        elevation = 0;
    }
    entityProps.clear();
    armedXData.reset();
    entityTransparency.reset();
}

void Writer::geometry(const Geometry& geom, const Style& style, std::string_view owner) {
    const double e = elevation;
    switch (geom.kind()) {
    case Geometry::Kind::point: {
        const Vec2 p = *geom.as<Vec2>();
        head("POINT", style, owner, "AcDbPoint");
        gNum(10, p.x), gNum(20, p.y), gNum(30, e);
        break;
    }
    case Geometry::Kind::line: {
        const auto& l = *geom.as<LineGeom>();
        head("LINE", style, owner, "AcDbLine");
        gNum(10, l.a.x), gNum(20, l.a.y), gNum(30, e);
        gNum(11, l.b.x), gNum(21, l.b.y), gNum(31, e);
        break;
    }
    case Geometry::Kind::circle: {
        const auto& c = *geom.as<CircleGeom>();
        head("CIRCLE", style, owner, "AcDbCircle");
        gNum(10, c.center.x), gNum(20, c.center.y), gNum(30, e);
        gNum(40, c.radius);
        break;
    }
    case Geometry::Kind::arc: {
        const auto& a = *geom.as<ArcGeom>();
        head("ARC", style, owner, "AcDbCircle");
        gNum(10, a.center.x), gNum(20, a.center.y), gNum(30, e);
        gNum(40, a.radius);
        g(100, "AcDbArc");
        gNum(50, dxfwDeg(dxfwNorm(a.start)));
        gNum(51, dxfwDeg(dxfwNorm(a.end)));
        break;
    }
    case Geometry::Kind::ellipse: {
        const auto& el = *geom.as<EllipseGeom>();
        Vec2 axis = el.majorAxis;
        double ratio = el.ratio, start = el.start, end = el.end;
        if (ratio > 1) {
            axis = {-el.majorAxis.y * ratio, el.majorAxis.x * ratio};
            ratio = 1 / ratio;
            start -= std::numbers::pi / 2;
            end -= std::numbers::pi / 2;
        }
        head("ELLIPSE", style, owner, "AcDbEllipse");
        gNum(10, el.center.x), gNum(20, el.center.y), gNum(30, 0);
        gNum(11, axis.x), gNum(21, axis.y), gNum(31, 0);
        gNum(210, 0), gNum(220, 0), gNum(230, 1);
        gNum(40, std::max(ratio, 1e-6));
        const double d = el.end - el.start;
        if (dxfwNorm(d) < 1e-9 || std::abs(d - kDxfwTwoPi) < 1e-9 || !std::isfinite(d)) {
            gNum(41, 0);
            gNum(42, kDxfwTwoPi);
        } else {
            gNum(41, dxfwNorm(start));
            gNum(42, dxfwNorm(end));
        }
        break;
    }
    case Geometry::Kind::polyline: {
        const auto& p = *geom.as<PolylineGeom>();
        lwpolyline(p.vertices, p.closed, p.width, style, owner);
        break;
    }
    case Geometry::Kind::spline: spline(*geom.as<SplineGeom>(), style, owner); break;
    case Geometry::Kind::text: {
        const auto& t = *geom.as<TextGeom>();
        auto tag = entityProps.find("attdef");
        if (tag != entityProps.end() && !tag->second.empty())
            attdef(t, tag->second, style, owner);
        else
            text(t, style, owner);
        break;
    }
    case Geometry::Kind::dimension: dimension(*geom.as<DimensionGeom>(), style, owner); break;
    case Geometry::Kind::hatch: hatch(*geom.as<HatchGeom>(), style, owner); break;
    case Geometry::Kind::insert: insert(*geom.as<InsertGeom>(), style, owner); break;
    case Geometry::Kind::leader: {
        const auto& l = *geom.as<LeaderGeom>();
        if (l.points.size() < 2) break;
        head("LEADER", style, owner, "AcDbLeader");
        g(3, enc(safeName(doc.currentDimStyle)));
        gInt(71, 1), gInt(72, 0), gInt(73, 3), gInt(74, 0), gInt(75, 0);
        gNum(40, l.textHeight);
        gNum(41, 0);
        gInt(76, static_cast<std::int64_t>(l.points.size()));
        for (Vec2 p : l.points) gNum(10, p.x), gNum(20, p.y), gNum(30, 0);
        if (!l.text.empty()) {
            const Vec2 last = l.points.back(), before = l.points[l.points.size() - 2];
            const double h = l.textHeight;
            TextGeom t;
            const bool right = last.x >= before.x;
            t.position = {right ? last.x + 0.5 * h : last.x - 0.5 * h, last.y};
            t.halign = right ? HAlign::left : HAlign::right;
            t.valign = VAlign::middle;
            t.height = h;
            t.content = l.text;
            t.style = "Standard";
            text(t, style, owner);
        }
        break;
    }
    case Geometry::Kind::image: {
        const auto& im = *geom.as<ImageGeom>();
        const Transform2D r = Transform2D::rotation(im.rotation, {0, 0});
        const Vec2 corners[] = {im.origin, im.origin + r.apply({im.size.x, 0}), im.origin + r.apply(im.size),
                                im.origin + r.apply({0, im.size.y})};
        std::vector<PolyVertex> vertices;
        for (Vec2 c : corners) vertices.push_back({c, 0});
        lwpolyline(vertices, true, 0, style, owner);
        break;
    }
    case Geometry::Kind::table: {
        const auto& t = *geom.as<TableGeom>();
        double W = 0;
        for (double w : t.columnWidths) W += w;
        const std::size_t n = t.cells.size();
        const Vec2 o = t.origin;
        for (std::size_t k = 0; k <= n; ++k) {
            const double y = o.y - static_cast<double>(k) * t.rowHeight;
            geometry(Geometry(LineGeom{{o.x, y}, {o.x + W, y}}), style, owner);
        }
        double x = o.x;
        const double bottom = o.y - static_cast<double>(n) * t.rowHeight;
        geometry(Geometry(LineGeom{{x, o.y}, {x, bottom}}), style, owner);
        for (double w : t.columnWidths) {
            x += w;
            geometry(Geometry(LineGeom{{x, o.y}, {x, bottom}}), style, owner);
        }
        for (std::size_t i = 0; i < n; ++i) {
            double left = o.x;
            for (std::size_t j = 0; j < t.cells[i].size() && j < t.columnWidths.size(); ++j) {
                if (!t.cells[i][j].empty()) {
                    TextGeom cell;
                    cell.position = {left + 0.5 * t.textHeight, o.y - (static_cast<double>(i) + 0.5) * t.rowHeight};
                    cell.height = t.textHeight;
                    cell.content = t.cells[i][j];
                    cell.style = "Standard";
                    cell.halign = HAlign::left;
                    cell.valign = VAlign::middle;
                    text(cell, style, owner);
                }
                left += t.columnWidths[j];
            }
        }
        break;
    }
    case Geometry::Kind::solid: solid(*geom.as<SolidGeom>(), style, owner); break;
    }
}

void Writer::lwpolyline(const std::vector<PolyVertex>& input, bool closed, double width, const Style& style,
                        std::string_view owner) {
    if (input.empty()) return;
    const std::vector<PolyVertex>* vertices = &input;
    std::vector<PolyVertex> trimmed;
    if (input.size() >= 3 && dxfwSamePoint(input.front().p, input.back().p)) {
        trimmed.assign(input.begin(), input.end() - 1);
        vertices = &trimmed;
        closed = true;
    }
    head("LWPOLYLINE", style, owner, "AcDbPolyline");
    gInt(90, static_cast<std::int64_t>(vertices->size()));
    gInt(70, closed ? 1 : 0);
    if (width != 0) gNum(43, width);
    if (elevation != 0) gNum(38, elevation);
    for (std::size_t i = 0; i < vertices->size(); ++i) {
        const PolyVertex& v = (*vertices)[i];
        gNum(10, v.p.x), gNum(20, v.p.y);
        if (v.bulge != 0 && (closed || i + 1 < vertices->size())) gNum(42, v.bulge);
    }
}

void Writer::spline(const SplineGeom& input, const Style& style, std::string_view owner) {
    SplineGeom s = input;
    if (s.controlPoints.size() <= 1 && !s.closed && s.fitPoints.size() >= 2) {
        if (auto fitted = SplineFit::interpolate(s.fitPoints)) {
            s.degree = fitted->degree;
            s.controlPoints = fitted->controlPoints;
            s.knots = fitted->knots;
            s.weights.reset();
        }
    }
    const std::size_t n = s.controlPoints.size();
    if (n <= 1) {
        std::vector<PolyVertex> vertices;
        for (Vec2 p : GeometryOps::splinePoints(input, 16)) vertices.push_back({p, 0});
        lwpolyline(vertices, input.closed, 0, style, owner);
        return;
    }
    const int p = std::max(1, std::min(s.degree, static_cast<int>(std::min<std::size_t>(n - 1, 64))));
    std::vector<double> knots = s.knots;
    if (knots.size() != n + static_cast<std::size_t>(p) + 1) {
        knots.assign(static_cast<std::size_t>(p) + 1, 0.0);
        const std::size_t spans = n - static_cast<std::size_t>(p);
        for (std::size_t k = 1; k < spans; ++k) knots.push_back(static_cast<double>(k) / static_cast<double>(spans));
        knots.insert(knots.end(), static_cast<std::size_t>(p) + 1, 1.0);
    }
    const bool rational = s.weights && s.weights->size() == n;
    head("SPLINE", style, owner, "AcDbSpline");
    gNum(210, 0), gNum(220, 0), gNum(230, 1);
    gInt(70, 8 + (s.closed ? 1 : 0) + (rational ? 4 : 0));
    gInt(71, p);
    gInt(72, static_cast<std::int64_t>(knots.size()));
    gInt(73, static_cast<std::int64_t>(n));
    gInt(74, static_cast<std::int64_t>(s.fitPoints.size()));
    gNum(42, 1e-10), gNum(43, 1e-10), gNum(44, 1e-10);
    for (double k : knots) gNum(40, k);
    if (rational)
        for (double w : *s.weights) gNum(41, w);
    for (Vec2 c : s.controlPoints) gNum(10, c.x), gNum(20, c.y), gNum(30, 0);
    for (Vec2 f : s.fitPoints) gNum(11, f.x), gNum(21, f.y), gNum(31, 0);
}

void Writer::insert(const InsertGeom& ins, const Style& style, std::string_view owner) {
    auto name = blockNames.find(ins.block);
    if (name == blockNames.end()) {
        armedXData.reset();  // nothing is written, not even the extended data
        return;
    }
    head("INSERT", style, owner, "AcDbBlockReference");
    if (!ins.attributes.empty()) gInt(66, 1);
    g(2, enc(name->second));
    gNum(10, ins.position.x), gNum(20, ins.position.y), gNum(30, 0);
    gNum(41, ins.scale.x), gNum(42, ins.scale.y), gNum(43, 1);
    gNum(50, dxfwDeg(ins.rotation));
    if (ins.attributes.empty()) return;

    struct AttDefinition {
        TextGeom text;
        bool invisible = false;
    };
    std::map<std::string, AttDefinition> definitions;
    Vec2 base;
    if (auto block = doc.blocks->find(ins.block); block != doc.blocks->end()) {
        base = block->second.basePoint;
        for (const Entity& e : block->second.entities) {
            auto tag = e.props.find("attdef");
            const auto* t = e.geometry.as<TextGeom>();
            if (tag == e.props.end() || !t) continue;
            auto invisible = e.props.find("invisible");
            definitions[TextCase::upper(tag->second)] = {*t, invisible != e.props.end() && invisible->second == "1"};
        }
    }
    const Transform2D toDrawing = ins.transform();
    double offset = 0;
    // std::map iterates its keys in ascending text order already.
    for (const auto& [key, value] : ins.attributes) {
        Vec2 position;
        double height = 2.5, rotation = ins.rotation;
        HAlign halign = HAlign::left;
        VAlign valign = VAlign::baseline;
        bool invisible = false;
        if (auto def = definitions.find(TextCase::upper(key)); def != definitions.end()) {
            const TextGeom& t = def->second.text;
            position = toDrawing.apply(t.position - base);
            height = t.height * std::abs(ins.scale.y);
            rotation = t.rotation + ins.rotation;
            halign = t.halign;
            valign = t.valign;
            invisible = def->second.invisible;
        } else {
            position = {ins.position.x, ins.position.y + offset};
            offset -= 3.75;
        }
        head("ATTRIB", style, owner, "AcDbText");
        gNum(10, position.x), gNum(20, position.y), gNum(30, 0);
        gNum(40, height);
        g(1, enc(value));
        if (std::abs(rotation) > 1e-12) gNum(50, dxfwDeg(dxfwNorm(rotation)));
        if (halign != HAlign::left) gInt(72, halign == HAlign::center ? 1 : 2);
        if (halign != HAlign::left || valign != VAlign::baseline)
            gNum(11, position.x), gNum(21, position.y), gNum(31, 0);
        g(100, "AcDbAttribute");
        std::string tag = enc(safeName(key));
        std::replace(tag.begin(), tag.end(), ' ', '_');
        g(2, tag);
        gInt(70, invisible ? 1 : 0);
        if (valign != VAlign::baseline)
            gInt(74, valign == VAlign::bottom ? 1 : valign == VAlign::middle ? 2 : 3);
    }
    g(0, "SEQEND");
    g(5, newHandle());
    g(330, owner);
    g(100, "AcDbEntity");
    g(8, enc(safeName(style.layer)));
}

void Writer::solid(const SolidGeom& s, const Style& style, std::string_view owner) {
    Entity temp;
    temp.layer = style.layer;
    temp.geometry = Geometry(s);
    const auto groups = MeshBuilder::groups(temp, doc);
    auto face = [&](const Vec3& a, const Vec3& b, const Vec3& c) {
        head("3DFACE", style, owner, "AcDbFace");
        gNum(10, a.x), gNum(20, a.y), gNum(30, a.z);
        gNum(11, b.x), gNum(21, b.y), gNum(31, b.z);
        gNum(12, c.x), gNum(22, c.y), gNum(32, c.z);
        gNum(13, c.x), gNum(23, c.y), gNum(33, c.z);
    };
    bool any = false;
    for (const MeshGroup& group : groups) {
        const auto& idx = group.mesh.indices;
        const auto& pos = group.mesh.positions;
        if (idx.size() < 3) continue;
        for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
            if (idx[i] >= pos.size() || idx[i + 1] >= pos.size() || idx[i + 2] >= pos.size()) continue;
            face(pos[idx[i]], pos[idx[i + 1]], pos[idx[i + 2]]);
            any = true;
        }
    }
    if (!any && s.kind == SolidGeom::Kind::mesh) {
        const auto& tri = s.meshTriangles;
        const auto count = static_cast<std::int64_t>(s.meshVertices.size());
        for (std::size_t i = 0; i + 2 < tri.size(); i += 3) {
            if (std::any_of(tri.begin() + static_cast<std::ptrdiff_t>(i), tri.begin() + static_cast<std::ptrdiff_t>(i) + 3,
                            [&](std::int64_t k) { return k < 0 || k >= count; }))
                continue;
            face(s.meshVertices[static_cast<std::size_t>(tri[i])], s.meshVertices[static_cast<std::size_t>(tri[i + 1])],
                 s.meshVertices[static_cast<std::size_t>(tri[i + 2])]);
            any = true;
        }
    }
    if (any) return;
    std::vector<PolyVertex> vertices;
    for (Vec2 p : GeometryOps::solidFootprint(s)) vertices.push_back({p, 0});
    if (!vertices.empty()) lwpolyline(vertices, true, 0, style, owner);
}

}  // namespace zorva::DXFWriter
