// Grips of drafting geometry: the list per kind, stretching, grip actions and
// the whole-object transforms of the grip modes.
//
// The list order is part of the contract: the editor and the engine host
// address a grip by its position in `grips()` and re-read the list before
// every edit, while `stretched()` and the actions interpret the grip's own
// kind and index. So a polyline lists its vertices 0 … n−1 first and then its
// segment midpoints, which reuse the numbers 0 … (the segment that starts at
// that vertex) and are told apart by kind.

#include "engine/Geometry/Grips.h"

#include "engine/Geometry/CurveMath.h"
#include "engine/Geometry/GeometryOps.h"
#include "engine/Model/Entity.h"
#include "engine/Model/Solid.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace zorva {

void hashAppend(Hasher& h, const Grip& v) {
    hashAppend(h, v.point);
    hashAppend(h, v.kind);
    hashAppend(h, v.index);
}

namespace Grips {
namespace {

// Geometric guards: lengths that are divided by, then unit vectors,
// coincidence and parallelism.
constexpr double kLengthEps = 1e-12;
constexpr double kUnitEps = 1e-9;

// A grip index as a vector position, or nothing when outside 0 … count−1.
std::optional<std::size_t> slot(int index, std::size_t count) {
    if (index < 0 || static_cast<std::size_t>(index) >= count) return std::nullopt;
    return static_cast<std::size_t>(index);
}

// The piece of polyline segment i, from vertex i to vertex (i+1) mod n.
CurvePiece segmentPiece(const PolylineGeom& polyline, std::size_t i) {
    const auto& v = polyline.vertices;
    return CurvePiece::bulge(v[i].p, v[(i + 1) % v.size()].p, v[i].bulge);
}

std::vector<Grip> polylineGrips(const PolylineGeom& polyline) {
    std::vector<Grip> out;
    const auto& v = polyline.vertices;
    for (std::size_t i = 0; i < v.size(); ++i) out.push_back({v[i].p, GripKind::vertex, static_cast<int>(i)});
    if (v.size() < 2) return out;
    const std::size_t segments = polyline.closed ? v.size() : v.size() - 1;
    for (std::size_t i = 0; i < segments; ++i)
        out.push_back({segmentPiece(polyline, i).point(0.5), GripKind::midpoint, static_cast<int>(i)});
    return out;
}

// The far side of a text's box along its baseline, seen from its position.
double textWidthReach(const TextGeom& text) {
    switch (text.halign) {
    case HAlign::left: return text.width;
    case HAlign::center: return text.width / 2;
    case HAlign::right: return 0;
    }
    return 0;
}

std::vector<Grip> textGrips(const TextGeom& text) {
    std::vector<Grip> out{{text.position, GripKind::insertion, 0}};
    if (text.width > 0)
        out.push_back({text.position + Vec2::polar(textWidthReach(text), text.rotation), GripKind::textWidth, 1});
    return out;
}

std::vector<Grip> dimensionGrips(const DimensionGeom& dim) {
    const bool four = dim.kind == DimKind::angular || dim.kind == DimKind::arcLength;
    const std::size_t count = std::min(dim.points.size(), std::size_t(four ? 4 : 3));
    const int textSlot = dimTextSlot(dim.kind);
    std::vector<Grip> out;
    for (std::size_t k = 0; k < count; ++k) {
        const int index = static_cast<int>(k);
        out.push_back({dim.points[k], index == textSlot ? GripKind::dimText : GripKind::dimOrigin, index});
    }
    return out;
}

std::vector<Grip> hatchGrips(const HatchGeom& hatch) {
    if (hatch.loops.empty() || hatch.loops.front().size() < 3) return {};
    const auto run = GeometryOps::polylinePoints(hatch.loops.front(), true);
    return {{GeometryOps::centroid(run), GripKind::center, 0}};
}

std::vector<Grip> imageGrips(const ImageGeom& image) {
    const Vec2 u = Vec2::polar(1, image.rotation), v = u.perp();
    const Vec2 o = image.origin;
    return {{o, GripKind::insertion, 0},
            {o + u * image.size.x, GripKind::vertex, 1},
            {o + u * image.size.x + v * image.size.y, GripKind::vertex, 2},
            {o + v * image.size.y, GripKind::vertex, 3}};
}

// ---- stretching, one function per kind that reshapes -------------------------

Geometry stretchArc(const ArcGeom& arc, const Grip& grip, Vec2 to) {
    if (grip.index == 3) return ArcGeom{to, arc.radius, arc.start, arc.end};
    const Vec2 s = arc.startPoint(), m = arc.midPoint(), e = arc.endPoint();
    std::optional<ArcGeom> rebuilt;
    if (grip.index == 0)
        rebuilt = arc3(to, m, e);
    else if (grip.index == 1)
        rebuilt = arc3(s, to, e);
    else
        rebuilt = arc3(s, m, to);
    return rebuilt ? Geometry(*rebuilt) : Geometry(arc);
}

Geometry stretchEllipse(EllipseGeom e, const Grip& grip, Vec2 to) {
    const double majorLength = e.majorAxis.length();
    if (grip.index == 0) {
        e.center = to;
    } else if (grip.index == 1 || grip.index == 2) {
        const Vec2 major = grip.index == 1 ? to - e.center : e.center - to;
        const double length = major.length();
        if (!(length > kUnitEps)) return e;
        // The minor radius stays where it was.
        e.ratio = std::min(e.ratio * majorLength / length, 1e6);
        e.majorAxis = major;
    } else {
        e.ratio = std::max(e.center.distance(to) / std::max(majorLength, kUnitEps), 1e-6);
    }
    return e;
}

Geometry stretchPolyline(PolylineGeom polyline, const Grip& grip, Vec2 to) {
    auto& v = polyline.vertices;
    const auto i = slot(grip.index, v.size());
    if (!i) return polyline;
    if (grip.kind == GripKind::midpoint) {
        if (v.size() < 2) return polyline;
        const std::size_t next = (*i + 1) % v.size();
        if (std::fabs(v[*i].bulge) < kLengthEps) {
            const Vec2 d = to - grip.point;
            v[*i].p += d;
            v[next].p += d;
        } else {
            v[*i].bulge = bulgeThrough(v[*i].p, to, v[next].p);
        }
        return polyline;
    }
    v[*i].p = to;
    return polyline;
}

Geometry stretchText(TextGeom text, const Grip& grip, Vec2 to) {
    if (grip.kind != GripKind::textWidth) {
        text.position = to;
        return text;
    }
    const double p = (to - text.position).dot(Vec2::polar(1, text.rotation));
    double width = text.width;
    if (text.halign == HAlign::left) width = p;
    if (text.halign == HAlign::center) width = 2 * p;
    if (width > kUnitEps) text.width = width;
    return text;
}

Geometry stretchImage(ImageGeom image, const Grip& grip, Vec2 to) {
    if (grip.index <= 0) return GeometryOps::transform(image, Transform2D::translation(to - grip.point));
    if (grip.index > 3) return image;
    const Vec2 u = Vec2::polar(1, image.rotation), v = u.perp();
    const double lx = (to - image.origin).dot(u), ly = (to - image.origin).dot(v);
    const double fx = lx / std::max(image.size.x, kLengthEps), fy = ly / std::max(image.size.y, kLengthEps);
    const double factor = grip.index == 1 ? fx : grip.index == 3 ? fy : std::max(fx, fy);
    // A corner dragged inward past the origin would flip the image: refused.
    if (!(factor > kUnitEps)) return image;
    image.size = image.size * factor;
    return image;
}

// Moves list[index] to `to` when the index is in range.
template <class T>
T withPoint(T record, std::vector<Vec2> T::*points, int index, Vec2 to) {
    if (const auto i = slot(index, (record.*points).size())) (record.*points)[*i] = to;
    return record;
}

// ---- actions -----------------------------------------------------------------

std::optional<Geometry> lengthenLine(const LineGeom& line, const Grip& grip, Vec2 to) {
    const Vec2 fixed = grip.index == 0 ? line.b : line.a;
    const Vec2 moving = grip.index == 0 ? line.a : line.b;
    const double length = fixed.distance(moving);
    if (!(length >= kUnitEps)) return std::nullopt;
    const Vec2 u = (moving - fixed) / length;
    const double t = (to - fixed).dot(u);
    if (!(t > kUnitEps)) return std::nullopt;
    LineGeom out = line;
    (grip.index == 0 ? out.a : out.b) = fixed + u * t;
    return Geometry(out);
}

std::optional<Geometry> lengthenArc(ArcGeom arc, const Grip& grip, Vec2 to) {
    const double angle = (to - arc.center).angle();
    (grip.index == 0 ? arc.start : arc.end) = angle;
    if (!(normAngle(arc.end - arc.start) > kUnitEps)) return std::nullopt;
    return Geometry(arc);
}

std::optional<Geometry> addVertex(PolylineGeom polyline, const Grip& grip, Vec2 to) {
    if (grip.kind != GripKind::vertex && grip.kind != GripKind::midpoint) return std::nullopt;
    auto& v = polyline.vertices;
    const auto i = slot(grip.index, v.size());
    if (!i) return std::nullopt;
    if (!polyline.closed && *i == v.size() - 1) {
        v.push_back({to, 0});
        return Geometry(polyline);
    }
    const std::size_t next = (*i + 1) % v.size();
    const CurvePiece piece = segmentPiece(polyline, *i);
    PolyVertex added{to, 0};
    if (std::fabs(v[*i].bulge) > kLengthEps && piece.isArc) {
        // Split the arc at the point nearest the target and bend both halves
        // through the target, each through the old arc's point halfway along
        // its part, so both new arcs follow the old one.
        double k = piece.param(to);
        k = std::isfinite(k) ? std::clamp(k, 0.0, 1.0) : 0.0;
        v[*i].bulge = bulgeThrough(v[*i].p, piece.point(k / 2), to);
        added.bulge = bulgeThrough(to, piece.point((k + 1) / 2), v[next].p);
    }
    v.insert(v.begin() + static_cast<std::ptrdiff_t>(*i) + 1, added);
    return Geometry(polyline);
}

std::optional<Geometry> removeVertex(PolylineGeom polyline, const Grip& grip) {
    auto& v = polyline.vertices;
    if (v.size() < 3 || grip.kind != GripKind::vertex) return std::nullopt;
    const auto i = slot(grip.index, v.size());
    if (!i) return std::nullopt;
    v.erase(v.begin() + static_cast<std::ptrdiff_t>(*i));
    polyline.closed = polyline.closed && v.size() > 2;
    return Geometry(polyline);
}

// Sets the bulge of the segment under a midpoint grip; nothing for other grips.
std::optional<Geometry> setSegmentBulge(PolylineGeom polyline, const Grip& grip, std::optional<Vec2> through) {
    auto& v = polyline.vertices;
    if (grip.kind != GripKind::midpoint) return std::nullopt;
    const auto i = slot(grip.index, v.size());
    if (!i) return std::nullopt;
    v[*i].bulge = through ? bulgeThrough(v[*i].p, *through, v[(*i + 1) % v.size()].p) : 0.0;
    return Geometry(polyline);
}

}  // namespace

GripMode next(GripMode mode) {
    switch (mode) {
    case GripMode::stretch: return GripMode::move;
    case GripMode::move: return GripMode::rotate;
    case GripMode::rotate: return GripMode::scale;
    case GripMode::scale: return GripMode::mirror;
    case GripMode::mirror: return GripMode::stretch;
    }
    return GripMode::stretch;
}

std::string_view title(GripAction action) {
    switch (action) {
    case GripAction::stretch: return "Stretch";
    case GripAction::lengthen: return "Lengthen";
    case GripAction::addVertex: return "Add Vertex";
    case GripAction::removeVertex: return "Remove Vertex";
    case GripAction::convertToArc: return "Convert to Arc";
    case GripAction::convertToLine: return "Convert to Line";
    case GripAction::radius: return "Radius";
    }
    return {};
}

std::vector<Grip> grips(const Geometry& geometry) {
    switch (geometry.kind()) {
    case Geometry::Kind::point: return {{*geometry.as<Vec2>(), GripKind::insertion, 0}};
    case Geometry::Kind::line: {
        const auto& line = *geometry.as<LineGeom>();
        return {{line.a, GripKind::vertex, 0}, {(line.a + line.b) * 0.5, GripKind::midpoint, 1},
                {line.b, GripKind::vertex, 2}};
    }
    case Geometry::Kind::circle: {
        const auto& c = *geometry.as<CircleGeom>();
        std::vector<Grip> out{{c.center, GripKind::center, 0}};
        for (int k = 0; k < 4; ++k) out.push_back({c.center + Vec2::polar(c.radius, k * kPi / 2), GripKind::quadrant, k + 1});
        return out;
    }
    case Geometry::Kind::arc: {
        const auto& arc = *geometry.as<ArcGeom>();
        return {{arc.startPoint(), GripKind::vertex, 0}, {arc.midPoint(), GripKind::midpoint, 1},
                {arc.endPoint(), GripKind::vertex, 2}, {arc.center, GripKind::center, 3}};
    }
    case Geometry::Kind::ellipse: {
        const auto& e = *geometry.as<EllipseGeom>();
        const Vec2 minor = e.majorAxis.perp() * e.ratio;
        return {{e.center, GripKind::center, 0}, {e.center + e.majorAxis, GripKind::quadrant, 1},
                {e.center - e.majorAxis, GripKind::quadrant, 2}, {e.center + minor, GripKind::quadrant, 3},
                {e.center - minor, GripKind::quadrant, 4}};
    }
    case Geometry::Kind::polyline: return polylineGrips(*geometry.as<PolylineGeom>());
    case Geometry::Kind::spline: {
        const auto& spline = *geometry.as<SplineGeom>();
        const auto& points = spline.fitPoints.empty() ? spline.controlPoints : spline.fitPoints;
        std::vector<Grip> out;
        for (std::size_t k = 0; k < points.size(); ++k) out.push_back({points[k], GripKind::vertex, static_cast<int>(k)});
        return out;
    }
    case Geometry::Kind::text: return textGrips(*geometry.as<TextGeom>());
    case Geometry::Kind::dimension: return dimensionGrips(*geometry.as<DimensionGeom>());
    case Geometry::Kind::hatch: return hatchGrips(*geometry.as<HatchGeom>());
    case Geometry::Kind::insert: return {{geometry.as<InsertGeom>()->position, GripKind::insertion, 0}};
    case Geometry::Kind::leader: {
        const auto& points = geometry.as<LeaderGeom>()->points;
        std::vector<Grip> out;
        for (std::size_t k = 0; k < points.size(); ++k) out.push_back({points[k], GripKind::vertex, static_cast<int>(k)});
        return out;
    }
    case Geometry::Kind::image: return imageGrips(*geometry.as<ImageGeom>());
    case Geometry::Kind::table: return {{geometry.as<TableGeom>()->origin, GripKind::insertion, 0}};
    case Geometry::Kind::solid: return {{geometry.as<SolidGeom>()->origin.xy(), GripKind::insertion, 0}};
    }
    return {};
}

Geometry stretched(const Geometry& geometry, const Grip& grip, Vec2 to) {
    // A target that is no point would put NaN into the record.
    if (!to.isFinite()) return geometry;
    const Vec2 d = to - grip.point;
    switch (geometry.kind()) {
    case Geometry::Kind::point: return to;
    case Geometry::Kind::line: {
        LineGeom line = *geometry.as<LineGeom>();
        if (grip.index == 0) {
            line.a = to;
        } else if (grip.index == 2) {
            line.b = to;
        } else {
            line.a += d;
            line.b += d;
        }
        return line;
    }
    case Geometry::Kind::circle: {
        CircleGeom circle = *geometry.as<CircleGeom>();
        if (grip.index == 0)
            circle.center = to;
        else
            circle.radius = std::max(circle.center.distance(to), 1e-9);
        return circle;
    }
    case Geometry::Kind::arc: return stretchArc(*geometry.as<ArcGeom>(), grip, to);
    case Geometry::Kind::ellipse: return stretchEllipse(*geometry.as<EllipseGeom>(), grip, to);
    case Geometry::Kind::polyline: return stretchPolyline(*geometry.as<PolylineGeom>(), grip, to);
    case Geometry::Kind::spline: {
        SplineGeom spline = *geometry.as<SplineGeom>();
        // Knots, weights and the other point list stay as they are.
        auto& points = spline.fitPoints.empty() ? spline.controlPoints : spline.fitPoints;
        if (const auto i = slot(grip.index, points.size())) points[*i] = to;
        return spline;
    }
    case Geometry::Kind::text: return stretchText(*geometry.as<TextGeom>(), grip, to);
    case Geometry::Kind::dimension:
        return withPoint(*geometry.as<DimensionGeom>(), &DimensionGeom::points, grip.index, to);
    case Geometry::Kind::leader: return withPoint(*geometry.as<LeaderGeom>(), &LeaderGeom::points, grip.index, to);
    case Geometry::Kind::image: return stretchImage(*geometry.as<ImageGeom>(), grip, to);
    case Geometry::Kind::insert:
    case Geometry::Kind::hatch:
    case Geometry::Kind::table:
    case Geometry::Kind::solid: return GeometryOps::transform(geometry, Transform2D::translation(d));
    }
    return geometry;
}

std::optional<Geometry> apply(GripAction action, const Geometry& geometry, const Grip& grip, Vec2 to) {
    if (!to.isFinite()) return std::nullopt;
    if (action == GripAction::stretch) return stretched(geometry, grip, to);
    const auto* line = geometry.as<LineGeom>();
    const auto* arc = geometry.as<ArcGeom>();
    const auto* polyline = geometry.as<PolylineGeom>();
    switch (action) {
    case GripAction::stretch: break;
    case GripAction::lengthen:
        if (line) return lengthenLine(*line, grip, to);
        if (arc) return lengthenArc(*arc, grip, to);
        break;
    case GripAction::addVertex:
        if (polyline) return addVertex(*polyline, grip, to);
        break;
    case GripAction::removeVertex:
        if (polyline) return removeVertex(*polyline, grip);
        break;
    case GripAction::convertToArc:
        if (polyline && polyline->vertices.size() >= 2) return setSegmentBulge(*polyline, grip, to);
        break;
    case GripAction::convertToLine:
        if (polyline) return setSegmentBulge(*polyline, grip, std::nullopt);
        break;
    case GripAction::radius:
        if (arc && arc->center.distance(to) > kUnitEps)
            return Geometry(ArcGeom{arc->center, arc->center.distance(to), arc->start, arc->end});
        break;
    }
    return std::nullopt;
}

std::vector<GripAction> actions(const Geometry& geometry, const Grip& grip) {
    using A = GripAction;
    switch (geometry.kind()) {
    case Geometry::Kind::line:
        if (grip.kind == GripKind::vertex) return {A::stretch, A::lengthen};
        return {A::stretch};
    case Geometry::Kind::arc:
        if (grip.kind == GripKind::vertex) return {A::stretch, A::lengthen};
        if (grip.kind == GripKind::midpoint) return {A::stretch, A::radius};
        return {A::stretch};
    case Geometry::Kind::polyline: {
        const auto& v = geometry.as<PolylineGeom>()->vertices;
        if (grip.kind == GripKind::midpoint) {
            const auto i = slot(grip.index, v.size());
            const bool arcSegment = i && std::fabs(v[*i].bulge) > kLengthEps;
            return {A::stretch, A::addVertex, arcSegment ? A::convertToLine : A::convertToArc};
        }
        if (v.size() >= 3) return {A::stretch, A::addVertex, A::removeVertex};
        return {A::stretch, A::addVertex};
    }
    default: return {A::stretch};
    }
}

std::optional<Transform2D> modeTransform(GripMode mode, Vec2 base, Vec2 to, double reference) {
    const Vec2 v = to - base;
    const bool defined = v.length() > kLengthEps;
    switch (mode) {
    case GripMode::stretch: return std::nullopt;
    case GripMode::move: return Transform2D::translation(v);
    case GripMode::rotate:
        // The drag's absolute direction is the new angle, not a change of angle.
        if (!defined) return std::nullopt;
        return Transform2D::rotation(v.angle(), base);
    case GripMode::scale: {
        if (!defined || !(reference > kLengthEps)) return std::nullopt;
        const double s = v.length() / reference;
        return Transform2D::scale(s, s, base);
    }
    case GripMode::mirror: {
        if (!defined) return std::nullopt;
        const double theta = v.angle();
        const double c2 = std::cos(2 * theta), s2 = std::sin(2 * theta);
        Transform2D t{c2, s2, s2, -c2, 0, 0};
        const Vec2 shift = base - t.apply(base);
        t.tx = shift.x;
        t.ty = shift.y;
        return t;
    }
    }
    return std::nullopt;
}

int dimTextSlot(DimKind kind) {
    switch (kind) {
    case DimKind::linear:
    case DimKind::aligned:
    case DimKind::radius:
    case DimKind::diameter: return 2;
    case DimKind::angular:
    case DimKind::arcLength: return 3;
    case DimKind::ordinate: return 1;
    }
    return 2;
}

std::optional<ArcGeom> arc3(Vec2 p1, Vec2 p2, Vec2 p3) {
    const double D = 2 * (p1.x * (p2.y - p3.y) + p2.x * (p3.y - p1.y) + p3.x * (p1.y - p2.y));
    // Relative collinearity test for large spans, absolute for small ones.
    const double L = p1.distance(p2) * p1.distance(p3);
    const double limit = L >= 1 ? 1e-12 * L : 1e-12;
    if (!(std::fabs(D) > limit)) return std::nullopt;
    const double s1 = p1.lengthSquared(), s2 = p2.lengthSquared(), s3 = p3.lengthSquared();
    const Vec2 center{(s1 * (p2.y - p3.y) + s2 * (p3.y - p1.y) + s3 * (p1.y - p2.y)) / D,
                      (s1 * (p3.x - p2.x) + s2 * (p1.x - p3.x) + s3 * (p2.x - p1.x)) / D};
    const double a1 = (p1 - center).angle(), a2 = (p2 - center).angle(), a3 = (p3 - center).angle();
    ArcGeom arc{center, p1.distance(center), a1, a3};
    // p2 on the clockwise way from p1 to p3: the counter-clockwise arc runs from p3.
    if (normAngle(a3 - a1) < normAngle(a2 - a1)) std::swap(arc.start, arc.end);
    return arc;
}

double bulgeThrough(Vec2 s, Vec2 m, Vec2 e) {
    const double c = (m.y - s.y) * (e.x - s.x) - (m.x - s.x) * (e.y - s.y);
    const double h = (e - s).lengthSquared();
    const double limit = h >= 1 ? 1e-12 * h : 1e-12;
    if (!(std::fabs(c) > limit) || !(std::sqrt(h) > kLengthEps)) return 0;
    const double cosAlpha = std::clamp((s - m).normalized().dot((e - m).normalized()), -1.0, 1.0);
    const double alpha = std::acos(cosAlpha);
    const double magnitude = std::tan((kTwoPi - 2 * alpha) / 4);
    return c < 0 ? magnitude : -magnitude;
}

}  // namespace Grips
}  // namespace zorva
