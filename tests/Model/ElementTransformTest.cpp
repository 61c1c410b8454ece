#include "engine/Model/ElementTransform.h"

#include "engine/Model/Document.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zorva {
namespace {

using CommandHelpers::transform;

const Transform2D kMirrorY = Transform2D::mirror({0, 0}, {0, 1});  // x -> -x

template <class G>
G mapped(const G& g, const Transform2D& t) {
    return std::get<G>(transform(BIMGeometry(g), t).value);
}

void expectClose(const std::vector<Vec2>& actual, const std::vector<Vec2>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_TRUE(actual[i].isClose(expected[i], 1e-9)) << i << ": " << actual[i].description();
}

TEST(ElementTransform, WallsMirrorTheirSideAndBulge) {
    WallGeom wall;
    wall.start = {0, 0};
    wall.end = {1000, 0};
    wall.thickness = 200;
    wall.justification = WallJustification::left;
    wall.bulge = 0.5;
    auto m = mapped(wall, kMirrorY);
    EXPECT_TRUE(m.end.isClose({-1000, 0}, 1e-9));
    EXPECT_EQ(m.justification, WallJustification::right);
    EXPECT_EQ(m.bulge, -0.5);
    EXPECT_EQ(m.thickness, 200);

    auto scaled = mapped(wall, Transform2D::scale(2, 2, {0, 0}));
    EXPECT_EQ(scaled.end, (Vec2{2000, 0}));
    EXPECT_EQ(scaled.thickness, 200);
    EXPECT_EQ(scaled.justification, WallJustification::left);
    wall.justification = WallJustification::center;
    EXPECT_EQ(mapped(wall, kMirrorY).justification, WallJustification::center);
}

TEST(ElementTransform, OutlinesKeepTheirWinding) {
    SlabGeom slab;
    slab.boundary = {{0, 0}, {10, 0}, {10, 10}};
    slab.holes = {{{1, 1}, {2, 1}, {2, 2}}};
    slab.thickness = 250;
    auto m = mapped(slab, kMirrorY);
    expectClose(m.boundary, {{-10, 10}, {-10, 0}, {0, 0}});
    expectClose(m.holes[0], {{-2, 2}, {-2, 1}, {-1, 1}});
    EXPECT_EQ(m.thickness, 250);

    RoofGeom roof;
    roof.boundary = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    roof.eaveEdge = 0;
    EXPECT_EQ(mapped(roof, kMirrorY).eaveEdge, 2);
    roof.eaveEdge = -3;  // unchecked stored value, taken modulo the count
    EXPECT_EQ(mapped(roof, kMirrorY).eaveEdge, 1);
    roof.eaveEdge = 1;
    EXPECT_EQ(mapped(roof, Transform2D::translation({5, 5})).eaveEdge, 1);

    RailingGeom railing;
    railing.path = {{0, 0}, {10, 0}};
    expectClose(mapped(railing, kMirrorY).path, {{0, 0}, {-10, 0}});
}

TEST(ElementTransform, AnglesTurnWithTheTransform) {
    const auto quarter = Transform2D::rotation(M_PI / 2, {0, 0});
    ColumnGeom column;
    column.position = {1000, 0};
    column.width = 400;
    column.depth = 200;
    auto c = mapped(column, quarter);
    EXPECT_TRUE(c.position.isClose({0, 1000}, 1e-9));
    EXPECT_NEAR(c.rotation, M_PI / 2, 1e-12);
    EXPECT_EQ(c.width, 400);

    StairGeom stair;
    stair.direction = 0;
    auto s = mapped(stair, kMirrorY);
    EXPECT_NEAR(s.direction, M_PI, 1e-12);

    auto moved = mapped(column, Transform2D::translation({5, 5}));
    EXPECT_EQ(moved.rotation, 0);
}

TEST(ElementTransform, OpeningsFollowTheirHost) {
    OpeningGeom door;
    door.hostWall = 7;
    door.offset = 300;
    door.width = 900;
    auto mirrored = mapped(door, kMirrorY);
    EXPECT_TRUE(mirrored.flipHand);
    EXPECT_EQ(mirrored.hostWall, 7);
    EXPECT_EQ(mirrored.offset, 300);
    EXPECT_EQ(mapped(door, Transform2D::translation({1, 2})), door);
}

TEST(ElementTransform, ComponentPathsStayLocal) {
    ComponentGeom bench;
    bench.position = {100, 0};
    bench.rotation = 0;
    bench.path = std::vector<Vec2>{{0, 0}, {50, 0}};
    const auto t = Transform2D::translation({0, 100}) * Transform2D::rotation(M_PI / 2, {0, 0});
    auto m = mapped(bench, t);
    EXPECT_TRUE(m.position.isClose({0, 200}, 1e-9));
    EXPECT_NEAR(m.rotation, M_PI / 2, 1e-12);
    expectClose(*m.path, {{0, 0}, {50, 0}});
    expectClose(m.worldPath(), {{0, 200}, {0, 250}});

    bench.path.reset();
    EXPECT_FALSE(mapped(bench, t).path);
}

}  // namespace
}  // namespace zorva
