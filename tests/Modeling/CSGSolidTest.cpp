#include "engine/Modeling/CSGSolids.h"

#include "engine/Model/Solid.h"
#include "engine/Modeling/MeshTools.h"
#include "engine/Modeling/SolidOps.h"
#include "tests/Modeling/ModelingTesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>

namespace zorva {
namespace {

namespace CSGSolidTestScope {
using namespace ModelingTesting;

double solidVolume(const std::optional<SolidGeom>& s) {
    return s ? SolidOps::volume(s->meshVertices, s->meshTriangles) : 0;
}

TEST(CSGSolidTest, BooleansOfBoxSolids) {
    const SolidGeom unit = boxSolid({0, 0, 0}, {1, 1, 1});
    struct Case {
        const char* name;
        CSG::Operation op;
        SolidGeom other;
        std::optional<double> volume;  // none: no solid
    };
    const Case cases[] = {
        {"disjoint union", CSG::Operation::unite, boxSolid({3, 0, 0}, {1, 1, 1}), 2},
        {"face-sharing union", CSG::Operation::unite, boxSolid({1, 0, 0}, {1, 1, 1}), 2},
        {"containing subtrahend", CSG::Operation::subtract, boxSolid({-1, -1, -1}, {3, 3, 3}), std::nullopt},
        {"disjoint intersection", CSG::Operation::intersect, boxSolid({3, 0, 0}, {1, 1, 1}), std::nullopt},
        {"corner cut", CSG::Operation::subtract, boxSolid({0.5, 0.5, 0.5}, {1, 1, 1}), 0.875},
    };
    for (const Case& c : cases) {
        const auto result = CSG::apply(c.op, unit, c.other);
        ASSERT_EQ(result.has_value(), c.volume.has_value()) << c.name;
        if (!result) continue;
        EXPECT_NEAR(solidVolume(result), *c.volume, 1e-9) << c.name;
        EXPECT_EQ(result->kind, SolidGeom::Kind::mesh);
        EXPECT_FALSE(result->history);
        EXPECT_TRUE(SolidOps::isClosedManifold(result->meshVertices, result->meshTriangles)) << c.name;
    }
    EXPECT_DOUBLE_EQ(CSG::volume(boxSolid({5, 5, 5}, {2, 3, 4})), 24);
    EXPECT_EQ(CSG::operation("Union"), std::nullopt);
    EXPECT_EQ(CSG::rawValue(CSG::Operation::unite), "union");
}

TEST(CSGSolidTest, EmptyOperandsGiveNoSolidWhereNothingRemains) {
    const SolidGeom unit = boxSolid({0, 0, 0}, {1, 1, 1});
    const SolidGeom empty = meshSolid({});
    EXPECT_FALSE(CSG::apply(CSG::Operation::subtract, empty, unit));
    EXPECT_FALSE(CSG::apply(CSG::Operation::intersect, empty, unit));
    EXPECT_FALSE(CSG::apply(CSG::Operation::intersect, unit, empty));
    EXPECT_FALSE(CSG::apply(CSG::Operation::unite, empty, empty));
    EXPECT_NEAR(solidVolume(CSG::apply(CSG::Operation::unite, unit, empty)), 1, 1e-12);
    EXPECT_NEAR(solidVolume(CSG::apply(CSG::Operation::subtract, unit, empty)), 1, 1e-12);
    // Stored triples naming no vertex are not read.
    SolidGeom bad = meshSolid(box());
    bad.meshTriangles.insert(bad.meshTriangles.end(), {0, 1, 500, -3, 0, 1, 4});
    EXPECT_NEAR(solidVolume(CSG::apply(CSG::Operation::unite, bad, boxSolid({3, 0, 0}, {1, 1, 1}))), 2, 1e-9);
}

// Random axis-aligned box pairs against the volumes of inclusion and
// exclusion: |a ∪ b| = |a| + |b| − |a ∩ b|.
TEST(CSGSolidTest, RandomBoxPairsMatchExactVolumes) {
    std::mt19937 random(48);
    std::uniform_real_distribution<double> corner(-5, 5), extent(0.5, 6);
    for (int round = 0; round < 40; ++round) {
        const Vec3 ao{corner(random), corner(random), corner(random)}, as{extent(random), extent(random), extent(random)};
        const Vec3 bo{corner(random), corner(random), corner(random)}, bs{extent(random), extent(random), extent(random)};
        auto overlap = [](double a0, double a1, double b0, double b1) { return std::max(0.0, std::min(a1, b1) - std::max(a0, b0)); };
        const double common = overlap(ao.x, ao.x + as.x, bo.x, bo.x + bs.x) * overlap(ao.y, ao.y + as.y, bo.y, bo.y + bs.y) *
                              overlap(ao.z, ao.z + as.z, bo.z, bo.z + bs.z);
        const double va = as.x * as.y * as.z, vb = bs.x * bs.y * bs.z;
        const SolidGeom a = boxSolid(ao, as), b = boxSolid(bo, bs);
        const double tolerance = 1e-7 * (va + vb);
        EXPECT_NEAR(solidVolume(CSG::apply(CSG::Operation::unite, a, b)), va + vb - common, tolerance) << round;
        EXPECT_NEAR(solidVolume(CSG::apply(CSG::Operation::subtract, a, b)), va - common, tolerance) << round;
        EXPECT_NEAR(solidVolume(CSG::apply(CSG::Operation::intersect, a, b)), common, tolerance) << round;
    }
}

// The public tree walk: a tree of one convex box inverted is its complement,
// and clipping its own polygons by the uninverted tree keeps the surface.
TEST(CSGSolidTest, TreeOperationsArePublic) {
    const auto polys = CSG::polys(boxSoup());
    EXPECT_EQ(polys.size(), 12u);
    EXPECT_FALSE(CSG::Poly::make({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}));
    EXPECT_FALSE(CSG::Poly::make({{0, 0, 0}, {1, 0, 0}}));
    CSG::Tree tree;
    CSG::build(tree, polys, 1e-7);
    EXPECT_EQ(CSG::nodes(tree).size(), tree.nodes.size());
    EXPECT_EQ(CSG::allPolys(tree).size(), 12u);
    // A polygon inside the box is clipped away; one outside is kept.
    const auto inside = CSG::Poly::make({{0.2, 0.2, 0.5}, {0.8, 0.2, 0.5}, {0.5, 0.8, 0.5}});
    const auto outside = CSG::Poly::make({{2.2, 0.2, 0.5}, {2.8, 0.2, 0.5}, {2.5, 0.8, 0.5}});
    EXPECT_TRUE(CSG::clip({*inside}, tree, 1e-7).empty());
    EXPECT_EQ(CSG::clip({*outside}, tree, 1e-7).size(), 1u);
    CSG::invert(tree);
    EXPECT_EQ(CSG::clip({*inside}, tree, 1e-7).size(), 1u);
    EXPECT_TRUE(CSG::clip({*outside}, tree, 1e-7).empty());
}

// A convex operand makes a chain as deep as its polygons: half-spaces
// x < k/50000 nested 50,000 deep. Walking, clipping, inverting and releasing
// it must not recurse per level.
TEST(CSGSolidTest, FiftyThousandDeepTreesNeverRecurse) {
    constexpr int depth = 50000;
    auto chain = std::make_unique<CSG::Tree>();
    chain->nodes.resize(depth);
    for (int k = 0; k < depth; ++k) {
        CSG::Node& node = chain->nodes[std::size_t(k)];
        node.plane = CSG::Plane{{1, 0, 0}, 1.0 - double(k) / depth};
        node.back = k + 1 < depth ? k + 1 : -1;
    }
    EXPECT_EQ(CSG::nodes(*chain).size(), std::size_t(depth));
    const auto far = CSG::Poly::make({{-0.5, 0, 0}, {-0.5, 1, 0}, {-0.5, 0, 1}});
    const auto near = CSG::Poly::make({{2, 0, 0}, {2, 1, 0}, {2, 0, 1}});
    EXPECT_TRUE(CSG::clip({*far}, *chain, 1e-9).empty());  // inside every half-space
    EXPECT_EQ(CSG::clip({*near}, *chain, 1e-9).size(), 1u);
    CSG::invert(*chain);
    EXPECT_EQ(CSG::nodes(*chain).size(), std::size_t(depth));
    chain.reset();
}

}  // namespace CSGSolidTestScope
}  // namespace
}  // namespace zorva
