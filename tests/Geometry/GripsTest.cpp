#include "engine/Geometry/GeometryOps.h"
#include "engine/Model/Entity.h"
#include "engine/Model/Solid.h"

#include "Geometry/GeometryTesting.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zorva {
namespace {

using GeometryTesting::expectPoints;

TEST(GripsTest, CurvesInTheirFixedOrder) {
    const double h = std::sqrt(0.5);
    expectPoints(GeometryOps::grips(LineGeom{{0, 0}, {4, 2}}), {{0, 0}, {2, 1}, {4, 2}}, 1e-12);
    expectPoints(GeometryOps::grips(CircleGeom{{0, 0}, 2}), {{0, 0}, {2, 0}, {0, 2}, {-2, 0}, {0, -2}}, 1e-12);
    expectPoints(GeometryOps::grips(ArcGeom{{0, 0}, 1, 0, kPi / 2}), {{1, 0}, {h, h}, {0, 1}, {0, 0}}, 1e-12);
    // Equal angles: a full turn, its middle opposite the start.
    expectPoints(GeometryOps::grips(ArcGeom{{0, 0}, 1, 0, 0}), {{1, 0}, {-1, 0}, {1, 0}, {0, 0}}, 1e-12);
    expectPoints(GeometryOps::grips(EllipseGeom{{1, 1}, {4, 0}, 0.5, 0, 1}), {{1, 1}, {5, 1}, {-3, 1}, {1, 3}, {1, -1}}, 1e-12);
    expectPoints(GeometryOps::grips(PolylineGeom::fromPoints({{0, 0}, {1, 2}, {3, 3}}, true)), {{0, 0}, {1, 2}, {3, 3}}, 1e-12);
    EXPECT_TRUE(GeometryOps::grips(PolylineGeom{}).empty());
}

TEST(GripsTest, OtherKinds) {
    SplineGeom spline;
    spline.controlPoints = {{0, 0}, {1, 1}, {2, 0}};
    expectPoints(GeometryOps::grips(spline), spline.controlPoints, 1e-12);
    spline.fitPoints = {{5, 5}, {6, 6}};
    expectPoints(GeometryOps::grips(spline), spline.fitPoints, 1e-12);

    HatchGeom hatch;
    hatch.loops = {{{{0, 0}, 0}, {{1, 0}, 0}, {{1, 1}, 0}}};
    EXPECT_TRUE(GeometryOps::grips(hatch).empty());

    SolidGeom solid;
    solid.origin = {7, 8, 9};
    expectPoints(GeometryOps::grips(solid), {{7, 8}}, 1e-12);
    expectPoints(GeometryOps::grips(DimensionGeom{DimKind::arcLength, {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {2, 2}}, {}, {}, ""}),
                 {{0, 0}, {1, 0}, {0, 1}, {1, 1}}, 1e-12);
    expectPoints(GeometryOps::grips(InsertGeom{"B", {3, 4}, {1, 1}, 0, {}}), {{3, 4}}, 1e-12);
    expectPoints(GeometryOps::grips(TableGeom{{1, 2}, {}, 0, {}, 0, {}}), {{1, 2}}, 1e-12);
    expectPoints(GeometryOps::grips(LeaderGeom{{{0, 0}, {1, 1}, {2, 1}}, "", 0}), {{0, 0}, {1, 1}, {2, 1}}, 1e-12);
}

}  // namespace
}  // namespace zorva
