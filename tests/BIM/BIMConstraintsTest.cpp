#include "engine/BIM/BIMConstraints.h"

#include "engine/Model/Document.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zorva {
namespace {

// A document with only the given levels (id, elevation).
ZorvaDocument constraintDoc(std::initializer_list<std::pair<std::int64_t, double>> levels) {
    ZorvaDocument doc;
    auto& rows = doc.levels.mut();
    rows.clear();
    for (auto [id, elevation] : levels) {
        Level l;
        l.id = id;
        l.name = "L" + std::to_string(id);
        l.elevation = elevation;
        rows.push_back(l);
    }
    return doc;
}

std::int64_t constraintWall(ZorvaDocument& doc, std::int64_t level, double height, double baseOffset = 0) {
    WallGeom g;
    g.start = {0, 0};
    g.end = {4000, 0};
    g.thickness = 200;
    g.height = height;
    g.baseOffset = baseOffset;
    return doc.addElement(g, level);
}

BIMElement& constrained(ZorvaDocument& doc, std::int64_t id) { return doc.elements.mut(*doc.elementIndex(id)); }

TEST(BIMConstraintsTest, AttachedSlabsSetTheTopWhateverTheStoredHeight) {
    auto doc = constraintDoc({{1, 3000}, {2, 6000}});
    SlabGeom slab;
    slab.boundary = {{-100, -500}, {5000, -500}, {5000, 500}, {-100, 500}};
    slab.thickness = 250;
    const auto slabId = doc.addElement(slab, 2);
    for (double stored : {2700.0, 3500.0}) {
        const auto wall = constraintWall(doc, 1, stored);
        constrained(doc, wall).props["attachTopTo"] = "#" + std::to_string(slabId);
        EXPECT_EQ(BIMConstraints::wallRange(*doc.element(wall), doc), (std::pair{3000.0, 5750.0})) << stored;
        EXPECT_EQ(BIMConstraints::wallHeight(*doc.element(wall), doc), 2750) << stored;
    }
    // A slab whose top lies above the wall's top (5700) is no base for it;
    // one below it is (the base is tested before the top attachment).
    const auto base = constraintWall(doc, 1, 2700);
    constrained(doc, base).props["attachBaseTo"] = std::to_string(slabId);
    EXPECT_EQ(BIMConstraints::wallRange(*doc.element(base), doc), (std::pair{3000.0, 5700.0}));
    std::get<WallGeom>(constrained(doc, base).geometry.value).height = 3500;
    EXPECT_EQ(BIMConstraints::wallRange(*doc.element(base), doc), (std::pair{6000.0, 6500.0}));
    // Near-vertical slabs: the vertical thickness is capped at 20 times the thickness.
    auto& s = std::get<SlabGeom>(constrained(doc, slabId).geometry.value);
    s.slope = 89.99;
    s.slopeOrigin = Vec2{0, 0};
    s.slopeDirection = kPi / 2;  // rises along y, so the sample point's run is 0
    EXPECT_NEAR(*BIMConstraints::slabBottom(*doc.element(slabId), {1000, 0}, doc), 6000 - 250 * 20, 1e-9);
    // Other kinds have no slab surfaces and no range.
    const auto wall = constraintWall(doc, 1, 2700);
    EXPECT_FALSE(BIMConstraints::slabTop(*doc.element(wall), {0, 0}, doc));
    EXPECT_FALSE(BIMConstraints::zRange(*doc.element(slabId), doc));
    EXPECT_EQ(BIMConstraints::wallRange(*doc.element(slabId), doc), (std::pair{0.0, 0.0}));
}

TEST(BIMConstraintsTest, CutHeightReadsOnlyPlainNumbers) {
    ZorvaDocument doc;
    EXPECT_EQ(BIMConstraints::cutHeight(doc), 1200);
    doc.units = Units::meters;
    EXPECT_DOUBLE_EQ(BIMConstraints::cutHeight(doc), 1.2);
    doc.units = Units::centimeters;
    EXPECT_DOUBLE_EQ(BIMConstraints::cutHeight(doc), 120);
    doc.units = Units::feet;
    EXPECT_NEAR(BIMConstraints::cutHeight(doc), 3.937, 1e-3);
    doc.setVariable("CUTPLANE", "900");
    EXPECT_EQ(BIMConstraints::cutHeight(doc), 900);
    for (const char* junk : {"abc", "900mm", "inf", "nan", "0x384", " 900", "", "1e999"}) {
        doc.setVariable("CUTPLANE", junk);
        EXPECT_NEAR(BIMConstraints::cutHeight(doc), 3.937, 1e-3) << junk;
    }
}

TEST(BIMConstraintsTest, TallElementsShowWhereTheCutPassesThrough) {
    auto doc = constraintDoc({{1, 0}, {2, 3000}, {5, 9000}});
    ColumnGeom column;
    column.width = column.depth = 300;
    column.height = 4500;
    const auto tall = doc.addElement(column, 1);
    column.height = 4200;  // the cut at 4200 only touches its top
    const auto flush = doc.addElement(column, 1);
    EXPECT_EQ(BIMConstraints::extraLevels(*doc.element(tall), doc), (std::vector<std::int64_t>{2}));
    EXPECT_TRUE(BIMConstraints::extraLevels(*doc.element(flush), doc).empty());
    EXPECT_TRUE(BIMConstraints::shown(*doc.element(tall), 2, doc));
    EXPECT_FALSE(BIMConstraints::shown(*doc.element(flush), 2, doc));
    EXPECT_FALSE(BIMConstraints::shown(*doc.element(tall), 5, doc));
    EXPECT_TRUE(BIMConstraints::shown(*doc.element(tall), 1, doc));
    CurtainWallGeom curtain;
    curtain.end = {3000, 0};
    curtain.height = 6000;
    curtain.baseOffset = 5000;  // from 5000 to 11000: through the cut of the level at 9000 only
    EXPECT_EQ(BIMConstraints::extraLevels(*doc.element(doc.addElement(curtain, 1)), doc),
              (std::vector<std::int64_t>{5}));

    // A stair arrives within max(1, 1 % of its rise) of a level, or at its top level.
    auto stairs = constraintDoc({{1, 0}, {3, 3010}, {4, 3031}});
    StairGeom stair;
    stair.totalRise = 3000;
    stair.riserCount = 17;
    const auto stairId = stairs.addElement(stair, 1);
    EXPECT_EQ(BIMConstraints::extraLevels(*stairs.element(stairId), stairs), (std::vector<std::int64_t>{3}));
    std::get<StairGeom>(constrained(stairs, stairId).geometry.value).topLevel = 4;
    EXPECT_EQ(BIMConstraints::extraLevels(*stairs.element(stairId), stairs), (std::vector<std::int64_t>{4}));

    // Grid lines show everywhere; slabs only on their own level.
    GridLineGeom grid;
    grid.end = {1000, 0};
    EXPECT_TRUE(BIMConstraints::shown(*doc.element(doc.addElement(grid, 1)), 5, doc));
    SlabGeom slab;
    slab.boundary = {{0, 0}, {1, 0}, {1, 1}};
    const auto slabId = doc.addElement(slab, 1);
    EXPECT_FALSE(BIMConstraints::shown(*doc.element(slabId), 2, doc));
    EXPECT_TRUE(BIMConstraints::extraLevels(*doc.element(slabId), doc).empty());
}

TEST(BIMConstraintsTest, OpeningsShowWhereTheCutPassesThroughThem) {
    auto doc = constraintDoc({{1, 0}, {2, 3000}});
    const auto wall = constraintWall(doc, 1, 6000);
    const auto opening = [&](double sill, std::int64_t host, std::int64_t level = 1) {
        OpeningGeom o;
        o.kind = OpeningKind::window;
        o.hostWall = host;
        o.offset = 1000;
        o.width = 900;
        o.height = 1200;
        o.sill = sill;
        return *doc.element(doc.addElement(o, level));
    };
    EXPECT_TRUE(BIMConstraints::shown(opening(3500, wall), 2, doc));   // 3500 < 4200 < 4700
    EXPECT_FALSE(BIMConstraints::shown(opening(900, wall), 2, doc));   // 4200 is not below 2100
    EXPECT_FALSE(BIMConstraints::shown(opening(3500, 999), 2, doc));   // no host
    EXPECT_FALSE(BIMConstraints::shown(opening(3500, wall, 2), 1, doc));  // its host stands on that level
    const auto low = constraintWall(doc, 1, 2700);
    EXPECT_FALSE(BIMConstraints::shown(opening(3500, low), 2, doc));  // the host does not reach the cut
    // Hosts handed in are the only ones looked at.
    const auto high = opening(3500, wall);
    const BIMElement hostCopy = *doc.element(wall);
    EXPECT_TRUE(BIMConstraints::shown(high, 2, doc, [&](std::int64_t id) { return id == wall ? &hostCopy : nullptr; }));
    EXPECT_FALSE(BIMConstraints::shown(high, 2, doc, [](std::int64_t) -> const BIMElement* { return nullptr; }));
}

TEST(BIMConstraintsTest, SyncFollowsMovedTopLevels) {
    auto doc = constraintDoc({{1, 0}, {2, 3000}});
    const auto wall = constraintWall(doc, 1, 3000);
    std::get<WallGeom>(constrained(doc, wall).geometry.value).topLevel = 2;
    const auto unbound = constraintWall(doc, 1, 2500);
    const auto missing = constraintWall(doc, 1, 2500);
    std::get<WallGeom>(constrained(doc, missing).geometry.value).topLevel = 77;
    const auto below = constraintWall(doc, 2, 2500);  // its top level lies below its base
    std::get<WallGeom>(constrained(doc, below).geometry.value).topLevel = 1;
    StairGeom stair;
    stair.totalRise = 3000;
    stair.topLevel = 2;
    const auto stairId = doc.addElement(stair, 1);

    EXPECT_EQ(BIMConstraints::sync(doc), 0);
    doc.levels.mut()[1].elevation = 3300;
    EXPECT_EQ(BIMConstraints::sync(doc), 2);
    EXPECT_EQ(std::get<WallGeom>(doc.element(wall)->geometry.value).height, 3300);
    EXPECT_EQ(std::get<StairGeom>(doc.element(stairId)->geometry.value).totalRise, 3300);
    for (auto id : {unbound, missing}) EXPECT_EQ(std::get<WallGeom>(doc.element(id)->geometry.value).height, 2500);
    EXPECT_EQ(std::get<WallGeom>(doc.element(below)->geometry.value).height, 2500);
    EXPECT_EQ(BIMConstraints::sync(doc), 0);
}

TEST(BIMConstraintsTest, BadNumbersNeitherCrashNorHang) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double huge = 1e308;
    auto doc = constraintDoc({{1, nan}, {2, huge}, {3, -huge}});
    doc.setVariable("CUTPLANE", "1e308");
    for (double height : {nan, huge, -huge, 0.0}) {
        const auto wall = constraintWall(doc, 1, height, huge);
        std::get<WallGeom>(constrained(doc, wall).geometry.value).topLevel = 2;
        constrained(doc, wall).props["attachTopTo"] = std::to_string(wall);
        constrained(doc, wall).props["attachBaseTo"] = "99999999999999999999999";
        (void)BIMConstraints::extraLevels(*doc.element(wall), doc);
        (void)BIMConstraints::shown(*doc.element(wall), 3, doc);
    }
    StairGeom stair;
    stair.totalRise = nan;
    stair.riserCount = std::numeric_limits<std::int64_t>::min();
    stair.landingAt = std::numeric_limits<std::int64_t>::max();
    stair.winders = std::numeric_limits<std::int64_t>::max();
    stair.kind = StairKind::lShape;
    (void)BIMConstraints::stairIssues(stair, Units::feet);
    stair.kind = StairKind::straight;
    (void)BIMConstraints::stairIssues(stair, Units::feet);
    stair.riserCount = std::numeric_limits<std::int64_t>::max();
    stair.landingAt = std::numeric_limits<std::int64_t>::min();
    (void)BIMConstraints::stairIssues(stair, Units::meters);
    (void)BIMConstraints::sync(doc);
}

// ---- stair rules ---------------------------------------------------------------

StairGeom straightStair(double rise, std::int64_t risers, double going, double width) {
    StairGeom s;
    s.totalRise = rise;
    s.riserCount = risers;
    s.treadDepth = going;
    s.width = width;
    return s;
}

using Messages = std::vector<std::string>;

TEST(StairRulesTest, MessagesInMillimetresWhateverTheUnit) {
    EXPECT_EQ(BIMConstraints::stairIssues(straightStair(2800, 16, 280, 1000), Units::millimeters), Messages{});
    const Messages steep = {"Riser 200 mm is higher than 190 mm.", "2R + G = 680 mm is outside 600\xe2\x80\x93" "660 mm."};
    EXPECT_EQ(BIMConstraints::stairIssues(straightStair(2800, 14, 280, 1000), Units::millimeters), steep);
    EXPECT_EQ(BIMConstraints::stairIssues(straightStair(2.8, 14, 0.28, 1.0), Units::meters), steep);
    EXPECT_EQ(BIMConstraints::stairIssues(straightStair(2.8, 16, 0.28, 1.0), Units::meters), Messages{});
    // Limits are strict: a riser of 190, a going of 250, 2R + G of 630 and a
    // width of 800 pass, and so does a flight of 18.
    EXPECT_EQ(BIMConstraints::stairIssues(straightStair(190 * 18, 18, 250, 800), Units::millimeters), Messages{});
    EXPECT_EQ(BIMConstraints::stairIssues(straightStair(1750, 10, 250, 700), Units::millimeters),
              (Messages{"Width 700 mm is narrower than 800 mm."}));
    // Fewer than two risers: the riser is the whole rise.
    for (std::int64_t risers : {0, 1})
        EXPECT_EQ(BIMConstraints::stairIssues(straightStair(180, risers, 300, 1000), Units::millimeters), Messages{})
            << risers;
    EXPECT_EQ(BIMConstraints::stairIssues(straightStair(95, 1, 300, 1000), Units::millimeters),
              (Messages{"Riser 95 mm is lower than 100 mm.", "2R + G = 490 mm is outside 600\xe2\x80\x93" "660 mm."}));
    EXPECT_EQ(BIMConstraints::stairIssues(straightStair(1750, 10, 240, 1000), Units::millimeters),
              (Messages{"Going 240 mm is shorter than 250 mm.", "2R + G = 590 mm is outside 600\xe2\x80\x93" "660 mm."}));
}

TEST(StairRulesTest, FlightsLandingsWindersAndSpirals) {
    const auto rules = [](StairGeom s) { return BIMConstraints::stairIssues(s, Units::millimeters); };
    // Forty risers of 175 over going 280: only the flight rule can fail.
    StairGeom s = straightStair(7000, 40, 280, 1000);
    s.landingAt = 20;
    EXPECT_EQ(rules(s), (Messages{"A flight of 20 risers exceeds 18; add a landing."}));
    s.landingAt = 10;
    EXPECT_EQ(rules(s), (Messages{"A flight of 30 risers exceeds 18; add a landing."}));
    s.landingAt.reset();
    s.landingDepth = 900;
    EXPECT_EQ(rules(s), (Messages{"A flight of 40 risers exceeds 18; add a landing.",
                                  "Landing depth 900 mm is less than the stair width."}));

    // U-shaped, 19 risers, no winders, no landing position: k = 9, F = 10.
    StairGeom u = straightStair(19 * 175, 19, 280, 1000);
    u.kind = StairKind::uShape;
    EXPECT_EQ(rules(u), Messages{});

    // L-shaped winder stair: one flight of all risers, no landing-depth rule.
    StairGeom l = straightStair(20 * 175, 20, 280, 1000);
    l.kind = StairKind::lShape;
    l.winders = 3;
    l.landingDepth = 500;
    const auto lIssues = rules(l);
    ASSERT_FALSE(lIssues.empty());
    EXPECT_EQ(lIssues[0], "A winder flight of 20 risers exceeds 18; use a landing.");
    // Walk-line going 0.5 · 1000 · (π/2) / 3 = 261.8: longer than neither the
    // flight going 280 nor short of 220; 2R + W = 611.8 lies inside 550–700.
    EXPECT_EQ(lIssues, (Messages{"A winder flight of 20 risers exceeds 18; use a landing.",
                                 "Winder going 262 mm on the walk line is less than the flight going 280 mm (use fewer "
                                 "winders or a wider stair)."}));
    l.winders = 6;  // 130.9 on the walk line
    EXPECT_EQ(rules(l), (Messages{"A winder flight of 20 risers exceeds 18; use a landing.",
                                  "Winder going 131 mm on the walk line is less than the flight going 280 mm (use fewer "
                                  "winders or a wider stair).",
                                  "Winder going 131 mm on the walk line is shorter than 220 mm.",
                                  "Winders: 2R + G = 481 mm on the walk line is outside 550\xe2\x80\x93" "700 mm."}));

    // Spiral: the going rules of its own, never the straight one. Without an
    // inner radius it is 150 for a 1000 wide stair: walk-line radius 650,
    // 0.277 rad per tread, 41.5 mm at the column; headroom 22.7 treads per
    // turn of 175, less 225: 3746.
    StairGeom spiral = straightStair(16 * 175, 16, 180, 1000);
    spiral.kind = StairKind::spiral;
    const std::string spiralRule = "2R + G = 530 mm is outside 600\xe2\x80\x93" "660 mm.";
    EXPECT_EQ(rules(spiral), (Messages{spiralRule,
                                       "Spiral: going at the column 42 mm is below 50 mm (increase the inner radius).",
                                       "Spiral: going on the walk line 180 mm is shorter than 190 mm."}));
    // 100 for a 600 wide one (0.15 · 600 = 90 is less): radius 400, 45 mm at the column.
    spiral.width = 600;
    EXPECT_EQ(rules(spiral), (Messages{spiralRule, "Width 600 mm is narrower than 800 mm.",
                                       "Spiral: going at the column 45 mm is below 50 mm (increase the inner radius).",
                                       "Spiral: going on the walk line 180 mm is shorter than 190 mm."}));
    // Few treads per turn: 2π / 1.333 = 4.71 treads of 175, less 225: 600.
    spiral.width = 1000;
    spiral.innerRadius = 1000;
    spiral.treadDepth = 2000;
    EXPECT_EQ(rules(spiral).back(),
              "Spiral: headroom under the turn above 600 mm is below 2000 mm (use more risers per turn).");
}

}  // namespace
}  // namespace zorva
