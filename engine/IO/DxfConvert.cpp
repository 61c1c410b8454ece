// One DXF entity record to plane geometry. The plain kinds are read here;
// hatches, dimensions, multilines, tables and lightweight polylines go to
// their own readers. Every Z group is ignored: heights are kept by the common
// properties as props.
//
// Extrusion: an entity whose group 230 is below -1e-9 looks at the drawing
// from below, so kinds stored in their own coordinate system (CIRCLE, ARC,
// LWPOLYLINE, TEXT, SOLID, TRACE) are mirrored in X: x -> -x, an angle θ ->
// π - θ. An ELLIPSE only reverses its parameter range. Any other direction
// is read as the drawing plane.

#include "engine/IO/DxfReaderState.h"
#include "engine/IO/DxfText.h"
#include "engine/Math/TextCase.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zorva::DXFReader {

namespace {

constexpr double kDxfTwoPi = 2 * std::numbers::pi;

double dxfLength(Vec2 v) { return std::hypot(v.x, v.y); }

std::string dxfStyleName(const DXFRecord& record) {
    const DXFPair* p = record.first(7);
    return p ? std::string(dxfTrim(p->value())) : std::string("Standard");
}

std::optional<Geometry> dxfArc(const DXFRecord& record) {
    const auto center = record.v2(10);
    const auto radius = record.d(40);
    if (!center || !radius || !(*radius > 0)) return std::nullopt;
    ArcGeom arc{*center, *radius, record.d(50).value_or(0.0) * kDxfDegrees,
                record.d(51) ? *record.d(51) * kDxfDegrees : kDxfTwoPi};
    if (dxfMirrored(record)) {
        arc.center.x = -arc.center.x;
        const double start = arc.start;
        arc.start = std::numbers::pi - arc.end;
        arc.end = std::numbers::pi - start;
    }
    arc.start = dxfNormalized(arc.start);
    arc.end = dxfNormalized(arc.end);
    return arc;
}

std::optional<Geometry> dxfEllipse(const DXFRecord& record) {
    const auto center = record.v2(10);
    const auto axis = record.v2(11);
    if (!center || !axis || !(dxfLength(*axis) > 1e-9)) return std::nullopt;
    EllipseGeom e{*center, *axis, record.d(40).value_or(1.0), record.d(41).value_or(0.0), record.d(42).value_or(kDxfTwoPi)};
    if (dxfMirrored(record)) {
        const double start = e.start;
        e.start = -e.end;
        e.end = -start;
    }
    const double span = std::fabs(e.end - e.start);
    if (std::fabs(span - kDxfTwoPi) < 1e-6 || span < 1e-9) {
        e.start = 0;
        e.end = kDxfTwoPi;
    } else {
        e.start = dxfNormalized(e.start);
        e.end = dxfNormalized(e.end);
    }
    return e;
}

std::optional<Geometry> dxfSpline(const DXFRecord& record) {
    SplineGeom s;
    s.controlPoints = dxfRunPoints(record.pairs, 10);
    s.fitPoints = dxfRunPoints(record.pairs, 11);
    if (s.controlPoints.size() < 2 && s.fitPoints.size() < 2) return std::nullopt;
    for (std::string_view v : record.all(40)) s.knots.push_back(dxfReal(v).value_or(0.0));
    std::vector<double> weights;
    for (std::string_view v : record.all(41)) weights.push_back(dxfReal(v).value_or(0.0));
    if (weights.size() == s.controlPoints.size() &&
        std::any_of(weights.begin(), weights.end(), [](double w) { return std::fabs(w - 1) > 1e-12; }))
        s.weights = std::move(weights);
    s.closed = record.integer(70) & 1;
    s.degree = dxfNarrow(record.integer(71, 3), 3);
    return s;
}

VAlign dxfTextVAlign(std::int64_t v) {
    switch (v) {
    case 1: return VAlign::bottom;
    case 2: return VAlign::middle;
    case 3: return VAlign::top;
    default: return VAlign::baseline;
    }
}

std::optional<Geometry> dxfText(const DXFRecord& record) {
    const DXFPair* contentPair = record.first(1);
    std::string content = contentPair ? decodeSpecial(contentPair->value()) : std::string();
    if (content.empty()) return std::nullopt;
    TextGeom t;
    t.content = std::move(content);
    t.height = record.d(40).value_or(2.5);
    const double given = record.d(50).value_or(0.0) * kDxfDegrees;
    t.rotation = given;
    const std::int64_t h = record.integer(72), v = record.integer(73);
    const Vec2 p10 = record.v2(10).value_or(Vec2{});
    const auto p11 = record.v2(11);
    auto directionOrGiven = [&] {
        if (p11 && dxfLength(*p11 - p10) > 1e-9) return std::atan2(p11->y - p10.y, p11->x - p10.x);
        return given;
    };
    t.valign = dxfTextVAlign(v);
    switch (h) {
    case 0:
        t.halign = HAlign::left;
        t.position = v == 0 ? p10 : p11.value_or(p10);
        break;
    case 1: t.halign = HAlign::center; t.position = p11.value_or(p10); break;
    case 2: t.halign = HAlign::right; t.position = p11.value_or(p10); break;
    case 3:
    case 5:
        t.halign = HAlign::left;
        t.position = p10;
        t.rotation = directionOrGiven();
        break;
    case 4:
        t.halign = HAlign::center;
        t.valign = VAlign::middle;
        t.position = p11.value_or(p10);
        break;
    default: t.halign = HAlign::left; t.position = p11.value_or(p10); break;
    }
    if (dxfMirrored(record)) {
        t.position.x = -t.position.x;
        t.rotation = std::numbers::pi - t.rotation;
    }
    t.style = dxfStyleName(record);
    t.rotation = dxfNormalized(t.rotation);
    t.width = 0;
    return t;
}

std::optional<Geometry> dxfMText(const DXFRecord& record) {
    std::string raw;
    for (std::string_view v : record.all(3)) raw += v;
    for (std::string_view v : record.all(1)) raw += v;
    std::string content = mtextContent(raw);
    if (content.find_first_not_of(" \t\r\n") == std::string::npos) return std::nullopt;
    TextGeom t;
    t.content = std::move(content);
    t.position = record.v2(10).value_or(Vec2{});
    t.rotation = record.d(50).value_or(0.0) * kDxfDegrees;
    if (const auto x = record.v2(11); x && dxfLength(*x) > 1e-9) t.rotation = std::atan2(x->y, x->x);
    const std::int64_t attach = record.has(71) ? std::clamp<std::int64_t>(record.integer(71), 1, 9) - 1 : 0;
    static constexpr HAlign kH[3] = {HAlign::left, HAlign::center, HAlign::right};
    static constexpr VAlign kV[3] = {VAlign::top, VAlign::middle, VAlign::bottom};
    t.halign = kH[attach % 3];
    t.valign = kV[attach / 3];
    t.style = dxfStyleName(record);
    t.height = record.d(40).value_or(2.5);
    t.rotation = dxfNormalized(t.rotation);
    const double width = record.d(41).value_or(0.0);
    t.width = width > 0 ? width : 0;
    return t;
}

// A closed outline through the points, mirrored in X when the record is.
Geometry dxfOutline(std::vector<Vec2> points, bool mirrored) {
    if (mirrored)
        for (Vec2& p : points) p.x = -p.x;
    return PolylineGeom::fromPoints(points, true);
}

std::optional<Geometry> dxfSolid(const DXFRecord& record) {
    const auto a = record.v2(10), b = record.v2(11), c = record.v2(12);
    if (!a || !b || !c) return std::nullopt;
    const Vec2 d = record.v2(13).value_or(*c);
    // DXF stores the third and fourth corners crosswise.
    std::vector<Vec2> points = {*a, *b, d, *c};
    if (std::fabs(d.x - c->x) <= 1e-7 && std::fabs(d.y - c->y) <= 1e-7) points = {*a, *b, *c};
    return dxfOutline(std::move(points), dxfMirrored(record));
}

std::optional<Geometry> dxfFlatFace(const DXFRecord& record) {
    const auto a = record.v2(10), b = record.v2(11), c = record.v2(12);
    if (!a || !b || !c) return std::nullopt;
    std::vector<Vec2> points = {*a, *b, *c};
    if (const auto d = record.v2(13); d && (std::fabs(d->x - c->x) > 1e-7 || std::fabs(d->y - c->y) > 1e-7))
        points.push_back(*d);
    return dxfOutline(std::move(points), false);
}

std::optional<Geometry> dxfConstructionLine(const DXFRecord& record, bool ray) {
    const auto base = record.v2(10), dir = record.v2(11);
    if (!base || !dir || !(dxfLength(*dir) > 1e-9)) return std::nullopt;
    const Vec2 d = *dir / dxfLength(*dir);
    return LineGeom{ray ? *base : *base - d * 1e6, *base + d * 1e6};
}

std::optional<Geometry> dxfImage(const Reader& reader, const DXFRecord& record) {
    const auto origin = record.v2(10), u = record.v2(11), v = record.v2(12);
    if (!origin || !u || !v) return std::nullopt;
    const Vec2 pixels = record.v2(13).value_or(Vec2{1, 1});
    const double width = dxfLength(*u) * std::max(1.0, pixels.x), height = dxfLength(*v) * std::max(1.0, pixels.y);
    if (!(width > 0) || !(height > 0)) return std::nullopt;
    std::string path;
    if (const DXFPair* def = record.first(340))
        if (auto it = reader.imageDefs.find(TextCase::upper(dxfTrim(def->value()))); it != reader.imageDefs.end())
            path = it->second;
    double rotation = dxfNormalized(std::atan2(u->y, u->x));
    if (rotation < 1e-12 || std::fabs(rotation - kDxfTwoPi) < 1e-12) rotation = 0;
    return ImageGeom{path, *origin, {width, height}, rotation};
}

std::optional<Geometry> dxfWipeout(const DXFRecord& record) {
    const auto origin = record.v2(10), u = record.v2(11), v = record.v2(12);
    if (!origin || !u || !v) return std::nullopt;
    const auto pixels = record.v2(13);
    const double h = pixels ? pixels->y : 1;
    std::vector<Vec2> boundary = dxfRunPoints(record.pairs, 14);
    if (boundary.size() == 2 || (record.integer(71) == 1 && boundary.size() >= 2)) {
        const Vec2 p0 = boundary[0], p1 = boundary[1];
        boundary = {p0, {p1.x, p0.y}, p1, {p0.x, p1.y}};
    }
    if (boundary.size() < 3) {
        const double x = pixels ? pixels->x - 0.5 : 0.5, y = h - 0.5;
        boundary = {{-0.5, -0.5}, {x, -0.5}, {x, y}, {-0.5, y}};
    }
    if (boundary.size() >= 4 && std::fabs(boundary.back().x - boundary.front().x) <= 1e-7 &&
        std::fabs(boundary.back().y - boundary.front().y) <= 1e-7)
        boundary.pop_back();
    // Pixel coordinates: origin at the centre of the top left pixel, y down.
    std::vector<Vec2> points;
    points.reserve(boundary.size());
    for (const Vec2& p : boundary) points.push_back(*origin + *u * (p.x + 0.5) + *v * (std::max(h, 1.0) - (p.y + 0.5)));
    return PolylineGeom::fromPoints(points, true);
}

}  // namespace

std::vector<Geometry> Reader::convert(const DXFRecord& record) {
    const std::string& type = record.type;
    std::optional<Geometry> g;
    if (type == "LINE") {
        const auto a = record.v2(10), b = record.v2(11);
        if (a && b) g = LineGeom{*a, *b};
    } else if (type == "LWPOLYLINE") {
        g = lwpolyline(record);
    } else if (type == "CIRCLE") {
        const auto center = record.v2(10);
        const auto radius = record.d(40);
        if (center && radius && *radius > 0)
            g = CircleGeom{dxfMirrored(record) ? Vec2{-center->x, center->y} : *center, *radius};
    } else if (type == "ARC") {
        g = dxfArc(record);
    } else if (type == "TEXT") {
        g = dxfText(record);
    } else if (type == "MTEXT") {
        g = dxfMText(record);
    } else if (type == "POINT") {
        if (const auto p = record.v2(10)) g = *p;
    } else if (type == "ELLIPSE") {
        g = dxfEllipse(record);
    } else if (type == "SPLINE") {
        g = dxfSpline(record);
    } else if (type == "HATCH") {
        g = hatch(record);
    } else if (type == "DIMENSION") {
        return dimension(record);
    } else if (type == "LEADER") {
        const auto points = dxfRunPoints(record.pairs, 10);
        if (points.size() >= 2) g = LeaderGeom{points, "", record.d(40).value_or(2.5)};
    } else if (type == "SOLID" || type == "TRACE") {
        g = dxfSolid(record);
    } else if (type == "3DFACE") {
        g = dxfFlatFace(record);
    } else if (type == "XLINE" || type == "RAY") {
        g = dxfConstructionLine(record, type == "RAY");
    } else if (type == "IMAGE") {
        g = dxfImage(*this, record);
    } else if (type == "WIPEOUT") {
        g = dxfWipeout(record);
    } else if (type == "MLINE") {
        return mline(record);
    } else if (type == "ACAD_TABLE") {
        g = acadTable(record);
    }
    if (!g) return {};
    std::vector<Geometry> out;
    out.push_back(std::move(*g));
    return out;
}

}  // namespace zorva::DXFReader
