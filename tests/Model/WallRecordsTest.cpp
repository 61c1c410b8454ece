#include "engine/Model/WallRecords.h"

#include "engine/Math/Json.h"
#include "engine/Math/JsonCoding.h"

#include "Model/RecordTesting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zorva {
namespace {

using RecordTesting::expectPoints;
using RecordTesting::keysOf;

WallGeom readWall(std::string_view text) { return Json::decode<WallGeom>(Json::parse(text)); }

WallGeom wall(Vec2 start, Vec2 end, double thickness, WallJustification justification) {
    WallGeom w;
    w.start = start;
    w.end = end;
    w.thickness = thickness;
    w.height = 3000;
    w.justification = justification;
    return w;
}

WallGeom straightWall(WallJustification justification) { return wall({0, 0}, {1000, 0}, 200, justification); }

TEST(WallRecordsTest, SparseObjectTakesFallbacksAndWritesOnlyCoreKeys) {
    WallGeom w = readWall(R"({"type":"wall","start":{"x":0,"y":0},"end":{"x":4000,"y":0}})");
    EXPECT_EQ(w.start, Vec2(0, 0));
    EXPECT_EQ(w.end, Vec2(4000, 0));
    EXPECT_EQ(w.thickness, 200);
    EXPECT_EQ(w.height, 3000);
    EXPECT_EQ(w.baseOffset, 0);
    EXPECT_EQ(w.justification, WallJustification::center);
    EXPECT_EQ(w.bulge, 0);
    EXPECT_FALSE(w.wallType);
    EXPECT_TRUE(w.sweeps.empty());
    EXPECT_FALSE(w.topLevel);
    EXPECT_EQ(w.topOffset, 0);
    EXPECT_FALSE(w.profile);
    EXPECT_FALSE(w.slant);
    EXPECT_FALSE(w.topThickness);

    EXPECT_EQ(keysOf(toJson(w)),
              (std::vector<std::string>{"start", "end", "thickness", "height", "baseOffset", "justification", "bulge"}));
}

TEST(WallRecordsTest, FullWallRoundTrips) {
    WallGeom w{.start = {10, -20},
               .end = {6010.5, 300},
               .thickness = 365,
               .height = 2800,
               .baseOffset = -150,
               .justification = WallJustification::left,
               .bulge = 0.25,
               .wallType = "Exterior Brick 365",
               .sweeps = {{"skirting", 15, 80, 0, 1, std::nullopt, std::nullopt},
                          {"groove", 10, 20, 1200, -1, "Paint", true}},
               .topLevel = 3,
               .topOffset = 500,
               .profile = std::vector<Vec2>{{0, 0}, {6000, 0}, {6000, 3500}, {0, 2800}},
               .slant = -5,
               .topThickness = 150};
    boost::json::value j = toJson(w);
    EXPECT_EQ(keysOf(j), (std::vector<std::string>{"start", "end", "thickness", "height", "baseOffset", "justification",
                                                   "bulge", "wallType", "sweeps", "topLevel", "topOffset", "profile",
                                                   "slant", "topThickness"}));
    EXPECT_EQ(keysOf(j.at("sweeps").at(0)),
              (std::vector<std::string>{"profile", "depth", "height", "elevation", "side"}));
    EXPECT_EQ(j.at("sweeps").at(1).at("reveal"), true);
    EXPECT_EQ(readWall(Json::write(j)), w);
}

TEST(WallRecordsTest, ArchedWallWithSkirtingReadsAndWritesBack) {
    const char* text =
        R"({"start":{"x":0,"y":0},"end":{"x":6000,"y":0},"thickness":365,"height":2800,"baseOffset":0,)"
        R"("justification":"left","bulge":0.25,"wallType":"Exterior Brick 365",)"
        R"("sweeps":[{"profile":"skirting","depth":15,"height":80,"elevation":0,"side":1}]})";
    WallGeom w = readWall(text);
    ASSERT_EQ(w.sweeps.size(), 1u);
    EXPECT_EQ(w.sweeps[0].side, 1);
    EXPECT_EQ(Json::write(toJson(w)), text);
}

TEST(WallRecordsTest, TopOffsetTravelsOnlyWithTopLevel) {
    WallGeom w = straightWall(WallJustification::center);
    w.topOffset = 500;
    boost::json::value j = toJson(w);
    EXPECT_FALSE(j.as_object().contains("topOffset"));
    EXPECT_FALSE(j.as_object().contains("topLevel"));
    EXPECT_EQ(Json::decode<WallGeom>(j).topOffset, 0);

    w.topLevel = 3;
    j = toJson(w);
    EXPECT_EQ(j.at("topLevel"), 3);
    EXPECT_EQ(j.at("topOffset"), 500.0);
    EXPECT_EQ(Json::decode<WallGeom>(j), w);
}

TEST(WallRecordsTest, NullReadsAsAbsent) {
    WallGeom w = readWall(R"({"start":{"x":0,"y":0},"end":{"x":1,"y":0},"justification":null,"thickness":null,)"
                          R"("wallType":null,"sweeps":null,"topLevel":null,"slant":null})");
    EXPECT_EQ(w.justification, WallJustification::center);
    EXPECT_EQ(w.thickness, 200);
    EXPECT_FALSE(w.wallType);
    EXPECT_FALSE(w.topLevel);
    EXPECT_FALSE(w.slant);
}

TEST(WallRecordsTest, BadObjectsFailNamingTheKey) {
    const std::string ends = R"("start":{"x":0,"y":0},"end":{"x":1,"y":0})";
    struct Case {
        std::string text;
        JsonError::Kind kind;
        std::string path;
    };
    const Case cases[] = {
        {R"({"end":{"x":1,"y":0}})", JsonError::Kind::keyNotFound, "start"},
        {R"({"start":{"x":0,"y":0},"end":{"x":1}})", JsonError::Kind::keyNotFound, "end.y"},
        {"{" + ends + R"(,"justification":"Left"})", JsonError::Kind::dataCorrupted, "justification"},
        {"{" + ends + R"(,"thickness":"thick"})", JsonError::Kind::typeMismatch, "thickness"},
        {"{" + ends + R"(,"sweeps":[{"profile":"cove","depth":1,"height":1,"elevation":0}]})",
         JsonError::Kind::keyNotFound, "sweeps[0].side"},
        {"{" + ends + R"(,"sweeps":[{"profile":"cove","depth":1,"height":1,"elevation":0,"side":1,"reveal":"yes"}]})",
         JsonError::Kind::typeMismatch, "sweeps[0].reveal"},
        {"{" + ends + R"(,"profile":{"x":0,"y":0}})", JsonError::Kind::typeMismatch, "profile"},
        {"[]", JsonError::Kind::typeMismatch, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            readWall(c.text);
            ADD_FAILURE() << "read succeeded";
        } catch (const JsonError& e) {
            EXPECT_EQ(e.kind(), c.kind);
            EXPECT_EQ(e.path(), c.path);
        }
    }
    // A fractional level id is refused, not truncated.
    EXPECT_THROW(readWall("{" + ends + R"(,"topLevel":2.5})"), JsonError);
}

TEST(WallRecordsTest, FailedReadLeavesTargetUntouched) {
    WallGeom w = straightWall(WallJustification::right);
    const WallGeom before = w;
    EXPECT_THROW(fromJson(Json::parse(R"({"start":{"x":5,"y":5},"end":{"x":1,"y":0},"bulge":"x"})"), w), JsonError);
    EXPECT_EQ(w, before);
}

TEST(WallRecordsTest, CenterlineFollowsJustification) {
    struct Case {
        WallJustification justification;
        double offset;
        Vec2 centerStart;
        Vec2 centerEnd;
    };
    const Case cases[] = {
        {WallJustification::center, 0, {0, 0}, {1000, 0}},
        {WallJustification::left, -100, {0, -100}, {1000, -100}},
        {WallJustification::right, 100, {0, 100}, {1000, 100}},
    };
    for (const auto& c : cases) {
        WallGeom w = straightWall(c.justification);
        EXPECT_EQ(w.centerOffset(), c.offset);
        EXPECT_EQ(w.centerStart(), c.centerStart);
        EXPECT_EQ(w.centerEnd(), c.centerEnd);
    }
    WallGeom slanted = wall({0, 0}, {300, 400}, 100, WallJustification::right);
    EXPECT_EQ(slanted.length(), 500);
    EXPECT_TRUE(slanted.direction().isClose({0.6, 0.8}, 1e-12));
    EXPECT_TRUE(slanted.centerStart().isClose({-40, 30}, 1e-12));
}

TEST(WallRecordsTest, ZeroLengthWallHasNoDirection) {
    for (auto justification : {WallJustification::center, WallJustification::left, WallJustification::right}) {
        WallGeom w = wall({7, 8}, {7, 8}, 200, justification);
        EXPECT_EQ(w.length(), 0);
        EXPECT_EQ(w.direction(), Vec2(0, 0));
        EXPECT_EQ(w.centerStart(), w.start);
        EXPECT_EQ(w.centerEnd(), w.end);
    }
}

TEST(WallRecordsTest, SlantOrTaperNeedsMoreThanRounding) {
    struct Case {
        std::optional<double> slant;
        std::optional<double> topThickness;
        bool expected;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, false}, {1e-10, std::nullopt, false}, {-5, std::nullopt, true},
        {std::nullopt, 200, false},          {std::nullopt, 150, true},     {0, 200 + 1e-10, false},
    };
    for (const auto& c : cases) {
        WallGeom w = straightWall(WallJustification::center);
        w.slant = c.slant;
        w.topThickness = c.topThickness;
        EXPECT_EQ(w.isSlantedOrTapered(), c.expected) << c.slant.value_or(-1) << " " << c.topThickness.value_or(-1);
    }
}

TEST(WallRecordsTest, SweepOutlines) {
    WallSweep cornice{"Cornice", 100, 200, 0, 1, std::nullopt, std::nullopt};
    expectPoints(cornice.outline(), {{0, 0}, {30, 0}, {30, 70}, {75, 110}, {100, 160}, {100, 200}, {0, 200}});

    const std::vector<Vec2> rectangle{{0, 0}, {100, 0}, {100, 200}, {0, 200}};
    for (const char* name : {"rect", "ogee", ""}) {
        WallSweep s = cornice;
        s.profile = name;
        EXPECT_EQ(s.outline(), rectangle) << name;
    }
    for (const char* name : {"skirting", "BASEBOARD"}) {
        WallSweep s = cornice;
        s.profile = name;
        SCOPED_TRACE(name);
        expectPoints(s.outline(), {{0, 0}, {100, 0}, {100, 160}, {50, 200}, {0, 200}});
    }

    WallSweep flat = cornice;
    flat.profile = "rect";
    flat.depth = 0;
    flat.height = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(flat.outline(), (std::vector<Vec2>{{0, 0}, {1e-6, 0}, {1e-6, 1e-6}, {0, 1e-6}}));

    WallSweep cove{"cove", 100, 100, 0, 1, std::nullopt, std::nullopt};
    auto points = cove.outline();
    ASSERT_EQ(points.size(), 10u);
    EXPECT_EQ(points[1], Vec2(100, 0));
    EXPECT_NEAR(points[5].x, 100 - 100 * std::sin(kPi / 4), 1e-9);
    EXPECT_NEAR(points[5].y, 100 - 100 * std::cos(kPi / 4), 1e-9);
    EXPECT_NEAR(points[5].x, 29.29, 0.01);
    EXPECT_EQ(points[9], Vec2(0, 100));
}

TEST(WallRecordsTest, RevealOnlyWhenTrue) {
    WallSweep s{"rect", 10, 10, 0, 1, std::nullopt, std::nullopt};
    EXPECT_FALSE(s.isReveal());
    s.reveal = false;
    EXPECT_FALSE(s.isReveal());
    s.reveal = true;
    EXPECT_TRUE(s.isReveal());
}

TEST(WallRecordsTest, EqualityAndHashAreFieldwise) {
    WallGeom a = straightWall(WallJustification::center);
    WallGeom b = a;
    b.baseOffset = -0.0;
    EXPECT_EQ(a, b);
    EXPECT_EQ(hashOf(a), hashOf(b));

    b.wallType = "";
    EXPECT_NE(a, b);  // an empty name is not no name

    WallGeom withSweeps = a;
    withSweeps.sweeps = {{"a", 1, 1, 0, 1, std::nullopt, std::nullopt}, {"b", 1, 1, 0, 1, std::nullopt, std::nullopt}};
    WallGeom swapped = withSweeps;
    std::swap(swapped.sweeps[0], swapped.sweeps[1]);
    EXPECT_NE(withSweeps, swapped);
    EXPECT_NE(hashOf(withSweeps), hashOf(swapped));

    WallGeom nan = a;
    nan.bulge = std::numeric_limits<double>::quiet_NaN();
    EXPECT_NE(nan, nan);
    EXPECT_TRUE(std::isnan(readWall(Json::write(toJson(nan))).bulge));
}

}  // namespace
}  // namespace zorva
