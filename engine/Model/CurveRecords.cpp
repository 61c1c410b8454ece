#include "engine/Model/CurveRecords.h"

#include "engine/Math/JsonCoding.h"

#include <cmath>

namespace zorva {

namespace {

// Below this a remainder of the angle difference counts as a whole turn.
constexpr double kFullTurnTolerance = 1e-9;

// (end - start) modulo 2π, in [0, 2π): the truncated remainder shifted up
// when negative. It may round to exactly 2π for a tiny negative remainder.
double ccwRemainder(double start, double end) {
    double r = std::fmod(end - start, kTwoPi);
    if (r < 0) r += kTwoPi;
    return r;
}

}  // namespace

// ---- derived members ---------------------------------------------------------

double ArcGeom::sweep() const {
    double r = ccwRemainder(start, end);
    return r < kFullTurnTolerance ? kTwoPi : r;
}

Vec2 ArcGeom::startPoint() const { return center + Vec2::polar(radius, start); }

Vec2 ArcGeom::endPoint() const { return center + Vec2::polar(radius, end); }

Vec2 ArcGeom::midPoint() const {
    double r = ccwRemainder(start, end);
    double angle = r < kFullTurnTolerance ? start + kPi : start + r / 2;
    return center + Vec2::polar(radius, angle);
}

bool EllipseGeom::isFull() const {
    double d = end - start;
    // The raw difference test makes a sweep just short of 2π full, while
    // one just short of 0 or 4π (remainder just short of 2π) stays partial.
    return std::fabs(ccwRemainder(start, end)) < kFullTurnTolerance || std::fabs(d - kTwoPi) < kFullTurnTolerance;
}

Vec2 EllipseGeom::point(double t) const {
    return center + majorAxis * std::cos(t) + majorAxis.perp() * (std::sin(t) * ratio);
}

PolylineGeom PolylineGeom::fromPoints(const std::vector<Vec2>& points, bool closed) {
    PolylineGeom poly;
    poly.vertices.reserve(points.size());
    for (Vec2 p : points) poly.vertices.push_back({p, 0});
    poly.closed = closed;
    return poly;
}

// ---- hashing -----------------------------------------------------------------

void hashAppend(Hasher& h, const LineGeom& v) {
    hashAppend(h, v.a);
    hashAppend(h, v.b);
}

void hashAppend(Hasher& h, const CircleGeom& v) {
    hashAppend(h, v.center);
    hashAppend(h, v.radius);
}

void hashAppend(Hasher& h, const ArcGeom& v) {
    hashAppend(h, v.center);
    hashAppend(h, v.radius);
    hashAppend(h, v.start);
    hashAppend(h, v.end);
}

void hashAppend(Hasher& h, const EllipseGeom& v) {
    hashAppend(h, v.center);
    hashAppend(h, v.majorAxis);
    hashAppend(h, v.ratio);
    hashAppend(h, v.start);
    hashAppend(h, v.end);
}

void hashAppend(Hasher& h, const PolyVertex& v) {
    hashAppend(h, v.p);
    hashAppend(h, v.bulge);
}

void hashAppend(Hasher& h, const PolylineGeom& v) {
    hashAppend(h, v.vertices);
    hashAppend(h, v.closed);
    hashAppend(h, v.width);
}

void hashAppend(Hasher& h, const SplineGeom& v) {
    hashAppend(h, v.degree);
    hashAppend(h, v.controlPoints);
    hashAppend(h, v.knots);
    hashAppend(h, v.weights);
    hashAppend(h, v.fitPoints);
    hashAppend(h, v.closed);
}

// ---- JSON --------------------------------------------------------------------

boost::json::value toJson(const LineGeom& v) { return Json::ObjectWriter().set("a", v.a).set("b", v.b).take(); }

void fromJson(const boost::json::value& j, LineGeom& v) {
    Json::ObjectReader r(j);
    r.required("a", v.a);
    r.required("b", v.b);
}

boost::json::value toJson(const CircleGeom& v) {
    return Json::ObjectWriter().set("center", v.center).set("radius", v.radius).take();
}

void fromJson(const boost::json::value& j, CircleGeom& v) {
    Json::ObjectReader r(j);
    r.required("center", v.center);
    r.required("radius", v.radius);
}

boost::json::value toJson(const ArcGeom& v) {
    return Json::ObjectWriter()
        .set("center", v.center)
        .set("radius", v.radius)
        .set("start", v.start)
        .set("end", v.end)
        .take();
}

void fromJson(const boost::json::value& j, ArcGeom& v) {
    Json::ObjectReader r(j);
    r.required("center", v.center);
    r.required("radius", v.radius);
    r.required("start", v.start);
    r.required("end", v.end);
}

boost::json::value toJson(const EllipseGeom& v) {
    return Json::ObjectWriter()
        .set("center", v.center)
        .set("majorAxis", v.majorAxis)
        .set("ratio", v.ratio)
        .set("start", v.start)
        .set("end", v.end)
        .take();
}

void fromJson(const boost::json::value& j, EllipseGeom& v) {
    Json::ObjectReader r(j);
    r.required("center", v.center);
    r.required("majorAxis", v.majorAxis);
    r.required("ratio", v.ratio);
    r.required("start", v.start);
    r.required("end", v.end);
}

boost::json::value toJson(const PolyVertex& v) { return Json::ObjectWriter().set("p", v.p).set("bulge", v.bulge).take(); }

void fromJson(const boost::json::value& j, PolyVertex& v) {
    Json::ObjectReader r(j);
    r.required("p", v.p);
    r.required("bulge", v.bulge);
}

boost::json::value toJson(const PolylineGeom& v) {
    return Json::ObjectWriter().set("vertices", v.vertices).set("closed", v.closed).set("width", v.width).take();
}

void fromJson(const boost::json::value& j, PolylineGeom& v) {
    Json::ObjectReader r(j);
    r.required("vertices", v.vertices);
    r.required("closed", v.closed);
    r.required("width", v.width);
}

boost::json::value toJson(const SplineGeom& v) {
    return Json::ObjectWriter()
        .set("degree", v.degree)
        .set("controlPoints", v.controlPoints)
        .set("knots", v.knots)
        .setOptional("weights", v.weights)
        .set("fitPoints", v.fitPoints)
        .set("closed", v.closed)
        .take();
}

void fromJson(const boost::json::value& j, SplineGeom& v) {
    Json::ObjectReader r(j);
    r.required("degree", v.degree);
    r.required("controlPoints", v.controlPoints);
    r.required("knots", v.knots);
    r.optional("weights", v.weights);
    r.required("fitPoints", v.fitPoints);
    r.required("closed", v.closed);
}

namespace GeometryOps {

BulgeArc bulgeArc(Vec2 a, Vec2 b, double bulge) {
    const double sweep = 4 * std::atan(bulge);
    const double half = std::fabs(sweep) / 2;
    const Vec2 chord = b - a;
    const double chordLength = chord.length();
    const double radius = chordLength / (2 * std::sin(half));
    const Vec2 normal = chordLength < 1e-9 ? Vec2::zero : Vec2(-chord.y, chord.x) / chordLength;
    const double h = bulge > 0 ? std::cos(half) * radius : -std::cos(half) * radius;
    const Vec2 center = (a + b) * 0.5 + normal * h;
    return {center, std::fabs(radius), std::atan2(a.y - center.y, a.x - center.x), sweep};
}

}  // namespace GeometryOps

}  // namespace zorva
