#include "engine/Geometry/GeometryOps.h"
#include "engine/Model/Solid.h"
#include "engine/Modeling/SolidCheck.h"
#include "engine/Modeling/SolidOps.h"
#include "tests/Modeling/ModelingTesting.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zorva {
namespace {

namespace SolidFilletTestScope {
using namespace ModelingTesting;
using SolidOps::EdgeSet;
using SolidOps::OpError;

double filletVolume(const SolidGeom& s) { return SolidOps::volume(s.meshVertices, s.meshTriangles); }

void expectVec2s(const std::vector<Vec2>& got, const std::vector<Vec2>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_LT((got[i] - want[i]).length(), 1e-12) << i;
}

SolidGeom extrusionSolid(std::vector<Vec2> profile, double height) {
    SolidGeom g;
    g.kind = SolidGeom::Kind::extrusion;
    g.origin = {0, 0, 2};
    g.profile = std::move(profile);
    g.height = height;
    return g;
}

const std::vector<Vec2> kSquare10{{0, 0}, {10, 0}, {10, 10}, {0, 10}};

TEST(SolidFilletTest, PrismsAndInsets) {
    const auto box = SolidOps::prism(boxSolid({1, 1, 1}, {2, 3, 4}));
    ASSERT_TRUE(box);
    expectVec2s(box->profile, {{1, 1}, {3, 1}, {3, 4}, {1, 4}});
    EXPECT_EQ(box->z0, 1);
    EXPECT_EQ(box->z1, 5);
    const auto down = SolidOps::prism(extrusionSolid({{0, 10}, {10, 10}, {10, 0}, {0, 0}}, -3));
    ASSERT_TRUE(down);
    expectVec2s(down->profile, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    EXPECT_EQ(down->z0, -1);
    EXPECT_EQ(down->z1, 2);
    SolidGeom sphere = boxSolid({0, 0, 0}, {1, 1, 1});
    sphere.kind = SolidGeom::Kind::sphere;
    EXPECT_FALSE(SolidOps::prism(sphere));
    EXPECT_FALSE(SolidOps::prism(meshSolid(ModelingTesting::box())));
    EXPECT_FALSE(SolidOps::prism(extrusionSolid({{0, 0}, {1, 1}, {2, 2}}, 1)));
    EXPECT_FALSE(SolidOps::prism(boxSolid({0, 0, 0}, {1, 1, 0})));

    expectVec2s(SolidOps::inset(kSquare10, 1), {{1, 1}, {9, 1}, {9, 9}, {1, 9}});
    expectVec2s(SolidOps::inset(kSquare10, -1), {{-1, -1}, {11, -1}, {11, 11}, {-1, 11}});
    EXPECT_TRUE(SolidOps::sameOrientation(kSquare10, SolidOps::inset(kSquare10, 4)));
    EXPECT_FALSE(SolidOps::sameOrientation(kSquare10, SolidOps::inset(kSquare10, 5)));
    EXPECT_FALSE(SolidOps::sameOrientation(kSquare10, SolidOps::inset(kSquare10, 6)));
    EXPECT_FALSE(SolidOps::sameOrientation(kSquare10, {}));
}

TEST(SolidFilletTest, FilletedCorners) {
    const auto round = SolidOps::filleted(kSquare10, 2, 0, 4, false);
    ASSERT_TRUE(round);
    ASSERT_EQ(round->size(), 20u);
    EXPECT_LT(((*round)[0] - Vec2{0, 2}).length(), 1e-12);
    EXPECT_LT(((*round)[4] - Vec2{2, 0}).length(), 1e-12);
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(((*round)[std::size_t(i)] - Vec2{2, 2}).length(), 2, 1e-12);
    EXPECT_FALSE(SolidOps::filleted(kSquare10, 6, 0, 4, false));
    const auto bevel = SolidOps::filleted(kSquare10, 2, 0, 1, true);
    ASSERT_TRUE(bevel);
    EXPECT_EQ(bevel->size(), 8u);
    EXPECT_NEAR(GeometryOps::signedArea(*bevel), 100 - 4 * 2, 1e-9);
    EXPECT_TRUE(SolidOps::filleted({}, 2, 0, 4, false)->empty());
}

TEST(SolidFilletTest, FilletedPrisms) {
    const SolidGeom cube = boxSolid({0, 0, 0}, {1, 1, 1});
    struct Case {
        EdgeSet edges;
        double radius;
        bool chamfer;
        double volume;  // negative: only closed and between 0.5 and 1
    };
    const auto frustum = [](double h, double a1, double a2) { return h / 3 * (a1 + a2 + std::sqrt(a1 * a2)); };
    const Case cases[] = {
        {{EdgeSet::all}, 0.4, false, -1},
        {{EdgeSet::all}, 0.3, true, -1},
        {{EdgeSet::vertical}, 0.4, true, 1 - 4 * 0.08},
        {{EdgeSet::top}, 0.4, true, 0.6 + frustum(0.4, 1, 0.04)},
        {{EdgeSet::top | EdgeSet::bottom}, 0.25, true, 0.5 + 2 * frustum(0.25, 1, 0.25)},
    };
    for (const Case& c : cases) {
        const SolidGeom s = SolidOps::filletEdges(cube, c.radius, c.edges, c.chamfer, 8);
        EXPECT_TRUE(SolidOps::isClosedManifold(s.meshVertices, s.meshTriangles)) << c.edges.rawValue;
        const double v = filletVolume(s);
        if (c.volume >= 0) EXPECT_NEAR(v, c.volume, 1e-9) << c.edges.rawValue;
        EXPECT_GT(v, 0.5);
        EXPECT_LT(v, 1);
    }
    // A chamfer of the top edges alone: bottom, the top's foot and the inset top.
    const SolidGeom tall = SolidOps::filletEdges(boxSolid({0, 0, 0}, {10, 10, 3}), 1, {EdgeSet::top}, true, 4);
    const double prismoid = (64 + 100 + std::sqrt(6400.0)) / 3;  // frustum of 8² and 10² over height 1
    EXPECT_NEAR(filletVolume(tall), 200 + prismoid, 1e-9);

    const auto expectThrows = [](auto&& op, OpError::Kind kind) {
        try {
            op();
            ADD_FAILURE() << "no error";
        } catch (const OpError& e) {
            EXPECT_EQ(e.kind(), kind);
            EXPECT_EQ(std::string(e.what()), SolidOps::OpError::description(kind));
        }
    };
    expectThrows([&] { SolidOps::filletEdges(cube, 0.5, {EdgeSet::all}, false, 4); }, OpError::Kind::radiusTooLarge);
    expectThrows([&] { SolidOps::filletEdges(cube, 0, {EdgeSet::all}, false, 4); }, OpError::Kind::radiusTooLarge);
    expectThrows([&] { SolidOps::filletEdges(cube, 0.2, {}, false, 4); }, OpError::Kind::radiusTooLarge);
    expectThrows([&] { SolidOps::filletEdges(cube, 0.6, {EdgeSet::vertical}, false, 4); },
                 OpError::Kind::radiusTooLarge);
    expectThrows([&] { SolidOps::filletEdges(meshSolid(ModelingTesting::box()), 0.2, {EdgeSet::all}, false, 4); },
                 OpError::Kind::unsupported);
    EXPECT_EQ(std::string(OpError(OpError::Kind::radiusTooLarge).what()),
              "The radius or distance is too large for this solid.");
}

TEST(SolidFilletTest, Shells) {
    const SolidGeom box = boxSolid({0, 0, 0}, {10, 10, 10});
    const SolidGeom open = SolidOps::shell(box, 1, true);
    EXPECT_NEAR(filletVolume(open), 424, 1e-9);
    EXPECT_TRUE(SolidOps::isClosedManifold(open.meshVertices, open.meshTriangles));
    const SolidGeom closed = SolidOps::shell(box, 1, false);
    EXPECT_NEAR(filletVolume(closed), 488, 1e-9);
    EXPECT_TRUE(SolidOps::isClosedManifold(closed.meshVertices, closed.meshTriangles));
    for (bool openTop : {false, true})
        for (double t : {5.0, 0.0, -1.0, 20.0}) {
            try {
                SolidOps::shell(box, t, openTop);
                ADD_FAILURE() << t;
            } catch (const OpError& e) {
                EXPECT_EQ(e.kind(), OpError::Kind::radiusTooLarge) << t;
            }
        }
    try {
        SolidOps::shell(meshSolid(ModelingTesting::box()), 0.1, true);
        ADD_FAILURE();
    } catch (const OpError& e) {
        EXPECT_EQ(std::string(e.what()), "Only boxes, extrusions and mesh solids can be edited this way.");
    }
}

}  // namespace SolidFilletTestScope
}  // namespace
}  // namespace zorva
