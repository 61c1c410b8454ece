#include "engine/Geometry/Snap.h"

#include "engine/Model/BuildingTypes.h"
#include "engine/Model/Document.h"
#include "engine/Model/OpeningRecords.h"
#include "engine/Model/SlabRecords.h"
#include "engine/Model/WallRecords.h"

#include "Geometry/GeometryTesting.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zorva {
namespace {

using GeometryTesting::expectNear;

class SnapTest : public ::testing::Test {
protected:
    void SetUp() override {
        Snap::tracker().clear();
        Snap::tracker().active = false;
        settings.objectSnapTracking = false;
    }
    void TearDown() override {
        Snap::tracker().clear();
        Snap::tracker().active = false;
    }
    std::int64_t add(Geometry g, std::string layer = "0") {
        Entity e;
        e.id = doc.allocateID();
        e.layer = std::move(layer);
        e.geometry = std::move(g);
        doc.entities.push_back(e);
        return e.id;
    }
    // The indexed search, checked against the plain walk on every call.
    std::optional<SnapResult> find(Vec2 cursor, double tol, std::optional<Vec2> base = std::nullopt) {
        auto scanned = Snap::findByScan(cursor, doc, settings, tol, base);
        auto indexed = Snap::find(cursor, doc, settings, tol, base);
        EXPECT_EQ(scanned, indexed);
        return indexed;
    }
    ZorvaDocument doc;
    DraftSettings settings;
};

TEST_F(SnapTest, LowerTierBeatsNearerCandidate) {
    const auto id = add(LineGeom{{0, 0}, {100, 0}});
    // End point 4.5 away, nearest point 0.5 away: the end point ranks first.
    settings.snapModes.insert(SnapKind::nearest);
    auto r = find({4.5, 0.5}, 5);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->kind, SnapKind::endpoint);
    EXPECT_EQ(r->point, (Vec2{0, 0}));
    EXPECT_EQ(r->entity, id);
    // Midpoint (tier 1) loses to an end point at 0.9 × tolerance.
    add(LineGeom{{-55, 0}, {-5, 0}});  // midpoint (-30, 0)
    add(LineGeom{{-30.1, 0}, {-30.1, -40}});
    r = find({-29.6, 0}, 1);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->kind, SnapKind::endpoint);
}

TEST_F(SnapTest, EqualEndpointsKeepDocumentOrder) {
    const auto first = add(LineGeom{{0, 0}, {-100, 0}});
    add(LineGeom{{10, 0}, {100, 0}});
    auto r = find({5, 0}, 6);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->entity, first);
}

TEST_F(SnapTest, IntersectionsOnlyBetweenObjects) {
    PolylineGeom bow;
    bow.vertices = {{{0, 0}, 0}, {{10, 10}, 0}, {{10, 0}, 0}, {{0, 10}, 0}};
    add(bow);
    settings.snapModes = {SnapKind::intersection};
    EXPECT_FALSE(find({5, 5}, 1));
    const auto a = add(LineGeom{{20, 0}, {30, 10}});
    add(LineGeom{{20, 10}, {30, 0}});
    auto r = find({25.2, 5.1}, 1);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->kind, SnapKind::intersection);
    expectNear(r->point, {25, 5});
    EXPECT_EQ(r->entity, a);
}

TEST_F(SnapTest, CentreFallbackAndNearest) {
    const auto id = add(CircleGeom{{0, 0}, 100});
    settings.snapModes = {SnapKind::center};
    auto r = find({100, 1}, 5);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->kind, SnapKind::center);
    EXPECT_EQ(r->point, (Vec2{0, 0}));
    EXPECT_EQ(r->entity, id);
    settings.snapModes.insert(SnapKind::nearest);
    r = find({70.7, 70.8}, 5);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->kind, SnapKind::nearest);
    EXPECT_NEAR(r->point.length(), 100, 1e-9);
}

TEST_F(SnapTest, HiddenLayersAndLevels) {
    Layer off{.name = "Off", .visible = false};
    Layer locked{.name = "Locked", .visible = true, .locked = true};
    doc.layers.mut().push_back(off);
    doc.layers.mut().push_back(locked);
    add(LineGeom{{0, 0}, {10, 0}}, "OFF");
    EXPECT_FALSE(find({0, 0}, 1));
    const auto id = add(LineGeom{{0, 0}, {10, 0}}, "locked");
    auto r = find({0, 0}, 1);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->entity, id);

    ZorvaDocument other;
    doc = other;
    doc.addElement(ColumnGeom{.position = {50, 50}, .width = 10, .depth = 10}, doc.currentLevel + 1);
    EXPECT_FALSE(find({50, 50}, 1));
}

TEST_F(SnapTest, GridAndObjectSnapPrecedence) {
    settings.objectSnap = false;
    settings.gridSnap = true;
    EXPECT_FALSE(find({149, 51}, 10));
    auto r = find({104, 197}, 10);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->kind, SnapKind::grid);
    EXPECT_EQ(r->point, (Vec2{100, 200}));
    settings.objectSnap = true;
    add(Geometry(Vec2{107, 197}));
    r = find({104, 199}, 10);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->kind, SnapKind::node);
}

TEST_F(SnapTest, PerpendicularFromBase) {
    add(LineGeom{{0, 0}, {100, 0}});
    settings.snapModes = {SnapKind::endpoint, SnapKind::midpoint, SnapKind::perpendicular};
    auto r = find({31, 3}, 5, Vec2{30, 80});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->kind, SnapKind::perpendicular);
    expectNear(r->point, {30, 0});
    r = find({51, 3}, 5, Vec2{50, 80});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->kind, SnapKind::midpoint);
}

TEST_F(SnapTest, TangentFromBaseOutsideCircleOnly) {
    add(CircleGeom{{0, 0}, 10});
    settings.snapModes = {SnapKind::tangent};
    // From (20, 0) the tangent points lie at ±60° on the circle.
    const Vec2 t{5, std::sqrt(75.0)};
    auto r = find(t + Vec2{0.2, 0}, 1, Vec2{20, 0});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->kind, SnapKind::tangent);
    expectNear(r->point, t);
    EXPECT_FALSE(find(t, 1, Vec2{3, 0}));
}

TEST_F(SnapTest, ArcCandidates) {
    // From 350° to 10°: sweep 20°, midpoint at 0°, only the 0° quadrant.
    settings.snapModes = {SnapKind::midpoint, SnapKind::quadrant, SnapKind::extension};
    add(ArcGeom{{0, 0}, 10, rad(350), rad(10)});
    auto r = find({10, 0.1}, 0.5);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->kind, SnapKind::midpoint);
    settings.snapModes = {SnapKind::quadrant};
    EXPECT_FALSE(find({0, 10}, 0.5));
    // Extension along the arc's circle beyond its end.
    settings.snapModes = {SnapKind::extension};
    r = find(Vec2::polar(10.2, rad(12)), 0.5);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->kind, SnapKind::extension);
    expectNear(r->point, Vec2::polar(10, rad(12)));
    EXPECT_FALSE(find(Vec2::polar(10.2, rad(5)), 0.1));
}

TEST_F(SnapTest, SelfInsertingBlockIsBounded) {
    Block block;
    block.name = "B";
    Entity inner;
    inner.id = 1;
    inner.geometry = InsertGeom{.block = "B", .position = {1, 0}};
    Entity line;
    line.id = 2;
    line.geometry = LineGeom{{0, 0}, {0, 5}};
    block.entities = {inner, line};
    doc.blocks.mut()["B"] = block;
    const auto id = add(InsertGeom{.block = "B", .position = {0, 0}});
    // The search ends (the nesting is cut at four levels) and the contents
    // still snap, under the id of the insert in the drawing.
    auto r = find({0, 5}, 0.1);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->entity, id);
    EXPECT_EQ(r->kind, SnapKind::endpoint);
    r = find({1, 0}, 0.1);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->kind, SnapKind::insertion);
}

TEST_F(SnapTest, WallSnapsAndCoreFaces) {
    WallType type;
    type.name = "W";
    type.plies = {{"a", 10, "Finish"}, {"b", 180, "Structure"}, {"c", 10, "Finish"}};
    doc.wallTypes.mut().push_back(type);
    WallGeom wall{.start = {0, 0}, .end = {1000, 0}, .thickness = 200};
    BIMElement e;
    e.geometry = wall;
    auto s = Snap::elementSnaps(e, doc);
    EXPECT_EQ(s.ends, (std::vector<Vec2>{{0, 0}, {1000, 0}, {0, 100}, {1000, 100}, {0, -100}, {1000, -100}}));
    EXPECT_EQ(s.mids, (std::vector<Vec2>{{500, 100}, {500, -100}, {500, 0}}));
    EXPECT_EQ(s.pieces.size(), 5u);
    wall.wallType = "w";
    EXPECT_EQ(Snap::coreFaceOffsets(wall, doc), (std::vector<double>{90, -90}));
    wall.thickness = 100;
    EXPECT_EQ(Snap::coreFaceOffsets(wall, doc), (std::vector<double>{45, -45}));

    // An opening hosted by a missing element offers nothing.
    e.geometry = OpeningGeom{.hostWall = 999, .offset = 10, .width = 5};
    s = Snap::elementSnaps(e, doc);
    EXPECT_TRUE(s.ends.empty() && s.mids.empty() && s.pieces.empty());
}

TEST_F(SnapTest, ElementsSnapThroughTheSearch) {
    const auto wall = doc.addElement(WallGeom{.start = {0, 0}, .end = {1000, 0}, .thickness = 200});
    auto r = find({998, 99}, 5);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->kind, SnapKind::endpoint);
    EXPECT_EQ(r->point, (Vec2{1000, 100}));
    EXPECT_EQ(r->entity, wall);
}

TEST_F(SnapTest, TrackerAcquisitionRules) {
    SnapTracker t;
    for (int i = 0; i < 8; ++i) t.acquire({double(i), 0});
    EXPECT_EQ(t.points.size(), 7u);
    EXPECT_EQ(t.points.front(), (Vec2{1, 0}));
    t.acquire({3, 0});
    EXPECT_EQ(t.points.back(), (Vec2{3, 0}));
    EXPECT_EQ(t.points.size(), 7u);

    t.acquireDirection({3, 0});
    t.acquireDirection({1, 1});
    t.acquireDirection({0, 5});
    EXPECT_EQ(t.directions.size(), 3u);
    t.acquireDirection({-2, 0});
    ASSERT_EQ(t.directions.size(), 3u);
    EXPECT_EQ(t.directions.back(), (Vec2{-1, 0}));
}

TEST_F(SnapTest, TrackingCrossingsAndLoneBaseLines) {
    DraftSettings s;
    s.polarTracking = false;
    auto r = Snap::track({2, 49}, Vec2{100, 50}, {{0, 0}}, {}, s, 5);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->kind, SnapKind::extension);
    expectNear(r->point, {0, 50});
    ASSERT_EQ(r->lines.size(), 2u);
    EXPECT_FALSE(Snap::track({150, 51}, Vec2{100, 50}, {}, {}, s, 5));
    // A point equal to the base is never tracked.
    EXPECT_FALSE(Snap::track({100, 80}, Vec2{100, 50}, {{100, 50}}, {}, s, 5));
}

TEST(SnapConstrain, OrthoPolarGridAndIso) {
    DraftSettings s;
    s.polarTracking = false;
    s.ortho = true;
    EXPECT_EQ(Snap::constrain({0, 0}, {10, 10}, s), (Vec2{10, 0}));
    EXPECT_EQ(Snap::constrain({0, 0}, {10, -11}, s), (Vec2{0, -11}));
    s.gridSnap = true;
    EXPECT_EQ(Snap::constrain({0, 0}, {149, 20}, s), (Vec2{100, 0}));
    EXPECT_EQ(Snap::constrain({0, 0}, {150, 20}, s), (Vec2{200, 0}));
    EXPECT_EQ(Snap::constrain({30, 30}, {185, 40}, s), (Vec2{230, 30}));
    s.ortho = false;
    EXPECT_EQ(Snap::constrain({0, 0}, {149, 51}, s), (Vec2{100, 100}));
    s.axisLock = kPi / 2;
    expectNear(Snap::constrain({0, 0}, {37, 149}, s), {0, 100});

    DraftSettings polar;
    expectNear(Snap::constrain({0, 0}, {100, 2}, polar), {100, 0});
    const Vec2 at49 = Vec2::polar(10, rad(49));
    EXPECT_EQ(Snap::constrain({0, 0}, at49, polar), at49);

    DraftSettings iso;
    iso.isometric = true;
    iso.ortho = true;
    iso.isoPlane = 1;
    const Vec2 p = Snap::constrain({0, 0}, Vec2::polar(10, rad(80)), iso);
    expectNear(p, Vec2::polar(10 * std::cos(rad(50)), rad(30)), 1e-9);
    expectNear(Snap::isoGridPoint({0.5, 9.8}, 10), {0, 10}, 1e-9);
}

}  // namespace
}  // namespace zorva
