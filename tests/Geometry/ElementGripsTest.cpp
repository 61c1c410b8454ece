#include "engine/Geometry/Grips.h"
#include "engine/Model/BIMElement.h"
#include "engine/Model/Document.h"

#include "Geometry/GeometryTesting.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zorva {
namespace {

using GeometryTesting::expectPoints;

constexpr double kElementGripTol = 1e-9;

BIMElement element(BIMGeometry geometry) {
    BIMElement e;
    e.id = 1;
    e.geometry = std::move(geometry);
    return e;
}

template <class T>
T movedAs(const BIMElement& e, int grip, Vec2 from, Vec2 to, const ZorvaDocument& doc) {
    const BIMGeometry g = ElementGrips::moved(e, grip, from, to, doc);
    const T* payload = std::get_if<T>(&g.value);
    EXPECT_NE(payload, nullptr);
    return payload ? *payload : T{};
}

TEST(ElementGripsTest, TwoPointElementsMoveEndsOrTranslate) {
    const ZorvaDocument doc;
    const auto wall = element(WallGeom{.start = {0, 0}, .end = {100, 0}, .thickness = 20, .bulge = 0.3});
    expectPoints(ElementGrips::points(wall, doc), {{0, 0}, {100, 0}, {50, 0}});
    EXPECT_EQ(movedAs<WallGeom>(wall, 0, {0, 0}, {-5, 5}, doc).start, Vec2(-5, 5));
    EXPECT_EQ(movedAs<WallGeom>(wall, 1, {100, 0}, {90, 5}, doc).end, Vec2(90, 5));
    // The midpoint translates; every other field stays.
    const auto shifted = movedAs<WallGeom>(wall, 2, {50, 0}, {50, 10}, doc);
    EXPECT_EQ(shifted.start, Vec2(0, 10));
    EXPECT_EQ(shifted.end, Vec2(100, 10));
    EXPECT_EQ(shifted.thickness, 20);
    EXPECT_EQ(shifted.bulge, 0.3);
    EXPECT_EQ(ElementGrips::moved(wall, 2, {50, 0}, {NAN, 10}, doc), wall.geometry);

    GridLineGeom grid;
    grid.start = {0, 0};
    grid.end = {0, 100};
    grid.bends = {{5, 50}};
    const auto moved = movedAs<GridLineGeom>(element(grid), 2, {0, 50}, {10, 50}, doc);
    EXPECT_EQ(moved.start, Vec2(10, 0));
    EXPECT_EQ(moved.bends, grid.bends);
    expectPoints(ElementGrips::points(element(BeamGeom{.start = {0, 0}, .end = {0, 4}}), doc), {{0, 0}, {0, 4}, {0, 2}});
}

TEST(ElementGripsTest, OutlinesMoveVerticesAndEdges) {
    const std::vector<Vec2> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    expectPoints(ElementGrips::edgeMidpoints(square), {{5, 0}, {10, 5}, {5, 10}, {0, 5}});
    EXPECT_TRUE(ElementGrips::edgeMidpoints({{1, 1}}).empty());

    const struct {
        int grip;
        Vec2 from, to;
        std::vector<Vec2> expected;
    } cases[] = {
        {2, {10, 10}, {12, 12}, {{0, 0}, {10, 0}, {12, 12}, {0, 10}}},
        // An edge grip moves its edge parallel to itself.
        {5, {10, 5}, {13, 6}, {{0, 0}, {13, 1}, {13, 11}, {0, 10}}},
        // The last edge runs back to the first vertex.
        {7, {0, 5}, {-2, 5}, {{-2, 0}, {10, 0}, {10, 10}, {-2, 10}}},
        {8, {0, 0}, {9, 9}, square},
        {-1, {0, 0}, {9, 9}, square},
    };
    for (const auto& c : cases) expectPoints(ElementGrips::moved(square, c.grip, c.from, c.to), c.expected);

    const ZorvaDocument doc;
    const auto slab = element(SlabGeom{.boundary = square, .thickness = 200});
    EXPECT_EQ(ElementGrips::points(slab, doc).size(), 8u);
    const auto movedSlab = movedAs<SlabGeom>(slab, 4, {5, 0}, {5, -3}, doc);
    expectPoints(movedSlab.boundary, {{0, -3}, {10, -3}, {10, 10}, {0, 10}});
    EXPECT_EQ(movedSlab.thickness, 200);
    SpaceGeom room;
    room.boundary = square;
    expectPoints(movedAs<SpaceGeom>(element(room), 0, {0, 0}, {1, 1}, doc).boundary, {{1, 1}, {10, 0}, {10, 10}, {0, 10}});
}

TEST(ElementGripsTest, RoofSlopeGrip) {
    RoofGeom roof;
    roof.boundary = {{0, 0}, {10000, 0}, {10000, 6000}, {0, 6000}};
    roof.pitch = 45;
    ZorvaDocument doc;
    // Millimetres: one metre of rise is 1000 units of run at 45°.
    const auto pts = ElementGrips::points(element(roof), doc);
    ASSERT_EQ(pts.size(), 9u);
    EXPECT_NEAR(pts[8].x, 5000, 1e-6);
    EXPECT_NEAR(pts[8].y, 1000, 1e-6);

    // The normal points into the roof also for a clockwise outline, and an
    // eave index past the end means the last edge.
    RoofGeom clockwise = roof;
    clockwise.boundary = {{0, 0}, {0, 6000}, {10000, 6000}, {10000, 0}};
    clockwise.eaveEdge = 99;
    const auto eave = *ElementGrips::eave(clockwise);
    EXPECT_EQ(eave.first, Vec2(5000, 0));
    EXPECT_EQ(eave.second, Vec2(0, 1));

    RoofGeom metres = roof;
    metres.boundary = {{0, 0}, {10, 0}, {10, 6}, {0, 6}};
    doc.units = Units::meters;
    const auto slope = ElementGrips::points(element(metres), doc).back();
    EXPECT_NEAR(slope.x, 5, kElementGripTol);
    EXPECT_NEAR(slope.y, 1, kElementGripTol);

    // No slope grip for a flat roof or a degenerate eave.
    RoofGeom flat = roof;
    flat.pitch = 0.5;
    EXPECT_EQ(ElementGrips::points(element(flat), doc).size(), 8u);
    RoofGeom degenerate = roof;
    degenerate.boundary = {{0, 0}, {0, 0}, {10, 10}};
    EXPECT_FALSE(ElementGrips::eave(degenerate));
    EXPECT_FALSE(ElementGrips::slopeGrip(degenerate, 1000));
    EXPECT_EQ(ElementGrips::pitch(degenerate, {5, 5}, 1000), 45);
    EXPECT_FALSE(ElementGrips::eave(RoofGeom{}));
}

TEST(ElementGripsTest, RoofPitchFromDrag) {
    RoofGeom roof;
    roof.boundary = {{0, 0}, {10000, 0}, {10000, 6000}, {0, 6000}};
    roof.pitch = 45;
    EXPECT_NEAR(ElementGrips::pitch(roof, {5000, 2000}, 1000), deg(std::atan(0.5)), kElementGripTol);
    EXPECT_EQ(ElementGrips::pitch(roof, {5000, -100}, 1000), 75);  // beyond the eave
    EXPECT_EQ(ElementGrips::pitch(roof, {5000, 1e6}, 1000), 5);

    const ZorvaDocument doc;
    const auto e = element(roof);
    const auto pitched = movedAs<RoofGeom>(e, 8, {5000, 1000}, {1234, 2000}, doc);
    EXPECT_NEAR(pitched.pitch, deg(std::atan(0.5)), kElementGripTol);
    EXPECT_EQ(pitched.boundary, roof.boundary);
    const auto reshaped = movedAs<RoofGeom>(e, 1, {10000, 0}, {11000, 0}, doc);
    EXPECT_EQ(reshaped.pitch, 45);
    EXPECT_EQ(reshaped.boundary[1], Vec2(11000, 0));
}

TEST(ElementGripsTest, PointElements) {
    const ZorvaDocument doc;
    const auto column = element(ColumnGeom{.position = {1, 1}, .width = 300});
    expectPoints(ElementGrips::points(column, doc), {{1, 1}});
    for (int grip : {0, 5, -3}) {
        const auto moved = movedAs<ColumnGeom>(column, grip, {1, 1}, {7, 8}, doc);
        EXPECT_EQ(moved.position, Vec2(7, 8));
        EXPECT_EQ(moved.width, 300);
    }
    StairGeom stair;
    stair.start = {2, 2};
    expectPoints(ElementGrips::points(element(stair), doc), {{2, 2}});
    EXPECT_EQ(movedAs<StairGeom>(element(stair), 0, {2, 2}, {3, 3}, doc).start, Vec2(3, 3));

    RailingGeom railing;
    railing.path = {{0, 0}, {5, 0}, {5, 5}};
    expectPoints(ElementGrips::points(element(railing), doc), railing.path);
    EXPECT_EQ(movedAs<RailingGeom>(element(railing), 1, {5, 0}, {6, 0}, doc).path[1], Vec2(6, 0));
    EXPECT_EQ(movedAs<RailingGeom>(element(railing), 3, {5, 0}, {6, 0}, doc).path, railing.path);
}

TEST(ElementGripsTest, OpeningsSlideAlongTheirWall) {
    ZorvaDocument doc;
    WallGeom wall{.start = {0, 0}, .end = {1000, 0}, .thickness = 200};
    wall.justification = WallJustification::left;
    const auto wallID = doc.addElement(wall);
    const auto shortID = doc.addElement(WallGeom{.start = {0, 500}, .end = {80, 500}, .thickness = 100});
    const auto columnID = doc.addElement(ColumnGeom{.position = {0, 0}, .width = 10});

    const auto opening = element(OpeningGeom{.hostWall = wallID, .offset = 300, .width = 100});
    // On the centre line, half the thickness off the drawn left edge.
    expectPoints(ElementGrips::points(opening, doc), {{300, -100}});

    const struct {
        std::int64_t host;
        Vec2 to;
        double offset;
    } cases[] = {
        {wallID, {420, 30}, 420},
        {wallID, {2000, 0}, 950},  // past the end: L − w
        {wallID, {-80, 0}, 50},    // before the start: w
        {shortID, {60, 500}, 50},  // a wall shorter than the opening holds it at w
        {999, {500, 0}, 300},      // no host: unchanged
        {columnID, {500, 0}, 300}, // host not a wall: unchanged
    };
    for (const auto& c : cases) {
        const auto o = element(OpeningGeom{.hostWall = c.host, .offset = 300, .width = 100});
        const auto moved = movedAs<OpeningGeom>(o, 0, {300, 0}, c.to, doc);
        EXPECT_NEAR(moved.offset, c.offset, kElementGripTol) << c.host;
        EXPECT_EQ(moved.width, 100);
    }
    EXPECT_TRUE(ElementGrips::points(element(OpeningGeom{.hostWall = 999}), doc).empty());
    EXPECT_TRUE(ElementGrips::points(element(OpeningGeom{.hostWall = columnID}), doc).empty());
}

TEST(ElementGripsTest, QuarterTurns) {
    const Vec2 about{1, 1};
    for (int count : {0, 4, -4}) EXPECT_FALSE(ElementGrips::quarterTurn(count, about)) << count;
    const struct {
        int count;
        Vec2 image;  // of (2, 1)
    } cases[] = {{1, {1, 2}}, {5, {1, 2}}, {2, {0, 1}}, {3, {1, 0}}, {-1, {1, 0}}};
    for (const auto& c : cases) EXPECT_EQ(ElementGrips::quarterTurn(c.count, about)->apply({2, 1}), c.image) << c.count;
}

}  // namespace
}  // namespace zorva
