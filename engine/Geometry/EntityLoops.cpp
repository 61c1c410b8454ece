#include "engine/Geometry/EntityLoops.h"

#include "engine/Geometry/GeometryOps.h"
#include "engine/Model/Entity.h"

#include <cmath>

namespace zorva::EntityLoops {

namespace {

std::vector<PolyVertex> entityLoopStraightVertices(const std::vector<Vec2>& points) {
    std::vector<PolyVertex> out;
    out.reserve(points.size());
    for (Vec2 p : points) out.push_back({p, 0});
    return out;
}

}  // namespace

std::vector<PolyVertex> arcVertices(const ArcGeom& arc) {
    const double sweep = normAngle(arc.end - arc.start);
    const auto at = [&arc](double angle) { return arc.center + Vec2::polar(arc.radius, angle); };
    // Within a thousandth of a half turn of closing, an arc is drawn as the
    // full circle; two half-circle bulges describe it exactly.
    if (sweep < 1e-9 || sweep > 0.9995 * kTwoPi)
        return {{at(arc.start), 1}, {at(arc.start + kPi), 1}, {at(arc.start), 0}};
    return {{at(arc.start), std::tan(sweep / 4)}, {at(arc.end), 0}};
}

std::optional<PolylineVertices> polylineVertices(const Geometry& geometry) {
    using K = Geometry::Kind;
    switch (geometry.kind()) {
    case K::line: {
        const auto& line = *geometry.as<LineGeom>();
        return PolylineVertices{{{line.a, 0}, {line.b, 0}}, false};
    }
    case K::circle: {
        const auto& c = *geometry.as<CircleGeom>();
        return PolylineVertices{{{c.center + Vec2{c.radius, 0}, 1}, {c.center - Vec2{c.radius, 0}, 1}}, true};
    }
    case K::arc: return PolylineVertices{arcVertices(*geometry.as<ArcGeom>()), false};
    case K::ellipse: {
        const auto& e = *geometry.as<EllipseGeom>();
        const double d = e.end - e.start;
        const bool closed = normAngle(d) < 1e-9 || std::fabs(d - kTwoPi) < 1e-9;
        return PolylineVertices{entityLoopStraightVertices(GeometryOps::ellipsePoints(e)), closed};
    }
    case K::polyline: {
        const auto& poly = *geometry.as<PolylineGeom>();
        return PolylineVertices{poly.vertices, poly.closed};
    }
    case K::spline: {
        const auto& spline = *geometry.as<SplineGeom>();
        return PolylineVertices{entityLoopStraightVertices(GeometryOps::splinePoints(spline, 16)), spline.closed};
    }
    default: return std::nullopt;
    }
}

std::optional<std::vector<PolyVertex>> closedLoop(const Geometry& geometry) {
    using K = Geometry::Kind;
    switch (geometry.kind()) {
    case K::polyline: {
        const auto& poly = *geometry.as<PolylineGeom>();
        const auto& v = poly.vertices;
        if (poly.closed) {
            if (v.size() < 2) return std::nullopt;
            return v;
        }
        if (v.size() < 4 || !v.front().p.isClose(v.back().p, 1e-6)) return std::nullopt;
        return std::vector<PolyVertex>(v.begin(), v.end() - 1);
    }
    case K::hatch: {
        const auto& loops = geometry.as<HatchGeom>()->loops;
        if (loops.empty()) return std::nullopt;
        return loops.front();
    }
    case K::circle:
    case K::ellipse:
    case K::spline: {
        auto outline = polylineVertices(geometry);
        if (!outline || !outline->closed) return std::nullopt;
        auto& v = outline->vertices;
        if (v.size() >= 3 && v.front().p.isClose(v.back().p, 1e-6)) v.pop_back();
        return std::move(v);
    }
    default: return std::nullopt;
    }
}

std::vector<Vec2> loopPoints(const std::vector<PolyVertex>& loop) {
    std::vector<Vec2> run = GeometryOps::polylinePoints(loop, true);
    if (run.size() > 1 && run.back().isClose(run.front(), 1e-9)) run.pop_back();
    return run;
}

}  // namespace zorva::EntityLoops
