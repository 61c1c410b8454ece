// 3DM curve and surface records and the B-spline values they fill.

#include "engine/IO/Rhino3DMParse.h"
#include "tests/IO/Rhino3DMTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zorva::testing {
namespace {

using namespace Rhino3DMParser;

constexpr const char* kNurbsCurveId = "4ED7D4DD-E947-11D3-BFE5-0010830122F0";
constexpr const char* kLineId = "4ED7D4DB-E947-11D3-BFE5-0010830122F0";
constexpr const char* kArcId = "CF33BE2A-09B4-11D4-BFFB-0010830122F0";
constexpr const char* kPolyCurveId = "4ED7D4E0-E947-11D3-BFE5-0010830122F0";
constexpr const char* kNurbsSurfaceId = "4ED7D4DE-E947-11D3-BFE5-0010830122F0";
constexpr const char* kPlaneId = "4ED7D4DF-E947-11D3-BFE5-0010830122F0";
constexpr const char* kRevolutionId = "0A8401B6-4D34-4B99-8615-1B4E723DC4E5";
constexpr const char* kSumId = "665F6331-2A66-4CCE-81D0-B5EEBD9B5417";

std::string curveFailure(const char* id, const R3Bytes& data) {
    R3Reader r(data.b, 0, data.b.size(), false);
    try {
        curve(id, r);
    } catch (const Rhino3DMError& e) {
        return e.what();
    }
    return "no failure";
}

std::string surfaceFailure(const char* id, const R3Bytes& data) {
    R3Reader r(data.b, 0, data.b.size(), false);
    try {
        surface(id, r);
    } catch (const Rhino3DMError& e) {
        return e.what();
    }
    return "no failure";
}

// A NURBS curve record: stored knots (order + count - 2) and control values.
R3Bytes nurbsCurveData(int dimension, bool rational, int order, const std::vector<double>& knots,
                       const std::vector<std::vector<double>>& points) {
    R3Bytes d;
    d.u8(0x10).i32(dimension).i32(rational ? 1 : 0).i32(order).i32(std::int32_t(points.size())).zeros(8 + 48);
    d.i32(std::int32_t(knots.size()));
    for (double k : knots) d.f64(k);
    d.i32(std::int32_t(points.size()));
    for (const auto& p : points)
        for (double v : p) d.f64(v);
    return d;
}

R3Bytes lineData(Vec3 a, Vec3 b) {
    R3Bytes d;
    d.u8(0x10).vec(a.x, a.y, a.z).vec(b.x, b.y, b.z).f64(0).f64(1);
    return d;
}

TEST(Rhino3DMCurvesTest, NurbsCurves) {
    // Quadratic, rational: a quarter circle of radius 1.
    const double w = std::sqrt(0.5);
    R3Bytes quarter = nurbsCurveData(3, true, 3, {0, 0, 1, 1}, {{1, 0, 0, 1}, {w, w, 0, w}, {0, 1, 0, 1}});
    R3Reader r(quarter.b, 0, quarter.b.size(), false);
    const auto c = std::get<StepBSplineCurve>(curve(kNurbsCurveId, r)->value);
    EXPECT_EQ(c.degree, 2);
    EXPECT_EQ(c.knots, (std::vector<double>{0, 0, 0, 1, 1, 1}));
    EXPECT_NEAR(c.points[1].x, 1, 1e-12);  // divided by the weight
    ASSERT_TRUE(c.weights);
    for (double t : {0.0, 0.3, 0.5, 1.0}) EXPECT_NEAR(c.eval(t).length(), 1, 1e-12) << t;

    R3Bytes plain = nurbsCurveData(1, false, 2, {0, 1}, {{2}, {5}});
    R3Reader r2(plain.b, 0, plain.b.size(), false);
    const auto line = std::get<StepBSplineCurve>(curve(kNurbsCurveId, r2)->value);
    EXPECT_FALSE(line.weights);
    EXPECT_EQ(line.points[1], Vec3(5, 0, 0));
    EXPECT_EQ(line.eval(0.5), Vec3(3.5, 0, 0));

    R3Bytes zeroWeight = nurbsCurveData(2, true, 2, {0, 1}, {{2, 3, 0}, {4, 6, 1}});
    R3Reader r3(zeroWeight.b, 0, zeroWeight.b.size(), false);
    EXPECT_EQ(std::get<StepBSplineCurve>(curve(kNurbsCurveId, r3)->value).points[0], Vec3(2, 3, 0));

    EXPECT_EQ(curveFailure(kNurbsCurveId, nurbsCurveData(3, false, 2, {1, 1}, {{0, 0, 0}, {1, 0, 0}})),
              "Bad NURBS curve.");
    EXPECT_EQ(curveFailure(kNurbsCurveId, nurbsCurveData(4, false, 2, {0, 1}, {{0, 0, 0, 0}, {1, 0, 0, 0}})),
              "Bad NURBS curve.");
    EXPECT_EQ(curveFailure(kNurbsCurveId, nurbsCurveData(3, false, 3, {0, 1}, {{0, 0, 0}, {1, 0, 0}})),
              "Bad NURBS curve.");
    R3Bytes hugeKnots;
    hugeKnots.u8(0x10).i32(3).i32(0).i32(2).i32(2).zeros(56).i32(1 << 30);
    EXPECT_EQ(curveFailure(kNurbsCurveId, hugeKnots), "Bad array length in 3DM data.");
}

TEST(Rhino3DMCurvesTest, LinesArcsAndPolycurves) {
    R3Bytes unknown = lineData({0, 0, 0}, {1, 0, 0});
    R3Reader r(unknown.b, 0, unknown.b.size(), false);
    EXPECT_FALSE(curve(kPlaneId, r));
    EXPECT_FALSE(surface(kLineId, r));
    EXPECT_EQ(r.p, 0u);

    R3Bytes arc;
    arc.u8(0x10).vec(1, 2, 3).vec(1e-10, 0, 0).vec(0, 3, 0).zeros(56).f64(2).zeros(72).f64(0).f64(1.5).f64(0).f64(3);
    R3Reader ra(arc.b, 0, arc.b.size(), false);
    const auto a = std::get<R3ArcCurve>(curve(kArcId, ra)->value);
    EXPECT_EQ(a.xAxis, Vec3());
    EXPECT_EQ(a.yAxis, Vec3(0, 1, 0));
    EXPECT_EQ(a.radius, 2);
    EXPECT_EQ(a.angles, (R3Interval{0, 1.5}));

    auto poly = [](std::uint32_t n, int segments, int storedBreaks, const char* segmentClass) {
        R3Bytes d;
        d.u8(0x10).u32(n).zeros(8 + 48).i32(storedBreaks);
        for (int i = 0; i < storedBreaks; ++i) d.f64(10 * i);
        for (int i = 0; i < segments; ++i) d.raw(r3ClassChunk(lineData({double(i), 0, 0}, {i + 1.0, 0, 0}), segmentClass).b);
        return d;
    };
    R3Bytes three = poly(3, 3, 2, kLineId);
    R3Reader rp(three.b, 0, three.b.size(), false);
    const auto pc = std::get<R3PolyCurve>(curve(kPolyCurveId, rp)->value);
    EXPECT_EQ(pc.segments.size(), 3u);
    EXPECT_EQ(pc.breaks, (std::vector<double>{0, 1, 2, 3}));
    EXPECT_EQ(std::get<R3LineCurve>(pc.segments[2].value).to, Vec3(3, 0, 0));
    R3Bytes kept = poly(2, 2, 3, kLineId);
    R3Reader rk(kept.b, 0, kept.b.size(), false);
    EXPECT_EQ(std::get<R3PolyCurve>(curve(kPolyCurveId, rk)->value).breaks, (std::vector<double>{0, 10, 20}));

    EXPECT_EQ(curveFailure(kPolyCurveId, poly(0xFFFFFFFF, 0, 0, kLineId)), "Bad polycurve.");
    EXPECT_EQ(curveFailure(kPolyCurveId, poly(2, 2, 0, kPlaneId)), "Bad polycurve segment.");
    EXPECT_EQ(curveFailure(kPolyCurveId, poly(2, 1, 0, kLineId)), "Bad polycurve segment.");
    R3Bytes badPolyline;
    badPolyline.u8(0x10).i32(2).vec(0, 0, 0);
    EXPECT_EQ(curveFailure("4ED7D4E6-E947-11D3-BFE5-0010830122F0", badPolyline), "Bad polyline.");
}

TEST(Rhino3DMCurvesTest, Surfaces) {
    auto nurbs = [](int dimension) {
        R3Bytes d;
        d.u8(0x10).i32(dimension).i32(0).i32(2).i32(2).i32(2).i32(2).zeros(56);
        d.i32(2).f64(0).f64(1).i32(2).f64(0).f64(1).i32(4);
        for (int i = 0; i < 4; ++i)
            for (int k = 0; k < dimension; ++k) d.f64(i + k);
        return d;
    };
    R3Bytes flat = nurbs(2);
    R3Reader r(flat.b, 0, flat.b.size(), false);
    const auto s = std::get<StepBSplineSurface>(surface(kNurbsSurfaceId, r)->value);
    EXPECT_EQ(s.points.size(), 2u);
    EXPECT_EQ(s.points[1][0], Vec3(2, 3, 0));  // u outer, v inner
    EXPECT_EQ(s.ku, (std::vector<double>{0, 0, 1, 1}));
    EXPECT_EQ(s.eval(0.5, 0.5), Vec3(1.5, 2.5, 0));
    EXPECT_EQ(surfaceFailure(kNurbsSurfaceId, nurbs(1)), "Bad NURBS surface.");

    R3Bytes plane;
    plane.u8(0x10).vec(0, 0, 0).vec(2, 0, 0).vec(0, 1, 0).zeros(56).f64(0).f64(4).f64(-1).f64(1);
    R3Reader rp(plane.b, 0, plane.b.size(), false);
    const auto p = std::get<R3PlaneSurface>(surface(kPlaneId, rp)->value);
    EXPECT_EQ(p.xAxis, Vec3(2, 0, 0));  // as stored
    EXPECT_EQ(p.xExtent, (R3Interval{0, 4}));
    EXPECT_EQ(p.yExtent, (R3Interval{-1, 1}));

    auto revolution = [](std::uint8_t version, bool profile, const char* profileClass) {
        R3Bytes d;
        d.u8(version).vec(0, 0, 0).vec(0, 0, 1).f64(0).f64(M_PI).f64(0).f64(1).zeros(48).i32(1).u8(profile ? 1 : 0);
        if (profile) d.raw(r3ClassChunk(lineData({1, 0, 0}, {1, 0, 1}), profileClass).b);
        return d;
    };
    R3Bytes rev = revolution(0x21, true, kLineId);
    R3Reader rr(rev.b, 0, rev.b.size(), false);
    const auto rs = std::get<R3RevSurface>(surface(kRevolutionId, rr)->value);
    EXPECT_TRUE(rs.transposed);
    EXPECT_EQ(rs.angles.second, M_PI);
    EXPECT_EQ(surfaceFailure(kRevolutionId, revolution(0x10, true, kLineId)), "Unsupported revolution surface version.");
    EXPECT_EQ(surfaceFailure(kRevolutionId, revolution(0x20, false, kLineId)), "Revolution surface without a profile.");
    EXPECT_EQ(surfaceFailure(kRevolutionId, revolution(0x20, true, kPlaneId)), "Revolution surface without a profile.");

    auto sum = [](const char* second) {
        R3Bytes d;
        d.u8(0x10).vec(1, 1, 1).zeros(48);
        d.raw(r3ClassChunk(lineData({0, 0, 0}, {1, 0, 0}), kLineId).b);
        d.raw(r3ClassChunk(lineData({0, 0, 0}, {0, 1, 0}), second).b);
        return d;
    };
    R3Bytes good = sum(kLineId);
    R3Reader rs2(good.b, 0, good.b.size(), false);
    EXPECT_EQ(std::get<R3SumSurface>(surface(kSumId, rs2)->value).base, Vec3(1, 1, 1));
    EXPECT_EQ(surfaceFailure(kSumId, sum(kNurbsSurfaceId)), "Bad sum surface.");
}

TEST(Rhino3DMCurvesTest, ObjectRecordsCarryCurvesAndSurfaces) {
    R3Bytes rec;
    rec.shortChunk(0x82000071, 4).raw(r3ClassChunk(lineData({0, 0, 0}, {3, 4, 0}), kLineId).b).shortChunk(0x8200007F, 0);
    R3Bytes damaged;
    damaged.shortChunk(0x82000071, 4)
        .raw(r3ClassChunk(nurbsCurveData(3, false, 2, {1, 1}, {{0, 0, 0}, {1, 0, 0}}), kNurbsCurveId).b)
        .shortChunk(0x8200007F, 0);
    R3Bytes table;
    table.chunk(0x20008070, rec).chunk(0x20008070, damaged).shortChunk(0xFFFFFFFF, 0);
    R3Bytes file;
    file.chunk(0x10000013, table);
    const R3Model m = read(r3File(4, file));
    ASSERT_EQ(m.objects.size(), 2u);
    const auto& c = std::get<std::shared_ptr<const R3Curve>>(m.objects[0].geometry.value);
    EXPECT_EQ(std::get<R3LineCurve>(c->value).to, Vec3(3, 4, 0));
    EXPECT_EQ(std::get<R3Geometry::Unsupported>(m.objects[1].geometry.value).description,
              std::string("damaged ") + kNurbsCurveId);
}

}  // namespace
}  // namespace zorva::testing
