// POINTCLOUDVIEW, PCPLANE and SCANTOBIM on small clouds of point entities.

#include "Commands/EditorTesting.h"
#include "engine/Analysis/PointCloudCommands.h"
#include "engine/Commands/EngineStartup.h"
#include "engine/Math/Format.h"
#include "engine/Model/Document.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zorva {
namespace {

class PointCloudCommandsTest : public testing::EditorFixture {
protected:
    void SetUp() override {
        EngineStartup::install();  // hands the point-cloud group to the command table
        EditorFixture::SetUp();
    }

    void addCloud(const std::vector<Vec3>& points, const std::string& layer = "POINTCLOUD") {
        ed->editDoc([&](ZorvaDocument& doc) {
            for (const Vec3& p : points) {
                Entity e;
                e.layer = layer;
                e.geometry = Geometry(Vec2(p.x, p.y));
                e.props["z"] = fmt(p.z, 4);
                doc.add(e);
            }
        });
    }

    std::size_t onLayer(const std::string& layer) const {
        return std::size_t(std::count_if(ed->doc().entities.begin(), ed->doc().entities.end(),
                                         [&](const Entity& e) { return e.layer == layer; }));
    }

    bool logged(const std::string& text) const {
        return std::any_of(ed->log.begin(), ed->log.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }
};

TEST_F(PointCloudCommandsTest, ViewClipsThinsAndResets) {
    EXPECT_EQ(run("POINTCLOUDVIEW Reset").back(), "No point cloud in the drawing (IMPORTFILE a .las, .xyz, .pts or .ply).");
    EXPECT_FALSE(ed->doc().layer(PointCloudCommands::hiddenLayer));
    addCloud({{0, 0, 0}, {5, 5, 1}, {10, 10, 2}}, "SCAN");

    EXPECT_EQ(run("PCVIEW Density 1").back(), "1 of 3 points shown.");
    EXPECT_TRUE(logged("Enter an option [Clip/Density/Reset]"));
    const auto hidden = ed->doc().layer(PointCloudCommands::hiddenLayer);
    ASSERT_TRUE(hidden);
    EXPECT_FALSE(hidden->visible);
    EXPECT_TRUE(hidden->plot);
    EXPECT_EQ(onLayer(PointCloudCommands::hiddenLayer), 2u);
    EXPECT_EQ(run("PCVIEW Density 0").back(), "The budget must be positive.");
    EXPECT_EQ(onLayer(PointCloudCommands::hiddenLayer), 2u);  // nothing changed

    // Corners in any order; Enter at both heights takes the cloud's range.
    EXPECT_EQ(run("POINTCLOUDVIEW Clip 6,6 -1,-1 ; ;").back(), "2 of 3 points shown.");
    EXPECT_EQ(ed->doc().variable("POINTCLOUDCLIP"), "-1,-1,0,6,6,2");
    EXPECT_EQ(run("POINTCLOUDVIEW Clip 100,100 200,200 ; ;").back(), "0 of 3 points shown.");
    EXPECT_EQ(run("POINTCLOUDVIEW Reset").back(), "All 3 points shown.");
    EXPECT_EQ(onLayer("SCAN"), 3u);
    for (const Entity& e : ed->doc().entities) EXPECT_FALSE(e.props.contains("pcLayer"));
    EXPECT_EQ(run("POINTCLOUDVIEW Density ;").back(), "3 of 3 points shown.");
}

TEST_F(PointCloudCommandsTest, PlaneReportsAndTracesVerticalPlanes) {
    EXPECT_EQ(run("PCPLANE 0,0").back(), "No point cloud in the drawing.");
    std::vector<Vec3> floor;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) floor.emplace_back(i * 10, j * 10, 0);
    addCloud(floor);
    const auto before = ed->doc().entities.size();
    EXPECT_EQ(run("PCPLANE -500,-500 ;").back(),
              "Snapped to (0, 0, 0); plane from 25 points: normal (0, 0, 1), 0\u00B0 from horizontal, RMS 0.");
    EXPECT_EQ(ed->doc().entities.size(), before);
    EXPECT_EQ(run("PCPLANE 0,0 0").back(), "Not enough points around (1).");

    std::vector<Vec3> wall;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) wall.emplace_back(1000 + i * 10, 1000, j * 10);
    addCloud(wall);
    run("PCPLANE 1020,990 100");
    EXPECT_TRUE(logged("90\u00B0 from horizontal"));
    const Entity& trace = ed->doc().entities[ed->doc().entities.size() - 1];
    EXPECT_EQ(trace.layer, "PC-PLANES");
    const LineGeom* line = trace.geometry.as<LineGeom>();
    ASSERT_TRUE(line);
    EXPECT_NEAR(std::abs(line->b.x - line->a.x), 40, 1e-9);
    EXPECT_NEAR(line->a.y, 1000, 1e-9);
    EXPECT_EQ(ed->selection(), (std::set<std::int64_t>{trace.id}));
}

TEST_F(PointCloudCommandsTest, ScanToBIMMakesWallsAndSlabsOnTheLevel) {
    std::vector<Vec3> few(19, Vec3(1, 2, 3));
    addCloud(few);
    EXPECT_EQ(run("SCANTOBIM").back(), "Too few scan points (19).");
    ed->editDoc([](ZorvaDocument& doc) {
        const std::vector<std::int64_t> ids = doc.allIDs();
        doc.remove(std::set<std::int64_t>(ids.begin(), ids.end()));
        Level level;
        level.id = doc.allocateID();
        level.name = "L1";
        level.elevation = 3000;
        doc.levels.mut().push_back(level);
        doc.currentLevel = level.id;
    });
    std::vector<Vec3> scan;
    for (int i = 0; i <= 10; ++i)
        for (int j = 0; j <= 10; ++j) {
            scan.emplace_back(i * 300, j * 300, 3000);            // floor at the level
            scan.emplace_back(i * 200, 5000, 3100 + j * 200);     // a wall from 100 above it
        }
    addCloud(scan);
    EXPECT_EQ(run("SCANTOBIM ; ; ;").back(), "2 plane(s) found: 1 wall(s), 1 slab(s) created.");
    const auto& elements = ed->doc().elements;
    ASSERT_EQ(elements.size(), 2u);
    const WallGeom* wall = std::get_if<WallGeom>(&elements[0].geometry.value);
    const SlabGeom* slab = std::get_if<SlabGeom>(&elements[1].geometry.value);
    ASSERT_TRUE(wall && slab);
    EXPECT_NEAR(wall->baseOffset, 100, 1e-6);
    EXPECT_NEAR(wall->height, 2000, 1e-6);
    EXPECT_EQ(wall->thickness, 200);
    EXPECT_NEAR(slab->topOffset, 0, 1e-6);
    EXPECT_EQ(slab->thickness, 200);
    EXPECT_EQ(elements[0].name, "Scanned wall");
    EXPECT_EQ(elements[1].material, "Concrete");
    EXPECT_EQ(ed->selection(), (std::set<std::int64_t>{elements[0].id, elements[1].id}));
}

}  // namespace
}  // namespace zorva
