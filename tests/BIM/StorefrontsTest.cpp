#include "engine/BIM/Storefronts.h"

#include "engine/Model/Document.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zorva {
namespace {

using Panels = std::map<std::string, std::string>;

std::optional<CurtainWallGeom> storefront(double length, double bay, std::vector<std::int64_t> doors = {},
                                          std::optional<double> transom = std::nullopt, bool partition = false,
                                          double height = 3000) {
    return Storefronts::make({0, 0}, {length, 0}, height, bay, transom, doors, false, partition);
}

TEST(StorefrontsTest, BaysDoorsAndTransoms) {
    const auto four = storefront(4800, 1200, {-1});
    ASSERT_TRUE(four);
    EXPECT_EQ(four->gridU, 1200);
    EXPECT_EQ(four->uLines, (std::vector<double>{1200, 2400, 3600}));
    EXPECT_EQ(four->panels, (Panels{{"2,0", "door"}}));
    EXPECT_EQ(four->vLines, std::vector<double>{});
    EXPECT_EQ(four->gridV, 0);
    EXPECT_EQ(four->baseOffset, 0);
    EXPECT_EQ(four->height, 3000);
    EXPECT_FALSE(four->borderProfile);
    // 5000 / 1200 = 4.17: four bays of 1250.
    EXPECT_EQ(storefront(5000, 1200)->gridU, 1250);
    // One bay, and none: no inner lines, every door in bay 0.
    const auto one = storefront(1000, 1200, {3, -1});
    EXPECT_EQ(one->gridU, 1000);
    EXPECT_EQ(one->uLines, std::vector<double>{});
    EXPECT_EQ(one->panels, (Panels{{"0,0", "door"}}));
    const auto none = storefront(500, 1200);
    EXPECT_EQ(none->gridU, 500);
    EXPECT_EQ(none->uLines, std::vector<double>{});
    // Bays past the last are pulled in; repeats give one panel.
    EXPECT_EQ(storefront(4800, 1200, {0, 7, 3})->panels, (Panels{{"0,0", "door"}, {"3,0", "door"}}));
    EXPECT_EQ(Storefronts::make({0, 0}, {4800, 0}, 3000, 1200, std::nullopt, {1}, true, false)->panels,
              (Panels{{"1,0", "doubledoor"}}));
    // Halves round up: 3000 / 1200 = 2.5 gives three bays.
    EXPECT_EQ(storefront(3000, 1200)->uLines, (std::vector<double>{1000, 2000}));

    // Transoms clear two mullion widths at both ends (strictly).
    const std::pair<std::optional<double>, std::vector<double>> storefrontTransoms[] = {
        {2100, {2100}}, {2950, {}}, {100, {}}, {std::nullopt, {}}};
    for (const auto& [transom, lines] : storefrontTransoms)
        EXPECT_EQ(storefront(4800, 1200, {}, transom)->vLines, lines) << transom.value_or(-1);
    const std::pair<double, std::vector<double>> partitionTransoms[] = {{2100, {2100}}, {90, {90}}, {80, {}}};
    for (const auto& [transom, lines] : partitionTransoms)
        EXPECT_EQ(storefront(4800, 1200, {}, transom, true)->vLines, lines) << transom;

    const auto partition = storefront(4800, 1200, {}, std::nullopt, true);
    EXPECT_EQ(partition->mullionSize, 40);
    EXPECT_EQ(partition->mullionProfile, "rect");
    EXPECT_EQ(partition->mullionDepth, 60);
    EXPECT_EQ(four->mullionSize, 50);
    EXPECT_EQ(four->mullionProfile, "capped");
    EXPECT_EQ(four->mullionDepth, 150);
}

TEST(StorefrontsTest, DegenerateAndRunawayRunsGiveNone) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(Storefronts::make({5, 5}, {5, 5}, 3000, 1200, std::nullopt, {}, false, false));
    EXPECT_FALSE(storefront(4800, 1200, {}, std::nullopt, false, 0));
    EXPECT_FALSE(storefront(4800, 0));
    EXPECT_FALSE(storefront(4800, nan));
    EXPECT_FALSE(storefront(4800, 1200, {}, std::nullopt, false, nan));
    EXPECT_FALSE(storefront(inf, 1200));
    EXPECT_FALSE(storefront(1e300, 1e-5));  // far more bays than any storefront, and than 64 bits
    EXPECT_FALSE(storefront(Storefronts::kMaxBays * 1000 + 1000, 1000));
    EXPECT_EQ(storefront(Storefronts::kMaxBays * 1000, 1000)->uLines->size(), std::size_t(Storefronts::kMaxBays) - 1);
    EXPECT_EQ(storefront(4800, 1200, {}, nan)->vLines, std::vector<double>{});
}

// ---- wall loops --------------------------------------------------------------

WallGeom loopTemplate() {
    WallGeom w;
    w.thickness = 250;
    w.height = 2800;
    w.baseOffset = 100;
    w.justification = WallJustification::left;
    w.bulge = 0.4;
    w.wallType = "Brick";
    w.topOffset = -50;
    return w;
}

TEST(WallLoopsTest, RingsRunCounterClockwiseAndJoinTheirNeighbours) {
    ZorvaDocument doc;
    doc.setVariable("WORKSET", "Shell");
    const auto first = doc.nextID;
    // A clockwise square, closed by a repeat of its first corner.
    const std::vector<Vec2> square = {{0, 0}, {0, 4000}, {4000, 4000}, {4000, 0}, {0, 0}};
    const auto ids = WallLoops::create(square, loopTemplate(), std::nullopt, std::nullopt, doc);
    ASSERT_EQ(ids, (std::vector<std::int64_t>{first, first + 1, first + 2, first + 3}));
    EXPECT_EQ(doc.nextID, first + 4);
    double area = 0;
    for (std::size_t j = 0; j < ids.size(); ++j) {
        const auto e = *doc.element(ids[j]);
        const auto& w = std::get<WallGeom>(e.geometry.value);
        area += w.start.cross(w.end) / 2;
        EXPECT_EQ(w.bulge, 0);
        EXPECT_EQ(w.thickness, 250);
        EXPECT_EQ(w.baseOffset, 100);
        EXPECT_EQ(w.wallType, "Brick");
        EXPECT_EQ(w.justification, WallJustification::left);
        EXPECT_EQ(e.layer, "A-WALL");
        EXPECT_EQ(e.material, "Plaster");
        EXPECT_EQ(e.level, doc.currentLevel);
        EXPECT_EQ(e.name, "");
        EXPECT_EQ(e.props.at("workset"), "Shell");
        EXPECT_FALSE(e.props.contains("designOption"));
        EXPECT_EQ(e.props.at("joinStart"), std::to_string(ids[(j + 3) % 4]));
        EXPECT_EQ(e.props.at("joinEnd"), std::to_string(ids[(j + 1) % 4]));
        // Each wall starts where the previous one ends.
        const auto previous = std::get<WallGeom>(doc.element(ids[(j + 3) % 4])->geometry.value);
        EXPECT_TRUE(previous.end.isClose(w.start, 0));
    }
    EXPECT_GT(area, 0);  // counter-clockwise
    EXPECT_TRUE(doc.layer("A-WALL"));

    const auto onLevel = WallLoops::create({{0, 0}, {1000, 0}, {0, 1000}}, loopTemplate(), 7, "Concrete", doc);
    ASSERT_EQ(onLevel.size(), 3u);
    EXPECT_EQ(doc.element(onLevel[0])->level, 7);
    EXPECT_EQ(doc.element(onLevel[0])->material, "Concrete");
}

TEST(WallLoopsTest, LoopsWithoutAreaAddNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<std::vector<Vec2>> bad = {
        {},
        {{0, 0}, {1000, 0}},
        {{0, 0}, {1000, 0}, {2000, 0}},                 // collinear
        {{0, 0}, {1000, 0}, {1000, 0}, {0, 0}},         // two distinct corners
        {{0, 0}, {1000, 0}, {nan, 1000}},
        {{0, 0}, {1e308, 0}, {1e308, 1e308}, {-1e308, 1e308}},  // the area overflows
    };
    for (const auto& corners : bad) {
        ZorvaDocument doc;
        const ZorvaDocument before = doc;
        EXPECT_TRUE(WallLoops::create(corners, loopTemplate(), std::nullopt, std::nullopt, doc).empty())
            << corners.size();
        EXPECT_TRUE(doc.sameContent(before));
    }
    // A document without ids left is refused with its message and left as it was.
    ZorvaDocument full;
    full.nextID = std::numeric_limits<std::int64_t>::max() - 2;
    const ZorvaDocument before = full;
    EXPECT_THROW(WallLoops::create({{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}}, loopTemplate(), std::nullopt,
                                   std::nullopt, full),
                 std::runtime_error);
    EXPECT_TRUE(full.sameContent(before));
}

TEST(WallLoopsTest, RegularPolygons) {
    const auto near = [](const std::vector<Vec2>& got, const std::vector<Vec2>& want) {
        if (got.size() != want.size()) return false;
        for (std::size_t i = 0; i < got.size(); ++i)
            if (!got[i].isClose(want[i], 1e-9)) return false;
        return true;
    };
    EXPECT_TRUE(near(WallLoops::regularPolygon({0, 0}, 4, 1000, true, 0), {{1000, 0}, {0, 1000}, {-1000, 0}, {0, -1000}}));
    const auto out = WallLoops::regularPolygon({0, 0}, 4, 1000, false, 0);
    EXPECT_TRUE(near(out, {{1000, 1000}, {-1000, 1000}, {-1000, -1000}, {1000, -1000}}));
    EXPECT_NEAR(out[0].distance(out[1]), 2000, 1e-9);
    EXPECT_TRUE(near(WallLoops::regularPolygon({10, 20}, 3, 100, true, kPi / 2),
                     {{10, 120}, {10 - 50 * std::sqrt(3.0), -30}, {10 + 50 * std::sqrt(3.0), -30}}));

    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (auto [sides, radius] : {std::pair<std::int64_t, double>{2, 1000}, {4, 0}, {4, -5}, {4, nan},
                                 {WallLoops::kMaxSides + 1, 1000}, {std::numeric_limits<std::int64_t>::max(), 1000},
                                 {std::numeric_limits<std::int64_t>::min(), 1000}})
        EXPECT_TRUE(WallLoops::regularPolygon({0, 0}, sides, radius, true, 0).empty()) << sides << " " << radius;
    EXPECT_EQ(WallLoops::regularPolygon({0, 0}, WallLoops::kMaxSides, 1000, true, 0).size(),
              std::size_t(WallLoops::kMaxSides));
    EXPECT_TRUE(WallLoops::regularPolygon({nan, 0}, 4, 1000, true, 0).empty());
    // Corners past the double range: none rather than infinite walls.
    EXPECT_TRUE(WallLoops::regularPolygon({0, 0}, 4, 1.5e308, false, 0).empty());
    EXPECT_TRUE(WallLoops::regularPolygon({1e308, 0}, 4, 1e308, true, 0).empty());
}

}  // namespace
}  // namespace zorva
