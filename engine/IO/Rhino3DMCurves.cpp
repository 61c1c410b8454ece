// Curve and surface records of 3DM files: NURBS, line, arc, polyline and
// polycurve; NURBS, plane, revolution and sum surfaces. Each reader keeps what
// the conversion and evaluation need and steps over the rest by its fixed
// size; counts are checked against the bytes left before anything is reserved.

#include "engine/IO/Rhino3DMParse.h"

#include <cmath>

namespace zorva::Rhino3DMParser {

namespace {

constexpr const char* kR3NurbsCurveClass = "4ED7D4DD-E947-11D3-BFE5-0010830122F0";
constexpr const char* kR3NurbsCurveClass2 = "5EAF1119-0B51-11D4-BFFE-0010830122F0";
constexpr const char* kR3LineClass = "4ED7D4DB-E947-11D3-BFE5-0010830122F0";
constexpr const char* kR3ArcClass = "CF33BE2A-09B4-11D4-BFFB-0010830122F0";
constexpr const char* kR3PolylineClass = "4ED7D4E6-E947-11D3-BFE5-0010830122F0";
constexpr const char* kR3PolyCurveClass = "4ED7D4E0-E947-11D3-BFE5-0010830122F0";
constexpr const char* kR3NurbsSurfaceClass = "4ED7D4DE-E947-11D3-BFE5-0010830122F0";
constexpr const char* kR3NurbsSurfaceClass2 = "4760C817-0BE3-11D4-BFFE-0010830122F0";
constexpr const char* kR3PlaneClass = "4ED7D4DF-E947-11D3-BFE5-0010830122F0";
constexpr const char* kR3RevolutionClass = "0A8401B6-4D34-4B99-8615-1B4E723DC4E5";
constexpr const char* kR3SumClass = "665F6331-2A66-4CCE-81D0-B5EEBD9B5417";

// Most segments a polycurve may claim.
constexpr std::uint32_t kR3MostSegments = 999'999;

R3Interval r3Interval(R3Reader& r) {
    const double a = r.f64();
    return {a, r.f64()};
}

Vec3 r3UnitOrZero(Vec3 v) {
    const double length = v.length();
    return length < 1e-9 ? Vec3{} : v / length;
}

// A stored knot vector padded with its end knots once more, as the full
// vector of points + degree + 1 values.
std::vector<double> r3PaddedKnots(const std::vector<double>& stored) {
    std::vector<double> out;
    out.reserve(stored.size() + 2);
    out.push_back(stored.front());
    out.insert(out.end(), stored.begin(), stored.end());
    out.push_back(stored.back());
    return out;
}

// One control point in ordinary coordinates: rational points are stored
// multiplied by their weight, divided back unless the weight is ~0.
Vec3 r3ControlPoint(R3Reader& r, int dimension, bool rational, bool planarY, double& weight) {
    double q[3] = {0, 0, 0};
    for (int i = 0; i < dimension; ++i) q[i] = r.f64();
    weight = rational ? r.f64() : 1.0;
    const double s = std::fabs(weight) > 1e-300 ? 1 / weight : 1;
    return {q[0] * s, (planarY || dimension >= 2) ? q[1] * s : 0, dimension == 3 ? q[2] * s : 0};
}

StepBSplineCurve r3NurbsCurve(R3Reader& r) {
    r.skip(1);
    const std::int32_t dimension = r.i32();
    const bool rational = r.i32() != 0;
    const std::int32_t order = r.i32();
    const std::int32_t count = r.i32();
    r.skip(8 + 48);
    const std::vector<double> knots = r.doubleArray();
    const std::int32_t stored = r.i32();
    const bool ok = dimension >= 1 && dimension <= 3 && order >= 2 && count >= order &&
                    static_cast<std::int64_t>(knots.size()) == std::int64_t(order) + count - 2 && stored == count &&
                    static_cast<std::size_t>(count) <= r.remaining() / 8;
    if (!ok) throw Rhino3DMError("Bad NURBS curve.");
    StepBSplineCurve c;
    c.degree = order - 1;
    c.points.reserve(static_cast<std::size_t>(count));
    std::vector<double> weights;
    weights.reserve(rational ? static_cast<std::size_t>(count) : 0);
    for (std::int32_t i = 0; i < count; ++i) {
        double w = 1;
        c.points.push_back(r3ControlPoint(r, dimension, rational, false, w));
        if (rational) weights.push_back(w);
    }
    if (rational) c.weights = std::move(weights);
    c.knots = r3PaddedKnots(knots);
    if (!c.isValid()) throw Rhino3DMError("Bad NURBS curve.");
    return c;
}

StepBSplineSurface r3NurbsSurface(R3Reader& r) {
    r.skip(1);
    const std::int32_t dimension = r.i32();
    const bool rational = r.i32() != 0;
    const std::int32_t orderU = r.i32();
    const std::int32_t orderV = r.i32();
    const std::int32_t countU = r.i32();
    const std::int32_t countV = r.i32();
    r.skip(8 + 48);
    const std::vector<double> knotsU = r.doubleArray();
    const std::vector<double> knotsV = r.doubleArray();
    const std::int32_t stored = r.i32();
    const bool shapeOK = (dimension == 2 || dimension == 3) && orderU >= 2 && orderV >= 2 && countU >= orderU &&
                         countV >= orderV;
    const std::int64_t points = shapeOK ? std::int64_t(countU) * countV : -1;
    const bool ok = shapeOK && static_cast<std::int64_t>(knotsU.size()) == std::int64_t(orderU) + countU - 2 &&
                    static_cast<std::int64_t>(knotsV.size()) == std::int64_t(orderV) + countV - 2 &&
                    stored == points && static_cast<std::uint64_t>(points) <= r.remaining() / 8;
    if (!ok) throw Rhino3DMError("Bad NURBS surface.");
    StepBSplineSurface s;
    s.du = orderU - 1;
    s.dv = orderV - 1;
    s.points.assign(static_cast<std::size_t>(countU), {});
    std::vector<std::vector<double>> weights(rational ? static_cast<std::size_t>(countU) : 0);
    for (std::int32_t i = 0; i < countU; ++i) {
        auto& row = s.points[std::size_t(i)];
        row.reserve(static_cast<std::size_t>(countV));
        for (std::int32_t j = 0; j < countV; ++j) {
            double w = 1;
            row.push_back(r3ControlPoint(r, dimension, rational, true, w));
            if (rational) weights[std::size_t(i)].push_back(w);
        }
    }
    if (rational) s.weights = std::move(weights);
    s.ku = r3PaddedKnots(knotsU);
    s.kv = r3PaddedKnots(knotsV);
    if (!s.isValid()) throw Rhino3DMError("Bad NURBS surface.");
    return s;
}

R3ArcCurve r3Arc(R3Reader& r) {
    r.skip(1);
    R3ArcCurve a;
    a.center = r.vec();
    a.xAxis = r3UnitOrZero(r.vec());
    a.yAxis = r3UnitOrZero(r.vec());
    r.skip(56);
    a.radius = r.f64();
    r.skip(72);
    a.angles = r3Interval(r);
    a.t = r3Interval(r);
    return a;
}

R3PolylineCurve r3Polyline(R3Reader& r) {
    r.skip(1);
    const std::int32_t n = r.i32();
    if (n < 0 || static_cast<std::size_t>(n) > r.remaining() / 24) throw Rhino3DMError("Bad polyline.");
    R3PolylineCurve p;
    p.points.reserve(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) p.points.push_back(r.vec());
    p.t = r.doubleArray();
    return p;
}

// A curve from the next class chunk, or nothing when there is no class or
// it is not a curve class; read errors pass up.
std::optional<R3Curve> r3NestedCurve(R3Reader& r) {
    auto cls = classChunk(r);
    if (!cls) return std::nullopt;
    return curve(cls->uuid, cls->data);
}

R3PolyCurve r3PolyCurve(R3Reader& r) {
    r.skip(1);
    const std::uint32_t n = r.u32();
    r.skip(8 + 48);
    std::vector<double> breaks = r.doubleArray();
    if (n > kR3MostSegments) throw Rhino3DMError("Bad polycurve.");
    R3PolyCurve p;
    // Each segment takes at least a chunk header: never reserve beyond that.
    p.segments.reserve(std::min<std::size_t>(n, r.remaining() / 8));
    for (std::uint32_t i = 0; i < n; ++i) {
        auto segment = r3NestedCurve(r);
        if (!segment) throw Rhino3DMError("Bad polycurve segment.");
        p.segments.push_back(std::move(*segment));
    }
    if (breaks.size() != std::size_t(n) + 1) {
        breaks.resize(std::size_t(n) + 1);
        for (std::uint32_t i = 0; i <= n; ++i) breaks[i] = i;
    }
    p.breaks = std::move(breaks);
    return p;
}

R3PlaneSurface r3Plane(R3Reader& r) {
    const int minor = r.byte() & 0x0F;
    R3PlaneSurface p;
    p.origin = r.vec();
    p.xAxis = r.vec();
    p.yAxis = r.vec();
    r.skip(56);
    p.u = r3Interval(r);
    p.v = r3Interval(r);
    if (minor >= 1) {
        p.xExtent = r3Interval(r);
        p.yExtent = r3Interval(r);
    } else {
        p.xExtent = p.u;
        p.yExtent = p.v;
    }
    return p;
}

R3RevSurface r3Revolution(R3Reader& r) {
    if ((r.byte() >> 4) != 2) throw Rhino3DMError("Unsupported revolution surface version.");
    R3RevSurface s;
    s.axisFrom = r.vec();
    s.axisTo = r.vec();
    s.angles = r3Interval(r);
    s.t = r3Interval(r);
    r.skip(48);
    s.transposed = r.i32() != 0;
    if (r.byte() == 0) throw Rhino3DMError("Revolution surface without a profile.");
    auto profile = r3NestedCurve(r);
    if (!profile) throw Rhino3DMError("Revolution surface without a profile.");
    s.profile = std::move(*profile);
    return s;
}

R3SumSurface r3Sum(R3Reader& r) {
    r.skip(1);
    R3SumSurface s;
    s.base = r.vec();
    r.skip(48);
    auto first = r3NestedCurve(r);
    if (!first) throw Rhino3DMError("Bad sum surface.");
    auto second = r3NestedCurve(r);
    if (!second) throw Rhino3DMError("Bad sum surface.");
    s.first = std::move(*first);
    s.second = std::move(*second);
    return s;
}

}  // namespace

std::optional<R3Curve> curve(const std::string& classUUID, R3Reader& r) {
    if (classUUID == kR3NurbsCurveClass || classUUID == kR3NurbsCurveClass2) return R3Curve{r3NurbsCurve(r)};
    if (classUUID == kR3LineClass) {
        r.skip(1);
        R3LineCurve line;
        line.from = r.vec();
        line.to = r.vec();
        line.t = r3Interval(r);
        return R3Curve{line};
    }
    if (classUUID == kR3ArcClass) return R3Curve{r3Arc(r)};
    if (classUUID == kR3PolylineClass) return R3Curve{r3Polyline(r)};
    if (classUUID == kR3PolyCurveClass) return R3Curve{r3PolyCurve(r)};
    return std::nullopt;
}

std::optional<R3Surface> surface(const std::string& classUUID, R3Reader& r) {
    if (classUUID == kR3NurbsSurfaceClass || classUUID == kR3NurbsSurfaceClass2) return R3Surface{r3NurbsSurface(r)};
    if (classUUID == kR3PlaneClass) return R3Surface{r3Plane(r)};
    if (classUUID == kR3RevolutionClass) return R3Surface{r3Revolution(r)};
    if (classUUID == kR3SumClass) return R3Surface{r3Sum(r)};
    return std::nullopt;
}

}  // namespace zorva::Rhino3DMParser
