#include "engine/Model/ProjectViews.h"

#include "Model/TableRowTesting.h"
#include "engine/Model/Document.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zorva {
namespace {

using RecordTesting::keysOf;
using RecordTesting::readText;
using RowTesting::expectKeysRequired;
using RowTesting::expectReadFails;
using RowTesting::expectRoundTrip;
using Keys = std::vector<std::string>;

ProjectView viewNamed(std::string name, std::string kind = "plan") {
    ProjectView v;
    v.name = std::move(name);
    v.kind = std::move(kind);
    return v;
}

ScopeBox box(std::string name, double width, double depth, double rotation) {
    ScopeBox b;
    b.name = std::move(name);
    b.width = width;
    b.depth = depth;
    b.rotation = rotation;
    return b;
}

TEST(ProjectViewRecords, RoundTripEveryField) {
    ProjectView v = viewNamed("Level 1 RCP", "ceiling");
    v.level = 3;
    v.settings = {{"RCP", "1"}, {"PHASE", "New"}};
    v.crop = std::vector<Vec2>{{0, 0}, {10, 0}, {10, 5}};
    v.cropActive = true;
    v.annotationCrop = -1;
    v.parent = "Level 1";
    v.scopeBox = "North";
    LineworkOverride o;
    o.element = 12;
    o.a = {1, 2};
    o.b = {3, 4};
    o.linetype = "Dashed";
    o.color = RGBA{1, 0, 0, 1};
    o.lineweight = 0.35;
    o.invisible = false;
    v.linework = {o, LineworkOverride{}};
    Camera camera;
    camera.eye = {1, 2, 3};
    camera.fov = 45;
    v.camera = camera;
    v.axonometric = "axo:30,35";
    expectRoundTrip(v);
    expectRoundTrip(o);

    ScopeBox b = box("North", 4, 2, 0.5);
    b.center = {10, 20};
    b.levels = std::vector<std::int64_t>{1, 2};
    expectRoundTrip(b);
    EXPECT_NE(hashOf(b), hashOf(box("North", 4, 2, 0.6)));
}

TEST(ProjectViewRecords, DefaultsAndRequiredKeys) {
    auto v = readText<ProjectView>(R"({"name":"Plan","extra":true})");
    EXPECT_EQ(v, viewNamed("Plan"));
    EXPECT_EQ(keysOf(toJson(v)), (Keys{"name", "kind", "settings", "cropActive", "linework"}));

    expectKeysRequired<ScopeBox>(toJson(box("B", 1, 1, 0)), {"name", "center", "width", "depth", "rotation"});
    LineworkOverride o;
    expectKeysRequired<LineworkOverride>(toJson(o), {"element", "a", "b"});
    expectReadFails<ProjectView>(R"({"kind":"3d"})", JsonError::Kind::keyNotFound, "name");
    expectReadFails<ProjectView>(R"({"name":"P","level":1.5})", JsonError::Kind::dataCorrupted, "level");
    expectReadFails<ProjectView>(R"({"name":"P","linework":[{"element":1,"a":{"x":0,"y":0}}]})",
                                 JsonError::Kind::keyNotFound, "linework[0].b");
    expectReadFails<ProjectView>(R"({"name":"P","camera":{"eye":{"x":0,"y":0,"z":0}}})",
                                 JsonError::Kind::keyNotFound, "camera.target");
}

TEST(ProjectViewRecords, ScopeBoxCorners) {
    auto expectCorners = [](const ScopeBox& b, std::vector<Vec2> expected) {
        auto corners = b.corners();
        ASSERT_EQ(corners.size(), 4u);
        for (std::size_t i = 0; i < 4; ++i) EXPECT_TRUE(corners[i].isClose(expected[i], 1e-12)) << i;
    };
    expectCorners(box("A", 4, 2, 0), {{-2, -1}, {2, -1}, {2, 1}, {-2, 1}});
    expectCorners(box("A", 4, 2, M_PI / 2), {{1, -2}, {1, 2}, {-1, 2}, {-1, -2}});
    ScopeBox moved = box("A", 4, 2, 0);
    moved.center = {10, 10};
    expectCorners(moved, {{8, 9}, {12, 9}, {12, 11}, {8, 11}});
}

TEST(ProjectViewLookups, ByNameIgnoringCase) {
    ZorvaDocument doc;
    doc.views.mut() = {viewNamed("", "plan"), viewNamed("Level 1", "plan"), viewNamed("LEVEL 1", "3d")};
    doc.scopeBoxes.mut() = {box("North", 1, 1, 0), box("north", 2, 2, 0)};
    EXPECT_EQ(ProjectViews::view(doc, "LEVEL 1")->kind, "plan");
    EXPECT_EQ(ProjectViews::viewIndex(doc, "level 1"), 1u);
    EXPECT_FALSE(ProjectViews::viewIndex(doc, "Level 2"));
    EXPECT_FALSE(ProjectViews::view(doc, std::nullopt));
    EXPECT_EQ(ProjectViews::scopeBox(doc, "NORTH")->width, 1);
    EXPECT_FALSE(ProjectViews::scopeBox(doc, std::nullopt));

    EXPECT_FALSE(ProjectViews::currentView(doc));
    doc.setVariable("CURRENTVIEW", "level 1");
    EXPECT_EQ(ProjectViews::currentView(doc)->name, "Level 1");
    doc.setVariable("CURRENTVIEW", "Deleted");
    EXPECT_FALSE(ProjectViews::currentView(doc));
}

}  // namespace
}  // namespace zorva
