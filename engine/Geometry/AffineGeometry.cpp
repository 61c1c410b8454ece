// Geometry under affine maps that are not similarities. The images of a
// circle's two axis radii are conjugate semi-diameters of the image ellipse;
// they are taken as its axes as they are, which is exact whenever the map
// keeps those axes perpendicular (an axis-aligned stretch, possibly after a
// rotation applied first) and the usual case for inserts with unequal x and
// y scales.
//
// Example: the stretch (1, 3) turns the quarter arc of radius 1 from 0 to
// π/2 into the elliptical arc with major axis (0, 3), ratio 1/3 and
// parameters 3π/2 to 0: the y image is longer, so it becomes the major axis
// and the parameters shift back by a quarter turn.

#include "engine/Geometry/AffineGeometry.h"

#include "engine/Geometry/GeometryOps.h"
#include "engine/Model/Entity.h"

#include <cmath>

namespace zorva::GeometryTransform {

namespace {

// The ellipse axes chosen from the images X and Y of two conjugate radii,
// and the parameter shift that keeps parameter 0 on X's image.
struct Axes {
    Vec2 major;
    Vec2 minorDirection;
    double shift = 0;
    double ratio = 1;
};

Axes chooseAxes(Vec2 x, Vec2 y) {
    const double lx = x.length();
    const double ly = y.length();
    if (ly > lx) return {y, -x, -kPi / 2, lx / std::max(ly, 1e-300)};
    return {x, y, 0, ly / std::max(lx, 1e-300)};
}

// The parameter range start..start + sweep carried onto the new axes; a
// reversing map negates and swaps it so that it still runs counter-clockwise.
void mapRange(const Axes& axes, double start, double sweep, EllipseGeom& out) {
    if (axes.major.cross(axes.minorDirection) < 0) {
        out.start = normAngle(-(start + sweep + axes.shift));
        out.end = normAngle(-(start + axes.shift));
    } else {
        out.start = normAngle(start + axes.shift);
        out.end = normAngle(start + sweep + axes.shift);
    }
}

std::vector<PolyVertex> mappedPoints(const std::vector<Vec2>& points, const Transform2D& t) {
    std::vector<PolyVertex> out;
    out.reserve(points.size());
    for (Vec2 p : points) out.push_back({t.apply(p), 0});
    return out;
}

// A closed run without its repeated closing point.
std::vector<Vec2> openRun(std::vector<Vec2> run) {
    if (run.size() > 1) run.pop_back();
    return run;
}

Geometry circle(const CircleGeom& c, const Transform2D& t) {
    const Axes axes = chooseAxes(t.applyVector({c.radius, 0}), t.applyVector({0, c.radius}));
    return EllipseGeom{t.apply(c.center), axes.major, axes.ratio, 0, kTwoPi};
}

Geometry arc(const ArcGeom& a, const Transform2D& t) {
    double sweep = normAngle(a.end - a.start);
    if (sweep < 1e-9) sweep = kTwoPi;
    const Axes axes = chooseAxes(t.applyVector({a.radius, 0}), t.applyVector({0, a.radius}));
    EllipseGeom out{t.apply(a.center), axes.major, axes.ratio, 0, 0};
    mapRange(axes, a.start, sweep, out);
    return out;
}

Geometry ellipse(const EllipseGeom& e, const Transform2D& t) {
    const Vec2 minor = e.majorAxis.perp() * e.ratio;
    const Axes axes = chooseAxes(t.applyVector(e.majorAxis), t.applyVector(minor));
    const double sweep = normAngle(e.end - e.start);
    const bool full = sweep < 1e-9 || std::fabs(e.end - e.start - kTwoPi) < 1e-9;
    EllipseGeom out{t.apply(e.center), axes.major, axes.ratio, 0, kTwoPi};
    if (!full) mapRange(axes, e.start, sweep, out);
    return out;
}

Geometry polyline(const PolylineGeom& poly, const Transform2D& t) {
    bool bulged = false;
    for (const PolyVertex& v : poly.vertices) bulged = bulged || std::fabs(v.bulge) > 1e-12;
    std::vector<Vec2> points;
    if (bulged) {
        points = GeometryOps::polylinePoints(poly.vertices, poly.closed);
        if (poly.closed) points = openRun(std::move(points));
    } else {
        points.reserve(poly.vertices.size());
        for (const PolyVertex& v : poly.vertices) points.push_back(v.p);
    }
    PolylineGeom out;
    out.vertices = mappedPoints(points, t);
    out.closed = poly.closed;
    out.width = poly.width * t.scaleFactor();
    return out;
}

Geometry text(const TextGeom& text, const Transform2D& t) {
    TextGeom out = text;
    out.position = t.apply(text.position);
    const double r = text.rotation;
    out.height = text.height * t.applyVector(Vec2::polar(1, r + kPi / 2)).length();
    out.rotation = normAngle(t.applyVector(Vec2::polar(1, r)).angle());
    // The stretch along the new baseline, as the box is measured along it.
    out.width = text.width * t.applyVector(Vec2::polar(1, out.rotation)).length();
    return out;
}

Geometry hatch(const HatchGeom& hatch, const Transform2D& t) {
    HatchGeom out = hatch;
    out.loops.clear();
    out.loops.reserve(hatch.loops.size());
    for (const auto& loop : hatch.loops)
        out.loops.push_back(mappedPoints(openRun(GeometryOps::polylinePoints(loop, true)), t));
    out.scale = hatch.scale * t.scaleFactor();
    out.angle = hatch.angle + t.rotationAngle();
    return out;
}

}  // namespace

bool isSimilarity(const Transform2D& t) {
    const double p = t.a * t.a + t.b * t.b;
    const double q = t.c * t.c + t.d * t.d;
    const double m = std::max(p, q);
    const bool equalLengths = std::fabs(p - q) <= m * 1e-9 || (m <= 1e-300 && std::fabs(p - q) <= 1e-309);
    return equalLengths && std::fabs(t.a * t.c + t.b * t.d) <= std::max(p, 1e-300) * 1e-9;
}

Geometry apply(const Geometry& geometry, const Transform2D& t) {
    if (isSimilarity(t)) return GeometryOps::transform(geometry, t);
    using K = Geometry::Kind;
    switch (geometry.kind()) {
    case K::circle: return circle(*geometry.as<CircleGeom>(), t);
    case K::arc: return arc(*geometry.as<ArcGeom>(), t);
    case K::ellipse: return ellipse(*geometry.as<EllipseGeom>(), t);
    case K::polyline: return polyline(*geometry.as<PolylineGeom>(), t);
    case K::text: return text(*geometry.as<TextGeom>(), t);
    case K::hatch: return hatch(*geometry.as<HatchGeom>(), t);
    default: return GeometryOps::transform(geometry, t);
    }
}

}  // namespace zorva::GeometryTransform
