#include "engine/Model/GridLineRecords.h"

#include "engine/Math/Json.h"
#include "engine/Math/JsonCoding.h"

#include "Model/RecordTesting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace zorva {
namespace {

using RecordTesting::expectPoints;
using RecordTesting::keysOf;

GridLineGeom gridLine(Vec2 start, Vec2 end, double bulge = 0, std::vector<Vec2> bends = {}) {
    GridLineGeom g;
    g.start = start;
    g.end = end;
    g.label = "A";
    g.bulge = bulge;
    g.bends = std::move(bends);
    return g;
}

TEST(GridLineGeomTest, ThroughPointsInvertsVertices) {
    auto g = GridLineGeom::through({{0, 0}, {1000, 1000}, {2000, 0}}, "A");
    ASSERT_TRUE(g);
    EXPECT_EQ(g->start, Vec2(0, 0));
    EXPECT_EQ(g->end, Vec2(2000, 0));
    EXPECT_EQ(g->label, "A");
    EXPECT_EQ(g->bulge, 0);
    EXPECT_FALSE(g->heads);
    EXPECT_EQ(g->bends, (std::vector<Vec2>{{0.5, 0.5}}));
    expectPoints(g->vertices(), {{0, 0}, {1000, 1000}, {2000, 0}});

    // A slanted line with bends on both sides comes back through the same points.
    const std::vector<Vec2> zigzag = {{100, 200}, {900, 500}, {1300, -400}, {2500, 1700}, {3100, 2900}};
    auto z = GridLineGeom::through(zigzag, "7");
    ASSERT_TRUE(z);
    EXPECT_EQ(z->bends.size(), 3u);
    expectPoints(z->vertices(), zigzag);
    expectPoints(z->points(), zigzag);

    auto two = GridLineGeom::through({{0, 0}, {0, 5000}}, "1");
    ASSERT_TRUE(two);
    EXPECT_TRUE(two->bends.empty());
    EXPECT_TRUE(two->isStraight());
}

TEST(GridLineGeomTest, ThroughRefusesUnusablePoints) {
    const std::vector<std::vector<Vec2>> cases = {
        {}, {{0, 0}}, {{0, 0}, {500, 500}, {0, 0}}, {{3, 3}, {3, 3 + 1e-10}},
    };
    for (const auto& pts : cases) EXPECT_FALSE(GridLineGeom::through(pts, "A")) << pts.size();
}

TEST(GridLineGeomTest, VerticesIgnoreBendsOfAZeroLengthLine) {
    auto g = gridLine({10, 10}, {10, 10}, 0, {{0.5, 0.5}});
    EXPECT_EQ(g.vertices(), (std::vector<Vec2>{{10, 10}, {10, 10}}));
    // Bends follow the line when its ends move: turned a quarter and doubled.
    auto turned = gridLine({0, 0}, {0, 4000}, 0, {{0.5, 0.5}});
    expectPoints(turned.vertices(), {{0, 0}, {-2000, 2000}, {0, 4000}});
}

TEST(GridLineGeomTest, ArcPointCounts) {
    struct Case {
        double bulge;
        std::size_t count;
    };
    const Case cases[] = {{1, 49}, {0.1, 9}, {0.25, 15}, {-1, 49}, {1e-13, 2}, {0, 2}, {std::nan(""), 2}};
    for (const auto& c : cases)
        EXPECT_EQ(gridLine({0, 0}, {1000, 0}, c.bulge).points().size(), c.count) << c.bulge;
    // A full circle of bulge still stays bounded.
    EXPECT_LE(gridLine({0, 0}, {1000, 0}, kInfinity).points().size(), 97u);
    // Coinciding ends draw no arc.
    EXPECT_EQ(gridLine({5, 5}, {5, 5}, 1).points().size(), 2u);
}

TEST(GridLineGeomTest, HalfCircleLiesOnTheArc) {
    auto pts = gridLine({0, 0}, {1000, 0}, 1).points();
    ASSERT_EQ(pts.size(), 49u);
    EXPECT_TRUE(pts.front().isClose({0, 0}, 1e-9));
    EXPECT_TRUE(pts.back().isClose({1000, 0}, 1e-9));
    // A positive bulge turns counter-clockwise from start: the arc bulges to the right of a→b.
    EXPECT_TRUE(pts[24].isClose({500, -500}, 1e-9));
    for (auto p : pts) EXPECT_NEAR(p.distance({500, 0}), 500, 1e-9);
}

TEST(GridLineGeomTest, BendsWinOverBulge) {
    auto g = gridLine({0, 0}, {2000, 0}, 0.5, {{0.5, 0.25}});
    expectPoints(g.points(), {{0, 0}, {1000, 500}, {2000, 0}});
    EXPECT_FALSE(g.isStraight());
    EXPECT_TRUE(gridLine({0, 0}, {1, 0}, 1e-13).isStraight());
    EXPECT_FALSE(gridLine({0, 0}, {1, 0}, 1e-11).isStraight());
}

TEST(GridLineGeomTest, HeadEnds) {
    using Ends = GridLineGeom::HeadEnds;
    const std::pair<std::optional<std::string>, Ends> cases[] = {
        {std::nullopt, {true, false}}, {"END", {false, true}},  {"Both", {true, true}},
        {"none", {false, false}},      {"left", {true, false}}, {"start", {true, false}},
        {"", {true, false}},
    };
    for (const auto& [heads, ends] : cases) {
        auto g = gridLine({0, 0}, {1, 0});
        g.heads = heads;
        EXPECT_EQ(g.headEnds(), ends) << heads.value_or("(absent)");
    }
}

TEST(GridLineGeomTest, JsonFallbacksAndKeys) {
    auto g = Json::decode<GridLineGeom>(Json::parse(R"({"start":{"x":0,"y":0},"end":{"x":0,"y":5000},"label":null})"));
    EXPECT_EQ(g.label, "");
    EXPECT_EQ(g.bulge, 0);
    EXPECT_TRUE(g.bends.empty());
    EXPECT_FALSE(g.heads);
    EXPECT_EQ(keysOf(toJson(g)), (std::vector<std::string>{"start", "end", "label"}));

    auto full = gridLine({0, 0}, {2000, 0}, 0.3, {{0.5, 0.5}});
    full.heads = "both";
    EXPECT_EQ(keysOf(toJson(full)), (std::vector<std::string>{"start", "end", "label", "bulge", "bends", "heads"}));
    auto back = Json::decode<GridLineGeom>(Json::parse(Json::write(toJson(full))));
    EXPECT_EQ(back, full);
    EXPECT_EQ(hashOf(back), hashOf(full));

    auto nan = gridLine({0, 0}, {1, 0}, std::nan(""));
    auto nanBack = Json::decode<GridLineGeom>(Json::parse(Json::write(toJson(nan))));
    EXPECT_TRUE(std::isnan(nanBack.bulge));

    for (const char* text : {R"({"end":{"x":0,"y":0}})", R"({"start":{"x":0,"y":0}})",
                             R"({"start":{"x":0,"y":0},"end":{"x":0,"y":0},"heads":3})"}) {
        EXPECT_THROW(Json::decode<GridLineGeom>(Json::parse(text)), JsonError) << text;
    }
    try {
        Json::decode<GridLineGeom>(Json::parse(R"({"start":{"x":0,"y":0}})"));
    } catch (const JsonError& e) {
        EXPECT_EQ(e.kind(), JsonError::Kind::keyNotFound);
        EXPECT_EQ(e.path(), "end");
    }
}

TEST(GridLineGeomTest, EqualityConventions) {
    auto a = gridLine({0, 0}, {1, 0});
    auto b = a;
    b.heads = "start";
    EXPECT_NE(a, b);  // absent differs from "start", though both head the start
    EXPECT_EQ(a.headEnds(), b.headEnds());

    auto c = a;
    c.bulge = -0.0;
    EXPECT_EQ(a, c);
    EXPECT_EQ(hashOf(a), hashOf(c));

    auto n = gridLine({0, 0}, {1, 0}, std::nan(""));
    EXPECT_NE(n, n);
}

}  // namespace
}  // namespace zorva
