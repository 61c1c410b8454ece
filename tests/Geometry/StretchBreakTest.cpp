#include "engine/Geometry/Modify.h"
#include "engine/Model/Document.h"
#include "engine/Model/Entity.h"

#include "Geometry/GeometryTesting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zorva {
namespace {

using GeometryTesting::expectLine;
using GeometryTesting::kNaN;
using GeometryTesting::line;
using GeometryTesting::polyline;

// ---- stretch ---------------------------------------------------------------------

TEST(StretchTest, PointsInTheWindowMoveAndOthersStay) {
    const BBox2 window{{8, -1}, {12, 1}};
    const Vec2 by{5, 0};
    TextGeom text;
    text.position = {9, 0};
    TextGeom farText = text;
    farText.position = {0, 0};
    TextGeom movedText = text;
    movedText.position = {14, 0};
    SplineGeom spline;
    spline.controlPoints = {{0, 0}, {10, 0}, {20, 0}};
    spline.fitPoints = {{9, 1}, {9, 2}};
    SplineGeom movedSpline = spline;
    movedSpline.controlPoints[1] = {15, 0};
    movedSpline.fitPoints[0] = {14, 1};
    const struct {
        const char* what;
        Geometry before;
        Geometry after;
    } cases[] = {
        {"line end in the window", line({0, 0}, {10, 0}), line({0, 0}, {15, 0})},
        {"window on the middle of a line", line({0, 0}, {20, 0}), line({0, 0}, {20, 0})},
        {"polyline vertex, bulges kept", polyline({{{0, 0}, 0.5}, {{10, 0}, 0.2}}, true, 2),
         polyline({{{0, 0}, 0.5}, {{15, 0}, 0.2}}, true, 2)},
        {"spline control and fit points", spline, movedSpline},
        {"circle by its centre, whatever its outline", CircleGeom{{10, 0}, 50}, CircleGeom{{15, 0}, 50}},
        {"circle outline through the window", CircleGeom{{0, 0}, 10}, CircleGeom{{0, 0}, 10}},
        {"text by its position", text, movedText},
        {"text elsewhere", farText, farText},
        {"point on the window's edge", Vec2{12, 1}, Vec2{17, 1}},
        {"leader points", LeaderGeom{{{0, 0}, {10, 0}}, "x", 1}, LeaderGeom{{{0, 0}, {15, 0}}, "x", 1}},
    };
    for (const auto& c : cases) EXPECT_EQ(Modify::stretch(c.before, window, by), c.after) << c.what;
}

TEST(StretchTest, ArcWithOneEndInTheWindowKeepsItsIncludedAngle) {
    const Geometry quarter = ArcGeom{{0, 0}, 10, 0, kPi / 2};
    // Only the end (0,10) is in the window.
    const auto out = Modify::stretch(quarter, BBox2{{-1, 9}, {1, 11}}, {0, 10});
    const auto* arc = out.as<ArcGeom>();
    ASSERT_NE(arc, nullptr);
    EXPECT_NEAR(arc->sweep(), kPi / 2, 1e-12);
    EXPECT_TRUE(arc->startPoint().isClose({10, 0}, 1e-9));
    EXPECT_TRUE(arc->endPoint().isClose({0, 20}, 1e-9));

    // Both ends, or the centre alone, move the whole arc; the ends meeting keeps it.
    EXPECT_EQ(Modify::stretch(quarter, BBox2{{-1, -1}, {11, 11}}, {1, 1}), Geometry(ArcGeom{{1, 1}, 10, 0, kPi / 2}));
    EXPECT_EQ(Modify::stretch(quarter, BBox2{{-1, -1}, {1, 1}}, {1, 1}), Geometry(ArcGeom{{1, 1}, 10, 0, kPi / 2}));
    EXPECT_EQ(Modify::stretch(quarter, BBox2{{9, -1}, {11, 1}}, {-10, 10}), quarter);
}

// ---- break -----------------------------------------------------------------------

TEST(BreakTest, OpenLineLosesTheStretchBetweenThePoints) {
    const Geometry target = line({0, 0}, {10, 0});
    const struct {
        Vec2 first, second;
        std::vector<std::pair<Vec2, Vec2>> kept;
    } cases[] = {
        {{3, 1}, {6, -1}, {{{0, 0}, {3, 0}}, {{6, 0}, {10, 0}}}},
        {{6, 0}, {3, 0}, {{{0, 0}, {3, 0}}, {{6, 0}, {10, 0}}}},  // order does not matter
        {{-5, 0}, {4, 0}, {{{4, 0}, {10, 0}}}},                  // a pick beyond an end cuts it back
        {{-5, 0}, {15, 0}, {}},                                  // nothing left: an empty list
        {{4, 0}, {4, 0}, {{{0, 0}, {4, 0}}, {{4, 0}, {10, 0}}}}, // one point splits
    };
    for (const auto& c : cases) {
        const auto out = Modify::breakAt(target, c.first, c.second);
        ASSERT_TRUE(out) << c.first.description();
        ASSERT_EQ(out->size(), c.kept.size()) << c.first.description();
        for (std::size_t i = 0; i < c.kept.size(); ++i) expectLine((*out)[i], c.kept[i].first, c.kept[i].second);
    }
    // One point at an end does not split.
    EXPECT_FALSE(Modify::breakAt(target, {10, 0}, {10, 0}));
    EXPECT_FALSE(Modify::breakAt(target, {-3, 0}, {-3, 0}));
}

TEST(BreakTest, ClosedCurves) {
    // Two points on a circle: the counter-clockwise stretch from the first to the second goes.
    const Geometry circle = CircleGeom{{0, 0}, 5};
    const auto arc = Modify::breakAt(circle, {0, 5}, {-5, 0});
    ASSERT_TRUE(arc);
    ASSERT_EQ(arc->size(), 1u);
    const auto* kept = arc->front().as<ArcGeom>();
    ASSERT_NE(kept, nullptr);
    EXPECT_NEAR(kept->start, kPi, 1e-9);
    EXPECT_NEAR(kept->end, kPi / 2, 1e-9);

    // One point opens a closed polyline there but not a circle.
    EXPECT_FALSE(Modify::breakAt(circle, {5, 0}, {5, 0}));
    const Geometry square = polyline({{{0, 0}}, {{10, 0}, 0.3}, {{10, 10}}, {{0, 10}}}, true, 1.5);
    const auto opened = Modify::breakAt(square, {10, 10}, {10, 10});
    ASSERT_TRUE(opened);
    ASSERT_EQ(opened->size(), 1u);
    const auto* poly = opened->front().as<PolylineGeom>();
    ASSERT_NE(poly, nullptr);
    EXPECT_FALSE(poly->closed);
    EXPECT_EQ(poly->width, 1.5);
    ASSERT_EQ(poly->vertices.size(), 5u);
    EXPECT_TRUE(poly->vertices.front().p.isClose({10, 10}, 1e-9));
    EXPECT_TRUE(poly->vertices.back().p.isClose({10, 10}, 1e-9));
    EXPECT_NEAR(poly->vertices[3].bulge, 0.3, 1e-12);

    // A closed spline opens into a fit-point spline from that point round to it.
    SplineGeom loop;
    loop.fitPoints = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    loop.closed = true;
    const auto spline = Modify::breakAt(Geometry(loop), {10, 0}, {10, 0});
    ASSERT_TRUE(spline);
    const auto* open = spline->front().as<SplineGeom>();
    ASSERT_NE(open, nullptr);
    EXPECT_FALSE(open->closed);
    EXPECT_TRUE(open->fitPoints.front().isClose({10, 0}, 1e-9));
    EXPECT_TRUE(open->fitPoints.back().isClose({10, 0}, 1e-9));
}

TEST(BreakTest, NothingWithoutACurveOrAFinitePick) {
    EXPECT_FALSE(Modify::breakAt(Geometry(Vec2{1, 1}), {1, 1}, {2, 2}));
    EXPECT_FALSE(Modify::breakAt(Geometry(TextGeom{}), {1, 1}, {2, 2}));
    EXPECT_FALSE(Modify::breakAt(line({0, 0}, {10, 0}), {kNaN, 0}, {5, 0}));
    EXPECT_FALSE(Modify::breakAt(line({0, 0}, {0, 0}), {0, 0}, {5, 0}));
}

// ---- lengthen --------------------------------------------------------------------

TEST(LengthenTest, LineGrowsOrShrinksAtTheNearerEnd) {
    const Geometry target = line({0, 0}, {10, 0});
    const struct {
        Vec2 pick;
        double delta;
        std::optional<std::pair<Vec2, Vec2>> expected;
    } cases[] = {
        {{9, 0}, 5, {{{0, 0}, {15, 0}}}},
        {{1, 0}, 5, {{{-5, 0}, {10, 0}}}},
        {{1, 0}, -4, {{{4, 0}, {10, 0}}}},
        {{9, 0}, -4, {{{0, 0}, {6, 0}}}},
        {{9, 0}, 0, {{{0, 0}, {10, 0}}}},
        {{1, 0}, -10, std::nullopt},
        {{1, 0}, -12, std::nullopt},
        {{1, 0}, kNaN, std::nullopt},
        {{kNaN, 0}, 1, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto out = Modify::lengthen(target, c.pick, c.delta);
        ASSERT_EQ(out.has_value(), c.expected.has_value()) << c.delta;
        if (out) expectLine(*out, c.expected->first, c.expected->second);
    }
}

TEST(LengthenTest, ArcGrowsByAngleButNeverToAFullTurn) {
    const Geometry quarter = ArcGeom{{0, 0}, 2, 0, kPi / 2};
    const auto grown = Modify::lengthen(quarter, {0, 2}, kPi);  // π/2 more
    ASSERT_TRUE(grown);
    EXPECT_NEAR(grown->as<ArcGeom>()->end, kPi, 1e-12);
    const auto back = Modify::lengthen(quarter, {2, 0}, kPi);
    ASSERT_TRUE(back);
    EXPECT_NEAR(back->as<ArcGeom>()->start, 3 * kPi / 2, 1e-12);
    const auto shorter = Modify::lengthen(quarter, {0, 2}, -kPi / 2);
    ASSERT_TRUE(shorter);
    EXPECT_NEAR(shorter->as<ArcGeom>()->end, kPi / 4, 1e-12);

    const Geometry wide = ArcGeom{{0, 0}, 1, 0, rad(350)};
    EXPECT_FALSE(Modify::lengthen(wide, Vec2::polar(1, rad(349)), rad(10)));
    EXPECT_FALSE(Modify::lengthen(wide, Vec2::polar(1, rad(349)), rad(11)));
    EXPECT_TRUE(Modify::lengthen(wide, Vec2::polar(1, rad(349)), rad(9)));
}

TEST(LengthenTest, PolylineEndPiecesGrowAlongTheirCarrier) {
    const Geometry bent = polyline({{{0, 0}}, {{10, 0}, std::tan(kPi / 8)}, {{20, 10}}}, false, 0.5);
    // The quarter arc of radius 10 grows by a quarter turn.
    const auto out = Modify::lengthen(bent, {19, 9}, 5 * kPi);
    ASSERT_TRUE(out);
    const auto* poly = out->as<PolylineGeom>();
    ASSERT_EQ(poly->vertices.size(), 3u);
    EXPECT_NEAR(poly->vertices[1].bulge, 1, 1e-12);
    EXPECT_TRUE(poly->vertices[2].p.isClose({10, 20}, 1e-9));
    EXPECT_EQ(poly->width, 0.5);
    const auto front = Modify::lengthen(bent, {1, 0}, 3);
    ASSERT_TRUE(front);
    EXPECT_TRUE(front->as<PolylineGeom>()->vertices[0].p.isClose({-3, 0}, 1e-12));
    // The arc would reach a full turn.
    EXPECT_FALSE(Modify::lengthen(bent, {19, 9}, 16 * kPi));
}

TEST(LengthenTest, CurvesWithoutAnExactContinuationOnlyShorten) {
    const Geometry ellipse = EllipseGeom{{0, 0}, {10, 0}, 0.5, 0, kPi};
    SplineGeom spline;
    spline.fitPoints = {{0, 0}, {5, 3}, {10, 0}};
    const Geometry splineGeom = spline;
    EXPECT_FALSE(Modify::lengthen(ellipse, {-10, 0}, 1));
    EXPECT_FALSE(Modify::lengthen(splineGeom, {10, 0}, 1));

    const auto shortEllipse = Modify::lengthen(ellipse, {-10, 0}, -1);
    ASSERT_TRUE(shortEllipse);
    const auto* arc = shortEllipse->as<EllipseGeom>();
    ASSERT_NE(arc, nullptr);
    EXPECT_EQ(arc->start, 0);
    EXPECT_LT(arc->end, kPi);
    const auto shortSpline = Modify::lengthen(splineGeom, {10, 0}, -1);
    ASSERT_TRUE(shortSpline);
    EXPECT_TRUE(shortSpline->as<SplineGeom>()->fitPoints.front().isClose({0, 0}, 1e-12));

    const Geometry closed[] = {Geometry(CircleGeom{{0, 0}, 5}), polyline({{{0, 0}}, {{1, 0}}, {{1, 1}}}, true)};
    for (const Geometry& g : closed) {
        EXPECT_FALSE(Modify::lengthen(g, {5, 0}, 1));
        EXPECT_FALSE(Modify::lengthen(g, {5, 0}, -1));
    }
}

// ---- reverse ---------------------------------------------------------------------

TEST(ReverseTest, PolylinesRunBackwardsWithNegatedBulges) {
    const Geometry open = polyline({{{0, 0}, 0.5}, {{10, 0}, -0.25}, {{10, 10}, 7}}, false, 2);
    EXPECT_EQ(Modify::reverse(open), polyline({{{10, 10}, 0.25}, {{10, 0}, -0.5}, {{0, 0}, 0}}, false, 2));

    // The first vertex stays first.
    const Geometry closed = polyline({{{0, 0}, 0.1}, {{10, 0}, 0.2}, {{10, 10}, 0.3}, {{0, 10}, 0.4}}, true, 1);
    EXPECT_EQ(Modify::reverse(closed),
              polyline({{{0, 0}, -0.4}, {{0, 10}, -0.3}, {{10, 10}, -0.2}, {{10, 0}, -0.1}}, true, 1));
    EXPECT_EQ(Modify::reverse(Modify::reverse(closed)), closed);

    const Geometry single = polyline({{{1, 1}, 0.5}});
    EXPECT_EQ(Modify::reverse(single), single);
}

TEST(ReverseTest, SplineKnotsMirrorWithinTheirSpan) {
    const struct {
        std::vector<double> knots, reversed;
    } cases[] = {
        {{0, 0, 0, 1, 2, 2, 2}, {0, 0, 0, 1, 2, 2, 2}},
        {{0, 0, 1, 3}, {0, 2, 3, 3}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        SplineGeom spline;
        spline.controlPoints = {{0, 0}, {1, 1}, {2, 0}};
        spline.weights = std::vector<double>{1, 2, 3};
        spline.fitPoints = {{5, 5}, {6, 6}};
        spline.knots = c.knots;
        const auto out = Modify::reverse(spline);
        const auto* r = out.as<SplineGeom>();
        EXPECT_EQ(r->knots, c.reversed);
        EXPECT_EQ(r->controlPoints, (std::vector<Vec2>{{2, 0}, {1, 1}, {0, 0}}));
        EXPECT_EQ(*r->weights, (std::vector<double>{3, 2, 1}));
        EXPECT_EQ(r->fitPoints, (std::vector<Vec2>{{6, 6}, {5, 5}}));
    }
}

TEST(ReverseTest, LinesAndLeadersTurnAroundOtherKindsStay) {
    EXPECT_EQ(Modify::reverse(line({1, 2}, {3, 4})), line({3, 4}, {1, 2}));
    EXPECT_EQ(Modify::reverse(Geometry(LeaderGeom{{{0, 0}, {1, 0}, {2, 1}}, "T", 2})),
              Geometry(LeaderGeom{{{2, 1}, {1, 0}, {0, 0}}, "T", 2}));
    const Geometry same[] = {Geometry(ArcGeom{{0, 0}, 1, 0, 1}), Geometry(CircleGeom{{0, 0}, 1}),
                             Geometry(EllipseGeom{{0, 0}, {2, 0}, 0.5, 0, 1}), Geometry(Vec2{1, 1})};
    for (const Geometry& g : same) EXPECT_EQ(Modify::reverse(g), g);
}

// ---- every edit on broken input ----------------------------------------------------

// Geometries no drawing should hold but a damaged file can: each edit must
// answer (with nothing, an empty list or some geometry) without undefined
// behaviour or an endless loop. The sanitizers judge the answers.
std::vector<Geometry> brokenGeometries() {
    const double inf = std::numeric_limits<double>::infinity();
    const double huge = 1e300;
    std::vector<Geometry> out = {
        line({kNaN, 0}, {1, 1}),
        line({0, 0}, {inf, 0}),
        line({-huge, 0}, {huge, 0}),
        line({2, 2}, {2, 2}),
        CircleGeom{{0, 0}, 0},
        CircleGeom{{0, 0}, -3},
        CircleGeom{{0, 0}, kNaN},
        CircleGeom{{0, 0}, inf},
        ArcGeom{{0, 0}, 1, kNaN, 1},
        ArcGeom{{0, 0}, 1, 0, inf},
        ArcGeom{{0, 0}, 0, 0, 1},
        ArcGeom{{0, 0}, 1, 2, 2},
        EllipseGeom{{0, 0}, {0, 0}, 0.5, 0, 1},
        EllipseGeom{{0, 0}, {5, 0}, kNaN, 0, kTwoPi},
        EllipseGeom{{0, 0}, {5, 0}, 0.5, kNaN, 1},
        EllipseGeom{{0, 0}, {5, 0}, 0.5, 0, inf},
        polyline({}),
        polyline({{{1, 1}}}),
        polyline({{{1, 1}}, {{1, 1}}, {{1, 1}}}, true),
        polyline({{{0, 0}, kNaN}, {{5, 0}, inf}, {{5, 5}, 1e300}, {{0, 5}, -1e-300}}),
        polyline({{{0, 0}, kNaN}, {{5, 0}, inf}, {{5, 5}, 1e300}, {{0, 5}}}, true),
        polyline({{{0, 0}}, {{kNaN, 0}}, {{5, 5}}}),
        Geometry(HatchGeom{}),
        Geometry(LeaderGeom{}),
        Geometry(DimensionGeom{}),
        Geometry(TextGeom{{kNaN, 0}, kNaN}),
    };
    SplineGeom spline;
    out.push_back(spline);
    spline.fitPoints = {{1, 1}};
    out.push_back(spline);
    spline.fitPoints = {{0, 0}, {kNaN, 1}, {2, 0}};
    out.push_back(spline);
    spline.fitPoints.clear();
    spline.controlPoints = {{0, 0}, {1, 1}, {2, 0}};
    spline.degree = 1000;
    spline.knots = {kNaN, 0, inf};
    spline.weights = std::vector<double>{0, 0};
    out.push_back(spline);
    spline.degree = -5;
    spline.closed = true;
    out.push_back(spline);
    TableGeom table;
    table.columnWidths = {kNaN, -1, inf};
    table.rowHeight = kNaN;
    table.cells = {{"a", "b", "c"}};
    out.push_back(table);
    return out;
}

TEST(ModifyBrokenInputTest, EveryEditAnswersWithoutUndefinedBehaviour) {
    ZorvaDocument doc;
    Block loop;
    loop.name = "Loop";
    Entity self;
    self.geometry = InsertGeom{"Loop", {1, 0}};
    loop.entities = {self};
    doc.blocks.mut()["Loop"] = loop;

    std::vector<Geometry> all = brokenGeometries();
    all.push_back(InsertGeom{"Loop", {}});
    const std::vector<Geometry> boundaries = {all[0], all[1], all[2], line({-10, 1}, {10, 1}), all.back()};
    const Vec2 picks[] = {{1, 1}, {kNaN, 0}, {std::numeric_limits<double>::infinity(), 0}};
    for (const Geometry& g : all) {
        SCOPED_TRACE(g.typeName());
        for (Vec2 pick : picks) {
            (void)Modify::trim(g, pick, boundaries, &doc);
            (void)Modify::extend(g, pick, boundaries, &doc);
            (void)Modify::offset(g, 1, pick);
            (void)Modify::offset(g, kNaN, pick);
            (void)Modify::breakAt(g, pick, {0.5, 0});
            (void)Modify::breakAt(g, pick, pick);
            (void)Modify::lengthen(g, pick, 1);
            (void)Modify::lengthen(g, pick, -0.5);
            (void)Modify::tangent(g, pick, &doc);
            (void)Modify::closestPoint(g, pick, &doc);
            (void)Modify::stretch(g, BBox2{{-1, -1}, {1, 1}}, pick);
        }
        (void)Modify::explode(g, doc);
        (void)Modify::reverse(g);
        (void)Modify::point(g, 0.5, &doc);
        (void)Modify::divide(g, 7, &doc);
        EXPECT_LE(Modify::measure(g, 1e-3, &doc).size(), std::size_t(Modify::kMaxCurvePoints));
    }
    // The 1e300 line stretches the meeting tolerance over the whole drawing;
    // what joins is then arbitrary, but nothing is lost or made up.
    const auto joined = Modify::join(all);
    EXPECT_GE(joined.size(), all.size() - 2);
    EXPECT_LE(joined.size(), all.size());
}

}  // namespace
}  // namespace zorva
