#include "engine/Model/SpaceRecords.h"

#include "engine/Math/Json.h"
#include "engine/Math/JsonCoding.h"
#include "engine/Model/Solid.h"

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
using RecordTesting::roundTrip;

// ---- rooms -------------------------------------------------------------------

TEST(SpaceGeomTest, JsonRequiresEveryKey) {
    SpaceGeom room{{{0, 0}, {4000, 0}, {4000, 3000}}, "Office", "1.01", 2700};
    EXPECT_EQ(roundTrip(room), room);
    EXPECT_EQ(keysOf(toJson(SpaceGeom{})), (std::vector<std::string>{"boundary", "name", "number", "height"}));

    for (const char* key : {"boundary", "name", "number", "height"}) {
        auto j = toJson(room);
        j.as_object().erase(key);
        try {
            Json::decode<SpaceGeom>(j);
            ADD_FAILURE() << "read without " << key;
        } catch (const JsonError& e) {
            EXPECT_EQ(e.kind(), JsonError::Kind::keyNotFound);
            EXPECT_EQ(e.path(), key);
        }
    }
}

// ---- curtain walls -----------------------------------------------------------

CurtainWallGeom curtainWall(double length, double gridU, double mullion = 60) {
    CurtainWallGeom w;
    w.end = {length, 0};
    w.height = 3000;
    w.gridU = gridU;
    w.gridV = 1500;
    w.mullionSize = mullion;
    return w;
}

TEST(CurtainWallGeomTest, RegularGridPositions) {
    struct Case {
        double length;
        double gridU;
        std::vector<double> positions;
    };
    const Case cases[] = {
        {6000, 1200, {1200, 2400, 3600, 4800}},
        {6000, 2940, {2940}},  // 5880 is not below 6000 − 120
        {6000, 0, {}},
        {6000, 1e-10, {}},
        {6000, 5880, {}},  // not below the limit itself
        {6000, -1200, {}},
        {0, 1200, {}},
        {6000, std::nan(""), {}},
    };
    for (const auto& c : cases) EXPECT_EQ(curtainWall(c.length, c.gridU).uPositions(), c.positions) << c.gridU;

    // Heights use the same rule with height, vLines and gridV.
    auto w = curtainWall(6000, 1200);
    EXPECT_EQ(w.vPositions(), (std::vector<double>{1500}));  // 3000 is not below 2880
    w.vLines = std::vector<double>{2000, 500};
    EXPECT_EQ(w.vPositions(), (std::vector<double>{500, 2000}));
}

TEST(CurtainWallGeomTest, StepsAreRunningSums) {
    auto w = curtainWall(10, 0.1, 0);
    auto positions = w.uPositions();
    double p = 0;
    std::vector<double> sums;
    for (p = 0.1; p < 10; p += 0.1) sums.push_back(p);
    EXPECT_EQ(positions, sums);
}

TEST(CurtainWallGeomTest, TinyOrUselessSpacingsAreCapped) {
    // A spacing of 1e-6 on a 6 m wall would be six billion lines.
    auto w = curtainWall(6000, 1e-6);
    auto u = w.uPositions();
    EXPECT_EQ(u.size(), CurtainWallGeom::kMaxGridLines);
    EXPECT_DOUBLE_EQ(u.front(), 1e-6);

    // A step too small to change the running sum must not loop for ever.
    auto far = curtainWall(1e20, 1);
    EXPECT_EQ(far.uPositions().size(), CurtainWallGeom::kMaxGridLines);
    auto endless = curtainWall(kInfinity, 1000);
    EXPECT_EQ(endless.uPositions().size(), CurtainWallGeom::kMaxGridLines);
}

TEST(CurtainWallGeomTest, ExplicitLines) {
    auto w = curtainWall(6000, 1200);
    w.uLines = std::vector<double>{5000, 100, 60, 5990, 2500, std::nan(""), 100};
    EXPECT_EQ(w.uPositions(), (std::vector<double>{100, 100, 2500, 5000}));
    w.uLines = std::vector<double>{};
    EXPECT_TRUE(w.uPositions().empty());

    auto point = curtainWall(0, 1200);
    point.uLines = std::vector<double>{0, 10};
    EXPECT_EQ(point.length(), 0);
    EXPECT_TRUE(point.uPositions().empty());
}

TEST(CurtainWallGeomTest, JsonFallbacksAndKeys) {
    auto w = readText<CurtainWallGeom>(
        R"({"start":{"x":0,"y":0},"end":{"x":6000,"y":0},"panels":{"1,0":"door"},"height":null})");
    EXPECT_EQ(w.height, 3000);
    EXPECT_EQ(w.baseOffset, 0);
    EXPECT_EQ(w.gridU, 1200);
    EXPECT_EQ(w.gridV, 1500);
    EXPECT_EQ(w.mullionSize, 60);
    EXPECT_EQ(w.panels, (std::map<std::string, std::string>{{"1,0", "door"}}));
    EXPECT_FALSE(w.uLines || w.vLines || w.mullionProfile || w.borderProfile || w.mullionDepth);
    const std::vector<std::string> always = {"start", "end", "height", "baseOffset", "gridU", "gridV", "mullionSize"};
    auto withPanels = always;
    withPanels.push_back("panels");
    EXPECT_EQ(keysOf(toJson(w)), withPanels);

    auto bare = readText<CurtainWallGeom>(R"({"start":{"x":0,"y":0},"end":{"x":6000,"y":0}})");
    EXPECT_TRUE(bare.panels.empty());
    EXPECT_EQ(keysOf(toJson(bare)), always);

    EXPECT_EQ(readError<CurtainWallGeom>(R"({"start":{"x":0,"y":0}})").path(), "end");
    EXPECT_EQ(readError<CurtainWallGeom>(R"({"start":{"x":0,"y":0},"end":{"x":1,"y":0},"panels":{"0,0":5}})").path(),
              "panels.0,0");

    w.uLines = std::vector<double>{};
    w.vLines = std::vector<double>{1000, 2000};
    w.mullionProfile = "fin";
    w.borderProfile = "capped";
    w.mullionDepth = 150;
    w.panels["0,1"] = "spandrel";
    auto back = roundTrip(w);
    EXPECT_EQ(back, w);
    EXPECT_EQ(hashOf(back), hashOf(w));
}

TEST(CurtainWallGeomTest, PanelsCompareAsMaps) {
    auto a = curtainWall(6000, 1200);
    auto b = a;
    a.panels["1,0"] = "door";
    a.panels["0,0"] = "solid";
    b.panels["0,0"] = "solid";
    b.panels["1,0"] = "door";
    EXPECT_EQ(a, b);
    EXPECT_EQ(hashOf(a), hashOf(b));
    b.panels["1,0"] = "glass";
    EXPECT_NE(a, b);
}

// ---- components --------------------------------------------------------------

ComponentGeom chair() {
    ComponentGeom c;
    c.category = "Furniture";
    c.position = {500, 500};
    c.rotation = kPi / 2;
    c.size = {450, 500, 900};
    return c;
}

TEST(ComponentGeomTest, WorldPathAndHeights) {
    auto c = chair();
    EXPECT_TRUE(c.worldPath().empty());
    c.path = std::vector<Vec2>{{1000, 0}, {0, 0}};
    auto world = c.worldPath();
    ASSERT_EQ(world.size(), 2u);
    EXPECT_TRUE(world[0].isClose({500, 1500}, 1e-9));
    EXPECT_EQ(world[1], Vec2(500, 500));

    EXPECT_EQ(c.pathHeight(0), 0);
    c.pathZ = std::vector<double>{10, 20};
    EXPECT_EQ(c.pathHeight(1), 20);
    EXPECT_EQ(c.pathHeight(2), 0);
    EXPECT_EQ(c.pathHeight(-1), 0);
}

TEST(ComponentGeomTest, JsonAndEqualityWithMesh) {
    auto bare = chair();
    EXPECT_EQ(keysOf(toJson(bare)), (std::vector<std::string>{"category", "position", "rotation", "size", "baseOffset"}));
    EXPECT_EQ(roundTrip(bare), bare);

    auto full = bare;
    full.block = "CHAIR";
    full.family = "Office Chair";
    full.path = std::vector<Vec2>{{0, 0}, {100, 0}};
    full.pathZ = std::vector<double>{0, 5};
    SolidGeom box;
    box.kind = SolidGeom::Kind::box;
    box.size = {450, 500, 900};
    full.mesh = Indirect<SolidGeom>(box);
    auto back = roundTrip(full);
    EXPECT_EQ(back, full);
    EXPECT_EQ(hashOf(back), hashOf(full));
    EXPECT_NE(back, bare);

    auto other = full;
    SolidGeom taller = box;
    taller.size.z = 1000;
    other.mesh = Indirect<SolidGeom>(taller);
    EXPECT_NE(other, full);
    EXPECT_NE(hashOf(other), hashOf(full));

    auto e = readError<ComponentGeom>(R"({"category":"x","position":{"x":0,"y":0},"rotation":0,"size":{"x":1,"y":1,"z":1}})");
    EXPECT_EQ(e.kind(), JsonError::Kind::keyNotFound);
    EXPECT_EQ(e.path(), "baseOffset");
    auto withNulls = readText<ComponentGeom>(
        R"({"category":"x","position":{"x":0,"y":0},"rotation":0,"size":{"x":1,"y":1,"z":1},"baseOffset":0,)"
        R"("block":null,"mesh":null,"pathZ":null})");
    EXPECT_FALSE(withNulls.block || withNulls.mesh || withNulls.pathZ);
}

}  // namespace
}  // namespace zorva
