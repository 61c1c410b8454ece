// Geometry under a plane affine map. Moves, rotations and uniform scales map
// every kind exactly. Under a mirror, arcs and partial ellipses swap their ends
// so they still run counter-clockwise, bulges flip sign, texts turn to stay
// readable and inserts take a negative x scale. Kinds that carry one radius or
// size (circles, arcs, texts, solids) take the uniform factor √|det| under a
// non-uniform scale: turning circles into ellipses is a general affine
// operation of its own.

#include "engine/Geometry/GeometryOps.h"
#include "engine/Model/Entity.h"
#include "engine/Model/Solid.h"

#include <cmath>

namespace zorva::GeometryOps {

namespace {

struct MapInfo {
    const Transform2D& t;
    double scale;     // √|det|
    double rotation;  // direction of the image of the x axis
    bool mirror;

    explicit MapInfo(const Transform2D& map)
        : t(map), scale(std::sqrt(std::fabs(map.determinant()))), rotation(std::atan2(map.b, map.a)),
          mirror(map.determinant() < 0) {}

    Vec2 point(Vec2 p) const { return t.apply(p); }
    double direction(double angle) const { return t.applyVector(Vec2::polar(1, angle)).angle(); }
};

void mapVertices(std::vector<PolyVertex>& vertices, const MapInfo& m) {
    for (auto& v : vertices) {
        v.p = m.point(v.p);
        if (m.mirror) v.bulge = -v.bulge;
    }
}

ArcGeom mapArc(ArcGeom arc, const MapInfo& m) {
    const Vec2 from = m.point(arc.startPoint()), to = m.point(arc.endPoint());
    arc.center = m.point(arc.center);
    arc.radius *= m.scale;
    if (!m.mirror) {
        arc.start += m.rotation;
        arc.end += m.rotation;
    } else {
        // The mirrored arc runs from the image of the old end to that of the old start.
        arc.start = (to - arc.center).angle();
        arc.end = (from - arc.center).angle();
    }
    return arc;
}

EllipseGeom mapEllipse(const EllipseGeom& e, const MapInfo& m) {
    EllipseGeom out = e;
    out.center = m.point(e.center);
    out.majorAxis = m.t.applyVector(e.majorAxis);
    if (m.mirror && !e.isFull()) {
        out.start = ellipseParam(out, m.point(e.point(e.end)));
        out.end = ellipseParam(out, m.point(e.point(e.start)));
    }
    return out;
}

double readableTextAngle(double rotation, const MapInfo& m) {
    double angle = normAngle(m.direction(rotation));
    // Mirrored text would read upside down between a quarter and three quarter turns.
    if (m.mirror && angle > kPi / 2 + 1e-9 && angle <= 3 * kPi / 2 + 1e-9) angle = normAngle(angle + kPi);
    return angle;
}

void mapSolid(SolidGeom& s, const MapInfo& m) {
    const Vec2 o = m.point(s.origin.xy());
    s.origin = {o.x, o.y, s.origin.z * m.scale};
    s.size = s.size * m.scale;
    // Profiles sit in the solid's local frame: scaled, neither turned nor moved.
    for (auto& q : s.profile) q = q * m.scale;
    if (s.kind == SolidGeom::Kind::extrusion) s.height *= m.scale;
    s.rotation += m.rotation;
    for (auto& v : s.meshVertices) {
        const Vec2 p = m.point(v.xy());
        v = {p.x, p.y, v.z * m.scale};
    }
}

}  // namespace

double ellipseParam(const EllipseGeom& e, Vec2 point) {
    const double major = e.majorAxis.length();
    const Vec2 u = major < 1e-9 ? Vec2::zero : e.majorAxis / major;
    const Vec2 v = point - e.center;
    const double t = std::atan2((v.y * u.x - v.x * u.y) / (major * e.ratio), v.dot(u) / major);
    return normAngle(t);
}

Geometry transform(const Geometry& geometry, const Transform2D& t) {
    const MapInfo m(t);
    Geometry out = geometry;
    switch (geometry.kind()) {
    case Geometry::Kind::point: {
        auto& p = *out.mut<Vec2>();
        p = m.point(p);
        break;
    }
    case Geometry::Kind::line: {
        auto& line = *out.mut<LineGeom>();
        line.a = m.point(line.a);
        line.b = m.point(line.b);
        break;
    }
    case Geometry::Kind::circle: {
        auto& circle = *out.mut<CircleGeom>();
        circle.center = m.point(circle.center);
        circle.radius *= m.scale;
        break;
    }
    case Geometry::Kind::arc: *out.mut<ArcGeom>() = mapArc(*geometry.as<ArcGeom>(), m); break;
    case Geometry::Kind::ellipse: *out.mut<EllipseGeom>() = mapEllipse(*geometry.as<EllipseGeom>(), m); break;
    case Geometry::Kind::polyline: {
        auto& poly = *out.mut<PolylineGeom>();
        mapVertices(poly.vertices, m);
        poly.width *= m.scale;
        break;
    }
    case Geometry::Kind::spline: {
        auto& spline = *out.mut<SplineGeom>();
        for (auto& p : spline.controlPoints) p = m.point(p);
        for (auto& p : spline.fitPoints) p = m.point(p);
        break;
    }
    case Geometry::Kind::text: {
        auto& text = *out.mut<TextGeom>();
        text.position = m.point(text.position);
        text.height *= m.scale;
        text.width *= m.scale;
        text.rotation = readableTextAngle(text.rotation, m);
        break;
    }
    case Geometry::Kind::dimension: {
        auto& dim = *out.mut<DimensionGeom>();
        for (auto& p : dim.points) p = m.point(p);
        if (dim.rotation) *dim.rotation += m.rotation;
        break;
    }
    case Geometry::Kind::hatch: {
        auto& hatch = *out.mut<HatchGeom>();
        for (auto& loop : hatch.loops) mapVertices(loop, m);
        hatch.scale *= m.scale;
        hatch.angle += m.rotation;
        break;
    }
    case Geometry::Kind::insert: {
        auto& insert = *out.mut<InsertGeom>();
        insert.position = m.point(insert.position);
        insert.scale.y *= m.scale;
        if (!m.mirror) {
            insert.scale.x *= m.scale;
            insert.rotation += m.rotation;
        } else {
            // A negative x scale plus the turn to the image of −x puts every
            // block point on the image of its old place.
            insert.scale.x *= -m.scale;
            insert.rotation = (-t.applyVector(Vec2::polar(1, insert.rotation))).angle();
        }
        break;
    }
    case Geometry::Kind::leader: {
        auto& leader = *out.mut<LeaderGeom>();
        for (auto& p : leader.points) p = m.point(p);
        leader.textHeight *= m.scale;
        break;
    }
    case Geometry::Kind::image: {
        auto& image = *out.mut<ImageGeom>();
        image.origin = m.point(image.origin);
        image.size = image.size * m.scale;
        image.rotation += m.rotation;
        break;
    }
    case Geometry::Kind::table: {
        auto& table = *out.mut<TableGeom>();
        table.origin = m.point(table.origin);
        for (auto& w : table.columnWidths) w *= m.scale;
        table.rowHeight *= m.scale;
        table.textHeight *= m.scale;
        break;
    }
    case Geometry::Kind::solid: mapSolid(*out.mut<SolidGeom>(), m); break;
    }
    return out;
}

}  // namespace zorva::GeometryOps
