// Wall type build-ups as one line of ply text: read all or nothing, written
// back, the structural core, and stored with the materials they need.

#include "engine/BIM/WallTypeEditor.h"
#include "engine/Model/Document.h"

#include <gtest/gtest.h>

namespace zorva {
namespace {

TEST(WallTypeEditorTest, PlyTextReadsAllOrNothingAndWritesBack) {
    ZorvaDocument doc;
    const auto plies = WallTypeEditor::parse("plaster 15 Finish | Mineral Wool 100 th;Block 140 cavity", doc);
    ASSERT_TRUE(plies);
    ASSERT_EQ(plies->size(), 3u);
    EXPECT_EQ((*plies)[1].material, "Mineral Wool");
    EXPECT_EQ((*plies)[1].function, "Thermal");
    EXPECT_EQ((*plies)[2].function, "Cavity");
    for (const char* bad : {"", " ; ", "15 Brick", "Brick 0", "Brick -5", "Brick", "Brick nan", "Brick inf"})
        EXPECT_FALSE(WallTypeEditor::parse(bad, doc)) << bad;
    WallType t{"T", {{"Plaster", 12.34567, "Finish"}, {"Brick", 240, "Structure"}}};
    EXPECT_EQ(WallTypeEditor::describe(t), "Plaster 12.3457 Finish; Brick 240 Structure");
    EXPECT_EQ(WallTypeEditor::core(t), (std::pair<double, double>(12.34567, 252.34567)));
    t.plies.push_back({"Unobtainium", 3, "Air"});
    const auto materials = doc.materials.size();
    WallTypeEditor::apply(t, doc);
    EXPECT_EQ(doc.materials.size(), materials + 1);
    EXPECT_EQ(doc.materials.back().cutPattern, "SOLID");
}

TEST(WallTypeEditorTest, ApplyGivesTheWallsOfTheTypeTheNewTotal) {
    ZorvaDocument doc;
    for (double t : {100.0, 255.0, 300.0}) {
        WallGeom w;
        w.end = {1000, 0};
        w.thickness = t;
        w.wallType = "Exterior";
        doc.addElement(BIMGeometry(w));
    }
    WallGeom other;
    other.thickness = 100;
    other.wallType = "exterior";  // names are matched exactly
    doc.addElement(BIMGeometry(other));
    const WallType type{"Exterior", {{"Plaster", 15, "Finish"}, {"Brick", 240, "Structure"}}};
    EXPECT_EQ(WallTypeEditor::apply(type, doc), 2);
    EXPECT_EQ(std::get<WallGeom>(doc.elements[3].geometry.value).thickness, 100);
    EXPECT_EQ(WallTypeEditor::apply(type, doc), 0);
    std::size_t named = 0;
    for (const auto& t : doc.wallTypes) named += t.name == "Exterior";
    EXPECT_EQ(named, 1u);
}

}  // namespace
}  // namespace zorva
