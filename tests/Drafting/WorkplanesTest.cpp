#include "engine/Drafting/Workplanes.h"

#include "engine/Drafting/UCSFrame.h"
#include "engine/Model/Document.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace zorva {
namespace {

std::int64_t addPlane(ZorvaDocument& doc, const std::string& name, Vec2 a, Vec2 b) {
    auto e = ReferencePlanes::make(name, a, b);
    EXPECT_TRUE(e);
    return doc.add(*e);
}

void expectNear(Vec2 actual, Vec2 expected, double tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

// ---- Reference planes ----

TEST(ReferencePlanesTest, MakeTagsALineOnThePlaneLayer) {
    EXPECT_FALSE(ReferencePlanes::make("P", {1, 1}, {1, 1}));
    auto e = ReferencePlanes::make("P", {0, 0}, {1e-8, 0});
    ASSERT_TRUE(e);
    EXPECT_EQ(e->id, 0);
    EXPECT_EQ(e->layer, "Reference Planes");
    EXPECT_TRUE(e->color.isByLayer());
    EXPECT_FALSE(e->linetype);
    EXPECT_FALSE(e->lineweight);
    EXPECT_EQ(e->props.at("refplane"), "P");
    ASSERT_TRUE(e->geometry.as<LineGeom>());
    EXPECT_EQ(e->geometry.as<LineGeom>()->b, (Vec2{1e-8, 0}));
}

TEST(ReferencePlanesTest, ListingFindingAndNaming) {
    ZorvaDocument doc;
    EXPECT_EQ(ReferencePlanes::nextName(doc), "Ref Plane 1");
    const auto first = addPlane(doc, "Ref Plane 1", {0, 0}, {0, 10});
    addPlane(doc, "Ref Plane 3", {0, 10}, {0, 0});
    const auto upper = addPlane(doc, "GRID A", {0, 0}, {5, 0});
    addPlane(doc, "grid a", {1, 1}, {6, 1});
    Entity tagged;  // a tagged polyline is not a plane
    tagged.geometry = Geometry(PolylineGeom{});
    tagged.props["refplane"] = "Ref Plane 2";
    doc.add(tagged);

    const auto planes = ReferencePlanes::all(doc);
    ASSERT_EQ(planes.size(), 4u);
    EXPECT_EQ(planes[0], (ReferencePlane{"Ref Plane 1", first, {0, 0}, {0, 10}}));
    EXPECT_EQ(ReferencePlanes::nextName(doc), "Ref Plane 2");
    EXPECT_EQ(ReferencePlanes::find("grid A", doc)->id, upper);  // first of two names differing in case
    EXPECT_FALSE(ReferencePlanes::find("Ref Plane 2", doc));

    EXPECT_NEAR(ReferencePlanes::frame("ref plane 1", doc)->angle, kPi / 2, 1e-15);
    EXPECT_NEAR(ReferencePlanes::frame("Ref Plane 3", doc)->angle, -kPi / 2, 1e-15);
    EXPECT_EQ(ReferencePlanes::frame("Ref Plane 3", doc)->origin, (Vec2{0, 10}));
    EXPECT_FALSE(ReferencePlanes::frame("nothing", doc));

    // A plane's frame becomes the user frame like any other.
    UCSFrameOps::apply(*ReferencePlanes::frame("Ref Plane 1", doc), doc, true);
    EXPECT_EQ(doc.variable("UCSANG"), "90");
    EXPECT_EQ(doc.variable("UCSPREV"), "0,0,0");

    ZorvaDocument lower;
    addPlane(lower, "ref plane 1", {0, 0}, {1, 0});
    EXPECT_EQ(ReferencePlanes::nextName(lower), "Ref Plane 2");
}

TEST(ReferencePlanesTest, EnsureLayer) {
    ZorvaDocument doc;
    doc.linetypes.mut().clear();
    const std::size_t before = doc.layers->size();
    ReferencePlanes::ensureLayer(doc);
    ASSERT_EQ(doc.layers->size(), before + 1);
    const Layer& made = doc.layers->back();
    EXPECT_EQ(made.name, "Reference Planes");
    EXPECT_EQ(made.linetype, "Continuous");
    EXPECT_EQ(made.color, RGBA(0.35, 0.8, 0.45, 1.0));
    EXPECT_EQ(made.lineweight, 0.25);
    EXPECT_TRUE(made.visible);
    EXPECT_FALSE(made.plot);
    ReferencePlanes::ensureLayer(doc);
    EXPECT_EQ(doc.layers->size(), before + 1);

    ZorvaDocument existing;
    Layer red;
    red.name = "reference planes";
    red.color = RGBA(1, 0, 0, 1);
    red.linetype = "Continuous";
    existing.layers.mut().push_back(red);
    const auto layers = *existing.layers;
    ReferencePlanes::ensureLayer(existing);
    EXPECT_EQ(*existing.layers, layers);

    ZorvaDocument dashed;
    Linetype lt;
    lt.name = "dashed";
    dashed.linetypes.mut().push_back(lt);
    ReferencePlanes::ensureLayer(dashed);
    EXPECT_EQ(dashed.layers->back().linetype, "DASHED");
}

// ---- Shared coordinates ----

TEST(SharedCoordinatesTest, ReadingStoredValues) {
    ZorvaDocument doc;
    EXPECT_EQ(SharedCoordinates::current(doc), SharedCoordinates{});
    struct Case {
        std::string pbpoint, easting;
        Vec2 basePoint;
        double expectedEasting;
    };
    const Case cases[] = {
        {"10, 20", "5", {10, 20}, 5},
        {"x,10,20", " 5", {10, 20}, 0},  // EASTING0 is read without trimming
        {"10", "abc", {0, 0}, 0},
    };
    for (const Case& c : cases) {
        doc.setVariable("PBPOINT", c.pbpoint);
        doc.setVariable("EASTING0", c.easting);
        const SharedCoordinates s = SharedCoordinates::current(doc);
        EXPECT_EQ(s.basePoint, c.basePoint) << c.pbpoint;
        EXPECT_EQ(s.easting, c.expectedEasting) << c.easting;
    }
}

TEST(SharedCoordinatesTest, ApplyAndReadBack) {
    ZorvaDocument doc;
    const SharedCoordinates s{{1000.123456789, -2}, 500000.5, 6000000.25, 12.5, 3.000000001};
    SharedCoordinateOps::apply(s, doc);
    EXPECT_EQ(doc.variable("PBPOINT"), "1000.12345679,-2");
    EXPECT_EQ(doc.variable("PBELEVATION"), "3");
    EXPECT_EQ(doc.info.northAngle, 12.5);
    const SharedCoordinates back = SharedCoordinates::current(doc);
    expectNear(back.basePoint, s.basePoint, 1e-8);
    EXPECT_EQ(back.easting, s.easting);
    EXPECT_EQ(back.northing, s.northing);
    EXPECT_EQ(back.northAngle, s.northAngle);
    EXPECT_NEAR(back.elevation, s.elevation, 1e-8);
}

TEST(SharedCoordinatesTest, ConversionsAndNorth) {
    using namespace SharedCoordinateOps;
    const SharedCoordinates s{{1000, 2000}, 500000, 6000000, 90, 0};
    expectNear(toShared(s, {1000, 2100}), {500100, 6000000}, 1e-6);
    expectNear(fromShared(s, {500100, 6000000}), {1000, 2100}, 1e-6);
    expectNear(toShared(s, surveyPoint(s)), {0, 0}, 1e-6);
    expectNear(trueNorth(s), {-1, 0}, 1e-15);
    EXPECT_NEAR(bearing(s, {-1, 0}), 0, 1e-9);

    const SharedCoordinates plain;
    expectNear(trueNorth(plain), {0, 1}, 1e-15);
    EXPECT_NEAR(bearing(plain, {1, 0}), 90, 1e-12);
    EXPECT_NEAR(bearing(plain, {0, 1}), 0, 1e-12);
    EXPECT_EQ(bearing(plain, {-std::sin(1e-12), std::cos(1e-12)}), 0);  // a hair west of north
    EXPECT_NEAR(bearing(plain, {-1, 0}), 270, 1e-12);
}

TEST(SharedCoordinatesTest, Identity) {
    using SharedCoordinateOps::isIdentity;
    EXPECT_TRUE(isIdentity(SharedCoordinates{}));
    EXPECT_TRUE(isIdentity(SharedCoordinates{{0, 0}, 0, 0, 0, 150}));  // elevation alone
    EXPECT_TRUE(isIdentity(SharedCoordinates{{0, 0}, 0, 0, 360, 0}));
    EXPECT_FALSE(isIdentity(SharedCoordinates{{0, 0}, 1, 0, 0, 0}));
    EXPECT_FALSE(isIdentity(SharedCoordinates{{0, 0}, 0, 0, 1, 0}));
}

TEST(SharedCoordinatesTest, ViewRotationFollowsPlanOrientation) {
    ZorvaDocument doc;
    doc.info.northAngle = 30;
    EXPECT_EQ(SharedCoordinateOps::viewRotation(doc), 0);
    doc.setVariable("PLANORIENT", "True North");
    EXPECT_NEAR(SharedCoordinateOps::viewRotation(doc), -kPi / 6, 1e-15);
    doc.setVariable("PLANORIENT", "Project");
    EXPECT_EQ(SharedCoordinateOps::viewRotation(doc), 0);
}

}  // namespace
}  // namespace zorva
