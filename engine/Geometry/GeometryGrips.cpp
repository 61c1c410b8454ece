// The characteristic points of each geometry kind: the handles grip editing
// drags and associative annotation attaches to.

#include "engine/Geometry/GeometryOps.h"
#include "engine/Geometry/GeometryServices.h"
#include "engine/Model/Entity.h"
#include "engine/Model/Solid.h"

namespace zorva::GeometryOps {

std::vector<Vec2> grips(const Geometry& geometry) {
    switch (geometry.kind()) {
    case Geometry::Kind::point: return {*geometry.as<Vec2>()};
    case Geometry::Kind::line: {
        const auto& line = *geometry.as<LineGeom>();
        return {line.a, (line.a + line.b) * 0.5, line.b};
    }
    case Geometry::Kind::circle: {
        const auto& c = *geometry.as<CircleGeom>();
        std::vector<Vec2> out{c.center};
        for (int k = 0; k < 4; ++k) out.push_back(c.center + Vec2::polar(c.radius, k * kPi / 2));
        return out;
    }
    case Geometry::Kind::arc: {
        const auto& arc = *geometry.as<ArcGeom>();
        return {arc.startPoint(), arc.midPoint(), arc.endPoint(), arc.center};
    }
    case Geometry::Kind::ellipse: {
        const auto& e = *geometry.as<EllipseGeom>();
        const Vec2 minor = e.majorAxis.perp() * e.ratio;
        return {e.center, e.center + e.majorAxis, e.center - e.majorAxis, e.center + minor, e.center - minor};
    }
    case Geometry::Kind::polyline: {
        std::vector<Vec2> out;
        for (const auto& v : geometry.as<PolylineGeom>()->vertices) out.push_back(v.p);
        return out;
    }
    case Geometry::Kind::spline: {
        const auto& spline = *geometry.as<SplineGeom>();
        return spline.fitPoints.empty() ? spline.controlPoints : spline.fitPoints;
    }
    case Geometry::Kind::text: return {geometry.as<TextGeom>()->position};
    case Geometry::Kind::dimension: return GeometryServices::definitionPoints(*geometry.as<DimensionGeom>());
    case Geometry::Kind::hatch: return {};
    case Geometry::Kind::insert: return {geometry.as<InsertGeom>()->position};
    case Geometry::Kind::leader: return geometry.as<LeaderGeom>()->points;
    case Geometry::Kind::image: return {geometry.as<ImageGeom>()->origin};
    case Geometry::Kind::table: return {geometry.as<TableGeom>()->origin};
    case Geometry::Kind::solid: return {geometry.as<SolidGeom>()->origin.xy()};
    }
    return {};
}

}  // namespace zorva::GeometryOps
