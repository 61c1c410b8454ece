#include "engine/Geometry/CSG.h"

#include <gtest/gtest.h>

namespace zorva {
namespace {

// The twelve outward triangles of an axis-aligned box.
TriangleSoup csgTestBox(Vec3 lo, Vec3 hi) {
    const Vec3 c[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                       {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
    const int q[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {2, 3, 7, 6}, {1, 2, 6, 5}, {3, 0, 4, 7}};
    TriangleSoup out;
    for (const auto& f : q) {
        out.push_back({c[f[0]], c[f[1]], c[f[2]]});
        out.push_back({c[f[0]], c[f[2]], c[f[3]]});
    }
    return out;
}

double csgTestVolume(const TriangleSoup& soup) {
    double v = 0;
    for (const auto& t : soup) v += t[0].dot(t[1].cross(t[2])) / 6;
    return v;
}

TEST(CSGTest, VolumesOfBooleansOfBoxes) {
    const auto unit = csgTestBox({0, 0, 0}, {1, 1, 1});
    struct Case {
        CSG::Operation op;
        TriangleSoup other;
        double volume;
    };
    const Case cases[] = {
        {CSG::Operation::unite, csgTestBox({3, 0, 0}, {4, 1, 1}), 2},        // disjoint
        {CSG::Operation::unite, csgTestBox({1, 0, 0}, {2, 1, 1}), 2},        // sharing a face
        {CSG::Operation::unite, csgTestBox({0.5, 0.5, 0.5}, {1.5, 1.5, 1.5}), 2 - 0.125},
        {CSG::Operation::subtract, csgTestBox({0.5, 0.5, 0.5}, {1.5, 1.5, 1.5}), 1 - 0.125},
        {CSG::Operation::subtract, csgTestBox({-1, -1, -1}, {2, 2, 2}), 0},  // cut away whole
        {CSG::Operation::intersect, csgTestBox({0.5, 0.5, 0.5}, {1.5, 1.5, 1.5}), 0.125},
        {CSG::Operation::intersect, csgTestBox({3, 0, 0}, {4, 1, 1}), 0},    // disjoint
    };
    for (const Case& c : cases) {
        const auto result = CSG::apply(c.op, unit, c.other);
        EXPECT_NEAR(csgTestVolume(result), c.volume, 1e-9) << int(c.op);
        if (c.volume == 0) {
            EXPECT_TRUE(result.empty());
        }
    }
    EXPECT_TRUE(CSG::apply(CSG::Operation::unite, {}, {}).empty());
}

TEST(CSGTest, OperationNamesAreExact) {
    EXPECT_EQ(CSG::operation("union"), CSG::Operation::unite);
    EXPECT_EQ(CSG::operation("intersect"), CSG::Operation::intersect);
    EXPECT_EQ(CSG::operation("Subtract"), std::nullopt);
}

// A long chain of coplanar-free slivers makes a deep tree; nothing recurses.
TEST(CSGTest, DeepTreesNeitherRecurseNorCrash) {
    TriangleSoup fan;
    for (int i = 0; i < 400; ++i) {
        const double a = i * 1e-4;
        fan.push_back({Vec3{0, 0, a}, Vec3{1, 0, a + 1e-3}, Vec3{0, 1, a + 2e-3}});
    }
    const auto out = CSG::apply(CSG::Operation::unite, fan, csgTestBox({5, 5, 5}, {6, 6, 6}));
    EXPECT_FALSE(out.empty());
}

}  // namespace
}  // namespace zorva
