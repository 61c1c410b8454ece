#include "engine/Geometry/GeometryOps.h"
#include "engine/Geometry/GeometryServices.h"
#include "engine/Model/Document.h"
#include "engine/Model/Entity.h"
#include "engine/Model/Solid.h"

#include "Geometry/GeometryTesting.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zorva {
namespace {

using GeometryTesting::expectNear;
using GeometryTesting::straight;

const std::vector<Vec2> kUnitSquare{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
const std::vector<Vec2> kBowTie{{0, 0}, {10, 10}, {10, 0}, {0, 10}};

TEST(BoundsTest, OfOneGeometry) {
    EXPECT_EQ(GeometryOps::bounds(CircleGeom{{0, 0}, 10}), BBox2({-10, -10}, {10, 10}));
    auto arc = GeometryOps::bounds(ArcGeom{{0, 0}, 100, 0, kPi / 2});
    expectNear(arc.min, {0, 0});
    expectNear(arc.max, {100, 100});
    // Dimensions by their definition points only.
    EXPECT_EQ(GeometryOps::bounds(DimensionGeom{DimKind::aligned, {{0, 0}, {4, 0}, {2, 3}, {50, 50}}, {}, {}, ""}),
              BBox2({0, 0}, {4, 3}));
    EXPECT_TRUE(GeometryOps::bounds(HatchGeom{}).isEmpty());
    EXPECT_TRUE(GeometryOps::bounds(CircleGeom{{0, 0}, std::nan("")}).isEmpty());
    EXPECT_EQ(GeometryOps::corners(BBox2({0, 1}, {2, 3})), (std::vector<Vec2>{{0, 1}, {2, 1}, {2, 3}, {0, 3}}));
}

TEST(LengthTest, PerKind) {
    PolylineGeom circle;
    circle.vertices = {{{0, 0}, 1}, {{10, 0}, 1}};
    circle.closed = true;
    PolylineGeom open = PolylineGeom::fromPoints({{0, 0}, {3, 4}, {3, 0}}, false);
    TextGeom text;
    text.height = 10;
    text.content = "AB";  // box 12.4 × 10

    const struct {
        Geometry g;
        double length;
    } cases[] = {
        {LineGeom{{0, 0}, {3, 4}}, 5},
        {Vec2{1, 1}, 0},
        {CircleGeom{{0, 0}, 2}, 4 * kPi},
        {ArcGeom{{0, 0}, 2, kPi, kPi / 2}, 3 * kPi},  // 270° counter-clockwise
        {ArcGeom{{0, 0}, 2, 1, 1}, 4 * kPi},
        {EllipseGeom{{0, 0}, {10, 0}, 1, 0, kTwoPi}, 20 * kPi},
        {circle, 10 * kPi},
        {open, 9},
        {text, 2 * (12.4 + 10)},
    };
    for (const auto& c : cases) EXPECT_NEAR(GeometryOps::length(c.g), c.length, 1e-9) << c.g.typeName();
}

TEST(LengthTest, EllipticalArcsIntegrateNumerically) {
    // A circular "ellipse" arc has the exact arc length; a half ellipse is
    // half the full perimeter (Ramanujan agrees to ~1e-10 relative here).
    EXPECT_NEAR(GeometryOps::ellipseLength({{0, 0}, {10, 0}, 1, 0, kPi / 2}), 5 * kPi, 1e-9);
    const double full = GeometryOps::ellipseLength({{0, 0}, {10, 0}, 0.5, 0, kTwoPi});
    EXPECT_NEAR(GeometryOps::ellipseLength({{0, 0}, {10, 0}, 0.5, 0, kPi}), full / 2, 1e-6);
    // An end below the start is raised by whole turns.
    EXPECT_NEAR(GeometryOps::ellipseLength({{0, 0}, {10, 0}, 1, kPi / 2, -7 * kPi}), 5 * kPi, 1e-9);
    EXPECT_EQ(GeometryOps::ellipseLength({{0, 0}, {0, 0}, 1, 0, 1}), 0);
    // Angles the native file can carry as "inf" or "-inf" must not hang.
    (void)GeometryOps::ellipseLength({{0, 0}, {10, 0}, 1, 1e300, -1e300});
    (void)GeometryOps::ellipseLength({{0, 0}, {10, 0}, 1, kInfinity, -kInfinity});
}

TEST(AreaTest, SignedAreasAndCentroidsOfLoops) {
    EXPECT_DOUBLE_EQ(GeometryOps::signedArea(kUnitSquare), 1);
    const std::vector<Vec2> clockwise(kUnitSquare.rbegin(), kUnitSquare.rend());
    EXPECT_DOUBLE_EQ(GeometryOps::signedArea(clockwise), -1);
    expectNear(GeometryOps::centroid(kUnitSquare), {0.5, 0.5});
    expectNear(GeometryOps::centroid(clockwise), {0.5, 0.5});

    EXPECT_EQ(GeometryOps::signedArea(kBowTie), 0);
    expectNear(GeometryOps::centroid(kBowTie), {5, 5});
    EXPECT_EQ(GeometryOps::centroid(std::vector<Vec2>{}), Vec2::zero);

    const std::vector<PolyVertex> bulgeCircle{{{0, 0}, 1}, {{10, 0}, 1}};
    EXPECT_NEAR(GeometryOps::signedArea(bulgeCircle), 25 * kPi, 1e-9);
    const std::vector<PolyVertex> dShape{{{0, 0}, 0}, {{10, 0}, 0}, {{10, 10}, -1}, {{0, 10}, 0}};
    EXPECT_NEAR(GeometryOps::signedArea(dShape), 100 - 12.5 * kPi, 1e-9);
}

TEST(AreaTest, EnclosedAreaPerKind) {
    PolylineGeom bulgeCircle;
    bulgeCircle.vertices = {{{0, 0}, 1}, {{10, 0}, 1}};
    bulgeCircle.closed = true;
    SplineGeom closedFit;
    closedFit.fitPoints = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    closedFit.closed = true;

    EXPECT_NEAR(*GeometryOps::area(CircleGeom{{0, 0}, 2}), 4 * kPi, 1e-12);
    EXPECT_NEAR(*GeometryOps::area(EllipseGeom{{0, 0}, {10, 0}, 0.5, 0, 0}), 50 * kPi, 1e-9);
    EXPECT_NEAR(*GeometryOps::area(bulgeCircle), 25 * kPi, 1e-9);
    EXPECT_GT(*GeometryOps::area(closedFit), 100);

    bulgeCircle.closed = false;
    closedFit.closed = false;
    for (const Geometry& g : {Geometry(bulgeCircle), Geometry(closedFit), Geometry(ArcGeom{{0, 0}, 1, 0, 1}),
                              Geometry(EllipseGeom{{0, 0}, {10, 0}, 0.5, 0, 1}), Geometry(LineGeom{}),
                              Geometry(TextGeom{}), Geometry(HatchGeom{})})
        EXPECT_FALSE(GeometryOps::area(g)) << g.typeName();
}

class HatchRegionTest : public ::testing::Test {
protected:
    HatchGeom squareWithHole() const {
        HatchGeom h;
        h.loops = {straight({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), straight({{2, 2}, {8, 2}, {8, 8}, {2, 8}})};
        return h;
    }
};

TEST_F(HatchRegionTest, InnerLoopIsAHole) {
    const auto h = squareWithHole();
    const auto regions = GeometryOps::hatchRegions(h);
    ASSERT_EQ(regions.size(), 2u);
    EXPECT_EQ(regions[0].hole, false);
    EXPECT_NEAR(regions[0].area, 100, 1e-12);
    expectNear(regions[0].centroid, {5, 5});
    EXPECT_EQ(regions[1].hole, true);
    EXPECT_NEAR(regions[1].area, 36, 1e-12);
    EXPECT_NEAR(*GeometryOps::area(h), 64, 1e-12);
    expectNear(*GeometryOps::centroid(h), {5, 5});
}

TEST_F(HatchRegionTest, DegenerateLoopsFormNoRegion) {
    HatchGeom h;
    h.loops = {straight({{0, 0}, {5, 5}, {10, 10}}), straight(kBowTie), straight({{1, 1}, {2, 2}})};
    EXPECT_TRUE(GeometryOps::hatchRegions(h).empty());
    EXPECT_EQ(*GeometryOps::area(h), 0);
    EXPECT_FALSE(GeometryOps::centroid(h));
}

TEST(CentroidTest, PerKind) {
    PolylineGeom square = PolylineGeom::fromPoints({{0, 0}, {4, 0}, {4, 2}, {0, 2}}, true);
    PolylineGeom openL = PolylineGeom::fromPoints({{0, 0}, {2, 0}, {2, 2}}, false);
    TextGeom text;
    text.height = 10;
    text.content = "AB";

    const struct {
        Geometry g;
        Vec2 c;
    } cases[] = {
        {Vec2{3, 4}, {3, 4}},
        {CircleGeom{{1, 2}, 5}, {1, 2}},
        {LineGeom{{0, 0}, {10, 0}}, {5, 0}},
        // A half circle wire: 2r/π from the centre.
        {ArcGeom{{0, 0}, 1, 0, kPi}, {0, 2 / kPi}},
        {ArcGeom{{3, 3}, 1, 2, 2}, {3, 3}},
        {EllipseGeom{{1, 1}, {5, 0}, 0.5, 0, kTwoPi}, {1, 1}},
        {square, {2, 1}},
        {openL, {1.5, 0.5}},
        {text, {6.2, 5}},
    };
    for (const auto& c : cases) expectNear(*GeometryOps::centroid(c.g), c.c, 1e-6);
    EXPECT_FALSE(GeometryOps::centroid(PolylineGeom{}));
    expectNear(*GeometryOps::centroid(InsertGeom{"B", {3, 4}, {1, 1}, 0, {}}), {3, 4});
}

TEST(CentroidTest, OfRegionsAndCurves) {
    const std::vector<Vec2> outer{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    expectNear(GeometryOps::regionCentroid(outer, {{{0, 0}, {5, 0}, {5, 10}, {0, 10}}}), {7.5, 5});
    // A hole as large as the outline leaves the outline's centroid.
    expectNear(GeometryOps::regionCentroid(outer, {outer}), {5, 5});

    expectNear(*GeometryOps::curveCentroid({{{0, 0}, {10, 0}}}), {5, 0});
    expectNear(*GeometryOps::curveCentroid({{{2, 2}, {2, 2}, {2, 2}}}), {2, 2});
    EXPECT_FALSE(GeometryOps::curveCentroid({}));
    EXPECT_FALSE(GeometryOps::curveCentroid({{}}));
}

class DocumentExtentsTest : public ::testing::Test {
protected:
    void SetUp() override { saved_ = GeometryServices::hooks(); }
    void TearDown() override { GeometryServices::hooks() = saved_; }

    void addLayer(const std::string& name, bool visible, bool frozen) {
        Layer layer;
        layer.name = name;
        layer.visible = visible;
        layer.frozen = frozen;
        doc.layers.mut().push_back(layer);
    }
    void add(Geometry g, const std::string& layer, std::map<std::string, std::string> props = {}) {
        Entity e;
        e.layer = layer;
        e.geometry = std::move(g);
        e.props = std::move(props);
        doc.add(std::move(e));
    }

    ZorvaDocument doc;

private:
    GeometryHooks saved_;
};

TEST_F(DocumentExtentsTest, CountsEntitiesOnShownLayers) {
    addLayer("Hidden", false, false);
    addLayer("Frozen", true, true);
    add(CircleGeom{{0, 0}, 1}, "0");
    add(LineGeom{{100, 100}, {200, 200}}, "Hidden");
    add(LineGeom{{-100, -100}, {-200, -200}}, "frozen");  // layer names ignore case
    add(Vec2{5, -7}, "NotInTheTable");
    EXPECT_EQ(GeometryOps::bounds(doc, false), BBox2({-1, -7}, {5, 1}));
    EXPECT_TRUE(GeometryOps::bounds(ZorvaDocument(), true).isEmpty());
}

TEST_F(DocumentExtentsTest, ConstructionLinesCountByTheirBasePoint) {
    GeometryServices::hooks().constructionBasePoint = [](const Entity& e) -> std::optional<Vec2> {
        const auto it = e.props.find("construction");
        const auto* line = e.geometry.as<LineGeom>();
        if (it == e.props.end() || it->second != "xline" || !line) return std::nullopt;
        return (line->a + line->b) * 0.5;
    };
    add(LineGeom{{0, 0}, {1, 0}}, "0");
    add(LineGeom{{-1e6, 10}, {1e6, 10}}, "0", {{"construction", "xline"}});
    EXPECT_EQ(GeometryOps::bounds(doc, false), BBox2({0, 0}, {1, 10}));
}

TEST_F(DocumentExtentsTest, ElementsComeFromThePlanDrawingWhenAskedFor) {
    std::vector<std::int64_t> seen;
    GeometryServices::hooks().elementsPlanBounds = [&](const ZorvaDocument&, const std::vector<const BIMElement*>& els) {
        for (const auto* e : els) seen.push_back(e->id);
        return BBox2({-50, -50}, {-40, -40});
    };
    addLayer("Off", false, false);
    add(Vec2{0, 0}, "0");
    const auto shown = doc.addElement(ColumnGeom{}, std::nullopt, std::string("0"));
    doc.addElement(ColumnGeom{}, std::nullopt, std::string("Off"));

    EXPECT_EQ(GeometryOps::bounds(doc, false), BBox2({0, 0}, {0, 0}));
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(GeometryOps::bounds(doc, true), BBox2({-50, -50}, {0, 0}));
    EXPECT_EQ(seen, std::vector<std::int64_t>{shown});

    // Without the plan drawing linked in, elements add nothing.
    GeometryServices::hooks().elementsPlanBounds = nullptr;
    EXPECT_EQ(GeometryOps::bounds(doc, true), BBox2({0, 0}, {0, 0}));
}

}  // namespace
}  // namespace zorva
