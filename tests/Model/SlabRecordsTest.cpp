#include "engine/Model/SlabRecords.h"

#include "engine/Math/Json.h"
#include "engine/Math/JsonCoding.h"

#include "Model/RecordTesting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zorva {
namespace {

using RecordTesting::keysOf;
using RecordTesting::readText;

// Runs `readText` and reports the error's kind and path, or fails the test.
template <class T>
std::pair<JsonError::Kind, std::string> readFailure(std::string_view text) {
    try {
        readText<T>(text);
    } catch (const JsonError& e) {
        return {e.kind(), e.path()};
    }
    ADD_FAILURE() << "read succeeded: " << text;
    return {};
}

BeamGeom beam(Vec2 end) {
    BeamGeom b;
    b.end = end;
    b.width = 200;
    b.depth = 400;
    b.topOffset = 3000;
    return b;
}

const char* kTriangle = R"({"boundary":[{"x":0,"y":0},{"x":1000,"y":0},{"x":1000,"y":1000}]})";

TEST(SlabRecordsTest, SparseSlabTakesFallbacksAndWritesCoreKeys) {
    SlabGeom s = readText<SlabGeom>(kTriangle);
    EXPECT_EQ(s.boundary.size(), 3u);
    EXPECT_TRUE(s.holes.empty());
    EXPECT_EQ(s.thickness, 200);
    EXPECT_EQ(s.topOffset, 0);
    EXPECT_EQ(s.slope, 0);
    EXPECT_EQ(s.slopeDirection, 0);
    EXPECT_FALSE(s.slopeOrigin);
    EXPECT_FALSE(s.edges);

    boost::json::value j = toJson(s);
    EXPECT_EQ(keysOf(j), (std::vector<std::string>{"boundary", "holes", "thickness", "topOffset"}));
    EXPECT_TRUE(j.at("holes").as_array().empty());
}

TEST(SlabRecordsTest, SlopedSlabWithEdgesRoundTrips) {
    const char* text =
        R"({"boundary":[{"x":0,"y":0},{"x":5000,"y":0},{"x":5000,"y":4000},{"x":0,"y":4000}],"holes":[],)"
        R"("thickness":200,"topOffset":0,"slope":2,"slopeDirection":1.5707963267948966,)"
        R"("edges":[{"edge":1,"kind":"upstand","width":150,"height":300,"material":"Concrete"}]})";
    SlabGeom s = readText<SlabGeom>(R"({"type":"slab",)" + std::string(text + 1));
    ASSERT_TRUE(s.edges);
    EXPECT_EQ((*s.edges)[0], (SlabEdge{1, "upstand", 150, 300, "Concrete"}));
    EXPECT_EQ(Json::write(toJson(s)), text);

    s.holes = {{{100, 100}, {200, 100}, {200, 200}}, {}};
    s.slopeOrigin = Vec2{-5, 7.5};
    s.edges->push_back({-1, "fascia", 20, 400, std::nullopt});
    EXPECT_EQ(readText<SlabGeom>(Json::write(toJson(s))), s);
}

TEST(SlabRecordsTest, FlatSlabDropsSlopeDirectionAndOrigin) {
    SlabGeom s = readText<SlabGeom>(kTriangle);
    s.slope = 1e-10;
    s.slopeDirection = 1.2;
    s.slopeOrigin = Vec2{3, 4};
    boost::json::value j = toJson(s);
    EXPECT_EQ(keysOf(j), (std::vector<std::string>{"boundary", "holes", "thickness", "topOffset"}));
    SlabGeom back = Json::decode<SlabGeom>(j);
    EXPECT_EQ(back.slope, 0);
    EXPECT_EQ(back.slopeDirection, 0);
    EXPECT_FALSE(back.slopeOrigin);
}

TEST(SlabRecordsTest, EmptyEdgesAreNotWrittenAndDifferFromAbsent) {
    SlabGeom s = readText<SlabGeom>(kTriangle);
    s.edges = std::vector<SlabEdge>{};
    EXPECT_FALSE(toJson(s).as_object().contains("edges"));
    SlabGeom back = Json::decode<SlabGeom>(toJson(s));
    EXPECT_FALSE(back.edges);
    EXPECT_NE(back, s);
    EXPECT_NE(hashOf(back), hashOf(s));
}

TEST(SlabRecordsTest, TopHeightRisesAlongSlopeDirection) {
    SlabGeom s;
    s.boundary = {{1000, 0}, {4000, 0}, {4000, 3000}};
    s.thickness = 200;
    s.topOffset = 100;
    s.slope = 45;
    EXPECT_TRUE(s.isSloped());
    EXPECT_NEAR(s.topHeight({3000, 500}), 2100, 1e-9);
    EXPECT_NEAR(s.topHeight({0, 900}), -900, 1e-9);  // falls against the direction

    s.slopeDirection = kPi / 2;
    EXPECT_NEAR(s.topHeight({3000, 500}), 600, 1e-9);  // level across it

    s.slopeOrigin = Vec2{0, 1000};
    EXPECT_NEAR(s.topHeight({3000, 500}), -400, 1e-9);

    SlabGeom flat = s;
    flat.slope = 1e-10;
    EXPECT_FALSE(flat.isSloped());
    EXPECT_EQ(flat.topHeight({3000, 500}), 100);
    EXPECT_EQ(flat.topHeight({-1e9, 1e9}), 100);

    SlabGeom empty = s;
    empty.boundary.clear();
    empty.slopeOrigin.reset();
    empty.slopeDirection = 0;
    EXPECT_NEAR(empty.topHeight({50, 0}), 150, 1e-9);  // origin (0, 0)
}

TEST(SlabRecordsTest, BeamTopAndSlope) {
    BeamGeom b = beam({5000, 0});
    EXPECT_EQ(b.endTop(), 3000);
    EXPECT_FALSE(b.isSloped());
    for (double end : {3000.0, 3000 + 1e-10}) {
        b.endTopOffset = end;
        EXPECT_FALSE(b.isSloped()) << end;
    }
    b.endTopOffset = 3001;
    EXPECT_TRUE(b.isSloped());
    EXPECT_EQ(b.endTop(), 3001);
}

TEST(SlabRecordsTest, ColumnAndBeamRoundTripWithOptionalKeysOnlyWhenPresent) {
    ColumnGeom c;
    c.position = {100, 200};
    c.width = 300;
    c.depth = 400;
    c.height = 3000;
    c.rotation = 0.5;
    boost::json::value j = toJson(c);
    EXPECT_EQ(keysOf(j), (std::vector<std::string>{"position", "width", "depth", "height", "rotation", "round",
                                                   "baseOffset"}));
    EXPECT_EQ(Json::decode<ColumnGeom>(j), c);
    c.round = true;
    c.profile = "HEA200";
    EXPECT_EQ(readText<ColumnGeom>(Json::write(toJson(c))), c);

    BeamGeom b = beam({5000, 10});
    EXPECT_EQ(keysOf(toJson(b)), (std::vector<std::string>{"start", "end", "width", "depth", "topOffset"}));
    EXPECT_EQ(Json::decode<BeamGeom>(toJson(b)), b);
    b.profile = "IPE300";
    b.endTopOffset = 2800;
    EXPECT_EQ(readText<BeamGeom>(Json::write(toJson(b))), b);

    ColumnGeom nullProfile = readText<ColumnGeom>(
        R"({"position":{"x":0,"y":0},"width":1,"depth":1,"height":1,"rotation":0,"round":true,"baseOffset":0,"profile":null})");
    EXPECT_FALSE(nullProfile.profile);
}

TEST(SlabRecordsTest, BadObjectsFailNamingTheKey) {
    using K = JsonError::Kind;
    const std::string column = R"("position":{"x":0,"y":0},"width":1,"depth":1,"height":1,"rotation":0)";
    EXPECT_EQ(readFailure<ColumnGeom>("{" + column + R"(,"baseOffset":0})"), std::pair(K::keyNotFound, std::string("round")));
    EXPECT_EQ(readFailure<ColumnGeom>("{" + column + R"(,"round":true})"), std::pair(K::keyNotFound, std::string("baseOffset")));
    EXPECT_EQ(readFailure<ColumnGeom>("{" + column + R"(,"round":1,"baseOffset":0})"),
              std::pair(K::typeMismatch, std::string("round")));
    EXPECT_EQ(readFailure<BeamGeom>(R"({"start":{"x":0,"y":0},"end":{"x":1,"y":0},"width":1,"depth":1})"),
              std::pair(K::keyNotFound, std::string("topOffset")));
    EXPECT_EQ(readFailure<SlabGeom>(R"({"holes":[]})"), std::pair(K::keyNotFound, std::string("boundary")));
    EXPECT_EQ(readFailure<SlabGeom>(R"({"boundary":[],"holes":[[{"x":0}]]})"),
              std::pair(K::keyNotFound, std::string("holes[0][0].y")));
    EXPECT_EQ(readFailure<SlabGeom>(R"({"boundary":[],"slope":"steep"})"),
              std::pair(K::typeMismatch, std::string("slope")));
    EXPECT_EQ(readFailure<SlabGeom>(R"({"boundary":[],"edges":[{"edge":1,"kind":"upstand","width":1}]})"),
              std::pair(K::keyNotFound, std::string("edges[0].height")));
    EXPECT_EQ(readFailure<SlabGeom>(R"({"boundary":[],"edges":[{"edge":1.5,"kind":"upstand","width":1,"height":1}]})").second,
              "edges[0].edge");
}

TEST(SlabRecordsTest, EqualityAndHashAreFieldwise) {
    SlabGeom a = readText<SlabGeom>(kTriangle);
    SlabGeom b = a;
    b.topOffset = -0.0;
    EXPECT_EQ(a, b);
    EXPECT_EQ(hashOf(a), hashOf(b));
    b.slopeOrigin = Vec2{0, 0};
    EXPECT_NE(a, b);
    EXPECT_NE(hashOf(a), hashOf(b));

    ColumnGeom nan;
    nan.width = std::numeric_limits<double>::quiet_NaN();
    EXPECT_NE(nan, nan);
    BeamGeom level = beam({1, 0});
    BeamGeom sloped = level;
    sloped.endTopOffset = level.topOffset;  // present, though equal to the start
    EXPECT_NE(level, sloped);
}

}  // namespace
}  // namespace zorva
