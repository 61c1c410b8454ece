// Block clipping, dynamic block variants, block property tables and text
// list markers: the stored forms, their readers and the edge cases of each.

#include "engine/Drafting/BlockClip.h"
#include "engine/Drafting/BlockTables.h"
#include "engine/Drafting/DynamicBlocks.h"
#include "engine/Drafting/TextLists.h"
#include "engine/Model/Blocks.h"
#include "engine/Model/Document.h"

#include <gtest/gtest.h>

namespace zorva {
namespace {

Entity draftReference(std::string block, Vec2 position, Vec2 scale = {1, 1}, double rotation = 0) {
    Entity e;
    e.layer = "0";
    InsertGeom insert;
    insert.block = std::move(block);
    insert.position = position;
    insert.scale = scale;
    insert.rotation = rotation;
    e.geometry = Geometry(insert);
    return e;
}

TEST(BlockClip, StoresInBlockFrameAndReadsBack) {
    Entity ref = draftReference("B", {1000, 0}, {2, 2});
    ASSERT_TRUE(BlockClip::setBoundary(std::vector<Vec2>{{1000, 0}, {3000, 0}, {3000, 1000}}, ref));
    EXPECT_EQ(ref.props.at("xclip"), "0,0;1000,0;1000,500");
    const auto back = BlockClip::boundary(ref);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->at(2), (Vec2{3000, 1000}));
    EXPECT_TRUE(BlockClip::active(ref));
    ref.props["xclipOff"] = "1";
    EXPECT_FALSE(BlockClip::active(ref));
    ref.props["xclipOff"] = "0";
    EXPECT_TRUE(BlockClip::active(ref));

    // Fewer than three points remove the clip and its switch.
    EXPECT_TRUE(BlockClip::setBoundary(std::vector<Vec2>{{0, 0}, {1, 1}}, ref));
    EXPECT_FALSE(ref.props.contains("xclip"));
    EXPECT_FALSE(ref.props.contains("xclipOff"));

    ref.props["xclip"] = "0,0;10,0;x,y;10,10;5";
    EXPECT_EQ(BlockClip::boundary(ref)->size(), 3u);
    ref.props["xclip"] = "0,0;10,0";
    EXPECT_FALSE(BlockClip::boundary(ref));

    // A line is no reference; a reference of zero scale has no frame to store in.
    Entity line;
    line.geometry = Geometry(LineGeom{{0, 0}, {1, 1}});
    EXPECT_FALSE(BlockClip::setBoundary(std::vector<Vec2>{{0, 0}, {1, 0}, {1, 1}}, line));
    EXPECT_TRUE(line.props.empty());
    Entity flat = draftReference("B", {0, 0}, {0, 1});
    EXPECT_FALSE(BlockClip::setBoundary(std::vector<Vec2>{{0, 0}, {1, 0}, {1, 1}}, flat));
    EXPECT_FALSE(flat.props.contains("xclip"));
}

class DynamicBlockTest : public ::testing::Test {
protected:
    void SetUp() override {
        Block door;
        door.name = "Door";
        Entity leaf;
        leaf.geometry = Geometry(LineGeom{{0, 0}, {100, 0}});
        Entity post;
        post.geometry = Geometry(LineGeom{{0, 0}, {0, 10}});
        door.entities = {leaf, post};
        doc.blocks.mut()["Door"] = door;
        doc.setVariable(DynamicBlocks::key("Door"), "W|stretch|50,-1,150,1|1,0|100;N|array|-1,-1,1,11|20,0|1");
        doc.add(draftReference("Door", {0, 0}));
        doc.add(draftReference("Door", {500, 0}));
    }
    ZorvaDocument doc;
};

TEST_F(DynamicBlockTest, StoredParametersAndValues) {
    const auto params = DynamicBlocks::params("door", doc);
    ASSERT_EQ(params.size(), 2u);
    EXPECT_EQ(params[0].text(), "W|stretch|50,-1,150,1|1,0|100");
    EXPECT_EQ(params[1].kind, DynamicBlocks::Kind::array);

    ZorvaDocument other;
    other.setVariable("BDYNPARAMS:X",
                      "W|stretch|100,50,0,0|1,0|100;V|stretch|0,0,100|1,0|1;M|move|0,0,1,1|1,0|1;A|stretch|0,a,0,100,50|1,0|1");
    const auto read = DynamicBlocks::params("X", other);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].window, BBox2(Vec2{0, 0}, Vec2{100, 50}));
    EXPECT_EQ(read[1].name, "A");
    DynamicBlocks::setParams("X", {}, other);
    EXPECT_FALSE(other.variable("BDYNPARAMS:X"));

    EXPECT_EQ(DynamicBlocks::values(" W = 120 ;;Count=x;H=5=6;nan=nan;I=inf"), (DynamicBlocks::Values{{"W", 120}}));
    EXPECT_EQ(DynamicBlocks::valuesText({{"W", 120}, {"Count", 3}}), "Count=3;W=120");
    EXPECT_EQ(DynamicBlocks::hash("abc"), "3IJ4032QVZK23");
}

TEST_F(DynamicBlockTest, VariantsAreBuiltOnceAndReset) {
    ASSERT_TRUE(DynamicBlocks::apply(DynamicBlocks::Values{{"W", 120}, {"N", 2.5}, {"Z", 7}}, 0, doc));
    const Entity& ref = doc.entities[0];
    const std::string variant = ref.geometry.as<InsertGeom>()->block;
    EXPECT_EQ(variant, "Door$D" + DynamicBlocks::hash("N=2.5;W=120"));
    EXPECT_EQ(ref.props.at("dynValues"), "N=2.5;W=120");
    const Block& built = doc.blocks->at(variant);
    // The leaf is stretched by 20; the post (inside the array window) is
    // repeated twice more at 20 and 40.
    ASSERT_EQ(built.entities.size(), 4u);
    EXPECT_EQ(built.entities[0].geometry.as<LineGeom>()->b, (Vec2{120, 0}));
    EXPECT_EQ(built.entities[3].geometry.as<LineGeom>()->a, (Vec2{40, 0}));

    ASSERT_TRUE(DynamicBlocks::apply(DynamicBlocks::Values{{"W", 120.0000000001}, {"N", 2.5}}, 1, doc));
    EXPECT_EQ(doc.entities[1].geometry.as<InsertGeom>()->block, variant);

    // Values equal to the bases reset the reference.
    ASSERT_TRUE(DynamicBlocks::apply(DynamicBlocks::Values{{"W", 100}}, 0, doc));
    EXPECT_EQ(doc.entities[0].geometry.as<InsertGeom>()->block, "Door");
    EXPECT_FALSE(doc.entities[0].props.contains("dynBase"));
    EXPECT_FALSE(DynamicBlocks::apply(std::nullopt, 7, doc));

    // A huge array count is capped, so a variant stays small.
    ASSERT_TRUE(DynamicBlocks::apply(DynamicBlocks::Values{{"N", 1e300}}, 0, doc));
    EXPECT_EQ(doc.blocks->at(doc.entities[0].geometry.as<InsertGeom>()->block).entities.size(), 1001u);

    DynamicBlocks::regenerate("Door", doc);
    EXPECT_EQ(doc.blocks->count(variant), 1u);  // rebuilt for the second reference
    EXPECT_EQ(doc.entities[1].geometry.as<InsertGeom>()->block, variant);
}

TEST_F(DynamicBlockTest, TablesReadApplyAndRemove) {
    EXPECT_EQ(BlockTables::decode("A|W=600\n\nB|W=900\nC\n|W=1200\nD|"),
              (std::vector<BlockTables::Row>{{"A", {{"W", 600}}}, {"B", {{"W", 900}}}}));
    BlockTables::setRows("door", {{"Wide", {{"W", 150}}}, {"Narrow", {{"W", 80}}}}, doc);
    EXPECT_EQ(doc.variable("BTABLE:DOOR"), "Wide|W=150\nNarrow|W=80");
    EXPECT_EQ(BlockTables::rows("Door", doc).size(), 2u);

    ASSERT_TRUE(BlockTables::apply("wide", 0, doc));
    EXPECT_EQ(doc.entities[0].props.at("dynConfig"), "Wide");
    // The table of a variant's reference is its base block's.
    ASSERT_TRUE(BlockTables::apply("NARROW", 0, doc));
    EXPECT_EQ(doc.entities[0].props.at("dynValues"), "W=80");
    EXPECT_FALSE(BlockTables::apply("Missing", 0, doc));
    EXPECT_FALSE(BlockTables::apply("Wide", 9, doc));

    BlockTables::setRows("Door", {}, doc);
    EXPECT_FALSE(doc.variable("BTABLE:DOOR"));
}

TEST(TextLists, MarkersReplaceAndSkipBlankParagraphs) {
    using S = TextLists::Style;
    struct Case {
        std::string content;
        S style;
        std::int64_t start;
        std::string expected;
    };
    const std::vector<Case> cases{
        {"Walls\nDoors", S::number, 1, "1. Walls\n2. Doors"},
        {"1. Walls\n2. Doors", S::letter, 1, "a. Walls\nb. Doors"},
        {"Walls\\P\\PDoors", S::bullet, 1, "\xE2\x80\xA2 Walls\\P\\P\xE2\x80\xA2 Doors"},
        {"a\nb\nc", S::number, 9, "9. a\n10. b\n11. c"},
        {"1.\tWalls\n\xE2\x80\xA2 Doors", S::off, 1, "Walls\nDoors"},
        {"aa. x", S::number, 1, "1. aa. x"},
        {"x\\Py\nz", S::upperLetter, 1, "A. x\\PB. y\\PC. z"},
        {"x\ny", S::letter, 27, "aa. x\nab. y"},
        // Counters below 1 have no letters: their number stands in.
        {"x\ny", S::letter, -1, "-1. x\n0. y"},
    };
    for (const Case& c : cases) EXPECT_EQ(TextLists::apply(c.content, c.style, c.start), c.expected) << c.content;
    EXPECT_EQ(TextLists::letters(702, false), "zz");
    EXPECT_EQ(TextLists::letters(703, true), "AAA");
}

}  // namespace
}  // namespace zorva
