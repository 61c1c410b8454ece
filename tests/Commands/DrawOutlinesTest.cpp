// Rectangle and polygon outlines and the shared rubber-band previews.

#include "engine/Commands/DrawCommands.h"
#include "engine/Model/Entity.h"

#include <gtest/gtest.h>

namespace zorva {
namespace {

std::vector<PolyVertex> vertices(std::initializer_list<std::pair<Vec2, double>> list) {
    std::vector<PolyVertex> out;
    for (const auto& [p, b] : list) out.push_back({p, b});
    return out;
}

void expectVertices(const std::vector<PolyVertex>& got, const std::vector<PolyVertex>& want, const char* name) {
    ASSERT_EQ(got.size(), want.size()) << name;
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_TRUE(got[i].p.isClose(want[i].p, 1e-9)) << name << " vertex " << i << " " << got[i].p.description();
        EXPECT_EQ(got[i].bulge, want[i].bulge) << name << " vertex " << i;
    }
}

TEST(DrawOutlinesTest, RectangleCornersRunCounterClockwise) {
    constexpr double q = 0.4142135623730951;
    struct Case {
        const char* name;
        Vec2 first, opposite;
        double rotation, fillet;
        std::pair<double, double> chamfer;
        std::vector<PolyVertex> expected;
    };
    const Case cases[] = {
        {"plain", {0, 0}, {10, 5}, 0, 0, {0, 0}, vertices({{{0, 0}, 0}, {{10, 0}, 0}, {{10, 5}, 0}, {{0, 5}, 0}})},
        {"reversed", {0, 0}, {-10, 5}, 0, 0, {0, 0}, vertices({{{0, 5}, 0}, {{-10, 5}, 0}, {{-10, 0}, 0}, {{0, 0}, 0}})},
        {"rotated", {0, 0}, {-5, 10}, kPi / 2, 0, {0, 0},
         vertices({{{0, 0}, 0}, {{0, 10}, 0}, {{-5, 10}, 0}, {{-5, 0}, 0}})},
        {"fillet", {0, 0}, {10, 5}, 0, 2, {0, 0},
         vertices({{{0, 2}, q}, {{2, 0}, 0}, {{8, 0}, q}, {{10, 2}, 0}, {{10, 3}, q}, {{8, 5}, 0}, {{2, 5}, q},
                   {{0, 3}, 0}})},
        {"fillet meeting mid-side", {0, 0}, {10, 5}, 0, 2.5, {0, 0},
         vertices({{{0, 2.5}, q}, {{2.5, 0}, 0}, {{7.5, 0}, q}, {{10, 2.5}, 0}, {{10, 2.5}, q}, {{7.5, 5}, 0},
                   {{2.5, 5}, q}, {{0, 2.5}, 0}})},
        {"fillet too large", {0, 0}, {10, 5}, 0, 3, {0, 0},
         vertices({{{0, 0}, 0}, {{10, 0}, 0}, {{10, 5}, 0}, {{0, 5}, 0}})},
        {"chamfer", {0, 0}, {10, 5}, 0, 0, {1, 2},
         vertices({{{0, 1}, 0}, {{2, 0}, 0}, {{9, 0}, 0}, {{10, 2}, 0}, {{10, 4}, 0}, {{8, 5}, 0}, {{1, 5}, 0},
                   {{0, 3}, 0}})},
        {"fillet wins over chamfer", {0, 0}, {10, 5}, 0, 2, {1, 2},
         vertices({{{0, 2}, q}, {{2, 0}, 0}, {{8, 0}, q}, {{10, 2}, 0}, {{10, 3}, q}, {{8, 5}, 0}, {{2, 5}, q},
                   {{0, 3}, 0}})},
        {"one chamfer distance zero", {0, 0}, {10, 5}, 0, 0, {1, 0},
         vertices({{{0, 0}, 0}, {{10, 0}, 0}, {{10, 5}, 0}, {{0, 5}, 0}})},
        {"flat", {0, 0}, {10, 0}, 0, 1, {1, 1}, vertices({{{0, 0}, 0}, {{10, 0}, 0}, {{10, 0}, 0}, {{0, 0}, 0}})},
    };
    for (const auto& c : cases) {
        const PolylineGeom r = DrawCommands::rectangle(c.first, c.opposite, c.rotation, c.fillet, c.chamfer, 0.5);
        EXPECT_TRUE(r.closed) << c.name;
        EXPECT_EQ(r.width, 0.5) << c.name;
        expectVertices(r.vertices, c.expected, c.name);
    }
}

TEST(DrawOutlinesTest, PolygonOnAnEdgeLiesToItsRight) {
    const auto square = DrawCommands::polygonOnEdge(4, {0, 0}, {1, 0});
    ASSERT_TRUE(square);
    const std::vector<Vec2> expected{{1, 0}, {0, 0}, {0, -1}, {1, -1}};
    ASSERT_EQ(square->size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_TRUE((*square)[i].isClose(expected[i], 1e-9)) << i;

    const auto hexagon = DrawCommands::polygonOnEdge(6, {0, 0}, {0, 10});
    ASSERT_EQ(hexagon->size(), 6u);
    for (std::size_t i = 0; i < 6; ++i)  // every side as long as the edge
        EXPECT_NEAR((*hexagon)[i].distance((*hexagon)[(i + 1) % 6]), 10, 1e-9);

    EXPECT_FALSE(DrawCommands::polygonOnEdge(5, {3, 3}, {3, 3}));
    EXPECT_TRUE(DrawCommands::polygonOnEdge(0, {0, 0}, {1, 0})->empty());
    EXPECT_FALSE(DrawCommands::polygonOnEdge(1'000'000'000, {0, 0}, {1, 0}));
}

TEST(DrawOutlinesTest, RubberBandPreviews) {
    const auto line = DrawCommands::linePreview({0, 0})({3, 4});
    ASSERT_EQ(line.size(), 1u);
    EXPECT_EQ(*line[0].as<LineGeom>(), (LineGeom{{0, 0}, {3, 4}}));

    const auto arc = DrawCommands::arcSweepPreview({0, 0}, 5, 0)({0, 7});
    ASSERT_EQ(arc.size(), 1u);
    const ArcGeom* a = arc[0].as<ArcGeom>();
    EXPECT_EQ(a->radius, 5);
    EXPECT_EQ(a->start, 0);
    EXPECT_NEAR(a->end, kPi / 2, 1e-12);
}

}  // namespace
}  // namespace zorva
