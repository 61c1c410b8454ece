#include "engine/Geometry/EllipseFit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zorva {
namespace {
namespace EllipseFitTestScope {

using namespace InscribedEllipse;

double semiMajor(const EllipseGeom& e) { return e.majorAxis.length(); }
double semiMinor(const EllipseGeom& e) { return e.majorAxis.length() * e.ratio; }

// The ellipse touches every side of the quadrilateral.
void expectInscribed(const EllipseGeom& e, const std::vector<Vec2>& corners, double tol) {
    for (std::size_t i = 0; i < corners.size(); ++i)
        EXPECT_NEAR(tangencyResidual(e, corners[i], corners[(i + 1) % corners.size()]), 0, tol) << i;
}

TEST(InscribedEllipseTest, Quadrilaterals) {
    struct Case {
        const char* name;
        std::vector<Vec2> corners;
        Vec2 center;
        double major;
        double minor;
    } cases[] = {
        {"square", {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}, {0, 0}, 1, 1},
        {"square clockwise", {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}}, {0, 0}, 1, 1},
        {"rectangle 4 x 2", {{-2, -1}, {2, -1}, {2, 1}, {-2, 1}}, {0, 0}, 2, 1},
        {"moved and large rectangle", {{1000, 500}, {1000, 540}, {1080, 540}, {1080, 500}}, {1040, 520}, 40, 20},
        // The largest inscribed ellipse of a parallelogram is the affine image
        // of a square's circle: centred, touching the sides at their midpoints.
        {"parallelogram", {{0, 0}, {4, 0}, {5, 2}, {1, 2}}, {2.5, 1}, -1, -1},
    };
    for (const Case& c : cases) {
        const auto e = inQuadrilateral(c.corners[0], c.corners[1], c.corners[2], c.corners[3]);
        ASSERT_TRUE(e) << c.name;
        const double scale = semiMajor(*e);
        EXPECT_NEAR(e->center.x, c.center.x, 1e-6 * scale) << c.name;
        EXPECT_NEAR(e->center.y, c.center.y, 1e-6 * scale) << c.name;
        if (c.major > 0) {
            EXPECT_NEAR(semiMajor(*e), c.major, 1e-6 * c.major) << c.name;
            EXPECT_NEAR(semiMinor(*e), c.minor, 1e-6 * c.major) << c.name;
        }
        EXPECT_EQ(e->start, 0);
        EXPECT_EQ(e->end, kTwoPi);
        expectInscribed(*e, c.corners, 1e-6 * scale);
    }
    // The rectangle's major axis runs along its long side.
    const auto wide = inQuadrilateral({-2, -1}, {2, -1}, {2, 1}, {-2, 1});
    EXPECT_NEAR(std::fabs(wide->majorAxis.x), 2, 1e-6);
    // The parallelogram's ellipse touches each side at its midpoint: the
    // point nearest the centre's projection on each side lies on the ellipse.
    const auto slanted = inQuadrilateral({0, 0}, {4, 0}, {5, 2}, {1, 2});
    const Vec2 midpoints[] = {{2, 0}, {4.5, 1}, {3, 2}, {0.5, 1}};
    const Vec2 u = slanted->majorAxis / semiMajor(*slanted);
    for (Vec2 m : midpoints) {
        const Vec2 d = m - slanted->center;
        const double x = d.dot(u) / semiMajor(*slanted);
        const double y = d.cross(u) / semiMinor(*slanted);
        EXPECT_NEAR(x * x + y * y, 1, 1e-5) << m.description();
    }
}

TEST(InscribedEllipseTest, QuadrilateralsWithoutAnInscribedEllipse) {
    struct Case {
        const char* name;
        Vec2 p0, p1, p2, p3;
    } cases[] = {
        {"dart", {0, 0}, {4, 0}, {1, 1}, {0, 4}},
        {"self-crossing", {0, 0}, {4, 4}, {4, 0}, {0, 4}},
        {"three collinear corners", {0, 0}, {2, 0}, {4, 0}, {2, 3}},
        {"repeated corner", {0, 0}, {0, 0}, {4, 4}, {0, 4}},
        {"not a number", {0, 0}, {std::numeric_limits<double>::quiet_NaN(), 0}, {4, 4}, {0, 4}},
        {"infinite", {0, 0}, {kInfinity, 0}, {4, 4}, {0, 4}},
    };
    for (const Case& c : cases) EXPECT_FALSE(inQuadrilateral(c.p0, c.p1, c.p2, c.p3)) << c.name;
}

TEST(InscribedEllipseTest, FourLines) {
    // The sides of the square (±1, ±1), listed round it, each given by two
    // points that are not corners.
    const std::vector<std::pair<Vec2, Vec2>> sides{
        {{-5, -1}, {5, -1}}, {{1, -7}, {1, 3}}, {{2, 1}, {0, 1}}, {{-1, 4}, {-1, 0}}};
    const auto circle = tangentToFourLines(sides);
    ASSERT_TRUE(circle);
    EXPECT_NEAR(circle->center.length(), 0, 1e-6);
    EXPECT_NEAR(semiMajor(*circle), 1, 1e-6);
    EXPECT_NEAR(circle->ratio, 1, 1e-6);

    auto parallel = sides;
    parallel[1] = {{-3, 2}, {3, 2}};  // parallel to the first line
    EXPECT_FALSE(tangentToFourLines(parallel));
    EXPECT_FALSE(tangentToFourLines({sides[0], sides[1], sides[2]}));
}

TEST(InscribedEllipseTest, Residual) {
    const EllipseGeom e{{1, 1}, {3, 0}, 0.5, 0, kTwoPi};
    EXPECT_NEAR(tangencyResidual(e, {0, 2.5}, {5, 2.5}), 0, 1e-12);   // touches the top
    EXPECT_NEAR(tangencyResidual(e, {4, -5}, {4, 5}), 0, 1e-12);      // touches the right end
    EXPECT_NEAR(tangencyResidual(e, {-5, 1}, {5, 1}), 1.5, 1e-12);    // through the centre
    EXPECT_NEAR(tangencyResidual(e, {0, 5}, {1, 5}), 2.5, 1e-12);     // well clear
    EXPECT_EQ(tangencyResidual(e, {2, 2}, {2, 2}), kInfinity);
}

TEST(InscribedEllipseTest, LinearAlgebraPieces) {
    // x + y + z = 0 has the null space spanned by (-1, 1, 0) and (-1, 0, 1).
    EXPECT_EQ(nullSpace({{1, 1, 1}}), (std::vector<std::vector<double>>{{-1, 1, 0}, {-1, 0, 1}}));
    EXPECT_TRUE(nullSpace({{1, 0}, {0, 1}}).empty());
    EXPECT_EQ(nullSpace({{0, 0}}).size(), 2u);
    EXPECT_TRUE(nullSpace({}).empty());
    // Every basis vector solves the system.
    const std::vector<std::vector<double>> m{{1, 2, 3, 4, 5, 6}, {2, 1, 0, 1, 2, 3}, {0, 0, 1, 1, 0, 1}};
    const auto basis = nullSpace(m);
    ASSERT_EQ(basis.size(), 3u);
    for (const auto& v : basis)
        for (const auto& row : m) {
            double sum = 0;
            for (std::size_t k = 0; k < row.size(); ++k) sum += row[k] * v[k];
            EXPECT_NEAR(sum, 0, 1e-12);
        }

    // The unit circle about (2, 3): dual coefficients (D² − 1, DE, E² − 1, D, E, 1).
    const auto parts = ellipseParts({4 - 1, 6, 9 - 1, 2, 3, 1});
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->center, Vec2(2, 3));
    EXPECT_NEAR(parts->q[0], 1, 1e-12);
    EXPECT_NEAR(parts->q[1], 0, 1e-12);
    EXPECT_NEAR(parts->q[2], 1, 1e-12);
    EXPECT_FALSE(ellipseParts({1, 0, 1, 0, 0, 0}));     // F = 0
    EXPECT_FALSE(ellipseParts({1, 0, -1, 0, 0, 1}));    // a hyperbola
    EXPECT_FALSE(ellipseParts({1, 2, 3}));

    const std::vector<Vec2> square{{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    EXPECT_TRUE(pointInConvex({1, 1}, square));
    EXPECT_TRUE(pointInConvex({2, 1}, square));  // on an edge
    EXPECT_FALSE(pointInConvex({3, 1}, square));
    EXPECT_TRUE(pointInConvex({9, 9}, {}));
}

}  // namespace EllipseFitTestScope
}  // namespace
}  // namespace zorva
