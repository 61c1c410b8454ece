#include "engine/Geometry/CommandGeometry.h"

#include "engine/Geometry/GeometryOps.h"
#include "engine/Model/Entity.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zorva::CommandHelpers {

}  // namespace zorva::CommandHelpers

namespace zorva::CommandHelpers {

double polylineLength(const std::vector<Vec2>& run) {
    double total = 0;
    for (std::size_t i = 1; i < run.size(); ++i) total += run[i - 1].distance(run[i]);
    return total;
}

RunPoint pointAt(const std::vector<Vec2>& run, double distance) {
    if (run.size() < 2) return {run.empty() ? Vec2{} : run.front(), {1, 0}};
    double walked = 0;
    for (std::size_t i = 1; i < run.size(); ++i) {
        const Vec2 a = run[i - 1], b = run[i];
        const double s = a.distance(b);
        if (s <= 0) continue;
        if (walked + s >= distance - 1e-9) {
            const double f = std::clamp((distance - walked) / s, 0.0, 1.0);
            return {a + (b - a) * f, (b - a).normalized()};
        }
        walked += s;
    }
    return {run.back(), (run.back() - run[run.size() - 2]).normalized()};
}

RunPoint pointAlong(const std::vector<Vec2>& run, double fraction) {
    return pointAt(run, fraction * polylineLength(run));
}

std::optional<ArcGeom> arcFrom3(Vec2 p1, Vec2 p2, Vec2 p3) {
    const auto circle = circleFrom3(p1, p2, p3);
    if (!circle) return std::nullopt;
    const ArcGeom arc{circle->center, circle->radius, (p1 - circle->center).angle(), (p3 - circle->center).angle()};
    return flippedIfNeeded(arc, p1, p2);
}

ArcGeom flippedIfNeeded(const ArcGeom& arc, Vec2, Vec2 m) {
    const double g = normAngle(arc.end - arc.start);
    if (g < 1e-9) return arc;
    const double f = normAngle((m - arc.center).angle() - arc.start);
    if (f <= g + 1e-9) return arc;
    ArcGeom out = arc;
    std::swap(out.start, out.end);
    return out;
}

double bulge(Vec2 start, Vec2 tangent, Vec2 end) {
    const Vec2 chord = end - start;
    if (chord.length() <= 1e-9 || tangent.length() <= 1e-9) return 0;
    double theta = chord.angle() - tangent.angle();
    while (theta > kPi) theta -= kTwoPi;
    while (theta <= -kPi) theta += kTwoPi;
    return std::tan(theta / 2);
}

double bulge3(Vec2 p1, Vec2 p2, Vec2 p3) {
    const auto circle = circleFrom3(p1, p2, p3);
    if (!circle) return 0;
    const Vec2 c = circle->center;
    const double turn = (p2 - p1).cross(p3 - p2) > 0 ? 1 : -1;
    return bulge(p1, Vec2{-(p1.y - c.y), p1.x - c.x} * turn, p3);
}

Vec2 endTangent(Vec2 a, Vec2 b, double bulge) {
    return (b - a).normalized().rotated(2 * std::atan(bulge));
}

std::vector<Vec2> simplify(std::vector<Vec2> loop, double tol) {
    if (loop.size() > 1 && loop.back().isClose(loop.front(), tol)) loop.pop_back();
    // Each pass removes at least one point or ends the loop, so the passes
    // are bounded by the point count.
    bool removed = true;
    while (removed && loop.size() > 3) {
        removed = false;
        std::size_t i = 0;
        while (i < loop.size() && loop.size() > 3) {
            const std::size_t n = loop.size();
            const Vec2 prev = loop[(i + n - 1) % n], cur = loop[i], next = loop[(i + 1) % n];
            const double c = std::fabs((cur - prev).cross(next - cur));
            const double h = (next - prev).length();
            const bool onChord = (h >= 1 ? c <= h * tol : c <= tol) && (cur - prev).dot(next - cur) >= 0;
            if (cur.isClose(prev, tol) || onChord) {
                loop.erase(loop.begin() + static_cast<std::ptrdiff_t>(i));
                removed = true;
            } else {
                ++i;
            }
        }
    }
    return loop;
}

std::vector<Vec2> offsetPolygon(const std::vector<Vec2>& loop, double d) {
    const std::size_t n = loop.size();
    if (n < 3) return loop;
    // Edges move along their left normal, which points outwards on a
    // clockwise loop; flip the sign for counter-clockwise ones.
    const double dd = GeometryOps::signedArea(loop) > 0 ? -d : d;
    const auto leftNormal = [](Vec2 dir) {
        const double len = dir.length();
        return len < 1e-9 ? Vec2{} : Vec2{-dir.y / len, dir.x / len};
    };
    std::vector<Vec2> out;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2 prev = loop[(i + n - 1) % n], cur = loop[i], next = loop[(i + 1) % n];
        const Vec2 g = cur - prev, h = next - cur;
        const Vec2 n1 = leftNormal(g), n2 = leftNormal(h);
        const Vec2 p1 = prev + n1 * dd, p2 = cur + n2 * dd;
        const double den = g.cross(h);
        if (std::fabs(den) < 1e-12) {
            out.push_back(cur + n1 * dd);
            continue;
        }
        const double t = (p2 - p1).cross(h) / den;
        out.push_back(p1 + g * t);
    }
    return out;
}

namespace {

// The measured value as the dimension renderer defines it, by kind; 0 when
// the dimension has too few points.
double measuredValue(const DimensionGeom& dim) {
    const auto& p = dim.points;
    const auto sweepAbout = [&p] { return normAngle((p[2] - p[0]).angle() - (p[1] - p[0]).angle()); };
    switch (dim.kind) {
    case DimKind::linear: {
        if (p.size() < 2) return 0;
        const double r = dim.rotation.value_or(0);
        return std::fabs((p[1] - p[0]).dot({std::cos(r), std::sin(r)}));
    }
    case DimKind::angular: {
        if (p.size() < 3) return 0;
        double a = sweepAbout();
        if (a > kPi) a = kTwoPi - a;
        return deg(a);
    }
    case DimKind::diameter: return p.size() < 2 ? 0 : 2 * p[0].distance(p[1]);
    case DimKind::ordinate: {
        if (p.size() < 2) return 0;
        const Vec2 o = p.size() == 2 ? Vec2{} : p[2];
        return std::fabs(p[1].x - p[0].x) > std::fabs(p[0].y - p[1].y) ? p[0].y - o.y : p[0].x - o.x;
    }
    case DimKind::arcLength: return p.size() < 3 ? 0 : sweepAbout() * p[0].distance(p[1]);
    case DimKind::aligned:
    case DimKind::radius: return p.size() < 2 ? 0 : p[0].distance(p[1]);
    }
    return 0;
}

double millimetresPerUnit(Units units) {
    switch (units) {
    case Units::millimeters: return 1;
    case Units::centimeters: return 10;
    case Units::meters: return 1000;
    case Units::inches: return 25.4;
    case Units::feet: return 304.8;
    }
    return 1;
}

bool isMetric(Units units) { return units == Units::millimeters || units == Units::centimeters || units == Units::meters; }

std::string twoDecimals(double value) {
    const int n = std::snprintf(nullptr, 0, "%.2f", value);
    std::string out(static_cast<std::size_t>(std::max(n, 0)) + 1, '\0');
    std::snprintf(out.data(), out.size(), "%.2f", value);
    out.pop_back();
    return out;
}

}  // namespace

double dimMeasurement(const DimensionGeom& dimension) { return measuredValue(dimension); }

std::string lengthText(double length, Units units) {
    const double mm = length * millimetresPerUnit(units);
    return isMetric(units) ? twoDecimals(mm / 1000) + " m" : twoDecimals(mm / 304.8) + " ft";
}

std::string areaText(double area, Units units) {
    const double f = millimetresPerUnit(units);
    const double mm2 = area * f * f;
    return isMetric(units) ? twoDecimals(mm2 / 1'000'000) + " m²" : twoDecimals(mm2 / 92903.04) + " ft²";
}

std::string areaMessage(double area, double perimeter, Units units) {
    return "Area = " + areaText(area, units) + ", Perimeter = " + lengthText(perimeter, units);
}

}  // namespace zorva::CommandHelpers
