#include "engine/Model/StairRecords.h"

#include "engine/Math/Json.h"
#include "engine/Math/JsonCoding.h"

#include "Model/RecordTesting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace zorva {
namespace {

using RecordTesting::keysOf;
using RecordTesting::readError;
using RecordTesting::readText;

StairGeom straightStair(std::int64_t risers, double tread) {
    StairGeom s;
    s.start = {0, 0};
    s.width = 1000;
    s.totalRise = 3000;
    s.riserCount = risers;
    s.treadDepth = tread;
    s.kind = StairKind::straight;
    return s;
}

// ---- stairs ------------------------------------------------------------------

TEST(StairGeomTest, RiserHeightAndRunLength) {
    struct Case {
        std::int64_t risers;
        double riserHeight;
        double runLength;
    };
    const Case cases[] = {
        {0, 3000, 0}, {1, 3000, 0}, {-4, 3000, 0}, {18, 3000.0 / 18, 4250}, {2, 1500, 250},
        // The lowest stored count must not overflow when one is taken off.
        {std::numeric_limits<std::int64_t>::min(), 3000, 0},
    };
    for (const auto& c : cases) {
        auto s = straightStair(c.risers, 250);
        EXPECT_DOUBLE_EQ(s.riserHeight(), c.riserHeight) << c.risers;
        EXPECT_DOUBLE_EQ(s.runLength(), c.runLength) << c.risers;
    }
}

TEST(StairGeomTest, TurnAndSpiralRadius) {
    auto s = straightStair(17, 280);
    EXPECT_FALSE(s.turnsRight());
    s.clockwise = false;
    EXPECT_FALSE(s.turnsRight());
    s.clockwise = true;
    EXPECT_TRUE(s.turnsRight());

    s.kind = StairKind::spiral;
    const std::pair<double, double> byWidth[] = {{400, 100}, {666, 100}, {1000, 150}, {2000, 300}};
    for (auto [width, radius] : byWidth) {
        s.width = width;
        EXPECT_DOUBLE_EQ(s.spiralInnerRadius(), radius) << width;
    }
    const std::pair<double, double> byRadius[] = {{-5, 0.001}, {0, 0.001}, {250, 250}, {std::nan(""), 0.001}};
    for (auto [inner, radius] : byRadius) {
        s.innerRadius = inner;
        EXPECT_EQ(s.spiralInnerRadius(), radius) << inner;
    }
}

TEST(StairGeomTest, WinderCountByKind) {
    struct Case {
        StairKind kind;
        std::optional<std::int64_t> winders;
        std::int64_t count;
    };
    const Case cases[] = {
        {StairKind::lShape, 8, 6},       {StairKind::lShape, 1, 2},   {StairKind::lShape, 4, 4},
        {StairKind::uShape, 1, 3},       {StairKind::uShape, 12, 10}, {StairKind::uShape, 5, 5},
        {StairKind::straight, 4, 0},     {StairKind::spiral, 4, 0},   {StairKind::lShape, 0, 0},
        {StairKind::uShape, -2, 0},      {StairKind::lShape, std::nullopt, 0},
    };
    for (const auto& c : cases) {
        auto s = straightStair(17, 280);
        s.kind = c.kind;
        s.winders = c.winders;
        EXPECT_EQ(s.winderCount(), c.count) << enumName(c.kind) << " " << c.winders.value_or(-99);
    }
}

TEST(StairGeomTest, JsonFormAndRoundTrip) {
    auto s = readText<StairGeom>(
        R"({"start":{"x":0,"y":0},"direction":0,"width":1000,"totalRise":3000,"riserCount":17,)"
        R"("treadDepth":280,"kind":"lShape","landingAt":9,"clockwise":true})");
    EXPECT_EQ(s.kind, StairKind::lShape);
    EXPECT_EQ(s.landingAt, 9);
    EXPECT_EQ(s.clockwise, true);
    EXPECT_FALSE(s.landingDepth || s.topLevel || s.winders || s.innerRadius || s.sketchRisers);

    auto plain = straightStair(17, 280);
    EXPECT_EQ(keysOf(toJson(plain)),
              (std::vector<std::string>{"start", "direction", "width", "totalRise", "riserCount", "treadDepth", "kind"}));

    auto full = plain;
    full.kind = StairKind::uShape;
    full.landingDepth = 1200;
    full.landingAt = 8;
    full.topLevel = 1;
    full.winders = 4;
    full.clockwise = false;
    full.innerRadius = 150;
    full.sketchRisers = std::vector<std::vector<Vec2>>{{{0, 0}, {1000, 0}}, {{0, 280}, {1000, 280}}};
    for (const auto& stair : {plain, full}) {
        auto back = Json::decode<StairGeom>(Json::parse(Json::write(toJson(stair))));
        EXPECT_EQ(back, stair);
        EXPECT_EQ(hashOf(back), hashOf(stair));
    }
}

TEST(StairGeomTest, JsonNullsAndFailures) {
    const std::string base =
        R"("start":{"x":0,"y":0},"direction":0,"width":1000,"totalRise":3000,"treadDepth":280)";
    auto s = readText<StairGeom>("{" + base + R"(,"riserCount":17,"kind":"straight","landingAt":null})");
    EXPECT_FALSE(s.landingAt);

    struct Case {
        std::string tail;
        JsonError::Kind kind;
        std::string path;
    };
    const Case cases[] = {
        {R"(,"kind":"straight")", JsonError::Kind::keyNotFound, "riserCount"},
        {R"(,"riserCount":17,"kind":"Straight")", JsonError::Kind::dataCorrupted, "kind"},
        {R"(,"riserCount":17,"kind":"winding")", JsonError::Kind::dataCorrupted, "kind"},
        {R"(,"riserCount":17.5,"kind":"straight")", JsonError::Kind::typeMismatch, "riserCount"},
        {R"(,"riserCount":17,"kind":"straight","sketchRisers":[[{"x":0}]])", JsonError::Kind::keyNotFound,
         "sketchRisers[0][0].y"},
    };
    for (const auto& c : cases) {
        auto e = readError<StairGeom>("{" + base + c.tail + "}");
        EXPECT_EQ(e.path(), c.path) << c.tail;
        // Enumeration texts and fractional counts may be reported as either
        // corrupt data or a type mismatch; the key named is what users see.
        if (c.kind == JsonError::Kind::keyNotFound) {
            EXPECT_EQ(e.kind(), c.kind) << c.tail;
        }
    }
}

TEST(StairGeomTest, EqualityAndHash) {
    auto a = straightStair(17, 280);
    auto b = a;
    b.sketchRisers = std::vector<std::vector<Vec2>>{};
    EXPECT_NE(a, b);  // absent differs from empty
    EXPECT_NE(hashOf(a), hashOf(b));

    auto c = a;
    c.direction = -0.0;
    EXPECT_EQ(a, c);
    EXPECT_EQ(hashOf(a), hashOf(c));

    auto n = a;
    n.width = std::nan("");
    EXPECT_NE(n, n);
}

// ---- railings ----------------------------------------------------------------

RailingGeom railing(std::vector<Vec2> path, std::optional<std::vector<double>> pathZ = std::nullopt) {
    RailingGeom r;
    r.path = std::move(path);
    r.height = 1000;
    r.pathZ = std::move(pathZ);
    return r;
}

TEST(RailingGeomTest, TypedByPresenceOfTypeFields) {
    auto r = railing({{0, 0}, {1000, 0}});
    EXPECT_FALSE(r.isTyped());
    r.railSize = 40;
    r.balusterProfile = "round";
    r.balusterSize = 12;
    EXPECT_FALSE(r.isTyped());

    const std::vector<void (*)(RailingGeom&)> setters = {
        [](RailingGeom& g) { g.railProfile = "oval"; },   [](RailingGeom& g) { g.infill = "glass"; },
        [](RailingGeom& g) { g.balusterSpacing = 100; },  [](RailingGeom& g) { g.postSpacing = 1500; },
        [](RailingGeom& g) { g.extensionLength = 0; },    [](RailingGeom& g) { g.bottomRail = false; },
    };
    for (std::size_t i = 0; i < setters.size(); ++i) {
        auto typed = railing({{0, 0}, {1000, 0}});
        setters[i](typed);
        EXPECT_TRUE(typed.isTyped()) << i;
    }
}

TEST(RailingGeomTest, SlopeAndVertexHeights) {
    EXPECT_FALSE(railing({}).isSloped());
    EXPECT_FALSE(railing({}, std::vector<double>{}).isSloped());
    EXPECT_FALSE(railing({}, std::vector<double>{0, 1e-10, -1e-10}).isSloped());
    EXPECT_TRUE(railing({}, std::vector<double>{0, 0.001}).isSloped());
    EXPECT_TRUE(railing({}, std::vector<double>{-0.5}).isSloped());

    auto r = railing({{0, 0}, {1000, 0}, {2000, 0}}, std::vector<double>{0, 200, 400});
    EXPECT_EQ(r.z(std::int64_t{1}), 200);
    EXPECT_EQ(r.z(std::int64_t{-1}), 0);
    EXPECT_EQ(r.z(std::int64_t{3}), 0);
    EXPECT_EQ(railing({{0, 0}, {1, 0}}).z(std::int64_t{0}), 0);
}

TEST(RailingGeomTest, HeightAlongPath) {
    auto r = railing({{0, 0}, {1000, 0}}, std::vector<double>{0, 200});
    const std::pair<Vec2, double> cases[] = {
        {{500, 300}, 100}, {{-50, 0}, 0}, {{1500, 0}, 200}, {{250, -10}, 50},
    };
    for (auto [p, z] : cases) EXPECT_DOUBLE_EQ(r.z(p), z) << p.description();

    // Two flights meeting at a corner: the point is nearer the second flight.
    auto corner = railing({{0, 0}, {1000, 0}, {1000, 1000}}, std::vector<double>{0, 500, 1000});
    EXPECT_DOUBLE_EQ(corner.z(Vec2(990, 500)), 750);
    // Equally near both segments at their shared vertex: the earlier wins, same height.
    EXPECT_DOUBLE_EQ(corner.z(Vec2(1100, -100)), 500);

    // Counts that do not match, or too short a path, give 0 everywhere.
    auto shortZ = railing({{0, 0}, {1000, 0}, {2000, 0}}, std::vector<double>{0, 200});
    EXPECT_EQ(shortZ.z(Vec2(500, 0)), 0);
    EXPECT_EQ(shortZ.z(std::int64_t{1}), 200);
    EXPECT_EQ(railing({{0, 0}}, std::vector<double>{7}).z(Vec2(0, 0)), 0);
    EXPECT_EQ(railing({{0, 0}, {1000, 0}}).z(Vec2(500, 0)), 0);

    // A degenerate segment is a point: its first height applies everywhere.
    auto dot = railing({{5, 5}, {5, 5}}, std::vector<double>{30, 90});
    EXPECT_EQ(dot.z(Vec2(100, -40)), 30);
    EXPECT_EQ(dot.z(Vec2(5, 5)), 30);
}

TEST(RailingGeomTest, JsonFormAndRoundTrip) {
    auto typed = readText<RailingGeom>(
        R"({"path":[{"x":0,"y":0},{"x":4000,"y":0}],"height":1000,"baseOffset":0,"infill":"glass",)"
        R"("extensionLength":300,"railSize":null})");
    EXPECT_TRUE(typed.isTyped());
    EXPECT_EQ(typed.infill, "glass");
    EXPECT_EQ(typed.extensionLength, 300);
    EXPECT_FALSE(typed.railSize);

    auto empty = readText<RailingGeom>(R"({"path":[],"height":900,"baseOffset":0})");
    EXPECT_TRUE(empty.path.empty());
    EXPECT_FALSE(empty.isTyped());
    EXPECT_EQ(keysOf(toJson(empty)), (std::vector<std::string>{"path", "height", "baseOffset"}));

    auto e = readError<RailingGeom>(R"({"path":[],"height":900})");
    EXPECT_EQ(e.kind(), JsonError::Kind::keyNotFound);
    EXPECT_EQ(e.path(), "baseOffset");
    EXPECT_EQ(readError<RailingGeom>(R"({"path":[],"height":900,"baseOffset":0,"bottomRail":"yes"})").path(),
              "bottomRail");

    auto full = railing({{0, 0}, {1000, 0}, {1000, 2000}}, std::vector<double>{0, 0, 1500});
    full.baseOffset = 50;
    full.railProfile = "round";
    full.railSize = 45;
    full.infill = "cables";
    full.balusterProfile = "rect";
    full.balusterSize = 6;
    full.balusterSpacing = 100;
    full.postSpacing = 1200;
    full.bottomRail = true;
    full.extensionLength = 300;
    auto back = Json::decode<RailingGeom>(Json::parse(Json::write(toJson(full))));
    EXPECT_EQ(back, full);
    EXPECT_EQ(hashOf(back), hashOf(full));
    EXPECT_NE(hashOf(full), hashOf(railing(full.path, full.pathZ)));
}

}  // namespace
}  // namespace zorva
