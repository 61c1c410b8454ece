// Dimension chains along the outer faces of walls: which face is outside,
// opening edges, merged ticks, the overall dimension and skipped walls.

#include "engine/Model/BIMElement.h"
#include "engine/Model/Document.h"
#include "engine/Render/AutoDimension.h"

#include <gtest/gtest.h>

namespace zorva {
namespace {

std::int64_t autoDimOpening(ZorvaDocument& doc, std::int64_t wall, double offset, double width) {
    OpeningGeom g;
    g.kind = OpeningKind::door;
    g.hostWall = wall;
    g.offset = offset;
    g.width = width;
    g.height = 2100;
    return doc.addElement(g);
}

// Measured points as (x of first, x of second, y of both, y of the line).
struct AutoDimRow {
    double a, b, face, line;
};

void expectAutoDims(const AutoDimension::Chain& chain, const std::vector<AutoDimRow>& rows) {
    ASSERT_EQ(chain.dims.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const DimensionGeom& d = chain.dims[i];
        EXPECT_EQ(d.kind, DimKind::aligned);
        EXPECT_EQ(d.style, "Standard");
        EXPECT_FALSE(d.rotation);
        ASSERT_EQ(d.points.size(), 3u);
        EXPECT_NEAR(d.points[0].x, rows[i].a, 1e-9) << i;
        EXPECT_NEAR(d.points[1].x, rows[i].b, 1e-9) << i;
        EXPECT_NEAR(d.points[0].y, rows[i].face, 1e-9) << i;
        EXPECT_NEAR(d.points[1].y, rows[i].face, 1e-9) << i;
        EXPECT_NEAR(d.points[2].x, (rows[i].a + rows[i].b) / 2, 1e-9) << i;
        EXPECT_NEAR(d.points[2].y, rows[i].line, 1e-9) << i;
    }
}

TEST(AutoDimension, FreeWallOpeningsAndOverall) {
    ZorvaDocument doc;
    const auto wall = doc.addElement(WallGeom{{0, 0}, {5000, 0}, 200, 3000});
    // Inside is to the left (above), so the chain runs along the right face.
    auto chains = AutoDimension::wallChains(doc, {wall}, 500, Vec2{2500, 1000}, true, true);
    ASSERT_EQ(chains.size(), 1u);
    EXPECT_EQ(chains[0].wall, wall);
    expectAutoDims(chains[0], {{0, 5000, -100, -600}});

    autoDimOpening(doc, wall, 2000, 900);
    chains = AutoDimension::wallChains(doc, {wall}, 500, Vec2{2500, 1000}, true, true);
    ASSERT_EQ(chains.size(), 1u);
    expectAutoDims(chains[0], {{0, 1550, -100, -600}, {1550, 2450, -100, -600}, {2450, 5000, -100, -600},
                               {0, 5000, -100, -1100}});
    // Without openings, or without the overall dimension.
    expectAutoDims(AutoDimension::wallChains(doc, {wall}, 500, Vec2{2500, 1000}, false, true).at(0),
                   {{0, 5000, -100, -600}});
    EXPECT_EQ(AutoDimension::wallChains(doc, {wall}, 500, Vec2{2500, 1000}, true, false).at(0).dims.size(), 3u);
    // Inside below: the left face.
    expectAutoDims(AutoDimension::wallChains(doc, {wall}, 500, Vec2{2500, -1000}, false, false).at(0),
                   {{0, 5000, 100, 600}});

    // A second opening sharing an edge adds one tick there; one wider than the
    // wall and one past its end add none.
    autoDimOpening(doc, wall, 2900, 900);
    autoDimOpening(doc, wall, 2500, 9000);
    autoDimOpening(doc, wall, 5200, 400);
    chains = AutoDimension::wallChains(doc, {wall}, 500, Vec2{2500, 1000}, true, false);
    ASSERT_EQ(chains.size(), 1u);
    expectAutoDims(chains[0], {{0, 1550, -100, -600}, {1550, 2450, -100, -600}, {2450, 3350, -100, -600},
                               {3350, 5000, -100, -600}});
}

TEST(AutoDimension, RoomCornersAndSkippedIds) {
    ZorvaDocument doc;
    const Vec2 c[] = {{0, 0}, {6000, 0}, {6000, 4000}, {0, 4000}};
    std::vector<std::int64_t> walls;
    for (int k = 0; k < 4; ++k) walls.push_back(doc.addElement(WallGeom{c[k], c[(k + 1) % 4], 200, 3000}));
    WallGeom curved{{0, 10000}, {4000, 10000}, 200, 3000};
    curved.bulge = 0.5;
    const auto arc = doc.addElement(curved);
    const auto slab = doc.addElement(SlabGeom{{{0, 0}, {1, 0}, {1, 1}}});
    std::vector<std::int64_t> asked = walls;
    asked.insert(asked.begin() + 1, {arc, slab, 987654});
    const auto chains = AutoDimension::wallChains(doc, asked, 300, std::nullopt, false, false);
    ASSERT_EQ(chains.size(), 4u);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(chains[std::size_t(k)].wall, walls[std::size_t(k)]);
        ASSERT_EQ(chains[std::size_t(k)].dims.size(), 1u);
        // Every chain lies outside the room and reaches the outer corners.
        const auto& p = chains[std::size_t(k)].dims[0].points;
        for (Vec2 q : p) EXPECT_FALSE(q.x > 0 && q.x < 6000 && q.y > 0 && q.y < 4000) << k;
        const double span = k % 2 == 0 ? 6200 : 4200;
        EXPECT_NEAR(p[0].distance(p[1]), span, 1e-6) << k;
    }
    EXPECT_NEAR(chains[0].dims[0].points[2].y, -100 - 300, 1e-9);
    EXPECT_TRUE(AutoDimension::wallChains(doc, {arc, slab}, 300, std::nullopt, true, true).empty());
}

}  // namespace
}  // namespace zorva
