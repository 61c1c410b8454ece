#include "engine/Geometry/Intersections.h"
#include "engine/Model/Entity.h"

#include "Geometry/GeometryTesting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zorva {
namespace {

using GeometryTesting::arcPiece;
using GeometryTesting::expectNear;
using GeometryTesting::kNaN;
using GeometryTesting::segment;

CurvePiece circlePiece(Vec2 c, double r) { return arcPiece(c, r, 0, kTwoPi); }

CurvePath pathOf(const Geometry& g) { return CurvePath::make(g).value_or(CurvePath{}); }

TEST(PieceIntersectionTest, CarriersMeetInTheDocumentedOrder) {
    struct Case {
        const char* name;
        CurvePiece a;
        CurvePiece b;
        bool extA = false;
        bool extB = false;
        std::vector<PieceHit> hits;
    } cases[] = {
        {"crossing lines", segment({0, 0}, {10, 10}), segment({0, 10}, {10, 0}), false, false, {{{5, 5}, 0.5, 0.5}}},
        {"crossing beyond A's end", segment({0, 0}, {4, 4}), segment({0, 10}, {10, 0}), false, false, {}},
        {"...found when A extends", segment({0, 0}, {4, 4}), segment({0, 10}, {10, 0}), true, false,
         {{{5, 5}, 1.25, 0.5}}},
        {"collinear overlap", segment({0, 0}, {10, 0}), segment({5, 0}, {15, 0}), false, false, {}},
        {"parallel", segment({0, 0}, {10, 0}), segment({0, 1}, {10, 1}), true, true, {}},
        {"touching at an end", segment({0, 0}, {10, 0}), segment({10, -5}, {10, 5}), false, false,
         {{{10, 0}, 1, 0.5}}},
        {"just missing the end", segment({0, 0}, {10, 0}), segment({10.00001, -5}, {10.00001, 5}), false, false, {}},
        {"line through circle", segment({-10, 0}, {10, 0}), circlePiece({0, 0}, 5), false, false,
         {{{-5, 0}, 0.25, 0.5}, {{5, 0}, 0.75, 0}}},
        {"circle before line", circlePiece({0, 0}, 5), segment({10, 0}, {-10, 0}), false, false,
         {{{5, 0}, 0, 0.25}, {{-5, 0}, 0.5, 0.75}}},
        {"tangent line", segment({-10, 5}, {10, 5}), circlePiece({0, 0}, 5), false, false, {{{0, 5}, 0.5, 0.25}}},
        {"nearly tangent line", segment({-10, 5 + 4e-9}, {10, 5 + 4e-9}), circlePiece({0, 0}, 5), false, false,
         {{{0, 5 + 4e-9}, 0.5, 0.25}}},
        {"line missing circle", segment({-10, 6}, {10, 6}), circlePiece({0, 0}, 5), true, true, {}},
        {"circles touching outside", circlePiece({0, 0}, 2), circlePiece({5, 0}, 3), false, false, {{{2, 0}, 0, 0.5}}},
        {"concentric circles", circlePiece({1, 1}, 2), circlePiece({1, 1}, 3), false, false, {}},
        {"circle inside circle", circlePiece({0, 0}, 10), circlePiece({1, 0}, 2), false, false, {}},
        {"arc outside its sweep", arcPiece({0, 0}, 5, 0, kPi / 2), segment({-10, -1}, {10, -1}), false, false, {}},
    };
    for (const Case& c : cases) {
        const auto hits = CurveMath::intersect(c.a, c.b, c.extA, c.extB);
        ASSERT_EQ(hits.size(), c.hits.size()) << c.name;
        for (std::size_t i = 0; i < hits.size(); ++i) {
            expectNear(hits[i].p, c.hits[i].p);
            EXPECT_NEAR(hits[i].ta, c.hits[i].ta, 1e-9) << c.name;
            EXPECT_NEAR(hits[i].tb, c.hits[i].tb, 1e-9) << c.name;
        }
    }
}

TEST(PieceIntersectionTest, ExtendedArcsReportByTheNearerEnd) {
    const CurvePiece quarter = arcPiece({0, 0}, 5, 0, kPi / 2);
    const CurvePiece line = segment({-10, -1}, {10, -1});
    const auto hits = CurveMath::intersect(quarter, line, true, false);
    ASSERT_EQ(hits.size(), 2u);
    // (-√24, -1) is nearer the end going on, (√24, -1) nearer the start going back.
    EXPECT_GT(hits[0].ta, 1);
    EXPECT_LT(hits[1].ta, 0);
    EXPECT_NEAR(hits[1].ta, -std::asin(0.2) / (kPi / 2), 1e-12);
}

TEST(PathIntersectionTest, VertexCrossingsAreReportedPerPieceAndMergedByOf) {
    const PolylineGeom poly = PolylineGeom::fromPoints({{0, 0}, {10, 0}, {10, 10}, {20, 10}}, false);
    const LineGeom line{{5, 5}, {15, 5}};
    const LineGeom diagonal{{0, 10}, {20, -10}};  // through the vertex (10, 0)
    const auto hits = CurveMath::intersect(pathOf(diagonal), pathOf(poly));
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_NEAR(hits[0].sb, 1, 1e-12);
    EXPECT_NEAR(hits[1].sb, 1, 1e-12);
    EXPECT_EQ(Intersections::of(diagonal, poly).size(), 1u);

    const auto crossing = CurveMath::intersect(pathOf(poly), pathOf(line));
    ASSERT_EQ(crossing.size(), 1u);
    EXPECT_NEAR(crossing[0].sa, 1.5, 1e-12);
    EXPECT_NEAR(crossing[0].sb, 0.5, 1e-12);
}

// Hits of two long zigzags through the box index must be exactly those of a
// plain scan over all pairs, in the same order.
TEST(PathIntersectionTest, IndexedSearchMatchesTheFullScan) {
    std::vector<Vec2> a, b;
    for (int i = 0; i <= 400; ++i) {
        a.push_back({i * 1.0, (i % 2) * 3.0 + std::sin(i * 0.1)});
        b.push_back({std::cos(i * 0.05) * 200 + 200, i * 0.02 - 1});
    }
    const CurvePath pa = *CurvePath::fromPoints(a, false, CurvePath::Kind::other);
    const CurvePath pb = *CurvePath::fromPoints(b, true, CurvePath::Kind::other);
    std::vector<PathHit> expected;
    for (std::size_t j = 0; j < pa.pieces.size(); ++j)
        for (std::size_t k = 0; k < pb.pieces.size(); ++k) {
            if (!pa.pieces[j].bounds().expanded(1e-7).intersects(pb.pieces[k].bounds().expanded(1e-7))) continue;
            for (const PieceHit& h : CurveMath::intersect(pa.pieces[j], pb.pieces[k]))
                expected.push_back({h.p, h.ta + double(j), h.tb + double(k)});
        }
    ASSERT_GT(expected.size(), 20u);
    EXPECT_EQ(CurveMath::intersect(pa, pb), expected);
}

TEST(PathIntersectionTest, ChordHitsMoveOntoTheTrueEllipse) {
    const EllipseGeom e{{0, 0}, {5, 0}, 0.6, 0, kTwoPi};
    const auto points = Intersections::of(LineGeom{{3, -10}, {3, 10}}, e);
    ASSERT_EQ(points.size(), 2u);
    for (Vec2 p : points) {
        EXPECT_NEAR(p.x, 3, 1e-12);
        EXPECT_NEAR(std::fabs(p.y), 2.4, 1e-12);
    }
    const auto hits = CurveMath::intersect(pathOf(e), pathOf(LineGeom{{3, -10}, {3, 10}}));
    for (const PathHit& h : hits) expectNear(pathOf(e).point(h.sa), h.p, 0.05);  // within the chord's sag

    // Both sides chords: nothing to refine against; the chord crossing stays.
    SplineGeom s;
    s.fitPoints = {{-10, 1}, {10, 1}};
    const auto chordPoints = Intersections::of(s, e);
    ASSERT_EQ(chordPoints.size(), 2u);
    EXPECT_NEAR(chordPoints[0].y, 1, 1e-9);
}

TEST(IntersectionsTest, ExtensionAppliesToLinesArcsAndEllipticalArcs) {
    const LineGeom shortLine{{0, 0}, {1, 0}};
    const CircleGeom ring{{10, 0}, 2};
    EXPECT_TRUE(Intersections::of(shortLine, ring).empty());
    EXPECT_EQ(Intersections::of(shortLine, ring, nullptr, true).size(), 2u);
    // Circles and polylines are never extended.
    const PolylineGeom stub = PolylineGeom::fromPoints({{0, 0}, {1, 0}}, false);
    EXPECT_TRUE(Intersections::of(stub, ring, nullptr, true).empty());
    const ArcGeom arc{{0, 0}, 5, 0, kPi / 4};
    EXPECT_EQ(Intersections::of(arc, LineGeom{{-10, 1}, {10, 1}}).size(), 1u);
    EXPECT_EQ(Intersections::of(arc, LineGeom{{-10, 1}, {10, 1}}, nullptr, true).size(), 2u);

    const EllipseGeom upper{{0, 0}, {5, 0}, 0.5, 0, kPi};
    const LineGeom below{{-10, -1}, {10, -1}};
    EXPECT_TRUE(Intersections::of(upper, below).empty());
    const auto whole = Intersections::of(upper, below, nullptr, true);
    ASSERT_EQ(whole.size(), 2u);
    for (Vec2 p : whole) EXPECT_NEAR(std::fabs(p.x), 5 * std::sqrt(1 - 0.16), 1e-9);
    EXPECT_EQ(Intersections::paths(upper, nullptr, true).size(), 1u);
    EXPECT_TRUE(Intersections::paths(upper, nullptr, true)[0].closed);
}

TEST(IntersectionsTest, SelfIntersections) {
    const PolylineGeom eight = PolylineGeom::fromPoints({{0, 0}, {10, 10}, {10, 0}, {0, 10}}, true);
    const auto crossing = Intersections::selfIntersections(eight);
    ASSERT_EQ(crossing.size(), 1u);
    expectNear(crossing[0], {5, 5});
    EXPECT_TRUE(Intersections::selfIntersections(PolylineGeom::fromPoints({{0, 0}, {10, 0}, {10, 5}, {0, 5}}, true))
                    .empty());
    EXPECT_TRUE(Intersections::selfIntersections(LineGeom{{0, 0}, {1, 1}}).empty());

    // A long zigzag folded back over itself crosses at every zig.
    std::vector<Vec2> zig;
    for (int i = 0; i <= 200; ++i) zig.push_back({double(i), double(i % 2)});
    for (int i = 200; i >= 0; --i) zig.push_back({i + 0.25, 0.5});
    EXPECT_EQ(Intersections::selfIntersections(PolylineGeom::fromPoints(zig, false)).size(), 200u);
}

TEST(DedupeTest, KeepsTheFirstOfEachClusterInOrder) {
    EXPECT_EQ(CurveMath::dedupe({{0, 0}, {1, 1}, {1e-8, 0}, {1, 1 + 2e-7}, {0, 0}}, 1e-7),
              (std::vector<Vec2>{{0, 0}, {1, 1}, {1, 1 + 2e-7}}));
    // Many points go through the grid; the answer is the same as the scan's.
    std::vector<Vec2> many;
    for (int i = 0; i < 300; ++i) many.push_back({(i % 50) * 0.5e-7, (i / 50) * 1.0});
    many.push_back({kNaN, 0});
    many.push_back({kNaN, 0});
    const auto kept = CurveMath::dedupe(many, 1e-7);
    std::vector<Vec2> scan;
    for (Vec2 p : many) {
        bool near = false;
        for (Vec2 q : scan) near = near || q.isClose(p, 1e-7);
        if (!near) scan.push_back(p);
    }
    ASSERT_EQ(kept.size(), scan.size());
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (std::isnan(scan[i].x)) {
            EXPECT_TRUE(std::isnan(kept[i].x));
        } else {
            EXPECT_EQ(kept[i], scan[i]);
        }
    }
    EXPECT_EQ(CurveMath::dedupeSorted({3, 1, 1.05, 2, kNaN, 1.2}, 0.1), (std::vector<double>{1, 1.2, 2, 3}));
    EXPECT_TRUE(CurveMath::dedupeSorted({}, 1).empty());
}

TEST(IntersectionsTest, BadNumbersGiveNoHitsAndNoCrash) {
    const double big = 1e300;
    const Geometry cases[] = {
        LineGeom{{kNaN, 0}, {1, 1}},
        LineGeom{{-big, -big}, {big, big}},
        CircleGeom{{0, 0}, kNaN},
        CircleGeom{{big, 0}, big},
        PolylineGeom::fromPoints({{0, 0}, {kInfinity, 0}, {5, 5}}, true),
        EllipseGeom{{0, 0}, {big, 0}, 0.5, 0, kTwoPi},
        ArcGeom{{0, 0}, 1e-12, 0, 1},
    };
    for (const Geometry& a : cases)
        for (const Geometry& b : cases) {
            (void)Intersections::of(a, b, nullptr, true);
            (void)Intersections::selfIntersections(a);
        }
    EXPECT_TRUE(CurveMath::intersect(segment({kNaN, 0}, {1, 1}), segment({0, 1}, {1, 0}), true, true).empty());
}

}  // namespace
}  // namespace zorva
