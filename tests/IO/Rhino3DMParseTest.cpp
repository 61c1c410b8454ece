// The 3DM model parser: header and version, tables and their records,
// object attributes, block definitions of both layouts, compressed buffers
// and object records with meshes, points and block placements.

#include "engine/IO/Rhino3DMParse.h"
#include "tests/IO/Rhino3DMTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace zorva::testing {
namespace {

using namespace Rhino3DMParser;

constexpr const char* kMeshClassId = "4ED7D4E4-E947-11D3-BFE5-0010830122F0";
constexpr const char* kInstanceClassId = "F9CFB638-B9D4-4340-87E3-C56E7865D96A";
constexpr const char* kAnyClassId = "11111111-2222-3333-4444-555555555555";

std::string parseFailure(const std::vector<std::uint8_t>& bytes) {
    try {
        read(bytes);
    } catch (const Rhino3DMError& e) {
        return e.what();
    }
    return "no failure";
}

std::vector<std::uint8_t> withHeader(std::string_view head) {
    std::vector<std::uint8_t> out(head.begin(), head.end());
    return out;
}

// A table of one record kind: each record body is a class chunk around `data`.
R3Bytes tableOf(std::uint32_t recordTC, const std::vector<R3Bytes>& records) {
    R3Bytes t = records.empty() ? R3Bytes{} : records[0].sub();
    for (const R3Bytes& data : records) t.chunk(recordTC, r3ClassChunk(data, kAnyClassId));
    t.shortChunk(0xFFFFFFFF, 0);
    return t;
}

R3Bytes unitsTable(const R3Bytes& units) {
    R3Bytes t = units.sub();
    t.chunk(0x20008031, units).shortChunk(0xFFFFFFFF, 0);
    return t;
}

TEST(Rhino3DMParseTest, HeaderAndVersion) {
    const std::string sig = "3D Geometry File Format ";
    EXPECT_EQ(parseFailure(withHeader((sig + "       4").substr(0, 31))), "Not a Rhino 3DM file.");
    EXPECT_EQ(parseFailure(withHeader("3D Geometry File Format!       4")), "Not a Rhino 3DM file.");
    for (std::string field : {"   abc  ", "        ", "  4 4   ", "4\n      "})
        EXPECT_EQ(parseFailure(withHeader(sig + field)), "Not a Rhino 3DM file.") << field;
    for (auto [field, v] : {std::pair{"   4    ", 4}, std::pair{"+4      ", 4}, std::pair{"0050    ", 50},
                            std::pair{"\t 80\t   ", 80}})
        EXPECT_EQ(read(withHeader(sig + field)).version, v) << field;
    for (auto [field, v] : {std::pair{"       1", "1"}, std::pair{"       0", "0"}, std::pair{"      -3", "-3"}})
        EXPECT_EQ(parseFailure(withHeader(sig + field)),
                  std::string("Rhino 1.x (3DM version ") + v + ") files are not supported; save as a newer version.");
}

TEST(Rhino3DMParseTest, FramingEndsAndStrayBytes) {
    // Version 5 reads 4-byte values; 50 reads 8-byte ones.
    for (int version : {5, 50}) {
        R3Bytes b;
        b.big = version >= 50;
        R3Bytes units = b.sub();
        units.i32(4);
        b.chunk(0x10000015, unitsTable(units));
        b.zeros(b.big ? 11 : 7);  // fewer stray bytes than a header
        const R3Model m = read(r3File(version, b));
        EXPECT_EQ(m.unitSystem, 4) << version;
        EXPECT_EQ(m.unitMM, 1000) << version;
    }
    // The end-of-file chunk stops the walk even when tables follow.
    R3Bytes b;
    R3Bytes units;
    units.i32(8);
    R3Bytes eof;
    eof.u32(0);
    b.chunk(0x7FFF, eof).chunk(0x10000015, unitsTable(units));
    EXPECT_EQ(read(r3File(4, b)).unitSystem, 2);
    // A table whose length runs past the file ends the read.
    R3Bytes bad;
    bad.u32(0x10000013).u32(100).zeros(8);
    EXPECT_EQ(parseFailure(r3File(4, bad)), "Bad chunk length 100 in 3DM data (typecode 10000013).");
}

TEST(Rhino3DMParseTest, UnitsTheLastSettingsTableDecides) {
    struct Case {
        std::vector<double> words;  // i32 values, then doubles after the marker -1e300
        int system;
        double mm;
    };
    auto unitsOf = [](std::int32_t v, std::int32_t code, double perMeter) {
        R3Bytes u;
        u.i32(v);
        if (v >= 100) {
            u.i32(code).f64(0).f64(0).f64(0);
            if (v != 100) u.zeros(8);
            if (v >= 102) u.f64(perMeter);
        }
        return u;
    };
    const std::vector<std::pair<R3Bytes, std::pair<int, double>>> cases{
        {unitsOf(4, 0, 0), {4, 1000}},          {unitsOf(101, 8, 0), {8, 25.4}},
        {unitsOf(102, 11, 0.5), {11, 2000}},    {unitsOf(102, 11, 0), {11, 1}},
        {unitsOf(100, 99, 0), {99, 1}},         {unitsOf(100, 9, 0), {9, 304.8}},
    };
    for (const auto& [units, expected] : cases) {
        R3Bytes b;
        R3Bytes first;
        first.i32(3);
        b.chunk(0x10000015, unitsTable(first)).chunk(0x10000015, unitsTable(units));
        const R3Model m = read(r3File(4, b));
        EXPECT_EQ(m.unitSystem, expected.first);
        EXPECT_DOUBLE_EQ(m.unitMM, expected.second) << expected.first;
    }
    R3Bytes cut;
    cut.i32(102).i32(11);
    R3Bytes b;
    b.chunk(0x10000015, unitsTable(cut));
    EXPECT_EQ(parseFailure(r3File(4, b)), "Truncated 3DM data.");
}

R3Bytes materialV1(std::string_view name, std::uint32_t colour, double transparency) {
    R3Bytes m;
    m.u8(0x10).u32(0).u32(colour).zeros(8).f64(0.5).f64(transparency).zeros(28);
    m.str("").str("").str("").u32(0).zeros(16).str("").str(name);
    return m;
}

TEST(Rhino3DMParseTest, MaterialsAndLayers) {
    R3Bytes v2;
    v2.u8(0x20).u8(0).zeros(16).u32(0).str("Glass").zeros(16).u32(0).u32(0x00332211).zeros(32).f64(0.25).f64(-0.2);
    R3Bytes v3;
    v3.u8(0x30).zeros(200);
    R3Bytes b;
    b.chunk(0x10000010, tableOf(0x20008040, {materialV1("Brick", 0x00ABCDEF, 1.5), v3, v2,
                                             materialV1("Odd", 0, std::nan(""))}));
    // Layers: minor 0 mode 1, minor 0 mode 2, minor 4 mode 0 locked, minor 6 with ids.
    auto layerOf = [](int minor, std::int32_t mode, std::string_view name) {
        R3Bytes l;
        l.u8(std::uint8_t(0x10 | minor)).i32(mode).i32(7).zeros(12).u32(0x000000FF).zeros(20).str(name);
        if (minor >= 1) l.u8(1);
        if (minor >= 2) l.zeros(4);
        if (minor >= 3) l.zeros(12);
        if (minor >= 4) l.u8(1);
        if (minor >= 5) l.uuid(r3TestUUID(1));
        if (minor >= 6) l.uuid(r3TestUUID(2));
        return l;
    };
    R3Bytes cutLayer;
    cutLayer.u8(0x10).i32(0);
    b.chunk(0x10000011, tableOf(0x20008050, {layerOf(0, 1, "Hidden"), layerOf(0, 2, "Locked"), cutLayer,
                                             layerOf(4, 0, "Four"), layerOf(6, 0, "Six")}));
    const R3Model m = read(r3File(4, b));

    ASSERT_EQ(m.materials.size(), 3u);
    EXPECT_EQ(m.materials[0].name, "Brick");
    EXPECT_EQ(m.materials[0].diffuse, (R3Color{0xEF, 0xCD, 0xAB}));
    EXPECT_EQ(m.materials[0].transparency, 1);
    EXPECT_EQ(m.materials[0].shine, 0.5);
    EXPECT_EQ(m.materials[1].name, "Glass");
    EXPECT_EQ(m.materials[1].diffuse, (R3Color{0x11, 0x22, 0x33}));
    EXPECT_EQ(m.materials[1].transparency, 0);
    EXPECT_EQ(m.materials[2].transparency, 1);

    ASSERT_EQ(m.layers.size(), 4u);
    EXPECT_FALSE(m.layers[0].visible);
    EXPECT_FALSE(m.layers[0].locked);
    EXPECT_TRUE(m.layers[1].visible);
    EXPECT_TRUE(m.layers[1].locked);
    EXPECT_EQ(m.layers[1].index, 7);
    EXPECT_EQ(m.layers[1].color, (R3Color{0xFF, 0, 0}));
    EXPECT_TRUE(m.layers[2].locked);
    EXPECT_EQ(m.layers[2].name, "Four");
    EXPECT_EQ(m.layers[2].id, "");
    EXPECT_EQ(m.layers[2].parent, "");
    EXPECT_EQ(m.layers[3].id, r3TestUUID(1));
    EXPECT_EQ(m.layers[3].parent, r3TestUUID(2));
}

TEST(Rhino3DMParseTest, AttributeLayouts) {
    R3Bytes fixed;
    fixed.u8(0x12).uuid(r3TestUUID(5)).i32(3).i32(2).u32(0x00030201).zeros(24).u8(0).u8(1).u8(0).u8(2);
    fixed.str("Door").str("").i32(0).u8(0);
    R3Reader r(fixed.b, 0, fixed.b.size(), false);
    const R3Attributes a = attributes(r);
    EXPECT_EQ(a.uuid, r3TestUUID(5));
    EXPECT_EQ(a.layer, 3);
    EXPECT_EQ(a.material, 2);
    EXPECT_EQ(a.color, (R3Color{1, 2, 3}));
    EXPECT_EQ(a.materialSource, 2);
    EXPECT_EQ(a.name, "Door");
    EXPECT_FALSE(a.visible);

    auto items = [](bool colourItem, int source) {
        R3Bytes b;
        b.u8(0x20).uuid(r3TestUUID(6)).i32(1);
        b.u8(1).str("Named").u8(4).i32(5).u8(5).chunk(0x7777, R3Bytes{}).u8(8).zeros(8).u8(18).i32(1).i32(9);
        if (colourItem) b.u8(6).u32(0x00102030);
        b.u8(13).u8(std::uint8_t(source)).u8(12).u8(1).u8(0).u8(11).u8(1);  // item 0 ends: 11 is never read
        return b;
    };
    for (auto [colourItem, source, hasColour] :
         {std::tuple{true, 1, true}, std::tuple{false, 1, false}, std::tuple{true, 0, false}}) {
        R3Bytes b = items(colourItem, source);
        R3Reader ri(b.b, 0, b.b.size(), false);
        const R3Attributes ai = attributes(ri);
        EXPECT_EQ(ai.color.has_value(), hasColour);
        EXPECT_EQ(ai.name, "Named");
        EXPECT_EQ(ai.material, 5);
        EXPECT_EQ(ai.mode, 1);
        EXPECT_FALSE(ai.visible);  // mode 1 hides
    }
}

R3Bytes objectRecord(const R3Bytes& geometryData, std::string_view classId, int type, const R3Bytes* attrs,
                     bool typeFirst = true) {
    R3Bytes rec;
    if (typeFirst) rec.shortChunk(0x82000071, type);
    rec.raw(r3ClassChunk(geometryData, classId).b);
    if (!typeFirst) rec.shortChunk(0x82000071, type);
    if (attrs) rec.chunk(0x02008072, *attrs);
    rec.shortChunk(0x8200007F, 0);
    return rec;
}

R3Bytes attributesFor(int id, int layer) {
    R3Bytes a;
    a.u8(0x20).uuid(r3TestUUID(id)).i32(layer).u8(0);
    return a;
}

R3Bytes objectTable(const std::vector<R3Bytes>& records) {
    R3Bytes t;
    for (const R3Bytes& r : records) t.chunk(0x20008070, r);
    t.shortChunk(0xFFFFFFFF, 0);
    return t;
}

TEST(Rhino3DMParseTest, BlockDefinitionsOfBothLayouts) {
    // Objects 1 to 8 exist; the newer definitions find their members by search.
    std::vector<R3Bytes> objects;
    for (int i = 1; i <= 8; ++i) {
        R3Bytes pt;
        pt.u8(0x10).vec(i, 0, 0);
        R3Bytes attrs = attributesFor(i, 0);
        objects.push_back(objectRecord(pt, kAnyClassId, 1, &attrs));
    }
    auto legacy = [](std::int32_t count, int members, std::string_view name) {
        R3Bytes d;
        d.u8(0x10).uuid(r3TestUUID(100)).i32(count);
        for (int i = 1; i <= members; ++i) d.uuid(r3TestUUID(i));
        d.str(name);
        return d;
    };
    auto modern = [](const std::vector<std::vector<int>>& runs, std::string_view name) {
        R3Bytes identity;
        identity.zeros(8).u8(7).u8(1).uuid(r3TestUUID(200)).u32(99).str(name);
        R3Bytes outerBody;
        outerBody.zeros(8).chunk(0x40008002, identity);
        R3Bytes d;
        d.chunk(0x40008000, outerBody);
        for (const auto& run : runs) {
            d.zeros(3).i32(std::int32_t(run.size()));
            for (int id : run) d.uuid(r3TestUUID(id));
        }
        return d;
    };
    R3Bytes b;
    b.chunk(0x10000021,
            tableOf(0x20008076, {legacy(2, 2, "Old"), legacy(-1, 0, "Negative"), legacy(5, 2, "Short"),
                                 modern({{1, 2, 3}, {4, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 6, 99}}, "Door"),
                                 modern({{8, 7, 6, 5, 4}, {1, 2, 3, 4, 5}}, "Twins")}));
    b.chunk(0x10000013, objectTable(objects));
    const R3Model m4 = read(r3File(4, b));
    ASSERT_EQ(m4.objects.size(), 8u);
    ASSERT_EQ(m4.idefs.size(), 3u);
    EXPECT_EQ(m4.idefs[0].name, "Old");
    EXPECT_EQ(m4.idefs[0].id, r3TestUUID(100));
    EXPECT_EQ(m4.idefs[0].members, (std::vector<std::string>{r3TestUUID(1), r3TestUUID(2)}));
    EXPECT_EQ(m4.idefs[1].name, "Door");
    EXPECT_EQ(m4.idefs[1].id, r3TestUUID(200));
    std::vector<std::string> five;
    for (int i = 4; i <= 8; ++i) five.push_back(r3TestUUID(i));
    EXPECT_EQ(m4.idefs[1].members, five);
    EXPECT_EQ(m4.idefs[2].name, "Twins");
    EXPECT_EQ(m4.idefs[2].members.front(), r3TestUUID(8));  // the first of two equal runs
}

TEST(Rhino3DMParseTest, ComponentIdentity) {
    R3Bytes noOne;
    noOne.u8(1).zeros(7).zeros(20).str("Name");
    R3Reader r(noOne.b, 0, noOne.b.size(), false);
    auto [id, name] = componentIDName(r);
    EXPECT_EQ(id, "");  // a byte 1 inside the first 8 bytes does not count
    EXPECT_EQ(name, "Name");
    R3Bytes trailing = noOne;
    trailing.u8(0);
    R3Reader r2(trailing.b, 0, trailing.b.size(), false);
    EXPECT_EQ(componentIDName(r2).second, "");
}

TEST(Rhino3DMParseTest, CompressedBuffers) {
    auto over = [](const R3Bytes& b) { return R3Reader(b.b, 0, b.b.size(), false); };
    R3Bytes empty;
    empty.u32(0).u32(77);
    R3Reader r = over(empty);
    EXPECT_TRUE(buffer(r).empty());
    EXPECT_EQ(r.p, 4u);

    R3Bytes stored;
    stored.u32(3).u32(0).u8(0).u8(1).u8(2).u8(3);
    R3Reader r2 = over(stored);
    EXPECT_EQ(buffer(r2), (std::vector<std::uint8_t>{1, 2, 3}));
    R3Bytes storedShort;
    storedShort.u32(4).u32(0).u8(0).u8(1).u8(2).u8(3);
    R3Reader r3 = over(storedShort);
    EXPECT_THROW(
        try { buffer(r3); } catch (const Rhino3DMError& e) {
            EXPECT_STREQ(e.what(), "Truncated 3DM data.");
            throw;
        },
        Rhino3DMError);

    const std::vector<std::uint8_t> data(40, 7);
    R3Bytes streamBody;
    streamBody.raw(*R3Zlib::deflate(data));
    for (auto [declared, ok] : {std::pair{40u, true}, std::pair{41u, false}, std::pair{39u, false}}) {
        R3Bytes z;
        z.u32(declared).u32(0).u8(1).chunk(0x40008000, streamBody);
        R3Reader rz = over(z);
        if (ok) {
            EXPECT_EQ(buffer(rz), data);
        } else {
            try {
                buffer(rz);
                ADD_FAILURE() << declared;
            } catch (const Rhino3DMError& e) {
                EXPECT_STREQ(e.what(), "Mesh vertices missing.");
            }
        }
    }
    // The file's budget bounds what all its buffers inflate to together.
    std::uint64_t budget = 60;
    R3Bytes twice;
    twice.u32(40).u32(0).u8(1).chunk(0x40008000, streamBody).u32(40).u32(0).u8(1).chunk(0x40008000, streamBody);
    R3Reader rb = over(twice);
    rb.inflateBudget = &budget;
    EXPECT_EQ(buffer(rb).size(), 40u);
    EXPECT_EQ(budget, 20u);
    EXPECT_THROW(buffer(rb), Rhino3DMError);
}

TEST(Rhino3DMParseTest, TypeNames) {
    EXPECT_EQ(typeName(0x80000000LL), "SubD");
    EXPECT_EQ(typeName(-2147483648LL), "SubD");
    EXPECT_EQ(typeName(8), "object type 8");
    EXPECT_EQ(typeName(0x80000), "light");
    EXPECT_EQ(unitMM(20, 0), 0.35277777777777775);
    EXPECT_EQ(unitMM(0, 5), 1);
}

R3Bytes meshData(int version, std::int32_t v, const std::vector<std::array<std::int32_t, 4>>& faces, int indexSize,
                 int storedVertexBytes, bool compress = false) {
    R3Bytes m;
    m.u8(std::uint8_t(version)).i32(v).i32(std::int32_t(faces.size())).zeros(144).u32(0);
    m.u8(1).chunk(0x1234, R3Bytes{}).u8(0).u8(0).u8(0).u8(0);
    m.i32(indexSize);
    for (const auto& f : faces)
        for (std::int32_t i : f) {
            if (indexSize == 1) m.u8(std::uint8_t(i));
            else if (indexSize == 2) m.u8(std::uint8_t(i)).u8(std::uint8_t(i >> 8));
            else m.i32(i);
        }
    R3Bytes verts;
    for (int i = 0; i < v; ++i) verts.f32(float(i)).f32(0.5f).f32(-1.0f);
    verts.b.resize(std::size_t(storedVertexBytes));
    if (compress) {
        R3Bytes z;
        z.raw(*R3Zlib::deflate(verts.b));
        m.u32(std::uint32_t(verts.b.size())).u32(0).u8(1).chunk(0x40008000, z);
    } else {
        m.u32(std::uint32_t(verts.b.size())).u32(0).u8(0).raw(verts.b);
    }
    return m;
}

TEST(Rhino3DMParseTest, MeshRecords) {
    const std::vector<std::array<std::int32_t, 4>> faces{{0, 1, 2, 2}, {0, 1, 2, 3}, {0, 1, 4, 3}, {0, 0, 1, 2}};
    for (int indexSize : {1, 2, 4}) {
        R3Bytes d = meshData(0x30, 4, faces, indexSize, 48, indexSize == 4);
        R3Reader r(d.b, 0, d.b.size(), false);
        const R3Mesh m = mesh(r);
        ASSERT_EQ(m.vertices.size(), 4u);
        EXPECT_EQ(m.vertices[3], Vec3(3, 0.5, -1));
        // (a,b,c,c): one; (a,b,c,d): (a,b,c),(a,c,d); index 4 dropped; (0,0,1,2): only (a,c,d).
        EXPECT_EQ(m.triangles, (std::vector<int>{0, 1, 2, 0, 1, 2, 0, 2, 3, 0, 1, 2})) << indexSize;
    }
    struct Bad {
        R3Bytes data;
        const char* message;
    };
    const std::vector<Bad> bad{
        {meshData(0x20, 4, faces, 4, 48), "Unsupported mesh version 2."},
        {meshData(0x30, 4, faces, 4, 47), "Mesh vertices missing."},
        {meshData(0x30, 4, faces, 3, 48), "Bad mesh faces."},
        {meshData(0x30, -1, {}, 4, 0), "Bad mesh."},
    };
    for (const Bad& b : bad) {
        R3Reader r(b.data.b, 0, b.data.b.size(), false);
        try {
            mesh(r);
            ADD_FAILURE() << b.message;
        } catch (const Rhino3DMError& e) {
            EXPECT_STREQ(e.what(), b.message);
        }
    }
    // More faces claimed than bytes left fails before reserving them.
    R3Bytes hostile;
    hostile.u8(0x30).i32(3).i32(0x7FFFFFFF).zeros(148).zeros(5).i32(4);
    R3Reader r(hostile.b, 0, hostile.b.size(), false);
    EXPECT_THROW(mesh(r), Rhino3DMError);

    R3Mesh moved;
    moved.vertices = {{1, 2, 3}};
    R3Xform x;
    x.m[7] = 5;
    moved.transform(x);
    EXPECT_EQ(moved.vertices[0], Vec3(1, 7, 3));
}

TEST(Rhino3DMParseTest, ObjectRecords) {
    R3Bytes attrs = attributesFor(9, 4);
    R3Bytes points;
    points.u8(0x10).i32(2).vec(1, 2, 3).vec(4, 5, 6);
    R3Bytes point;
    point.u8(0x10).vec(7, 8, 9);
    R3Bytes instance;
    instance.u8(0x10).uuid(r3TestUUID(300));
    for (int i = 0; i < 16; ++i) instance.f64(i == 0 || i == 5 || i == 10 || i == 15 ? 1 : (i == 3 ? 25 : 0));
    R3Bytes damaged = meshData(0x30, 4, {}, 4, 10);
    R3Bytes badCloud;
    badCloud.u8(0x10).i32(5).vec(0, 0, 0);
    R3Bytes noClass;
    noClass.shortChunk(0x82000071, 1).chunk(0x02008072, attrs).shortChunk(0x8200007F, 0);

    R3Bytes b;
    b.chunk(0x10000013, objectTable({objectRecord(points, kAnyClassId, 2, &attrs), objectRecord(point, kAnyClassId, 1, nullptr),
                                     objectRecord(instance, kInstanceClassId, 0x1000, nullptr),
                                     objectRecord(damaged, kMeshClassId, 0x20, &attrs), noClass,
                                     objectRecord(point, kAnyClassId, 1, &attrs, false),
                                     objectRecord(badCloud, kAnyClassId, 2, nullptr),
                                     objectRecord(point, kAnyClassId, 0x200, nullptr)}));
    const R3Model m = read(r3File(4, b));
    ASSERT_EQ(m.objects.size(), 7u);
    const auto& cloud = std::get<R3Geometry::PointCloud>(m.objects[0].geometry.value);
    EXPECT_EQ(cloud.points, (std::vector<Vec3>{{1, 2, 3}, {4, 5, 6}}));
    EXPECT_EQ(m.objects[0].attributes.layer, 4);
    EXPECT_EQ(m.objects[0].type, 2);
    EXPECT_EQ(std::get<Vec3>(m.objects[1].geometry.value), Vec3(7, 8, 9));
    EXPECT_EQ(m.objects[1].attributes.material, -1);
    const auto& ref = std::get<R3InstanceRef>(m.objects[2].geometry.value);
    EXPECT_EQ(ref.definition, r3TestUUID(300));
    EXPECT_EQ(ref.xform.apply({1, 1, 1}), Vec3(26, 1, 1));
    // Damaged geometry keeps the record's attributes.
    EXPECT_EQ(std::get<R3Geometry::Unsupported>(m.objects[3].geometry.value).description,
              std::string("damaged ") + kMeshClassId);
    EXPECT_EQ(m.objects[3].attributes.uuid, r3TestUUID(9));
    EXPECT_EQ(m.objects[3].attributes.layer, 4);
    // Class before type: dispatched with type 0.
    EXPECT_EQ(std::get<R3Geometry::Unsupported>(m.objects[4].geometry.value).description, "object type 0");
    EXPECT_EQ(m.objects[4].type, 1);
    EXPECT_EQ(std::get<R3Geometry::Unsupported>(m.objects[5].geometry.value).description,
              std::string("damaged ") + kAnyClassId);
    EXPECT_EQ(std::get<R3Geometry::Unsupported>(m.objects[6].geometry.value).description, "annotation");
}

}  // namespace
}  // namespace zorva::testing
