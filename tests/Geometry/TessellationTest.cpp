#include "engine/Geometry/GeometryOps.h"
#include "engine/Model/Document.h"
#include "engine/Model/Entity.h"
#include "engine/Model/Solid.h"

#include "Geometry/GeometryTesting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zorva {
namespace {

using GeometryTesting::expectNear;
using GeometryTesting::kNaN;

using GeometryOps::tessellate;

PointRun onlyRun(const Geometry& g, const ZorvaDocument* doc = nullptr) {
    auto runs = tessellate(g, doc);
    EXPECT_EQ(runs.size(), 1u);
    return runs.empty() ? PointRun{} : runs[0];
}

// Restores the process-wide tolerance whatever a test does with it.
struct ChordToleranceGuard {
    double saved = GeometryOps::chordTolerance;
    ~ChordToleranceGuard() { GeometryOps::chordTolerance = saved; }
};

TEST(ChordRuleTest, CountsFollowRadiusAndSweep) {
    const struct {
        double radius, sweep;
        int count;
    } cases[] = {
        {1, kTwoPi, 4},       {10, kTwoPi, 10},     {100, kTwoPi, 32},     {1000, kTwoPi, 100},
        {10000, kTwoPi, 315}, {100000, kTwoPi, 720}, {1e300, kTwoPi, 720}, {100, kPi / 2, 8},
        {100, -kPi / 2, 8},   {100, 1e-6, 4},        {1e-9, kTwoPi, 1},     {0, kTwoPi, 1},
        {-5, kTwoPi, 1},      {kNaN, kTwoPi, 1},     {100, kNaN, 4},        {100, kInfinity, 720},
        {kInfinity, kTwoPi, 720},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GeometryOps::segments(c.radius, c.sweep), c.count) << "radius " << c.radius << " sweep " << c.sweep;
}

TEST(ChordRuleTest, ToleranceIsReadAtEveryCall) {
    ChordToleranceGuard guard;
    GeometryOps::chordTolerance = 0.05;
    EXPECT_EQ(GeometryOps::segments(100, kTwoPi), 100);
    GeometryOps::chordTolerance = kNaN;  // a nonsense tolerance still yields a bounded count
    const int n = GeometryOps::segments(100, kTwoPi);
    EXPECT_GE(n, 4);
    EXPECT_LE(n, 720);
}

TEST(ArcPointsTest, RunsFromStartToStartPlusSweep) {
    auto pts = GeometryOps::arcPoints({1, 2}, 100, kPi / 2, -kPi / 2);
    ASSERT_EQ(pts.size(), 9u);
    expectNear(pts.front(), {1, 102});
    expectNear(pts.back(), {101, 2});
    for (auto p : pts) EXPECT_NEAR(p.distance({1, 2}), 100, 1e-9);
}

TEST(CircleTessellationTest, ClosedRunWithChordRuleCount) {
    const struct {
        double radius;
        std::size_t points;
    } cases[] = {{100, 33}, {100000, 721}, {1e-10, 2}};
    for (const auto& c : cases) {
        auto run = onlyRun(CircleGeom{{5, 5}, c.radius});
        ASSERT_EQ(run.size(), c.points) << c.radius;
        EXPECT_EQ(run.front(), run.back());
    }
    expectNear(onlyRun(CircleGeom{{0, 0}, 100})[8], {0, 100});
}

TEST(ArcTessellationTest, SweepIsCounterClockwiseAndEqualEndsMeanFullTurn) {
    auto full = onlyRun(ArcGeom{{0, 0}, 100, 1, 1});
    EXPECT_EQ(full.size(), 33u);
    expectNear(full.back(), full.front());

    // 350° to 10° sweeps 20° through 0°.
    auto small = onlyRun(ArcGeom{{0, 0}, 1000, rad(350), rad(10)});
    expectNear(small.front(), Vec2::polar(1000, rad(350)));
    expectNear(small.back(), Vec2::polar(1000, rad(10)));
    for (auto p : small) EXPECT_GT(p.x, 980);
}

TEST(PolylineTessellationTest, BulgesBecomeArcs) {
    PolylineGeom half;
    half.vertices = {{{0, 0}, 1}, {{10, 0}, 0}};
    auto run = GeometryOps::polylinePoints(half);
    ASSERT_EQ(run.size(), 5u);
    EXPECT_EQ(run.front(), Vec2(0, 0));
    expectNear(run[2], {5, -5});
    expectNear(run.back(), {10, 0});

    auto triangle = GeometryOps::polylinePoints({{{0, 0}, 0}, {{10, 0}, 0}, {{0, 10}, 0}}, true);
    ASSERT_EQ(triangle.size(), 4u);
    EXPECT_EQ(triangle.front(), triangle.back());

    EXPECT_TRUE(GeometryOps::polylinePoints({}, true).empty());
    EXPECT_EQ(GeometryOps::polylinePoints({{{3, 4}, 0}}, false), std::vector<Vec2>{Vec2(3, 4)});
}

TEST(PolylineTessellationTest, DegenerateBulgesStayFinite) {
    // A bulge on a zero-length segment, a tiny one below the arc threshold,
    // an infinite one (a full turn on the chord) and a NaN one.
    auto run = GeometryOps::polylinePoints(
        {{{0, 0}, 1}, {{0, 0}, 1e-10}, {{10, 0}, kInfinity}, {{20, 0}, kNaN}, {{30, 0}, 0}}, false);
    ASSERT_GE(run.size(), 5u);
    EXPECT_EQ(run[1], Vec2(0, 0));
    EXPECT_EQ(run.back(), Vec2(30, 0));
    for (auto p : run) EXPECT_FALSE(std::isnan(p.x) || std::isnan(p.y));
}

TEST(EllipseTessellationTest, FullAndPartial) {
    EllipseGeom full{{0, 0}, {100, 0}, 0.5, 0, kTwoPi};
    auto run = GeometryOps::ellipsePoints(full);
    ASSERT_EQ(run.size(), 33u);
    expectNear(run[8], {0, 50});

    EllipseGeom quarter{{0, 0}, {0, 100}, 0.5, 0, kPi / 2};
    auto arc = GeometryOps::ellipsePoints(quarter);
    ASSERT_EQ(arc.size(), 9u);
    expectNear(arc.front(), {0, 100});
    expectNear(arc.back(), {-50, 0});
}

TEST(SplineTessellationTest, ControlPointSplineSamplesPerSpan) {
    SplineGeom s;
    s.degree = 3;
    s.controlPoints = {{0, 0}, {10, 10}, {20, 10}, {30, 0}};
    auto run = GeometryOps::splinePoints(s, 16);
    ASSERT_EQ(run.size(), 17u);
    EXPECT_EQ(run.front(), Vec2(0, 0));
    EXPECT_EQ(run.back(), Vec2(30, 0));
    // The Bézier midpoint: (P0 + 3P1 + 3P2 + P3) / 8.
    expectNear(run[8], {15, 7.5});

    s.controlPoints = {{0, 0}, {10, 0}};
    run = GeometryOps::splinePoints(s, 16);
    ASSERT_EQ(run.size(), 17u);
    expectNear(run[8], {5, 0});

    // Four spans: 4·16 samples.
    s.controlPoints = {{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}, {5, 1}, {6, 0}};
    EXPECT_EQ(GeometryOps::splinePoints(s, 16).size(), 65u);
}

TEST(SplineTessellationTest, OwnKnotsAndWeightsAreUsedOnlyWhenTheyFit) {
    SplineGeom s;
    s.degree = 2;
    s.controlPoints = {{1, 0}, {1, 1}, {0, 1}};
    s.knots = {0, 0, 0, 1, 1, 1};
    const double w = std::sqrt(0.5);
    s.weights = std::vector<double>{1, w, 1};
    // The rational quadratic with the middle weight cos 45° is a quarter circle.
    for (auto p : GeometryOps::splinePoints(s, 16)) EXPECT_NEAR(p.length(), 1, 1e-9);

    // Weights that do not match the control points are ignored, never read past.
    s.weights = std::vector<double>{1};
    auto plain = GeometryOps::splinePoints(s, 16);
    s.weights.reset();
    EXPECT_EQ(plain, GeometryOps::splinePoints(s, 16));
}

TEST(SplineTessellationTest, OutOfRangeDegreesAndKnotsNeverReadOutOfBounds) {
    SplineGeom s;
    s.controlPoints = {{0, 0}, {10, 0}, {10, 10}};
    for (int degree : {-5, 0, 1, 2, 3, 100, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()}) {
        s.degree = degree;
        for (auto knots : {std::vector<double>{}, std::vector<double>{0, 1}, std::vector<double>{kNaN, kNaN, kNaN, kNaN, kNaN, kNaN},
                           std::vector<double>{5, 4, 3, 2, 1, 0}}) {
            s.knots = knots;
            auto run = GeometryOps::splinePoints(s, 16);
            EXPECT_FALSE(run.empty());
        }
    }
    // A sample count that would need billions of points gives none.
    s.degree = 1;
    s.knots.clear();
    EXPECT_TRUE(GeometryOps::splinePoints(s, std::numeric_limits<int>::max()).empty());
}

TEST(SplineTessellationTest, DeBoorGuardsItsInputs) {
    const std::vector<Vec2> ctrl{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    EXPECT_EQ(GeometryOps::deBoor(0.5, 3, {0, 0, 0, 0, 1, 1, 1, 1}, {}, {}), Vec2::zero);
    EXPECT_EQ(GeometryOps::deBoor(0.5, 3, {0, 1}, ctrl, {}), ctrl[0]);
    // Degree above the control points is lowered; weights of the wrong count ignored.
    auto p = GeometryOps::deBoor(0.5, 40, {0, 0, 0, 0, 1, 1, 1, 1}, ctrl, {2});
    EXPECT_EQ(p, GeometryOps::deBoor(0.5, 3, {0, 0, 0, 0, 1, 1, 1, 1}, ctrl, {}));
    expectNear(p, {7.5, 5});
}

TEST(SplineTessellationTest, FitPointCurves) {
    SplineGeom s;
    s.controlPoints = {{99, 99}};
    s.fitPoints = {{0, 0}, {10, 0}};
    EXPECT_EQ(GeometryOps::splinePoints(s, 16), s.fitPoints);

    s.fitPoints = {{0, 0}, {10, 5}, {20, 0}};
    auto open = GeometryOps::splinePoints(s, 16);
    ASSERT_EQ(open.size(), 33u);
    EXPECT_EQ(open[16], Vec2(10, 5));
    EXPECT_EQ(open.back(), Vec2(20, 0));

    s.closed = true;
    auto closed = GeometryOps::splinePoints(s, 4);
    ASSERT_EQ(closed.size(), 13u);
    EXPECT_EQ(closed.back(), Vec2(0, 0));
    EXPECT_EQ(GeometryOps::catmullRom(s.fitPoints, false, 0), std::vector<Vec2>{Vec2(20, 0)});
}

TEST(TextBoxTest, CornersFollowLinesAndAlignment) {
    TextGeom t;
    t.height = 10;
    t.content = "AB\nC";
    auto box = GeometryOps::textBoxCorners(t, 1);
    ASSERT_EQ(box.size(), 4u);
    expectNear(box[0], {0, -15});
    expectNear(box[1], {12.4, -15});
    expectNear(box[2], {12.4, 10});
    expectNear(box[3], {0, 10});

    t.content = "ABCD";
    t.halign = HAlign::center;
    t.valign = VAlign::top;
    t.position = {100, 100};
    t.rotation = kPi / 2;
    box = GeometryOps::textBoxCorners(t, 2);  // w = 4·10·0.62·2 = 49.6
    expectNear(box[0], {110, 75.2});
    expectNear(box[2], {100, 124.8});

    // Characters, not bytes: "é" spelt with a combining accent is one.
    t.content = "e\xCC\x81t\xC3\xA9";
    t.width = 0;
    t.rotation = 0;
    t.halign = HAlign::left;
    box = GeometryOps::textBoxCorners(t, 1);
    EXPECT_NEAR(box[1].x - box[0].x, 3 * 6.2, 1e-9);
}

TEST(TessellateTest, OutlinesOfAnnotationKinds) {
    TableGeom table;
    table.columnWidths = {10, 20};
    table.rowHeight = 5;
    table.cells = {{"a"}, {}, {}};
    EXPECT_EQ(onlyRun(table), (PointRun{{0, 0}, {30, 0}, {30, -15}, {0, -15}, {0, 0}}));

    ImageGeom image{"a.png", {1, 1}, {4, 2}, kPi / 2};
    auto run = onlyRun(image);
    ASSERT_EQ(run.size(), 5u);
    expectNear(run[2], {-1, 5});

    TextGeom text;
    text.height = 10;
    text.content = "A";
    run = onlyRun(text);
    ASSERT_EQ(run.size(), 5u);
    EXPECT_EQ(run.front(), run.back());

    DimensionGeom dim{DimKind::angular, {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {9, 9}}, {}, {}, "Standard"};
    EXPECT_EQ(onlyRun(dim).size(), 4u);
    dim.kind = DimKind::linear;
    EXPECT_EQ(onlyRun(dim).size(), 3u);

    HatchGeom hatch;
    EXPECT_TRUE(tessellate(hatch).empty());
    hatch.loops = {{{{0, 0}, 0}, {{1, 0}, 0}, {{1, 1}, 0}}, {{{5, 5}, 0}, {{6, 5}, 0}, {{6, 6}, 0}}};
    EXPECT_EQ(tessellate(hatch).size(), 2u);
}

TEST(SolidFootprintTest, OutlinePerKind) {
    SolidGeom box;
    box.kind = SolidGeom::Kind::box;
    box.origin = {10, 0, 5};
    box.size = {4, 2, 1};
    box.rotation = kPi / 2;
    auto run = GeometryOps::solidFootprint(box);
    ASSERT_EQ(run.size(), 5u);
    expectNear(run[2], {8, 4});
    EXPECT_EQ(run.front(), run.back());

    SolidGeom cylinder;
    cylinder.kind = SolidGeom::Kind::cylinder;
    cylinder.size = {100, 0, 10};
    EXPECT_EQ(GeometryOps::solidFootprint(cylinder).size(), 33u);

    SolidGeom extrusion;
    extrusion.kind = SolidGeom::Kind::extrusion;
    extrusion.origin = {1, 1, 0};
    extrusion.profile = {{0, 0}, {1, 0}, {0, 1}};
    EXPECT_EQ(GeometryOps::solidFootprint(extrusion), (std::vector<Vec2>{{1, 1}, {2, 1}, {1, 2}, {1, 1}}));
    extrusion.profile.clear();
    EXPECT_TRUE(GeometryOps::solidFootprint(extrusion).empty());

    SolidGeom mesh;
    mesh.kind = SolidGeom::Kind::mesh;
    mesh.origin = {100, 100, 0};
    mesh.meshVertices = {{0, 0, 0}, {3, 1, 5}, {1, 4, 2}};
    EXPECT_EQ(GeometryOps::solidFootprint(mesh), (std::vector<Vec2>{{0, 0}, {3, 0}, {3, 4}, {0, 4}}));
    // An empty mesh has no outline (rather than infinite corners).
    mesh.meshVertices.clear();
    EXPECT_TRUE(GeometryOps::solidFootprint(mesh).empty());
    EXPECT_TRUE(GeometryOps::bounds(Geometry(mesh)).isEmpty());
}

class InsertTessellationTest : public ::testing::Test {
protected:
    void defineBlock(const std::string& name, Vec2 base, std::vector<Geometry> geometries) {
        Block block{name, base, {}, ""};
        for (auto& g : geometries) {
            Entity e;
            e.layer = "0";
            e.geometry = std::move(g);
            block.entities.push_back(std::move(e));
        }
        doc.blocks.mut()[name] = std::move(block);
    }
    static InsertGeom insert(const std::string& block, Vec2 position, Vec2 scale = {1, 1}, double rotation = 0) {
        return InsertGeom{block, position, scale, rotation, {}};
    }
    ZorvaDocument doc;
};

TEST_F(InsertTessellationTest, BlockRunsArePlacedByTheInsert) {
    defineBlock("B", {1, 1}, {LineGeom{{1, 1}, {2, 1}}, Vec2{1, 2}});
    auto runs = tessellate(insert("B", {10, 0}, {2, 3}, kPi / 2), &doc);
    ASSERT_EQ(runs.size(), 2u);
    expectNear(runs[0][0], {10, 0});
    expectNear(runs[0][1], {10, 2});
    expectNear(runs[1][0], {7, 0});
}

TEST_F(InsertTessellationTest, WithoutTheBlockOnlyThePositionRemains) {
    defineBlock("Empty", {0, 0}, {});
    EXPECT_TRUE(tessellate(insert("Empty", {1, 1}), &doc).empty());
    EXPECT_EQ(tessellate(insert("Missing", {1, 1}), &doc), std::vector<PointRun>{{Vec2(1, 1)}});
    EXPECT_EQ(tessellate(insert("Empty", {1, 1})), std::vector<PointRun>{{Vec2(1, 1)}});
}

TEST_F(InsertTessellationTest, SelfInsertingBlocksStopAfterEightLevels) {
    // Each level holds a point and an insert of itself moved by (1, 0): the
    // points of depths 0 … 7 and the bare position of the insert met at depth 8.
    defineBlock("Self", {0, 0}, {Vec2{0, 0}, insert("Self", {1, 0})});
    auto runs = tessellate(insert("Self", {0, 0}), &doc);
    ASSERT_EQ(runs.size(), 9u);
    for (int k = 0; k < 9; ++k) expectNear(runs[k][0], {double(k < 8 ? k : 8), 0});
}

TEST_F(InsertTessellationTest, ExplosiveNestingIsCutOffByThePointBudget) {
    // 40 inserts of itself per level would ask for 40^8 copies of the leader.
    std::vector<Geometry> many;
    for (int i = 0; i < 40; ++i) many.push_back(insert("Fan", {double(i), 0}));
    LeaderGeom leader;
    leader.points.assign(100000, Vec2(1, 1));
    many.push_back(leader);
    defineBlock("Fan", {0, 0}, many);
    auto runs = tessellate(insert("Fan", {0, 0}), &doc);
    std::size_t points = 0;
    for (const auto& r : runs) points += r.size();
    EXPECT_GT(points, 1000000u);
    EXPECT_LT(points, 40000000u);
}

TEST(TessellateTest, NonFiniteInputGivesDefinedRuns) {
    const Geometry cases[] = {
        CircleGeom{{0, 0}, kNaN},
        CircleGeom{{kInfinity, 0}, 1},
        ArcGeom{{0, 0}, 10, kNaN, 1},
        ArcGeom{{0, 0}, 10, 0, kInfinity},
        ArcGeom{{0, 0}, 1e-12, 0, 1},
        EllipseGeom{{0, 0}, {kNaN, 0}, 0.5, 0, 1},
        EllipseGeom{{0, 0}, {1e300, 1e300}, 1e300, -kInfinity, kInfinity},
        LineGeom{{kNaN, kNaN}, {1e308, -1e308}},
        TextGeom{{0, 0}, kInfinity, kNaN, "x", "", HAlign::left, VAlign::baseline, kNaN},
    };
    for (const auto& g : cases) {
        auto runs = tessellate(g);
        ASSERT_EQ(runs.size(), 1u) << g.typeName();
        EXPECT_LE(runs[0].size(), 721u);
        // Every measure built on the runs returns.
        (void)GeometryOps::bounds(g);
        (void)GeometryOps::length(g);
        (void)GeometryOps::distance({0, 0}, g);
        (void)GeometryOps::centroid(g);
        (void)GeometryOps::area(g);
        (void)GeometryOps::crosses(g, BBox2({-1, -1}, {1, 1}));
        (void)GeometryOps::grips(g);
        EXPECT_EQ(GeometryOps::transform(g, Transform2D::mirror({0, 0}, {1, 3})).kind(), g.kind());
    }
}

TEST(PolylineTessellationTest, ArcsBeyondMemoryGiveNoPoints) {
    // 20,000 near-full turns of huge radius would need 14 million points.
    std::vector<PolyVertex> v;
    for (int i = 0; i < 20000; ++i) v.push_back({{i * 1e6, 0}, 1e6});
    EXPECT_TRUE(GeometryOps::polylinePoints(v, false).empty());
    for (auto& x : v) x.bulge = 0;
    EXPECT_EQ(GeometryOps::polylinePoints(v, true).size(), 20001u);
}

}  // namespace
}  // namespace zorva
