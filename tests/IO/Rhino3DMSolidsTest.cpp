// 3DM B-rep and extrusion records.

#include "engine/IO/Rhino3DMParse.h"
#include "tests/IO/Rhino3DMTestSupport.h"

#include <gtest/gtest.h>

namespace zorva::testing {
namespace {

using namespace Rhino3DMParser;

constexpr const char* kSolidsLineId = "4ED7D4DB-E947-11D3-BFE5-0010830122F0";
constexpr const char* kSolidsPlaneId = "4ED7D4DF-E947-11D3-BFE5-0010830122F0";
constexpr const char* kSolidsMeshId = "4ED7D4E4-E947-11D3-BFE5-0010830122F0";

R3Bytes solidsLine(double x) {
    R3Bytes d;
    d.u8(0x10).vec(x, 0, 0).vec(x + 1, 0, 0).f64(0).f64(1);
    return d;
}

R3Bytes solidsPlane() {
    R3Bytes d;
    d.u8(0x10).vec(0, 0, 0).vec(1, 0, 0).vec(0, 1, 0).zeros(56).f64(0).f64(1).f64(0).f64(1);
    return d;
}

R3Bytes solidsTriangleMesh() {
    R3Bytes m;
    m.u8(0x30).i32(3).i32(1).zeros(148).zeros(5).i32(4).i32(0).i32(1).i32(2).i32(2);
    m.u32(36).u32(0).u8(0);
    for (int i = 0; i < 9; ++i) m.f32(float(i));
    return m;
}

R3Bytes arrayChunk(int count, const R3Bytes& elements) {
    R3Bytes body;
    body.u8(0x10).i32(count).raw(elements.b);
    R3Bytes c;
    c.chunk(0x40008000, body);
    return c;
}

// One face on surface 0 (a plane), one outer loop of one trim on 2D curve 1;
// 2D curve 0 is absent and surface 1 is a line (not a surface class).
R3Bytes brepData(std::uint8_t version, int meshEntries) {
    R3Bytes d;
    d.u8(version);
    R3Bytes c2;
    c2.u32(0).u32(1).raw(r3ClassChunk(solidsLine(0), kSolidsLineId).b);
    d.raw(arrayChunk(2, c2).b);
    d.raw(arrayChunk(0, R3Bytes{}).b);
    R3Bytes surfaces;
    surfaces.u32(1).raw(r3ClassChunk(solidsPlane(), kSolidsPlaneId).b).u32(1).raw(r3ClassChunk(solidsLine(5), kSolidsLineId).b);
    d.raw(arrayChunk(2, surfaces).b);
    d.raw(arrayChunk(0, R3Bytes{}).b).raw(arrayChunk(0, R3Bytes{}).b);
    R3Bytes trims;
    trims.u32(0).i32(1).f64(0).f64(1).zeros(16).i32(2).zeros(88);
    d.raw(arrayChunk(1, trims).b);
    R3Bytes loops;
    loops.u32(0).i32(1).i32(0).i32(1).u32(0);
    d.raw(arrayChunk(1, loops).b);
    R3Bytes faces;
    for (int surface : {0, 1}) faces.u32(0).i32(1).i32(0).i32(surface).i32(surface).u32(0);
    d.raw(arrayChunk(2, faces).b);
    d.zeros(48);
    if (meshEntries > 0) {
        R3Bytes meshes;
        meshes.u8(1).raw(r3ClassChunk(solidsTriangleMesh(), kSolidsMeshId).b);
        R3Bytes c;
        c.chunk(0x40008000, meshes);
        d.raw(c.b);
    }
    return d;
}

TEST(Rhino3DMSolidsTest, BReps) {
    R3Bytes v30 = brepData(0x30, 1);
    R3Reader r(v30.b, 0, v30.b.size(), false);
    const R3Brep b = brep(r);
    ASSERT_EQ(b.c2.size(), 2u);
    EXPECT_FALSE(b.c2[0]);
    EXPECT_TRUE(b.c2[1]);
    ASSERT_EQ(b.surfaces.size(), 2u);
    EXPECT_TRUE(b.surfaces[0]);
    EXPECT_FALSE(b.surfaces[1]);  // a line is not a surface
    ASSERT_EQ(b.trims.size(), 1u);
    EXPECT_EQ(b.trims[0].c2, 1);
    EXPECT_EQ(b.trims[0].type, 2);
    EXPECT_EQ(b.loops[0].trims, std::vector<int>{0});
    ASSERT_EQ(b.faces.size(), 2u);
    EXPECT_EQ(b.faces[1].surface, 1);
    EXPECT_TRUE(b.faces[1].reversed);
    EXPECT_TRUE(b.renderMeshes.empty());  // version 3.0 has none

    R3Bytes v31 = brepData(0x31, 1);
    R3Reader r31(v31.b, 0, v31.b.size(), false);
    const R3Brep b31 = brep(r31);
    ASSERT_EQ(b31.renderMeshes.size(), 1u);  // shorter than the faces
    EXPECT_EQ(b31.renderMeshes[0]->triangles, (std::vector<int>{0, 1, 2}));

    R3Bytes old = brepData(0x21, 0);
    R3Reader ro(old.b, 0, old.b.size(), false);
    try {
        brep(ro);
        ADD_FAILURE();
    } catch (const Rhino3DMError& e) {
        EXPECT_STREQ(e.what(), "Unsupported B-rep version 2.1.");
    }
    R3Bytes hostile;
    hostile.u8(0x30).raw(arrayChunk(1'000'000, R3Bytes{}).b);
    R3Reader rh(hostile.b, 0, hostile.b.size(), false);
    EXPECT_THROW(brep(rh), Rhino3DMError);
}

R3Bytes extrusionData(std::int32_t minor, std::int32_t profiles, const R3Bytes& profile, const char* profileClass) {
    R3Bytes body;
    body.i32(1).i32(minor).raw(r3ClassChunk(profile, profileClass).b);
    body.vec(0, 0, 0).vec(0, 0, 3).f64(0).f64(3).vec(0, 1, 0).zeros(67);
    if (minor >= 1) body.i32(profiles);
    if (minor >= 2) body.u8(0).u8(1);
    R3Bytes d;
    d.chunk(0x40008000, body);
    return d;
}

TEST(Rhino3DMSolidsTest, Extrusions) {
    for (auto [minor, start] : {std::pair{1, true}, std::pair{2, false}}) {
        R3Bytes d = extrusionData(minor, 2, solidsLine(0), kSolidsLineId);
        R3Reader r(d.b, 0, d.b.size(), false);
        const R3Extrusion e = extrusion(r);
        EXPECT_EQ(e.caps.first, start) << minor;
        EXPECT_TRUE(e.caps.second);
        EXPECT_EQ(e.profiles.size(), 1u);  // two profiles claimed, but one line stored
        EXPECT_EQ(e.to, Vec3(0, 0, 3));
        EXPECT_EQ(e.up, Vec3(0, 1, 0));
    }
    R3Bytes noProfile = extrusionData(2, 1, solidsPlane(), kSolidsPlaneId);
    R3Reader r(noProfile.b, 0, noProfile.b.size(), false);
    try {
        extrusion(r);
        ADD_FAILURE();
    } catch (const Rhino3DMError& e) {
        EXPECT_STREQ(e.what(), "Extrusion without a profile.");
    }
    R3Bytes shortChunk;
    shortChunk.shortChunk(0x80000001, 0);
    R3Reader rs(shortChunk.b, 0, shortChunk.b.size(), false);
    EXPECT_THROW(extrusion(rs), Rhino3DMError);
}

}  // namespace
}  // namespace zorva::testing

namespace zorva::testing {
namespace {

// Every cut and every flipped byte of a file with a mesh, a B-rep and an
// extrusion either reads or fails with the reader's own error.
TEST(Rhino3DMSolidsTest, DamagedFilesFailCleanly) {
    R3Bytes table;
    R3Bytes meshRecord;
    meshRecord.shortChunk(0x82000071, 0x20).raw(r3ClassChunk(solidsTriangleMesh(), kSolidsMeshId).b);
    R3Bytes brepRecord;
    brepRecord.shortChunk(0x82000071, 0x10).raw(r3ClassChunk(brepData(0x31, 1), "F06FC243-A32A-4608-9DD8-A7D2C4CE2A36").b);
    R3Bytes extrusionRecord;
    extrusionRecord.shortChunk(0x82000071, 0x40000000)
        .raw(r3ClassChunk(extrusionData(2, 1, solidsLine(0), kSolidsLineId), "36F53175-72B8-4D47-BF1F-B4E6FC24F4B9").b);
    table.chunk(0x20008070, meshRecord).chunk(0x20008070, brepRecord).chunk(0x20008070, extrusionRecord);
    table.shortChunk(0xFFFFFFFF, 0);
    R3Bytes chunks;
    chunks.chunk(0x10000013, table);
    const std::vector<std::uint8_t> file = r3File(4, chunks);
    EXPECT_EQ(Rhino3DMParser::read(file).objects.size(), 3u);
    auto survives = [](const std::vector<std::uint8_t>& bytes) {
        try {
            Rhino3DMParser::read(bytes);
        } catch (const Rhino3DMError&) {
        }
    };
    for (std::size_t n = 0; n < file.size(); ++n) {
        survives(std::vector<std::uint8_t>(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n)));
        std::vector<std::uint8_t> flipped = file;
        flipped[n] ^= 0xA5;
        survives(flipped);
    }
}

}  // namespace
}  // namespace zorva::testing
