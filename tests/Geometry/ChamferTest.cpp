#include "engine/Geometry/ModifyCurves.h"

#include "engine/Model/Entity.h"

#include "Geometry/GeometryTesting.h"

#include <gtest/gtest.h>

#include <limits>

namespace zorva {
namespace {

using GeometryTesting::expectLine;
using GeometryTesting::kNaN;
using GeometryTesting::line;

Geometry openPolyline(std::vector<Vec2> points) { return Geometry(PolylineGeom::fromPoints(points, false)); }

void expectPolylinePoints(const Geometry& g, const std::vector<Vec2>& want) {
    const auto* p = g.as<PolylineGeom>();
    ASSERT_TRUE(p) << g.typeName();
    ASSERT_EQ(p->vertices.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_TRUE(p->vertices[i].p.isClose(want[i], 1e-9)) << i << ": " << p->vertices[i].p.description();
}

TEST(ChamferTest, TwoLines) {
    const Geometry x = line({0, 0}, {10, 0}), y = line({0, 0}, {0, 10});
    const Geometry cx = line({-10, 0}, {10, 0}), cy = line({0, -10}, {0, 10});
    const struct {
        const char* name;
        Geometry a;
        Vec2 pickA;
        Geometry b;
        Vec2 pickB;
        double d1, d2;
        LineGeom first, second;
        std::optional<LineGeom> chamfer;
    } cases[] = {
        {"corner, 3 and 4", x, {5, 0}, y, {0, 5}, 3, 4, {{3, 0}, {10, 0}}, {{0, 4}, {0, 10}}, LineGeom{{3, 0}, {0, 4}}},
        {"picked the other way round", y, {0, 5}, x, {5, 0}, 3, 4, {{0, 3}, {0, 10}}, {{4, 0}, {10, 0}},
         LineGeom{{0, 3}, {4, 0}}},
        {"sharp corner", x, {5, 0}, y, {0, 5}, 0, 0, {{0, 0}, {10, 0}}, {{0, 0}, {0, 10}}, std::nullopt},
        {"negative distances count as 0", x, {5, 0}, y, {0, 5}, -2, -1, {{0, 0}, {10, 0}}, {{0, 0}, {0, 10}},
         std::nullopt},
        {"crossing lines, picked sides kept", cx, {-5, 0}, cy, {0, 5}, 2, 2, {{-10, 0}, {-2, 0}}, {{0, 2}, {0, 10}},
         LineGeom{{-2, 0}, {0, 2}}},
        {"lines short of each other are extended", line({5, 0}, {10, 0}), {8, 0}, line({0, 5}, {0, 10}), {0, 8}, 1, 2,
         {{1, 0}, {10, 0}}, {{0, 2}, {0, 10}}, LineGeom{{1, 0}, {0, 2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = Modify::chamfer(c.a, c.pickA, c.b, c.pickB, c.d1, c.d2);
        ASSERT_TRUE(r);
        expectLine(r->first, c.first.a, c.first.b);
        expectLine(r->second, c.second.a, c.second.b);
        ASSERT_EQ(r->arc.has_value(), c.chamfer.has_value());
        if (c.chamfer) expectLine(*r->arc, c.chamfer->a, c.chamfer->b);
    }
}

TEST(ChamferTest, RefusedChamfers) {
    const Geometry x = line({0, 0}, {10, 0}), y = line({0, 0}, {0, 10});
    const struct {
        const char* name;
        Geometry a;
        Vec2 pickA;
        Geometry b;
        Vec2 pickB;
        double d1, d2;
    } cases[] = {
        {"parallel lines", x, {5, 0}, line({0, 3}, {10, 3}), {5, 3}, 1, 1},
        {"distance longer than the line", x, {5, 0}, y, {0, 5}, 12, 1},
        {"distance exactly the line", x, {5, 0}, y, {0, 5}, 10, 1},
        {"line and arc", x, {5, 0}, Geometry(ArcGeom{{0, 5}, 5, kPi, 2 * kPi}), {-5, 5}, 1, 1},
        {"line and circle", x, {5, 0}, Geometry(CircleGeom{{0, 5}, 5}), {-5, 5}, 1, 1},
        {"closed polyline", x, {5, 0}, Geometry(PolylineGeom::fromPoints({{0, 0}, {0, 10}, {-5, 5}}, true)), {0, 5}, 1, 1},
        {"curved end segment", x, {5, 0}, Geometry(PolylineGeom{{{{0, 10}, 0}, {{0, 5}, 0.5}, {{0, 0}, 0}}, false, 0}),
         {0.5, 2.5}, 1, 1},
        {"zero-length line", line({2, 2}, {2, 2}), {2, 2}, y, {0, 5}, 1, 1},
        {"NaN distance", x, {5, 0}, y, {0, 5}, kNaN, 1},
        {"NaN pick", x, {kNaN, 0}, y, {0, 5}, 1, 1},
        {"infinite pick", x, {kInfinity, 0}, y, {0, 5}, 1, 1},
        {"infinite distance", x, {5, 0}, y, {0, 5}, kInfinity, 1},
        {"infinite line", line({0, 0}, {kInfinity, 0}), {5, 0}, y, {0, 5}, 1, 1},
        {"NaN line", line({kNaN, 0}, {10, 0}), {5, 0}, y, {0, 5}, 1, 1},
        {"a point", Geometry(Vec2{1, 1}), {1, 1}, y, {0, 5}, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(Modify::chamfer(c.a, c.pickA, c.b, c.pickB, c.d1, c.d2));
    }
}

TEST(ChamferTest, EndSegmentsOfOpenPolylines) {
    // The last segment runs (−10, 0)→(5, 0) across the line x = 0.
    const Geometry poly = openPolyline({{-10, 20}, {-10, 0}, {5, 0}});
    const Geometry wall = line({0, -10}, {0, 10});

    // Picked towards the rest of the polyline: its last vertex moves to the cut.
    const auto kept = Modify::chamfer(poly, {-5, 0}, wall, {0, 5}, 2, 3);
    ASSERT_TRUE(kept);
    expectPolylinePoints(kept->first, {{-10, 20}, {-10, 0}, {-2, 0}});
    expectLine(kept->second, {0, 3}, {0, 10});
    ASSERT_TRUE(kept->arc);
    expectLine(*kept->arc, {-2, 0}, {0, 3});
    // The same with the line picked first.
    const auto swapped = Modify::chamfer(wall, {0, 5}, poly, {-5, 0}, 3, 2);
    ASSERT_TRUE(swapped);
    expectPolylinePoints(swapped->second, {{-10, 20}, {-10, 0}, {-2, 0}});

    // Picked beyond the crossing: the inner vertex would move, so no chamfer.
    EXPECT_FALSE(Modify::chamfer(poly, {3, 0}, wall, {0, 5}, 1, 1));

    // The first segment is used when the pick is nearer to it.
    const Geometry hook = openPolyline({{5, 0}, {-10, 0}, {-10, 20}});
    const auto front = Modify::chamfer(hook, {-5, 0}, wall, {0, -5}, 2, 3);
    ASSERT_TRUE(front);
    expectPolylinePoints(front->first, {{-2, 0}, {-10, 0}, {-10, 20}});
    expectLine(front->second, {0, -10}, {0, -3});

    // Two straight polylines: both end segments are cut.
    const auto both = Modify::chamfer(poly, {-5, 0}, openPolyline({{0, 10}, {0, -10}}), {0, 5}, 1, 1);
    ASSERT_TRUE(both);
    expectPolylinePoints(both->second, {{0, 10}, {0, 1}});

    // A polyline whose end segment nearest the pick is an arc.
    const Geometry bent(PolylineGeom{{{{-10, 20}, 0}, {{-10, 0}, 0.2}, {{5, 0}, 0}}, false, 0});
    EXPECT_FALSE(Modify::chamfer(bent, {-5, -1}, wall, {0, 5}, 1, 1));
}

TEST(ChamferTest, TwoVertexPolylineKeepsItsFirstVertex) {
    const Geometry bar = openPolyline({{0, 0}, {10, 0}});
    const Geometry post = line({5, -5}, {5, 5});
    const auto nearStart = Modify::chamfer(bar, {1, 0}, post, {5, 3}, 1, 1);
    ASSERT_TRUE(nearStart);
    expectPolylinePoints(nearStart->first, {{0, 0}, {4, 0}});
    // Keeping the far side would cut the polyline's first vertex away.
    EXPECT_FALSE(Modify::chamfer(bar, {8, 0}, post, {5, 3}, 1, 1));
}

TEST(ChamferTest, CornersInsideOnePolyline) {
    const Geometry p = openPolyline({{0, 0}, {10, 0}, {10, 10}});
    const struct {
        const char* name;
        Vec2 pickA, pickB;
        double d1, d2;
        std::optional<std::vector<Vec2>> want;
    } cases[] = {
        {"incoming picked first", {5, 0}, {10, 5}, 2, 3, {{{0, 0}, {8, 0}, {10, 3}, {10, 10}}}},
        {"outgoing picked first", {10, 5}, {5, 0}, 2, 3, {{{0, 0}, {7, 0}, {10, 2}, {10, 10}}}},
        {"both 0 keeps the corner", {5, 0}, {10, 5}, 0, 0, {{{0, 0}, {10, 0}, {10, 10}}}},
        {"distance longer than the segment", {5, 0}, {10, 5}, 11, 1, std::nullopt},
        {"same segment", {2, 0}, {8, 0}, 1, 1, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = Modify::chamfer(p, c.pickA, p, c.pickB, c.d1, c.d2);
        ASSERT_EQ(r.has_value(), c.want.has_value());
        if (!r) continue;
        EXPECT_EQ(r->first, r->second);
        EXPECT_FALSE(r->arc);
        expectPolylinePoints(r->first, *c.want);
    }
}

TEST(ChamferTest, EndSegmentChoice) {
    EXPECT_TRUE(Modify::endSegment(line({0, 0}, {1, 0}), {0, 0}));
    const auto last = Modify::endSegment(openPolyline({{0, 0}, {10, 0}, {10, 10}}), {10, 8});
    ASSERT_TRUE(last);
    EXPECT_EQ(last->line, (LineGeom{{10, 0}, {10, 10}}));
    // A tie goes to the last segment.
    const auto tie = Modify::endSegment(openPolyline({{0, 0}, {10, 0}, {10, 10}}), {10, 0});
    ASSERT_TRUE(tie);
    EXPECT_EQ(tie->line, (LineGeom{{10, 0}, {10, 10}}));
    expectPolylinePoints(tie->rebuild({{10, 1}, {10, 7}}), {{0, 0}, {10, 1}, {10, 7}});
    EXPECT_FALSE(Modify::endSegment(openPolyline({{0, 0}}), {0, 0}));
    EXPECT_FALSE(Modify::endSegment(Geometry(ArcGeom{{0, 0}, 1, 0, 1}), {1, 0}));
}

}  // namespace
}  // namespace zorva
