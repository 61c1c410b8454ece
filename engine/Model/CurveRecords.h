#pragma once
// Payload records of the point and curve kinds of a drafting entity: line,
// circle, arc, ellipse, polyline (with its vertex) and spline. They hold only
// the defining data, in drawing units and radians; tessellation, lengths and
// the other curve algorithms live in the plane geometry kernel, all but the
// arc a polyline bulge stands for, which records below the kernel need too.
//
// Equality is plain floating-point comparison field by field (0 == -0, a NaN
// field makes the record unequal to itself); hashing feeds the same fields in
// the same order.

#include "engine/Math/Hash.h"
#include "engine/Math/Vector.h"

#include <boost/json/fwd.hpp>

#include <optional>
#include <vector>

namespace zorva {

struct LineGeom {
    Vec2 a;
    Vec2 b;

    friend bool operator==(const LineGeom&, const LineGeom&) = default;
};

struct CircleGeom {
    Vec2 center;
    double radius = 0;

    friend bool operator==(const CircleGeom&, const CircleGeom&) = default;
};

// Runs counter-clockwise from `start` to `end`. The angles are stored as given;
// only their difference modulo 2π matters, and equal angles make a full turn.
struct ArcGeom {
    Vec2 center;
    double radius = 0;
    double start = 0;  // radians
    double end = 0;    // radians

    // The counter-clockwise angle from start to end, in (0, 2π]: a remainder
    // below 1e-9 counts as a full turn, so the sweep is never 0.
    double sweep() const;
    Vec2 startPoint() const;
    Vec2 endPoint() const;
    // Halfway along the arc, measured from the stored start; the point
    // opposite the start for a full circle.
    Vec2 midPoint() const;

    friend bool operator==(const ArcGeom&, const ArcGeom&) = default;
};

// The point at eccentric parameter t is
//   center + cos t · majorAxis + sin t · ratio · perp(majorAxis),
// so the minor axis lies a quarter turn counter-clockwise of the major one.
struct EllipseGeom {
    Vec2 center;
    Vec2 majorAxis;    // centre to one end of the major axis
    double ratio = 1;  // minor axis length / major axis length
    double start = 0;  // parameters, radians
    double end = 0;

    // True when start and end describe the whole ellipse: their difference
    // is a multiple of 2π within 1e-9, or the raw difference is 2π within 1e-9.
    bool isFull() const;
    Vec2 point(double t) const;

    friend bool operator==(const EllipseGeom&, const EllipseGeom&) = default;
};

// A polyline or hatch-loop vertex. The bulge shapes the segment that starts
// here: 0 is straight, otherwise an arc whose signed sweep is 4·atan(bulge)
// (positive counter-clockwise; ±1 is a half circle).
struct PolyVertex {
    Vec2 p;
    double bulge = 0;

    friend bool operator==(const PolyVertex&, const PolyVertex&) = default;
};

// A circular arc from a to b: centre, radius, start angle of a seen from the
// centre, and signed sweep (positive counter-clockwise).
struct BulgeArc {
    Vec2 center;
    double radius = 0;
    double start = 0;
    double sweep = 0;
};

namespace GeometryOps {
// The arc from a to b whose bulge is the tangent of a quarter of its sweep.
// The centre lies on the chord's bisector, on the left of a→b for a positive
// bulge below a half turn and crossing the chord beyond it (the signed rule
// keeps major arcs right). Never fails; callers skip |bulge| <= 1e-12.
BulgeArc bulgeArc(Vec2 a, Vec2 b, double bulge);
}  // namespace GeometryOps

struct PolylineGeom {
    std::vector<PolyVertex> vertices;
    bool closed = false;  // a segment joins the last vertex back to the first
    double width = 0;     // constant width; 0 draws a thin line

    // Straight segments through the points, width 0.
    static PolylineGeom fromPoints(const std::vector<Vec2>& points, bool closed);

    friend bool operator==(const PolylineGeom&, const PolylineGeom&) = default;
};

// Defined by control points (a NURBS curve: degree, knots, weights) or, with
// fewer than two control points, by the fit points it passes through.
struct SplineGeom {
    int degree = 3;
    std::vector<Vec2> controlPoints;
    std::vector<double> knots;  // a full vector has controlPoints + degree + 1 values
    std::optional<std::vector<double>> weights;  // absent: every weight is 1
    std::vector<Vec2> fitPoints;
    bool closed = false;  // periodic

    friend bool operator==(const SplineGeom&, const SplineGeom&) = default;
};

void hashAppend(Hasher& h, const LineGeom& v);
void hashAppend(Hasher& h, const CircleGeom& v);
void hashAppend(Hasher& h, const ArcGeom& v);
void hashAppend(Hasher& h, const EllipseGeom& v);
void hashAppend(Hasher& h, const PolyVertex& v);
void hashAppend(Hasher& h, const PolylineGeom& v);
void hashAppend(Hasher& h, const SplineGeom& v);

// Keyed objects named after the fields, all required except the spline's
// "weights". Readers ignore other keys (a geometry object also holds "type").
boost::json::value toJson(const LineGeom& v);
boost::json::value toJson(const CircleGeom& v);
boost::json::value toJson(const ArcGeom& v);
boost::json::value toJson(const EllipseGeom& v);
boost::json::value toJson(const PolyVertex& v);
boost::json::value toJson(const PolylineGeom& v);
boost::json::value toJson(const SplineGeom& v);
void fromJson(const boost::json::value& j, LineGeom& v);
void fromJson(const boost::json::value& j, CircleGeom& v);
void fromJson(const boost::json::value& j, ArcGeom& v);
void fromJson(const boost::json::value& j, EllipseGeom& v);
void fromJson(const boost::json::value& j, PolyVertex& v);
void fromJson(const boost::json::value& j, PolylineGeom& v);
void fromJson(const boost::json::value& j, SplineGeom& v);

}  // namespace zorva
