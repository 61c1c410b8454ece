#include "engine/Model/NamedViews.h"

#include "TableRowTesting.h"

#include <gtest/gtest.h>

namespace zorva {
namespace {

using RecordTesting::keysOf;
using RecordTesting::readText;
using RowTesting::expectKeysRequired;
using RowTesting::expectRoundTrip;

Camera camera() { return Camera{.eye = {10000, -8000, 6000}, .target = {0, 0, 1500}, .fov = 60, .orthographic = false}; }

TEST(ViewKindTest, RawTextsAreExact) {
    const auto& entries = EnumTable<ViewKind>::entries;
    ASSERT_EQ(std::size(entries), 9u);
    EXPECT_EQ(entries[0].first, ViewKind::plan);
    EXPECT_EQ(entries[8].first, ViewKind::perspective);
    for (std::size_t i = 0; i < std::size(entries); ++i) EXPECT_EQ(static_cast<std::size_t>(entries[i].first), i);

    EXPECT_EQ(parseEnum<ViewKind>("elevationEast"), ViewKind::elevationEast);
    for (const char* text : {"ElevationEast", "elevation East", "east", " elevationEast", ""})
        EXPECT_EQ(parseEnum<ViewKind>(text), std::nullopt) << text;
}

TEST(CameraTest, JsonAndEquality) {
    expectRoundTrip(camera());
    auto json = toJson(camera());
    EXPECT_EQ(keysOf(json), (std::vector<std::string>{"eye", "target", "fov", "orthographic"}));
    expectKeysRequired<Camera>(json, keysOf(json));

    Camera parallel = camera();
    parallel.orthographic = true;
    EXPECT_NE(parallel, camera());
    EXPECT_NE(hashOf(parallel), hashOf(camera()));
}

TEST(NamedViewTest, PlanViewHasNoCameraKey) {
    NamedView plan = readText<NamedView>(R"({"name":"Entrance","center":{"x":5,"y":6},"height":4000,"camera":null})");
    EXPECT_EQ(plan, (NamedView{.name = "Entrance", .center = {5, 6}, .height = 4000, .camera = std::nullopt}));
    EXPECT_EQ(keysOf(toJson(plan)), (std::vector<std::string>{"name", "center", "height"}));
    expectKeysRequired<NamedView>(toJson(plan), {"name", "center", "height"});

    NamedView view3d = plan;
    view3d.camera = camera();
    expectRoundTrip(view3d);
    EXPECT_NE(view3d, plan);
}

TEST(NamedViewTest, IncompleteCameraFailsTheView) {
    auto json = toJson(NamedView{.name = "3D", .center = {}, .height = 1, .camera = camera()});
    json.as_object()["camera"].as_object().erase("orthographic");
    try {
        Json::decode<NamedView>(json);
        ADD_FAILURE();
    } catch (const JsonError& e) {
        EXPECT_EQ(e.kind(), JsonError::Kind::keyNotFound);
        EXPECT_EQ(e.path(), "camera.orthographic");
    }
}

}  // namespace
}  // namespace zorva
