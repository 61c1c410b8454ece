// Hatches and their patterns, dimensions, multilines, multileaders, table
// entities and paper-space layouts.

#include "engine/IO/DxfReader.h"
#include "engine/Math/Vector.h"
#include "engine/Model/Blocks.h"
#include "engine/Render/HatchPatterns.h"
#include "tests/IO/DxfTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zorva {
namespace {

using testing::convertOne;
using testing::DxfPairs;
using testing::DxfRecordFixture;
using testing::readEntities;

HatchGeom hatchOf(const DxfPairs& pairs) {
    const auto g = convertOne("HATCH", pairs);
    EXPECT_EQ(g.size(), 1u);
    return g.empty() ? HatchGeom{} : *g[0].as<HatchGeom>();
}

DxfPairs square(const DxfPairs& extra = {}) {
    DxfPairs p = {{92, "2"}, {72, "0"}, {73, "1"}, {93, "4"}, {10, "0"}, {20, "0"}, {10, "10"}, {20, "0"},
                  {10, "10"}, {20, "10"}, {10, "0"}, {20, "10"}};
    p.insert(p.end(), extra.begin(), extra.end());
    return p;
}

DxfPairs hatchWith(std::vector<DxfPairs> paths, const DxfPairs& tail = {}) {
    DxfPairs p = {{2, " ansi31 "}, {70, "0"}, {91, std::to_string(paths.size())}};
    for (const auto& path : paths) p.insert(p.end(), path.begin(), path.end());
    p.insert(p.end(), tail.begin(), tail.end());
    return p;
}

TEST(DxfHatches, BoundaryPaths) {
    DxfPairs repeated = square({{10, "0"}, {20, "0"}});
    repeated[3].second = "5";
    const HatchGeom h = hatchOf(hatchWith({repeated, square({{42, "0.5"}})}, {{75, "1"}, {52, "90"}, {41, "0"}}));
    ASSERT_EQ(h.loops.size(), 2u);
    EXPECT_EQ(h.loops[0].size(), 4u);
    EXPECT_EQ(h.loops[1][3].bulge, 0.5);
    EXPECT_EQ(h.pattern, "ANSI31");
    EXPECT_NEAR(h.angle, kPi / 2, 1e-12);
    EXPECT_EQ(h.scale, 1);

    const DxfPairs lines = {{92, "1"}, {93, "4"}, {72, "1"}, {10, "0"}, {20, "0"}, {11, "5"}, {21, "0"},
                            {72, "1"}, {10, "5"}, {20, "0"}, {11, "5"}, {21, "5"}, {72, "1"}, {10, "5"}, {20, "5"},
                            {11, "0"}, {21, "5"}, {72, "1"}, {10, "0"}, {20, "5"}, {11, "0"}, {21, "0"}};
    EXPECT_EQ(hatchOf(hatchWith({lines})).loops[0].size(), 4u);

    // An arc edge, closed by a line edge back from the arc's end.
    const auto arc = [](const DxfPairs& angles) {
        DxfPairs p = {{92, "0"}, {93, "2"}, {72, "2"}, {10, "0"}, {20, "0"}, {40, "10"}};
        p.insert(p.end(), angles.begin(), angles.end());
        p.insert(p.end(), {{72, "1"}, {10, "0"}, {20, "10"}, {11, "10"}, {21, "0"}});
        return hatchOf(hatchWith({p})).loops[0];
    };
    const auto full = arc({{50, "0"}, {51, "360"}, {73, "1"}});
    ASSERT_EQ(full.size(), 3u);
    EXPECT_NEAR(full[1].p.x, -10, 1e-9);
    EXPECT_EQ(full[0].bulge, 1);
    EXPECT_EQ(arc({{50, "0"}, {51, "360"}, {73, "0"}})[0].bulge, -1);
    const auto quarter = arc({{50, "0"}, {51, "90"}, {73, "1"}});
    ASSERT_EQ(quarter.size(), 2u);
    EXPECT_NEAR(quarter[0].p.x, 10, 1e-12);
    EXPECT_NEAR(quarter[0].bulge, std::tan(kPi / 8), 1e-12);
    EXPECT_NEAR(arc({{50, "0"}, {51, "90"}, {73, "0"}})[0].bulge, -std::tan(kPi / 8), 1e-12);

    const auto ellipse = [](const std::string& end) {
        return hatchOf(hatchWith({{{92, "0"}, {93, "1"}, {72, "3"}, {10, "0"}, {20, "0"}, {11, "10"}, {21, "0"},
                                   {40, "0.5"}, {50, "0"}, {51, end}, {73, "1"}}}))
            .loops[0]
            .size();
    };
    EXPECT_EQ(ellipse("360"), 64u);
    EXPECT_EQ(ellipse("90"), 16u);
    EXPECT_EQ(ellipse("1"), 8u);

    // A spline edge, then a 97 count of 0 taken as its fit count and a second
    // 97 as the source objects, whose two handles are skipped.
    const HatchGeom spline = hatchOf(hatchWith(
        {{{92, "0"}, {93, "1"}, {72, "4"}, {94, "3"}, {73, "0"}, {74, "0"}, {95, "8"}, {96, "4"}, {40, "0"}, {40, "0"},
          {40, "0"}, {40, "0"}, {40, "1"}, {40, "1"}, {40, "1"}, {40, "1"}, {10, "0"}, {20, "0"}, {10, "0"}, {20, "10"},
          {10, "10"}, {20, "10"}, {10, "10"}, {20, "0"}, {42, "1"}, {97, "0"}, {97, "2"}, {330, "A"}, {330, "B"}},
         square()}));
    EXPECT_EQ(spline.loops.size(), 2u);

    // The count says 3, two paths come before the style code.
    EXPECT_EQ(hatchOf(hatchWith({square(), square()})).loops.size(), 2u);
    DxfPairs three = hatchWith({square(), square()}, {{75, "1"}, {92, "2"}});
    three[2].second = "3";
    EXPECT_EQ(hatchOf(three).loops.size(), 2u);

    EXPECT_EQ(hatchOf({{2, "X"}, {70, "0"}, {450, "1"}, {91, "1"}, {92, "2"}, {10, "0"}, {10, "1"}}).pattern, "SOLID");
    EXPECT_EQ(hatchOf({{2, ""}, {91, "1"}, {92, "2"}, {10, "0"}, {10, "1"}}).pattern, "SOLID");
    const HatchGeom flipped = hatchOf(hatchWith({square({{42, "0.5"}})}, {{230, "-1"}}));
    EXPECT_EQ(flipped.loops[0][1].p.x, -10);
    EXPECT_EQ(flipped.loops[0][3].bulge, -0.5);
    EXPECT_TRUE(convertOne("HATCH", {{2, "X"}}).empty());
}

TEST(DxfHatches, PatternDefinitions) {
    const auto definition = [](const std::string& angle, const std::string& scale) {
        DxfRecordFixture f("HATCH", {{52, angle}, {41, scale}, {78, "1"}, {53, "45"}, {43, "0"}, {44, "0"},
                                     {45, "-2.5"}, {46, "2.5"}, {79, "2"}, {49, "3"}, {49, "-1"}});
        return DXFReader::Reader::hatchDefinition(f.record);
    };
    EXPECT_EQ(definition("0", "1"), "45,0,0,0,3.535534,3,-1");
    EXPECT_EQ(definition("45", "2"), "0,0,0,0,1.767767,1.5,-0.5");
    DxfRecordFixture none("HATCH", {{52, "0"}});
    EXPECT_FALSE(DXFReader::Reader::hatchDefinition(none.record));
}

TEST(DxfHatches, DefinitionsKeptAsVariablesNotRegistered) {
    const auto patterned = [](const std::string& name, const std::string& delta) {
        return DxfPairs{{0, "HATCH"}, {2, name}, {70, "0"}, {91, "1"}, {92, "2"}, {10, "0"}, {10, "1"}, {10, "1"},
                        {20, "1"}, {52, "0"}, {41, "1"}, {78, "1"}, {53, "0"}, {43, "0"}, {44, "0"}, {45, "0"},
                        {46, delta}};
    };
    DxfPairs body;
    for (const auto& h : {patterned("ZZDXF-A", "4"), patterned("zzdxf-a", "8"), patterned("ANSI31", "4"),
                          patterned("ZZDXF-FLAT", "0")})
        body.insert(body.end(), h.begin(), h.end());
    const ZorvaDocument doc = readEntities(body);
    EXPECT_EQ(doc.variable("HPPAT:ZZDXF-A"), "0,0,0,0,4");  // the first met wins
    EXPECT_FALSE(doc.variable("HPPAT:ANSI31"));
    EXPECT_FALSE(doc.variable("HPPAT:ZZDXF-FLAT"));  // the pattern parser refuses it
    EXPECT_FALSE(HatchPatterns::find("ZZDXF-A"));   // nothing registered by reading
    for (const Entity& e : doc.entities) EXPECT_FALSE(e.props.contains("_hatchdef"));
    HatchPatterns::registerPatterns(doc);            // what a document observer does
    EXPECT_TRUE(HatchPatterns::find("ZZDXF-A"));
}

TEST(DxfDimensions, KindsPointsAndFallback) {
    DXFReader::Reader reader;
    reader.dimStyleNames.insert("iso-25");
    const auto dim = [&](const DxfPairs& pairs) { return convertOne("DIMENSION", pairs, &reader); };
    const DxfPairs linear = {{13, "0"}, {23, "0"}, {14, "10"}, {24, "0"}, {10, "5"}, {20, "5"}};
    auto with = [&](DxfPairs base, const DxfPairs& extra) {
        base.insert(base.end(), extra.begin(), extra.end());
        return *dim(base).at(0).as<DimensionGeom>();
    };
    EXPECT_NEAR(*with(linear, {{70, "0"}, {50, "90"}}).rotation, kPi / 2, 1e-12);
    EXPECT_EQ(with(linear, {}).rotation, 0.0);
    const DimensionGeom aligned = with(linear, {{70, "33"}, {50, "90"}});
    EXPECT_EQ(aligned.kind, DimKind::aligned);
    EXPECT_FALSE(aligned.rotation);
    EXPECT_EQ(*with(linear, {{70, "70"}}).rotation, 0.0);
    EXPECT_NEAR(*with(linear, {{70, "6"}}).rotation, kPi / 2, 1e-12);
    EXPECT_EQ(with({{15, "10"}, {25, "0"}, {10, "-10"}, {20, "0"}}, {{70, "3"}}).points,
              (std::vector<Vec2>{{0, 0}, {10, 0}, {10, 0}}));
    const DxfPairs angular = {{70, "2"}, {13, "2"}, {23, "0"}, {14, "5"}, {24, "0"}, {15, "0"}, {25, "1"},
                              {10, "0"}, {20, "4"}, {16, "3"}, {26, "3"}};
    EXPECT_EQ(with(angular, {}).points, (std::vector<Vec2>{{0, 0}, {5, 0}, {0, 4}, {3, 3}}));
    const DxfPairs parallel = {{70, "2"}, {13, "0"}, {23, "0"}, {14, "5"}, {24, "0"}, {15, "0"}, {25, "1"},
                               {10, "5"}, {20, "1"}, {16, "3"}, {26, "3"}};
    EXPECT_TRUE(dim(parallel).empty());
    DxfPairs withBlock = parallel;
    withBlock.push_back({2, "*D7"});
    EXPECT_EQ(*dim(withBlock).at(0).as<InsertGeom>(), (InsertGeom{"*D7", {0, 0}, {1, 1}, 0, {}}));
    EXPECT_EQ(dim({{70, "0"}, {14, "1"}, {10, "1"}, {2, "*D8"}}).at(0).as<InsertGeom>()->block, "*D8");

    EXPECT_FALSE(with(linear, {{1, "<>"}}).textOverride);
    EXPECT_FALSE(with(linear, {{1, ""}}).textOverride);
    EXPECT_EQ(with(linear, {{1, "{\\fArial;12} cm"}}).textOverride, "12 cm");
    EXPECT_EQ(with(linear, {{3, "ISO-25"}}).style, "ISO-25");
    EXPECT_EQ(with(linear, {{3, "Unknown"}}).style, "Standard");
    EXPECT_EQ(with(linear, {}).style, "Standard");
}

TEST(DxfMultilines, ElementLines) {
    const auto mline = [](const DxfPairs& head, const std::vector<std::string>& miter) {
        DxfPairs p = head;
        for (const char* x : {"0", "10"}) {
            p.insert(p.end(), {{11, x}, {21, "0"}, {31, "0"}, {12, "1"}, {22, "0"}, {32, "0"}});
            p.insert(p.end(), {{13, miter[0]}, {23, miter[1]}, {33, "0"}});
            p.insert(p.end(), {{74, "1"}, {41, "0.5"}, {75, "0"}, {74, "1"}, {41, "-0.5"}, {75, "0"}});
        }
        return convertOne("MLINE", p);
    };
    const auto lines = mline({{73, "2"}}, {"0", "2"});
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].as<PolylineGeom>()->vertices[1].p, (Vec2{10, 0.5}));
    EXPECT_EQ(lines[1].as<PolylineGeom>()->vertices[0].p, (Vec2{0, -0.5}));
    EXPECT_EQ(mline({{73, "2"}}, {"0", "0"})[0].as<PolylineGeom>()->vertices[1].p, (Vec2{10, 0}));
    EXPECT_TRUE(mline({{73, "2"}, {71, "2"}}, {"0", "1"})[0].as<PolylineGeom>()->closed);
    EXPECT_EQ(mline({{73, "100"}}, {"0", "1"}).size(), 64u);
    EXPECT_TRUE(convertOne("MLINE", {{73, "2"}, {11, "0"}, {21, "0"}}).empty());
}

std::vector<Geometry> mleaderOf(const DxfPairs& pairs) {
    DXFReader::Reader reader;
    DxfRecordFixture f("MULTILEADER", pairs);
    return reader.mleader(f.record);
}

TEST(DxfMultilines, Multileaders) {
    const DxfPairs context = {{300, "CONTEXT_DATA{"}, {41, "0"}, {41, "3"}, {304, "Note"}, {12, "50"}, {22, "60"}};
    const auto leader = [&](const DxfPairs& sections) {
        DxfPairs p = context;
        p.insert(p.end(), sections.begin(), sections.end());
        return mleaderOf(p);
    };
    const DxfPairs one = {{302, "LEADER{"}, {10, "12"}, {20, "10"}, {41, "8"}, {304, "LEADER_LINE{"}, {10, "0"},
                          {20, "0"}, {10, "10"}, {20, "10"}, {305, "}"}, {303, "}"}};
    const auto single = leader(one);
    ASSERT_EQ(single.size(), 1u);
    const LeaderGeom l = *single[0].as<LeaderGeom>();
    EXPECT_EQ(l.points, (std::vector<Vec2>{{0, 0}, {10, 10}, {12, 10}}));
    EXPECT_EQ(l.text, "Note");
    EXPECT_EQ(l.textHeight, 3);
    DxfPairs two = one;
    two.insert(two.end(), one.begin(), one.end());
    const auto pair = leader(two);
    ASSERT_EQ(pair.size(), 2u);
    EXPECT_EQ(pair[1].as<LeaderGeom>()->text, "");
    const auto text = mleaderOf({{304, "Note"}, {12, "50"}, {22, "60"}});
    ASSERT_EQ(text.size(), 1u);
    EXPECT_EQ(text[0].as<TextGeom>()->position, (Vec2{50, 60}));
    EXPECT_EQ(text[0].as<TextGeom>()->valign, VAlign::top);
    EXPECT_EQ(text[0].as<TextGeom>()->height, 2.5);
    const auto duplicate = mleaderOf({{302, "LEADER{"}, {10, "10"}, {20, "10"}, {304, "LEADER_LINE{"},
                                                      {10, "0"}, {20, "0"}, {10, "10"}, {20, "10"}, {305, "}"}});
    EXPECT_EQ(duplicate.at(0).as<LeaderGeom>()->points.size(), 2u);
}

TEST(DxfTables, CellTexts) {
    const auto table = [](const DxfPairs& cells, std::vector<std::string> heights = {"8", "10", "12"},
                          int columns = 1) {
        DxfPairs p = {{10, "1"}, {20, "2"}};
        for (const auto& h : heights) p.push_back({141, h});
        for (int c = 0; c < columns; ++c) p.push_back({142, "20"});
        p.insert(p.end(), cells.begin(), cells.end());
        return convertOne("ACAD_TABLE", p);
    };
    DxfPairs six;
    for (const char* t : {"A", "B", "C", "D", "E", "F"}) six.insert(six.end(), {{171, "1"}, {1, t}});
    const TableGeom t = *table(six, {"8", "12"}, 3).at(0).as<TableGeom>();
    EXPECT_EQ(t.cells, (std::vector<std::vector<std::string>>{{"A", "B", "C"}, {"D", "E", "F"}}));
    EXPECT_EQ(t.origin, (Vec2{1, 2}));
    EXPECT_EQ(t.rowHeight, 10);
    EXPECT_NEAR(t.textHeight, 3.6, 1e-12);
    const TableGeom joined = *table({{171, "1"}, {2, "dropped"}, {140, "0"}, {1, "a"}, {2, "b"}, {3, "c"}, {140, "2.5"},
                                     {171, "1"}, {1, ""}, {302, "kept out"}, {171, "1"}, {1, "{\\fArial;90%%d}"}})
                                .at(0)
                                .as<TableGeom>();
    EXPECT_EQ(joined.cells[0][0], "abc");
    EXPECT_EQ(joined.cells[1][0], "");
    EXPECT_EQ(joined.cells[2][0], "90\u00B0");
    EXPECT_EQ(joined.textHeight, 2.5);
    EXPECT_EQ(table({{171, "1"}, {1, "A"}}).at(0).as<TableGeom>()->cells[2][0], "");
    EXPECT_TRUE(table({}, {"1"}, 1001).empty());
    EXPECT_TRUE(convertOne("ACAD_TABLE", {{141, "1"}, {142, "1"}}).empty());
}

TEST(DxfLayouts, PapersOrderAndViewports) {
    DXFReader::Reader r;
    r.layoutInfo = {{"Model", 0, "1F"}, {"B", 2, "20"}, {"A", 1, "21"}, {"C", 3, "22"}};
    EXPECT_EQ(r.activePaperLayout(), "A");
    r.blockRecordNames = {{"22", "*Paper_Space"}};
    EXPECT_EQ(r.activePaperLayout(), "C");
    EXPECT_EQ(DXFReader::Reader().activePaperLayout(), "Layout1");

    const auto line = [](double x, double y) {
        Entity e;
        e.layer = "Sheet";
        e.geometry = LineGeom{{0, 0}, {x, y}};
        return e;
    };
    r.addPaper(line(250, 200), "B");
    r.addPaper(line(300, 200), "A");
    r.addPaper(line(420.9, 296), "C");
    r.addPaper(line(2000, 100), "Unknown");
    r.layoutTitle["Z title only"] = {{"Project", "X"}};
    r.layoutPaper["C"] = PaperSize{"A2", 594, 420};
    Entity frame;
    frame.geometry = PolylineGeom::fromPoints({{10, 10}, {200, 10}, {200, 150}, {10, 150}}, true);
    frame.props = {{"_viewport", "1"}, {"vpCenter", "100,50"}, {"vpScale", "0.01"}, {"vpView", "section"}, {"vpLevel", "3"}};
    r.addPaper(frame, "A");
    frame.props["vpCenter"] = "100, 50";
    r.addPaper(frame, "A");
    frame.props = {{"_viewport", "1"}, {"vpCenter", "1,1"}, {"vpScale", "1"}, {"vpLevel", "x"}};
    r.addPaper(frame, "B");
    r.buildLayouts();
    const auto& layouts = *r.doc.layouts;
    ASSERT_EQ(layouts.size(), 5u);
    std::vector<std::string> names;
    for (const Layout& l : layouts) names.push_back(l.name);
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "C", "Unknown", "Z title only"}));
    EXPECT_EQ(layouts[0].paper.name, "Tabloid");
    EXPECT_EQ(layouts[1].paper.name, "Letter");
    EXPECT_EQ(layouts[2].paper.name, "A2");  // stated by the file
    EXPECT_EQ(layouts[3].paper, (PaperSize{"A3", 420, 297}));
    EXPECT_EQ(layouts[4].paper.name, "Letter");
    EXPECT_EQ(layouts[4].titleBlock.at("Project"), "X");
    ASSERT_EQ(layouts[0].viewports.size(), 1u);
    const Viewport& vp = layouts[0].viewports[0];
    EXPECT_EQ(vp.origin, (Vec2{10, 10}));
    EXPECT_EQ(vp.size, (Vec2{190, 140}));
    EXPECT_EQ(vp.viewCenter, (Vec2{100, 50}));
    EXPECT_EQ(vp.scale, 0.01);
    EXPECT_EQ(vp.view, ViewKind::section);
    EXPECT_EQ(vp.level, 3);
    EXPECT_FALSE(layouts[1].viewports.at(0).level);
    EXPECT_EQ(layouts[1].entities[0].id + 1, layouts[0].entities[0].id);  // ids in the order added
}

TEST(DxfLayouts, SelfInsertingBlocksOnPaperStayBounded) {
    // A block that inserts itself four times, placed on paper: its extents
    // stop at the kernel's depth limit.
    DxfPairs blocks = {{0, "BLOCK"}, {2, "Loop"}, {0, "LINE"}, {10, "0"}, {11, "1"},
                       {0, "INSERT"}, {2, "Loop"}, {70, "4"}, {44, "1"}, {0, "ENDBLK"}};
    std::string text = testing::dxfLines({{0, "SECTION"}, {2, "BLOCKS"}});
    text += testing::dxfLines(blocks);
    text += testing::dxfLines({{0, "ENDSEC"}});
    text += testing::dxfSection("ENTITIES", {{0, "INSERT"}, {67, "1"}, {2, "Loop"}});
    const ZorvaDocument doc = DXFReader::read(text);
    ASSERT_EQ(doc.layouts.size(), 1u);
    EXPECT_EQ(doc.layouts[0].entities.size(), 1u);
}

}  // namespace
}  // namespace zorva
