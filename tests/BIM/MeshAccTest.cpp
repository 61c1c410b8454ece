#include "engine/BIM/MeshAcc.h"

#include "tests/BIM/MeshChecks.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zorva {
namespace {

const std::vector<Vec2> kUnitSquareCW{{0, 0}, {0, 1}, {1, 1}, {1, 0}};

TEST(MeshAccTest, PrismOfAClockwiseSquare) {
    MeshAcc acc;
    acc.prism(kUnitSquareCW, {}, 0, 1, false, true);
    EXPECT_EQ(acc.mesh.triangleCount(), 12u);
    EXPECT_EQ(acc.mesh.positions.size(), 32u);
    ASSERT_EQ(acc.edges.size(), 6u);
    EXPECT_EQ(acc.edges[0].size(), 5u);
    EXPECT_EQ(acc.edges[1].size(), 5u);
    EXPECT_TRUE(MeshChecks::isOutwardShell(acc.mesh));
    EXPECT_NEAR(MeshChecks::signedVolume(acc.mesh), 1, 1e-12);
}

TEST(MeshAccTest, SmoothPrismOfAPolygonWithHole) {
    std::vector<Vec2> ring;
    for (int i = 0; i < 32; ++i) ring.push_back(Vec2::polar(10, kTwoPi * i / 32));
    MeshAcc smooth, flat;
    smooth.prism(ring, {}, 0, 5, true, true);
    flat.prism(ring, {}, 0, 5, false, true);
    EXPECT_EQ(smooth.edges.size(), 2u);
    EXPECT_EQ(flat.edges.size(), 34u);
    // Averaged normals: the corner normal points along the radius.
    EXPECT_NEAR(smooth.mesh.normals[std::size_t(smooth.mesh.indices.size() / 2)].z, 0, 1e-12);

    MeshAcc holed;
    holed.prism({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{{2, 2}, {4, 2}, {4, 4}, {2, 4}}, {{5, 5}, {6, 6}, {7, 7}}}, 0, 3,
                false, true);
    EXPECT_TRUE(MeshChecks::isOutwardShell(holed.mesh));
    EXPECT_NEAR(MeshChecks::signedVolume(holed.mesh), (100 - 4) * 3, 1e-9);
}

TEST(MeshAccTest, DegenerateInputAddsNothing) {
    MeshAcc acc;
    acc.prism({{0, 0}, {1, 0}, {0, 0}}, {}, 0, 1, false, true);
    acc.prism(kUnitSquareCW, {}, 1, 1, false, true);
    acc.cap({{0, 0}, {1, 1}, {2, 2}}, {}, 0, true);
    acc.tri({0, 0, 0}, {1, 0, 0}, {2, 0, 0}, Vec3::unitZ, Vec3::unitZ, Vec3::unitZ);
    EXPECT_TRUE(acc.mesh.positions.empty());
    EXPECT_FALSE(acc.group(1, "wall", "Plaster"));
    acc.edges.push_back({{0, 0, 0}, {1, 0, 0}});
    EXPECT_FALSE(acc.group(1, "wall", "Plaster"));
}

TEST(MeshAccTest, TrianglesAndFacesTurnToTheirSide) {
    MeshAcc acc;
    const Vec3 down{0, 0, -1};
    acc.tri({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, down, down, down);
    ASSERT_EQ(acc.mesh.indices.size(), 3u);
    EXPECT_EQ(acc.mesh.positions[1], (Vec3{0, 1, 0}));

    MeshAcc face;
    face.face({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, down);
    for (std::size_t t = 0; t < 2; ++t) {
        const Vec3 a = face.mesh.positions[face.mesh.indices[3 * t]];
        const Vec3 b = face.mesh.positions[face.mesh.indices[3 * t + 1]];
        const Vec3 c = face.mesh.positions[face.mesh.indices[3 * t + 2]];
        EXPECT_LT((b - a).cross(c - a).z, 0);
    }
}

TEST(MeshAccTest, VerticalPlateIsAClosedBox) {
    MeshAcc acc;
    acc.verticalPlate({{0, 0}, {4, 0}, {4, 2}, {0, 2}}, {10, 0}, {1, 0}, {0, 1}, -1, 1);
    EXPECT_TRUE(MeshChecks::isOutwardShell(acc.mesh));
    EXPECT_NEAR(MeshChecks::signedVolume(acc.mesh), 16, 1e-9);
    EXPECT_EQ(acc.edges.size(), 6u);
}

TEST(MeshAccTest, MembersAndMappedCopies) {
    // A member along +x: section x runs along -y, section y along -z.
    MeshAcc member;
    member.member({{0, 0}, {10, 0}, {10, 1}, {0, 1}}, {}, {0, 0, 0}, {1000, 0, 0}, false);
    const BBox3 box = member.mesh.bounds();
    EXPECT_NEAR(box.min.y, -10, 1e-9);
    EXPECT_NEAR(box.max.y, 0, 1e-9);
    EXPECT_NEAR(box.min.z, -1, 1e-9);
    EXPECT_TRUE(MeshChecks::isOutwardShell(member.mesh));

    MeshAcc vertical;
    vertical.member({{0, 0}, {10, 0}, {10, 1}, {0, 1}}, {}, {0, 0, 0}, {0, 0, 50}, false);
    EXPECT_NEAR(vertical.mesh.bounds().min.x, -10, 1e-9);
    EXPECT_TRUE(MeshChecks::isOutwardShell(vertical.mesh));

    MeshAcc cube;
    cube.prism(kUnitSquareCW, {}, 0, 1, false, true);
    MeshAcc mirrored;
    mirrored.appendMapped(cube, {0, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    EXPECT_TRUE(MeshChecks::isOutwardShell(mirrored.mesh));
    EXPECT_EQ(mirrored.edges.size(), cube.edges.size());

    MeshAcc edgesOnly, target;
    edgesOnly.edges.push_back({{0, 0, 0}, {1, 0, 0}});
    target.appendMapped(edgesOnly, {5, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    EXPECT_TRUE(target.mesh.positions.empty());
    ASSERT_EQ(target.edges.size(), 1u);
    EXPECT_EQ(target.edges[0][1], (Vec3{6, 0, 0}));

    MeshAcc extruded;
    extruded.extrudeSection({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {}, {0, 0, 0}, {0, 0, 1}, {0, 0, 5}, 3, false);
    EXPECT_TRUE(MeshChecks::isOutwardShell(extruded.mesh));
}

}  // namespace
}  // namespace zorva
