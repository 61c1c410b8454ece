#include "engine/BIM/FamilyEngine.h"
#include "engine/BIM/ProfileLibrary.h"

#include "engine/Geometry/GeometryOps.h"
#include "engine/IO/ChildProcess.h"
#include "engine/Math/Json.h"
#include "engine/Model/Document.h"
#include "engine/Model/Families.h"

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include <filesystem>

namespace zorva {
namespace {

TEST(ProfileLibraryTest, BuiltinShapes) {
    const auto round = ProfileLibrary::builtin("round", 100, 50);
    ASSERT_TRUE(round);
    ASSERT_EQ(round->size(), 24u);
    EXPECT_NEAR((*round)[0].x, 100, 1e-12);
    EXPECT_NEAR((*round)[0].y, 25, 1e-12);
    EXPECT_EQ(ProfileLibrary::builtin("mushroom", 100, 100)->size(), 19u);
    EXPECT_TRUE(ProfileLibrary::builtin("RECT", 1, 1));
    EXPECT_FALSE(ProfileLibrary::builtin(" rect", 1, 1));
    EXPECT_FALSE(ProfileLibrary::isBuiltin("baseboard"));
    EXPECT_TRUE(ProfileLibrary::builtin("baseboard", 10, 10));
    for (const auto& [name, use] : ProfileLibrary::builtins()) {
        const auto outline = ProfileLibrary::builtin(name, 100, 80);
        ASSERT_TRUE(outline) << name;
        EXPECT_GT(GeometryOps::signedArea(*outline), 0) << name;
    }
}

// Every built-in outline is a valid, counter-clockwise polygon to shapely.
TEST(ProfileLibraryTest, BuiltinsValidForShapely) {
    const std::string python = "/usr/bin/python3";
    ChildProcess::Options probe{python, {"-c", "import shapely"}};
    try {
        if (!std::filesystem::exists(python) || !ChildProcess::run(probe).succeeded())
            GTEST_SKIP() << "python3-shapely not installed";
    } catch (const ChildProcessError&) {
        GTEST_SKIP() << "python3 not runnable";
    }
    boost::json::object input;
    for (const auto& [name, use] : ProfileLibrary::builtins()) {
        boost::json::array points;
        const auto outline = ProfileLibrary::builtin(name, 100, 80);
        for (Vec2 p : *outline) points.push_back(boost::json::array{p.x, p.y});
        input[name] = std::move(points);
    }
    const std::string script = R"(
import json, sys
from shapely.geometry import Polygon
bad = [name for name, pts in json.loads(sys.argv[1]).items()
       if not (Polygon(pts).is_valid and Polygon(pts).exterior.is_ccw)]
print(json.dumps(bad))
)";
    ChildProcess::Options run{python, {"-c", script, Json::write(input)}};
    const auto result = ChildProcess::run(run);
    ASSERT_TRUE(result.succeeded()) << result.err;
    EXPECT_EQ(Json::parse(result.out), boost::json::value(boost::json::array{}));
}

TEST(ProfileLibraryTest, DocumentProfilesWin) {
    ZorvaDocument doc;
    EXPECT_EQ(ProfileLibrary::names(doc).size(), 23u);
    FamilyDefinition rail;
    rail.name = "Rail";
    rail.category = "Profile";
    rail.parameters = {{"Width", FamilyParameterKind::length, "1", {}, true, {}, {}, {}, {}},
                       {"Height", FamilyParameterKind::length, "1", {}, true, {}, {}, {}, {}}};
    rail.profiles.push_back({"Shape", {{"0", "0"}, {"width", "0"}, {"0", "height"}}, std::nullopt, {}, {}});
    FamilyDefinition dead;
    dead.name = "round";
    dead.profiles.push_back({"Flat", {{"0", "0"}, {"1", "0"}}, std::nullopt, {}, {}});
    doc.families.mut() = {rail, dead};

    auto byFamily = ProfileLibrary::outline("rail", 30, 40, &doc);
    ASSERT_TRUE(byFamily);
    EXPECT_EQ(byFamily->size(), 3u);
    EXPECT_EQ((*byFamily)[1], (Vec2{30, 0}));
    EXPECT_TRUE(ProfileLibrary::outline("shape", 30, 40, &doc));
    EXPECT_FALSE(ProfileLibrary::outline("round", 30, 40, &doc));  // no fall back to the built-in
    EXPECT_TRUE(ProfileLibrary::outline("round", 30, 40, nullptr));
    const auto names = ProfileLibrary::names(doc);
    EXPECT_EQ(std::vector<std::string>(names.begin() + 23, names.end()),
              (std::vector<std::string>{"Rail", "Shape", "Flat"}));
}

TEST(ProfileLibraryTest, FamilyProfilePoints) {
    FamilyProfile cw{"P", {{"0", "0"}, {"0", "10"}, {"10", "10"}, {"10", "0"}, {"bad", "1"}}, std::nullopt, {}, {}};
    const auto ccw = FamilyEngine::profilePoints(cw, {});
    ASSERT_TRUE(ccw);
    EXPECT_GT(GeometryOps::signedArea(*ccw), 0);
    FamilyProfile library{"L", {}, std::string("rect"), std::string("w*2"), std::nullopt};
    const auto rect = FamilyEngine::profilePoints(library, {{"w", 5}, {"height", 7}});
    ASSERT_TRUE(rect);
    EXPECT_EQ((*rect)[2], (Vec2{10, 7}));
}

}  // namespace
}  // namespace zorva
