#include "engine/Model/RoofRecords.h"

#include "engine/Math/Json.h"
#include "engine/Math/JsonCoding.h"

#include "Model/RecordTesting.h"

#include <gtest/gtest.h>

#include <limits>

namespace zorva {
namespace {

using RecordTesting::expectPoints;
using RecordTesting::keysOf;
using RecordTesting::readText;

const std::string kBoundary = R"("boundary":[{"x":0,"y":0},{"x":10000,"y":0},{"x":10000,"y":8000},{"x":0,"y":8000}])";

RoofGeom gable() {
    RoofGeom r;
    r.boundary = {{0, 0}, {10000, 0}, {10000, 8000}, {0, 8000}};
    r.kind = RoofKind::gable;
    r.pitch = 60;
    r.thickness = 300;
    r.overhang = 500;
    r.baseOffset = 2700;
    r.eaveEdge = 0;
    return r;
}

TEST(RoofRecordsTest, ExtrusionFootprint) {
    RoofExtrusion e{{0, 0}, 0, {{0, 3000}, {2000, 4000}, {4000, 3000}}, 6000};
    expectPoints(e.footprint(), {{0, 0}, {4000, 0}, {4000, 6000}, {0, 6000}});

    RoofExtrusion shuffled = e;
    shuffled.profile = {{2000, 4000}, {4000, 3000}, {0, 3000}};
    expectPoints(shuffled.footprint(), {{0, 0}, {4000, 0}, {4000, 6000}, {0, 6000}});

    e.direction = kPi / 2;
    expectPoints(e.footprint(), {{0, 0}, {0, 4000}, {-6000, 4000}, {-6000, 0}});

    RoofExtrusion offset{{100, 50}, 0, {{-500, 0}, {1500, 0}}, 10};
    expectPoints(offset.footprint(), {{-400, 50}, {1600, 50}, {1600, 60}, {-400, 60}});
}

TEST(RoofRecordsTest, DegenerateExtrusionsHaveNoFootprint) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const RoofExtrusion cases[] = {
        {{0, 0}, 0, {}, 6000},
        {{0, 0}, 0, {{1000, 0}, {1000, 500}}, 6000},
        {{0, 0}, 0, {{0, 0}, {1000, 0}}, 0},
        {{0, 0}, 0, {{0, 0}, {1000, 0}}, -100},
        {{0, 0}, 0, {{0, 0}, {1000, 0}}, nan},
    };
    for (const auto& e : cases) EXPECT_TRUE(e.footprint().empty());
}

TEST(RoofRecordsTest, ProfileFallbacksAndForms) {
    RoofProfile p = readText<RoofProfile>(R"({"form":"gambrel"})");
    EXPECT_EQ(p, (RoofProfile{RoofProfile::Form::gambrel, 20, 1200}));
    EXPECT_EQ(keysOf(toJson(p)), (std::vector<std::string>{"form", "upperPitch", "breakDistance"}));
    EXPECT_THROW(readText<RoofProfile>(R"({"form":"Mansard"})"), JsonError);
    EXPECT_THROW(readText<RoofProfile>(R"({"upperPitch":30})"), JsonError);

    const std::pair<RoofProfile::Form, bool> curved[] = {
        {RoofProfile::Form::mansard, false},
        {RoofProfile::Form::gambrel, false},
        {RoofProfile::Form::dome, true},
        {RoofProfile::Form::barrel, true},
    };
    for (auto [form, isCurved] : curved) EXPECT_EQ((RoofProfile{form, 20, 1200}.isCurved()), isCurved);
}

TEST(RoofRecordsTest, PlainRoofWritesSevenKeysAndRoundTrips) {
    RoofGeom r = readText<RoofGeom>(R"({"type":"roof",)" + kBoundary +
                                R"(,"kind":"gable","pitch":60,"thickness":300,"overhang":500,"baseOffset":2700,"eaveEdge":0})");
    EXPECT_EQ(r, gable());
    EXPECT_FALSE(r.profile);
    EXPECT_FALSE(r.extrusion);
    EXPECT_FALSE(r.shapePoints);
    EXPECT_EQ(keysOf(toJson(r)), (std::vector<std::string>{"boundary", "kind", "pitch", "thickness", "overhang",
                                                           "baseOffset", "eaveEdge"}));
}

TEST(RoofRecordsTest, ShapedRoofRoundTrips) {
    RoofGeom r = gable();
    r.profile = RoofProfile{RoofProfile::Form::mansard, 20, 1200};
    const std::string mansard = "{" + kBoundary +
                                R"(,"kind":"gable","pitch":60,"thickness":300,"overhang":500,"baseOffset":2700,)"
                                R"("eaveEdge":0,"profile":{"form":"mansard","upperPitch":20,"breakDistance":1200}})";
    EXPECT_EQ(Json::write(toJson(r)), mansard);

    r.kind = RoofKind::flat;
    r.eaveEdge = -7;  // any index is kept
    r.extrusion = RoofExtrusion{{1, 2}, 0.3, {{0, 0}, {500, 200.5}}, 4000};
    r.shapePoints = std::vector<Vec3>{{100, 200, -30}, {5000, 4000, 0}};
    boost::json::value j = toJson(r);
    EXPECT_EQ(keysOf(j).back(), "shapePoints");
    EXPECT_EQ(readText<RoofGeom>(Json::write(j)), r);

    RoofGeom nulls = readText<RoofGeom>("{" + kBoundary +
                                    R"(,"kind":"hip","pitch":30,"thickness":1,"overhang":0,"baseOffset":0,"eaveEdge":2,)"
                                    R"("profile":null,"extrusion":null,"shapePoints":null})");
    EXPECT_FALSE(nulls.profile || nulls.extrusion || nulls.shapePoints);
}

TEST(RoofRecordsTest, BadObjectsFailNamingTheKey) {
    using K = JsonError::Kind;
    const std::string head = "{" + kBoundary + R"(,"kind":"gable","pitch":60,"thickness":300,"overhang":500,"baseOffset":2700)";
    const std::tuple<std::string, K, std::string> cases[] = {
        {head + "}", K::keyNotFound, "eaveEdge"},
        {head + R"(,"eaveEdge":null})", K::typeMismatch, "eaveEdge"},
        {head + R"(,"eaveEdge":0.5})", K::dataCorrupted, "eaveEdge"},
        {"{" + kBoundary + R"(,"kind":"Gable","pitch":60,"thickness":300,"overhang":500,"baseOffset":2700,"eaveEdge":0})",
         K::dataCorrupted, "kind"},
        {head + R"(,"eaveEdge":0,"profile":{"form":"onion"}})", K::dataCorrupted, "profile.form"},
        {head + R"(,"eaveEdge":0,"extrusion":{"origin":{"x":0,"y":0},"direction":0,"profile":[]}})", K::keyNotFound,
         "extrusion.depth"},
        {head + R"(,"eaveEdge":0,"shapePoints":[{"x":0,"y":0}]})", K::keyNotFound, "shapePoints[0].z"},
    };
    for (const auto& [text, kind, path] : cases) {
        SCOPED_TRACE(text);
        try {
            readText<RoofGeom>(text);
            ADD_FAILURE() << "read succeeded";
        } catch (const JsonError& e) {
            EXPECT_EQ(e.kind(), kind);
            EXPECT_EQ(e.path(), path);
        }
    }
}

TEST(RoofRecordsTest, EqualityAndHashAreFieldwise) {
    RoofGeom a = gable();
    RoofGeom b = a;
    b.overhang = 500.0;
    b.baseOffset = 2700.0;
    EXPECT_EQ(hashOf(a), hashOf(b));
    b.shapePoints = std::vector<Vec3>{};
    EXPECT_NE(a, b);  // an empty edit is still an edit
    EXPECT_NE(hashOf(a), hashOf(b));

    RoofGeom zero = a;
    zero.eaveEdge = 0;
    zero.pitch = 60;
    zero.boundary[0] = {-0.0, 0};
    EXPECT_EQ(zero, a);
    EXPECT_EQ(hashOf(zero), hashOf(a));

    RoofGeom nan = a;
    nan.pitch = std::numeric_limits<double>::quiet_NaN();
    EXPECT_NE(nan, nan);
}

}  // namespace
}  // namespace zorva
