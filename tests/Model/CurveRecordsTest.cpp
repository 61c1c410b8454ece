#include "engine/Model/CurveRecords.h"

#include "engine/Math/Json.h"
#include "engine/Math/JsonCoding.h"

#include "Model/RecordTesting.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zorva {
namespace {

using RecordTesting::expectNear;
using RecordTesting::readError;
using RecordTesting::roundTrip;

TEST(ArcGeomTest, Sweep) {
    struct Case {
        double start, end, sweep;
    };
    const Case cases[] = {
        {1, 1, kTwoPi},                    // equal angles: a full turn, never 0
        {0, kTwoPi, kTwoPi},
        {3 * kPi / 2, kPi / 2, kPi},
        {3 * kPi / 2, -3 * kPi / 2, kPi},
        {0, 5 * kPi, kPi},
        {0, kPi / 2, kPi / 2},
        {kPi / 2, 0, 3 * kPi / 2},
        {0, 1e-10, kTwoPi},                // below the full-turn tolerance
    };
    for (const auto& c : cases) EXPECT_NEAR(ArcGeom({0, 0}, 1, c.start, c.end).sweep(), c.sweep, 1e-12) << c.start << " " << c.end;
    EXPECT_EQ(ArcGeom({0, 0}, 1, 1, 1).sweep(), kTwoPi);  // exactly
}

TEST(ArcGeomTest, EndAndMidPoints) {
    ArcGeom full{{10, 20}, 2, 1, 1};
    expectNear(full.midPoint(), Vec2(10, 20) + Vec2::polar(2, 1 + kPi));

    // The midpoint is measured from the stored start, however the angles are written.
    for (double end : {kPi / 2, -3 * kPi / 2}) {
        ArcGeom arc{{0, 0}, 1, 3 * kPi / 2, end};
        expectNear(arc.midPoint(), Vec2(1, 0));
        expectNear(arc.startPoint(), Vec2(0, -1));
        expectNear(arc.endPoint(), Vec2(0, 1));
    }
    ArcGeom quarter{{1, 1}, 2, 0, kPi / 2};
    expectNear(quarter.midPoint(), Vec2(1 + std::sqrt(2.0), 1 + std::sqrt(2.0)));
}

TEST(EllipseGeomTest, IsFull) {
    struct Case {
        double start, end;
        bool full;
    };
    const Case cases[] = {
        {0, kTwoPi, true},
        {0, -kTwoPi, true},
        {0, 2 * kTwoPi, true},
        {0, kTwoPi - 1e-12, true},  // the raw difference is 2π within tolerance
        {0, -1e-12, false},         // remainder just below 2π, raw difference just below 0
        {0, 2 * kTwoPi - 1e-12, false},
        {1, 1, true},
        {0, kPi, false},
        {0, std::nan(""), false},
    };
    for (const auto& c : cases) {
        EllipseGeom e{{0, 0}, {1, 0}, 0.5, c.start, c.end};
        EXPECT_EQ(e.isFull(), c.full) << c.start << " " << c.end;
    }
}

TEST(EllipseGeomTest, PointAt) {
    EllipseGeom e{{1, 2}, {3, 4}, 0.5, 0, kTwoPi};
    expectNear(e.point(0), Vec2(4, 6));
    expectNear(e.point(kPi / 2), Vec2(1, 2) + Vec2(-4, 3) * 0.5);  // minor axis a quarter turn CCW
    expectNear(e.point(kPi), Vec2(-2, -2));
}

TEST(PolylineGeomTest, FromPoints) {
    auto poly = PolylineGeom::fromPoints({{0, 0}, {1, 0}, {1, 1}}, true);
    ASSERT_EQ(poly.vertices.size(), 3u);
    EXPECT_EQ(poly.vertices[2], PolyVertex({1, 1}, 0));
    for (const auto& v : poly.vertices) EXPECT_EQ(v.bulge, 0);
    EXPECT_TRUE(poly.closed);
    EXPECT_EQ(poly.width, 0);
    EXPECT_TRUE(PolylineGeom::fromPoints({}, false).vertices.empty());
}

TEST(CurveRecordsJsonTest, RoundTrips) {
    LineGeom line{{0, 0}, {100, -0.5}};
    EXPECT_EQ(Json::write(toJson(line)), R"({"a":{"x":0,"y":0},"b":{"x":100,"y":-0.5}})");
    EXPECT_EQ(roundTrip(line), line);

    CircleGeom circle{{1, 2}, 5};
    EXPECT_EQ(Json::write(toJson(circle)), R"({"center":{"x":1,"y":2},"radius":5})");
    EXPECT_EQ(roundTrip(circle), circle);

    ArcGeom arc{{1, 2}, 5, -1, 7.5};
    EXPECT_EQ(Json::write(toJson(arc)), R"({"center":{"x":1,"y":2},"radius":5,"start":-1,"end":7.5})");
    EXPECT_EQ(roundTrip(arc), arc);

    EllipseGeom ellipse{{1, 2}, {3, 4}, 0.25, 0.5, 2};
    EXPECT_EQ(Json::write(toJson(ellipse)),
              R"({"center":{"x":1,"y":2},"majorAxis":{"x":3,"y":4},"ratio":0.25,"start":0.5,"end":2})");
    EXPECT_EQ(roundTrip(ellipse), ellipse);

    PolylineGeom poly{{{{0, 0}, 0.5}, {{10, 0}, -1}}, true, 2};
    EXPECT_EQ(Json::write(toJson(poly)),
              R"({"vertices":[{"p":{"x":0,"y":0},"bulge":0.5},{"p":{"x":10,"y":0},"bulge":-1}],"closed":true,"width":2})");
    EXPECT_EQ(roundTrip(poly), poly);

    SplineGeom spline{3, {{0, 0}, {1, 1}, {2, 0}, {3, 1}}, {0, 0, 0, 0, 1, 1, 1, 1}, std::vector<double>{1, 2, 2, 1},
                      {{5, 5}}, false};
    EXPECT_EQ(roundTrip(spline), spline);
}

TEST(CurveRecordsJsonTest, SplineWeights) {
    SplineGeom spline{2, {{0, 0}, {1, 1}, {2, 0}}, {0, 0, 0, 1, 1, 1}, std::nullopt, {}, true};
    auto written = toJson(spline);
    EXPECT_EQ(Json::write(written),
              R"({"degree":2,"controlPoints":[{"x":0,"y":0},{"x":1,"y":1},{"x":2,"y":0}],)"
              R"("knots":[0,0,0,1,1,1],"fitPoints":[],"closed":true})");
    EXPECT_FALSE(Json::decode<SplineGeom>(written).weights.has_value());

    spline.weights = std::vector<double>{};
    EXPECT_NE(Json::write(toJson(spline)).find(R"("weights":[])"), std::string::npos);
    EXPECT_EQ(roundTrip(spline), spline);

    EXPECT_FALSE(Json::decode<SplineGeom>(Json::parse(
                     R"({"degree":3,"controlPoints":[],"knots":[],"weights":null,"fitPoints":[],"closed":false})"))
                     .weights.has_value());
}

TEST(CurveRecordsJsonTest, GeometryObjectKeysAreIgnored) {
    auto circle = Json::decode<CircleGeom>(
        Json::parse(R"({"type":"circle","p":{"x":9,"y":9},"center":{"x":1,"y":2},"radius":5})"));
    EXPECT_EQ(circle, CircleGeom({1, 2}, 5));
}

TEST(CurveRecordsJsonTest, FailuresNameTheKey) {
    struct Case {
        JsonError error;
        JsonError::Kind kind;
        const char* path;
    };
    const Case cases[] = {
        {readError<LineGeom>(R"({"type":"line","b":{"x":1,"y":1}})"), JsonError::Kind::keyNotFound, "a"},
        {readError<CircleGeom>(R"({"center":{"x":1},"radius":5})"), JsonError::Kind::keyNotFound, "center.y"},
        {readError<ArcGeom>(R"({"center":{"x":0,"y":0},"radius":"5","start":0,"end":1})"),
         JsonError::Kind::typeMismatch, "radius"},
        {readError<EllipseGeom>(R"({"center":{"x":0,"y":0},"majorAxis":{"x":1,"y":0},"ratio":1,"start":0})"),
         JsonError::Kind::keyNotFound, "end"},
        {readError<PolylineGeom>(R"({"vertices":[],"width":0})"), JsonError::Kind::keyNotFound, "closed"},
        {readError<PolylineGeom>(R"({"vertices":[],"closed":false})"), JsonError::Kind::keyNotFound, "width"},
        {readError<PolylineGeom>(R"({"vertices":[{"p":{"x":0,"y":0},"bulge":0},{"p":{"x":0,"y":0}}],"closed":false,"width":0})"),
         JsonError::Kind::keyNotFound, "vertices[1].bulge"},
        {readError<PolylineGeom>(R"({"vertices":[],"closed":1,"width":0})"), JsonError::Kind::typeMismatch, "closed"},
        {readError<SplineGeom>(R"({"degree":2.5,"controlPoints":[],"knots":[],"fitPoints":[],"closed":false})"),
         JsonError::Kind::dataCorrupted, "degree"},
        {readError<SplineGeom>(R"({"degree":3,"controlPoints":[],"knots":[0,"a"],"fitPoints":[],"closed":false})"),
         JsonError::Kind::typeMismatch, "knots[1]"},
        {readError<SplineGeom>(R"({"degree":3,"controlPoints":[],"knots":[],"closed":false})"),
         JsonError::Kind::keyNotFound, "fitPoints"},
        {readError<LineGeom>(R"([1,2])"), JsonError::Kind::typeMismatch, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.error.kind(), c.kind) << c.error.what();
        EXPECT_EQ(c.error.path(), c.path) << c.error.what();
    }
}

TEST(CurveRecordsEqualityTest, SignedZeroNaNAndOptionalWeights) {
    EXPECT_EQ(LineGeom({0, 0}, {1, 1}), LineGeom({-0.0, 0}, {1, 1}));
    EXPECT_EQ(hashOf(LineGeom({0, 0}, {1, 1})), hashOf(LineGeom({-0.0, 0}, {1, 1})));
    EXPECT_EQ(hashOf(ArcGeom({0, 0}, 1, 0, 1)), hashOf(ArcGeom({0, 0}, 1, -0.0, 1)));

    ArcGeom nanArc{{0, 0}, std::nan(""), 0, 1};
    EXPECT_NE(nanArc, nanArc);
    PolylineGeom nanPoly{{{{std::nan(""), 0}, 0}}, false, 0};
    EXPECT_NE(nanPoly, nanPoly);

    EXPECT_NE(ArcGeom({0, 0}, 1, 0, 1), ArcGeom({0, 0}, 1, 1, 0));
    EXPECT_NE(hashOf(ArcGeom({0, 0}, 1, 0, 1)), hashOf(ArcGeom({0, 0}, 1, 1, 0)));  // field order matters

    SplineGeom absent{3, {}, {}, std::nullopt, {}, false};
    SplineGeom empty = absent;
    empty.weights = std::vector<double>{};
    EXPECT_NE(absent, empty);
    EXPECT_NE(hashOf(absent), hashOf(empty));

    PolylineGeom a = PolylineGeom::fromPoints({{0, 0}, {1, 0}}, false);
    PolylineGeom b = a;
    b.vertices[1].bulge = 0.5;
    EXPECT_NE(a, b);
    EXPECT_NE(hashOf(a), hashOf(b));
}

}  // namespace
}  // namespace zorva
