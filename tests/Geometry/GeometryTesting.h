#pragma once
// Builders and checks shared by the geometry kernel's tests: a NaN for
// refusal cases, geometries from points, curve pieces, and points, point
// lists and lines compared within a tolerance.

#include "engine/Geometry/CurveMath.h"
#include "engine/Model/Entity.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace zorva::GeometryTesting {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

inline Geometry line(Vec2 a, Vec2 b) { return Geometry(LineGeom{a, b}); }
inline Geometry arc(Vec2 c, double r, double start, double end) { return Geometry(ArcGeom{c, r, start, end}); }
inline Geometry circle(Vec2 c, double r) { return Geometry(CircleGeom{c, r}); }
inline Geometry polyline(std::vector<PolyVertex> vertices, bool closed = false, double width = 0) {
    return Geometry(PolylineGeom{std::move(vertices), closed, width});
}

// Polyline vertices without bulges.
inline std::vector<PolyVertex> straight(std::vector<Vec2> points) {
    std::vector<PolyVertex> out;
    for (auto p : points) out.push_back({p, 0});
    return out;
}

inline CurvePiece segment(Vec2 a, Vec2 b) { return CurvePiece{.p0 = a, .p1 = b}; }
inline CurvePiece arcPiece(Vec2 c, double r, double a0, double sweep) {
    return CurvePiece{.isArc = true,
                      .p0 = c + Vec2::polar(r, a0),
                      .p1 = c + Vec2::polar(r, a0 + sweep),
                      .center = c,
                      .radius = r,
                      .a0 = a0,
                      .sweep = sweep};
}

inline void expectNear(Vec2 actual, Vec2 expected, double tol = 1e-9) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
}

// Lists of the same length whose points agree within `tol`.
inline void expectPoints(const std::vector<Vec2>& actual, const std::vector<Vec2>& expected, double tol = 1e-9) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(actual[i].isClose(expected[i], tol)) << i << ": " << actual[i].description();
}

// A line from a to b, within `tol`.
inline void expectLine(const Geometry& g, Vec2 a, Vec2 b, double tol = 1e-9) {
    const auto* l = g.as<LineGeom>();
    ASSERT_TRUE(l) << g.typeName();
    EXPECT_TRUE(l->a.isClose(a, tol)) << l->a.description() << " vs " << a.description();
    EXPECT_TRUE(l->b.isClose(b, tol)) << l->b.description() << " vs " << b.description();
}

}  // namespace zorva::GeometryTesting
