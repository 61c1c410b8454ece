// LAS files read and written, cloud points to entities, text and PLY points,
// and the in-place sampling of large point files, on hand-built fixtures.

#include "engine/IO/ImportDispatch.h"
#include "engine/IO/LASReader.h"
#include "engine/IO/PointCloud.h"
#include "engine/IO/PointCloudStream.h"
#include "tests/IO/ArchiveTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace zorva {
namespace {

struct LasFixtureRecord {
    std::int32_t x = 0, y = 0, z = 0;
    std::uint16_t intensity = 0;
    std::uint8_t cls = 0;
    std::array<std::uint16_t, 3> rgb{};
};

struct LasFixture {
    int minor = 2;
    int format = 2;
    int recordLength = 26;
    std::size_t headerSize = 227;
    std::optional<std::uint32_t> legacyCount;  // none: the number of records
    std::uint64_t count64 = 0;
    double scale = 0.01;
    Vec3 offset;
    std::vector<LasFixtureRecord> records;

    std::string bytes() const {
        std::string out(headerSize + records.size() * std::size_t(recordLength), '\0');
        auto put = [&](std::size_t at, std::uint64_t v, int width) {
            for (int k = 0; k < width; ++k) out[at + k] = char((v >> (8 * k)) & 0xFF);
        };
        auto putD = [&](std::size_t at, double v) {
            std::uint64_t b;
            std::memcpy(&b, &v, 8);
            put(at, b, 8);
        };
        std::memcpy(out.data(), "LASF", 4);
        out[24] = 1;
        out[25] = char(minor);
        put(96, headerSize, 4);
        out[104] = char(format);
        put(105, recordLength, 2);
        put(107, legacyCount.value_or(std::uint32_t(records.size())), 4);
        for (std::size_t at : {131, 139, 147}) putD(at, scale);
        putD(155, offset.x), putD(163, offset.y), putD(171, offset.z);
        if (headerSize >= 255) put(247, count64, 8);
        const auto layout = LASReader::layout(format);
        for (std::size_t i = 0; i < records.size(); ++i) {
            const std::size_t at = headerSize + i * std::size_t(recordLength);
            const auto& r = records[i];
            put(at, std::uint32_t(r.x), 4), put(at + 4, std::uint32_t(r.y), 4), put(at + 8, std::uint32_t(r.z), 4);
            put(at + 12, r.intensity, 2);
            if (layout.cls < recordLength) out[at + std::size_t(layout.cls)] = char(r.cls);
            if (layout.rgb && *layout.rgb + 6 <= recordLength)
                for (int c = 0; c < 3; ++c) put(at + std::size_t(*layout.rgb) + 2 * std::size_t(c), r.rgb[std::size_t(c)], 2);
        }
        return out;
    }
};

LasFixture lasCounting(int n) {
    LasFixture f;
    for (int i = 0; i < n; ++i) f.records.push_back({i * 100, 0, 0, std::uint16_t(i), 2, {}});
    return f;
}

void writeFixtureFile(const std::filesystem::path& path, std::string_view data) {
    std::ofstream out(path, std::ios::binary);
    out.write(data.data(), std::streamsize(data.size()));
}

TEST(LasReaderTest, BadHeadersGiveTheirMessages) {
    std::string lasz = LasFixture{}.bytes();
    lasz[104] = char(0x83);
    std::string eleven = LasFixture{}.bytes();
    eleven[104] = 11;
    std::string zeros(227, '\0');
    std::memcpy(zeros.data(), "LASF", 4);
    struct Case {
        std::string data;
        std::string message;
    } cases[] = {
        {"LASF", "Not a LAS file (no LASF signature)."},
        {std::string(300, 'x'), "Not a LAS file (no LASF signature)."},
        {lasz, "Compressed LAZ data: decompress to LAS first (e.g. laszip -i file.laz -o file.las)."},
        {eleven, "Unsupported LAS point format 11."},
        {zeros, "Invalid LAS header."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(testing::messageOf([&] { LASReader::read(c.data, 0); }), c.message) << c.message;
    const auto h = LASReader::header(zeros);
    EXPECT_EQ(h.pointFormat, 0);
    EXPECT_EQ(h.pointCount, 0);
}

TEST(LasReaderTest, PointCountOfVersionOnePointFour) {
    LasFixture f;
    f.minor = 4;
    f.headerSize = 375;
    f.legacyCount = 0;
    f.count64 = 5000000000ull;
    EXPECT_EQ(LASReader::header(f.bytes()).pointCount, 5000000000);
    f.legacyCount = 10;
    EXPECT_EQ(LASReader::header(f.bytes()).pointCount, 10);
    f.minor = 3;
    f.legacyCount = 0;
    EXPECT_EQ(LASReader::header(f.bytes()).pointCount, 0);
}

TEST(LasReaderTest, ThinningTakesAnEvenFractionalStride) {
    const std::string data = lasCounting(10).bytes();
    auto xs = [&](std::int64_t limit) {
        std::vector<double> out;
        for (const auto& p : LASReader::read(data, limit).points) out.push_back(std::round(p.p.x));
        return out;
    };
    EXPECT_EQ(xs(4), (std::vector<double>{0, 2, 5, 7}));
    for (std::int64_t all : {0, 10, 11}) EXPECT_EQ(xs(all).size(), 10u);
    // More declared than present, and an offset past the end: only what fits.
    LasFixture declared = lasCounting(3);
    declared.legacyCount = 1000;
    EXPECT_EQ(LASReader::read(declared.bytes(), 0).points.size(), 3u);
    std::string past = lasCounting(3).bytes();
    past[96] = char(0xFF), past[97] = char(0xFF);
    EXPECT_TRUE(LASReader::read(past, 0).points.empty());
}

TEST(LasReaderTest, ClassColourAndLayoutRules) {
    LasFixture f;
    f.records = {{0, 0, 0, 7, 0xE5, {10, 20, 255}}};
    f.format = 1, f.recordLength = 28;
    EXPECT_EQ(LASReader::read(f.bytes(), 0).classes, (std::vector<std::uint8_t>{5}));
    f.format = 6, f.recordLength = 30;
    EXPECT_EQ(LASReader::read(f.bytes(), 0).classes, (std::vector<std::uint8_t>{229}));

    f.format = 2, f.recordLength = 26;
    auto r = LASReader::read(f.bytes(), 0);
    EXPECT_EQ(r.points[0].color, (std::array<std::uint8_t, 3>{10, 20, 255}));
    EXPECT_EQ(r.points[0].intensity, 7.0);
    f.records.push_back({1, 1, 1, 0, 0, {256, 0, 0}});
    r = LASReader::read(f.bytes(), 0);
    EXPECT_EQ(r.points[0].color, (std::array<std::uint8_t, 3>{0, 0, 0}));  // 255 >> 8
    EXPECT_EQ(r.points[1].color, (std::array<std::uint8_t, 3>{1, 0, 0}));

    f.recordLength = 25;  // 20 + 6 > 25: no colour, the class still read
    r = LASReader::read(f.bytes(), 0);
    EXPECT_FALSE(r.points[0].color);
    EXPECT_EQ(r.classes[0], 0xE5 & 0x1F);
}

TEST(LasReaderTest, EntitiesCarryClassOnlyWhenNothingWasThinned) {
    LasFixture f = lasCounting(10);
    f.records[3].cls = 0;
    f.legacyCount = 50;  // declared, not present
    PointCloudOptions options;
    options.scale = 1;
    auto all = LASReader::entities(f.bytes(), options, Vec3(100, 0, 0));
    ASSERT_EQ(all.entities.size(), 10u);
    EXPECT_EQ(all.total, 50);
    EXPECT_EQ(all.entities[1].props.at("class"), "2");
    EXPECT_FALSE(all.entities[3].props.contains("class"));
    EXPECT_EQ(all.entities[1].geometry.as<Vec2>()->x, -99.0);  // 1 − origin 100
    options.maxPoints = 2;  // reads 8, keeps 2
    auto thinned = LASReader::entities(f.bytes(), options, {});
    ASSERT_EQ(thinned.entities.size(), 2u);
    for (const auto& e : thinned.entities) EXPECT_FALSE(e.props.contains("class"));
}

TEST(LasWriterTest, WritesAndReadsBack) {
    const std::string empty = LASReader::write({}, 0.001);
    ASSERT_EQ(empty.size(), 227u);
    EXPECT_EQ(LASReader::header(empty).pointCount, 0);
    EXPECT_EQ(LASReader::header(empty).scale, Vec3(0.001, 0.001, 0.001));

    std::vector<CloudPoint> points = {CloudPoint(Vec3(1.2344, -5.5, 3), std::array<std::uint8_t, 3>{255, 128, 0}, 12.0),
                                      CloudPoint(Vec3(10.0006, 2, -1)),
                                      CloudPoint(Vec3(std::nan(""), 0, 0)),
                                      CloudPoint(Vec3(0, std::numeric_limits<double>::infinity(), 0))};
    const auto back = LASReader::read(LASReader::write(points, 0.001), 0);
    ASSERT_EQ(back.points.size(), 2u);  // the non-finite points have no record
    EXPECT_EQ(back.header.pointCount, 2);
    EXPECT_EQ(back.header.min, Vec3(1.2344, -5.5, -1));
    EXPECT_EQ(back.header.max, Vec3(10.0006, 2, 3));
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_NEAR(back.points[i].p.x, points[i].p.x, 0.0005);
        EXPECT_NEAR(back.points[i].p.y, points[i].p.y, 0.0005);
        EXPECT_NEAR(back.points[i].p.z, points[i].p.z, 0.0005);
        EXPECT_EQ(back.classes[i], 2);
    }
    EXPECT_EQ(back.points[0].color, (std::array<std::uint8_t, 3>{255, 128, 0}));
    EXPECT_EQ(back.points[1].color, (std::array<std::uint8_t, 3>{0, 0, 0}));
    EXPECT_EQ(back.points[0].intensity, 12.0);
    // A scale of 0 gives no integer form at all: no records, still a file.
    EXPECT_EQ(LASReader::write(points, 0).size(), 227u);
}

TEST(PointCloudTextTest, ColumnsColoursAndSkippedLines) {
    struct Case {
        std::string line;
        std::optional<CloudPoint> point;
    } cases[] = {
        {"1,2,3", CloudPoint(Vec3(1, 2, 3))},
        {"1;2;3", CloudPoint(Vec3(1, 2, 3))},
        {"  1 \t2 3", CloudPoint(Vec3(1, 2, 3))},
        {"1 2 3 50 255 0 0", CloudPoint(Vec3(1, 2, 3), std::array<std::uint8_t, 3>{255, 0, 0}, 50.0)},
        {"1 2 3 0.5 0.5 0.5", CloudPoint(Vec3(1, 2, 3), std::array<std::uint8_t, 3>{127, 127, 127})},
        {"1 2 3 1 0.5 0", CloudPoint(Vec3(1, 2, 3), std::array<std::uint8_t, 3>{255, 127, 0})},
        {"1 2 3 1 1 1", CloudPoint(Vec3(1, 2, 3), std::array<std::uint8_t, 3>{1, 1, 1})},
        {"1 2 3 300 0 0", CloudPoint(Vec3(1, 2, 3))},
        {"1 2 3 9", CloudPoint(Vec3(1, 2, 3), std::nullopt, 9.0)},
        {"1 2 3 4 5", CloudPoint(Vec3(1, 2, 3))},
        {"1, 2, abc, 3", CloudPoint(Vec3(1, 2, 3))},
        {"0x10 -2 +3", CloudPoint(Vec3(16, -2, 3))},
        {"3", std::nullopt},
        {"1 2", std::nullopt},
        {"x y z", std::nullopt},
        {"  # 1 2 3", std::nullopt},
        {"// 1 2 3", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto points = PointCloud::parseText(c.line);
        ASSERT_EQ(points.size(), c.point ? 1u : 0u) << c.line;
        if (c.point) EXPECT_EQ(points[0], *c.point) << c.line;
    }
    EXPECT_EQ(PointCloud::parseText("3\r\n1 2 3\n\n4 5 6\xE2\x80\xA8" "7 8 9").size(), 3u);
}

TEST(PointCloudTextTest, EntitiesThinAndKeepTheContract) {
    std::vector<CloudPoint> points;
    for (int i = 0; i < 10; ++i) points.emplace_back(Vec3(i, 0, 0));
    EXPECT_EQ(PointCloud::decimate(points, 0, 3).size(), 3u);
    EXPECT_EQ(PointCloud::decimate(points, 0, 3)[2].p.x, 6);
    const std::vector<CloudPoint> cells = {CloudPoint(Vec3(1, 1, 1)), CloudPoint(Vec3(9, 9, 9)), CloudPoint(Vec3(-1, 0, 0)),
                                           CloudPoint(Vec3(std::nan(""), 0, 0))};
    EXPECT_EQ(PointCloud::decimate(cells, 10, 0).size(), 2u);

    PointCloudOptions options;
    const auto entities =
        PointCloud::entities({CloudPoint(Vec3(1.2345678, 2, 3), std::array<std::uint8_t, 3>{1, 2, 3}, 0.5)}, options);
    ASSERT_EQ(entities.size(), 1u);
    EXPECT_EQ(*entities[0].geometry.as<Vec2>(), Vec2(1234.5678, 2000));
    EXPECT_EQ(entities[0].props.at("z"), "3000");
    EXPECT_EQ(entities[0].props.at("intensity"), "0.5");
    EXPECT_EQ(entities[0].layer, "POINTCLOUD");
    EXPECT_EQ(entities[0].color, ColorRef::rgb(1, 2, 3));
    EXPECT_EQ(testing::messageOf([] { PointCloud::load("# nothing\n", "xyz", {}); }), "No points found.");
}

// ---- PLY -----------------------------------------------------------------------

std::string plyBinaryFloats(const std::vector<std::string>& names, const std::vector<std::vector<float>>& rows,
                            const std::string& before = "") {
    std::string s = "ply\nformat binary_little_endian 1.0\n" + before + "element vertex " + std::to_string(rows.size()) + "\n";
    for (const auto& n : names) s += "property float " + n + "\n";
    s += "end_header\n";
    for (const auto& row : rows)
        for (float v : row) s.append(reinterpret_cast<const char*>(&v), 4);
    return s;
}

TEST(PointCloudPlyTest, FloatColoursByChannelNames) {
    const std::vector<std::vector<float>> row = {{1, 2, 3, 0.5f, 0.25f, 1.0f}};
    for (bool whole : {false, true}) {
        const std::string named = plyBinaryFloats({"x", "y", "z", "red", "green", "blue"}, row);
        const std::string letters = plyBinaryFloats({"x", "y", "z", "r", "g", "b"}, row);
        auto colourOf = [&](const std::string& data) {
            if (whole) return PointCloud::parsePLY(data).points.at(0).color;
            PointCloudStream::PointFileBytes bytes(data);
            return PointCloudStream::sampleBinaryPLY(bytes, *PointCloudStream::plyLayout(data), 0).points.at(0).color;
        };
        EXPECT_EQ(colourOf(named), (std::array<std::uint8_t, 3>{127, 63, 255}));
        EXPECT_EQ(colourOf(letters), (std::array<std::uint8_t, 3>{0, 0, 1}));
    }
}

TEST(PointCloudPlyTest, WholeReaderMessagesAndFaces) {
    const std::string ascii =
        "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
        "element face 1\nproperty list uchar int vertex_indices\nend_header\n0 0 0 1 0 0\n0 1 0\n3 0 1 2\n";
    const auto data = PointCloud::parsePLY(ascii);
    EXPECT_EQ(data.points.size(), 3u);
    EXPECT_EQ(data.faces, (std::vector<std::vector<std::int64_t>>{{0, 1, 2}}));
    std::string cut = plyBinaryFloats({"x", "y", "z"}, {{1, 2, 3}, {4, 5, 6}});
    cut.pop_back();
    std::string listed = "ply\nformat binary_little_endian 1.0\nelement face 1\nproperty list int int vertex_indices\nend_header\n";
    const std::int32_t million = 1000000;
    listed.append(reinterpret_cast<const char*>(&million), 4);
    struct Case {
        std::string data;
        std::string message;
    } cases[] = {
        {"ply", "Not a PLY file."},
        {"solid cube and more", "Not a PLY file."},
        {"ply\nformat ascii 1.0\n", "PLY header has no end_header."},
        {cut, "PLY data is truncated."},
        {listed, "Bad PLY list."},
        {"ply\nformat ascii 1.0\nelement face 1\nproperty list uchar int vertex_indices\nend_header\n-1\n", "Bad PLY list."},
    };
    for (const auto& c : cases) EXPECT_EQ(testing::messageOf([&] { PointCloud::parsePLY(c.data); }), c.message) << c.message;
    // A huge count the body cannot back ends with the data.
    EXPECT_EQ(PointCloud::parsePLY("ply\nformat ascii 1.0\nelement vertex 999999999999\nproperty float x\nend_header\n1 2\n")
                  .points.size(),
              2u);
}

TEST(PointCloudPlyTest, LayoutsThatCannotBeSampled) {
    struct Case {
        std::string header;
        bool laidOut;
    } cases[] = {
        {"ply\nformat binary_little_endian 1.0\nelement vertex 2\nproperty float x\nend_header\n", true},
        {"ply\nformat binary_little_endian 1.0\nelement camera 1\nproperty float k\nelement vertex 2\nproperty float x\nend_header\n", false},
        {"ply\nformat binary_little_endian 1.0\nelement vertex 2\nproperty list uchar int x\nend_header\n", false},
        {"ply\nformat binary_little_endian 1.0\nelement vertex 0\nproperty float x\nend_header\n", false},
        {"ply\nformat ascii 1.0\nelement vertex 2\nproperty float x\nend_header", false},  // no line feed after
        {"plx\nformat ascii 1.0\nelement vertex 2\nend_header\n", false},
    };
    for (const auto& c : cases) EXPECT_EQ(PointCloudStream::plyLayout(c.header).has_value(), c.laidOut) << c.header;
    EXPECT_EQ(PointCloudStream::plySize("uchar"), 1);
    EXPECT_EQ(PointCloudStream::plySize("float64"), 8);
    EXPECT_EQ(PointCloudStream::plySize("whatever"), 4);
}

// ---- sampling ------------------------------------------------------------------

TEST(PointCloudStreamTest, ThresholdDecidesSampling) {
    testing::ScratchDir dir;
    const auto path = dir / "scan.las";
    const std::string data = lasCounting(100).bytes();
    writeFixtureFile(path, data);
    PointCloudOptions options;
    options.scale = 1;
    const auto size = std::int64_t(data.size());
    const auto whole = PointCloudStream::load(path, options, {}, size);
    const auto sampled = PointCloudStream::load(path, options, {}, size - 1);
    EXPECT_FALSE(whole.sampled);
    EXPECT_TRUE(sampled.sampled);
    EXPECT_EQ(whole.entities, sampled.entities);
    EXPECT_EQ(sampled.total, 100);
    EXPECT_EQ(sampled.entities[5].props.at("class"), "2");

    // maxPoints 1,000 with a voxel asks the sampler for 4,000: the entity
    // step then thins, so no entity keeps its class; without a voxel the
    // sampler gives 1,000 and every entity keeps it.
    const auto big = dir / "big.las";
    writeFixtureFile(big, lasCounting(4000).bytes());
    options.maxPoints = 1000;
    options.voxel = 0.05;
    const auto voxel = PointCloudStream::load(big, options, {}, 0);
    ASSERT_EQ(voxel.entities.size(), 1000u);
    EXPECT_FALSE(voxel.entities[0].props.contains("class"));
    options.voxel = 0;
    const auto plain = PointCloudStream::load(big, options, Vec3(10, 0, 0), 0);
    ASSERT_EQ(plain.entities.size(), 1000u);
    EXPECT_EQ(plain.entities[1].props.at("class"), "2");
    EXPECT_EQ(plain.entities[1].geometry.as<Vec2>()->x, 4 - 10);  // record 4

    const auto empty = dir / "empty.xyz";
    writeFixtureFile(empty, "x y z\n");
    EXPECT_EQ(testing::messageOf([&] { PointCloudStream::load(empty, options, {}, 0); }), "No points found.");
    EXPECT_EQ(testing::messageOf([&] { PointCloudStream::load(dir / "missing.las", options, {}, 0); }).empty(), false);
}

// A file of several read blocks, sampled densely and sparsely, gives the
// samples of the same bytes held in memory.
TEST(PointCloudStreamTest, BlockReadsGiveTheSamplesOfMemory) {
    testing::ScratchDir dir;
    const auto path = dir / "blocks.las";
    const std::string data = lasCounting(40000).bytes();
    writeFixtureFile(path, data);
    for (const std::int64_t maxPoints : {2, 7, 3000, 39999}) {
        PointCloudStream::PointFileBytes file = PointCloudStream::PointFileBytes::open(path);
        PointCloudStream::PointFileBytes memory(data);
        const auto fromFile = PointCloudStream::sampleLAS(file, maxPoints).second;
        const auto fromMemory = PointCloudStream::sampleLAS(memory, maxPoints).second;
        EXPECT_EQ(fromFile.points.size(), std::size_t(maxPoints));
        EXPECT_EQ(fromFile.points, fromMemory.points) << maxPoints;
        EXPECT_EQ(fromFile.classes, fromMemory.classes) << maxPoints;
    }
}

TEST(PointCloudStreamTest, TextSampleEstimatesTheTotal) {
    std::string text;
    text.reserve(30000000);
    const std::string line = "1234.500 2345.250 3456.125 77\n";  // 30 bytes
    ASSERT_EQ(line.size(), 30u);
    for (int i = 0; i < 1000000; ++i) text += line;
    PointCloudStream::PointFileBytes bytes(text);
    const auto s = PointCloudStream::sampleText(bytes, 1000, 0);
    EXPECT_EQ(s.points.size(), 1000u);
    EXPECT_EQ(s.total, 1000000);
    EXPECT_TRUE(s.estimated);
    const auto none = PointCloudStream::sampleText(bytes, 10, std::int64_t(text.size()));
    EXPECT_TRUE(none.points.empty());
    EXPECT_EQ(none.total, 0);
}

TEST(PointCloudStreamTest, PlyFilesSampledOrReadWhole) {
    testing::ScratchDir dir;
    PointCloudOptions options;
    options.scale = 1;
    const std::string faces =
        "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
        "element face 1\nproperty list uchar int vertex_indices\nend_header\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n";
    const std::string vertexSecond =
        plyBinaryFloats({"x", "y", "z"}, {{1, 2, 3}}, "element camera 1\nproperty float k\n");
    const std::string verticesOnly =
        "ply\nformat ascii 1.0\nelement vertex 4\nproperty float x\nproperty float y\nproperty float z\nend_header\n"
        "0 0 0\n1 0 0\n0 1 0\n1 1 1\n";
    writeFixtureFile(dir / "faces.ply", faces);
    writeFixtureFile(dir / "second.ply", vertexSecond);
    writeFixtureFile(dir / "vertices.ply", verticesOnly);
    EXPECT_FALSE(PointCloudStream::sample(dir / "faces.ply", 10));
    EXPECT_FALSE(PointCloudStream::sample(dir / "second.ply", 10));
    const auto whole = PointCloudStream::load(dir / "faces.ply", options, {}, 0);
    EXPECT_FALSE(whole.sampled);
    EXPECT_EQ(whole.entities.size(), 3u);
    const auto sampled = PointCloudStream::load(dir / "vertices.ply", options, {}, 0);
    EXPECT_TRUE(sampled.sampled);
    EXPECT_EQ(sampled.total, 4);
    EXPECT_EQ(sampled.entities.size(), 4u);
}

TEST(PointCloudStreamTest, LasImportRow) {
    testing::ScratchDir dir;
    writeFixtureFile(dir / "site.las", lasCounting(5).bytes());
    ZorvaDocument reference;
    PointCloudStream::registerImport();
    const auto result = FileImport::load(dir / "site.las", std::nullopt, reference);
    EXPECT_EQ(result.summary, "5 of 5 LAS points");
    EXPECT_EQ(result.document.entities.size(), 5u);
}

TEST(PointCloudStreamTest, DamagedLasFilesNeverCrash) {
    const std::string good = lasCounting(20).bytes();
    std::mt19937 rng(7);
    for (int round = 0; round < 300; ++round) {
        std::string bad = good.substr(0, rng() % (good.size() + 1));
        for (int flips = 0; flips < 4 && !bad.empty(); ++flips) bad[rng() % bad.size()] ^= char(1 << (rng() % 8));
        try {
            const auto r = LASReader::read(bad, std::int64_t(rng() % 8));
            PointCloudStream::PointFileBytes bytes(bad);
            EXPECT_EQ(PointCloudStream::sampleLAS(bytes, 0).second.points.size(), LASReader::read(bad, 0).points.size());
            EXPECT_LE(r.points.size(), 20u);
        } catch (const PointCloud::CloudError&) {
        }
        PointCloudStream::PointFileBytes text(bad);
        PointCloudStream::sampleText(text, 5, 0);
        PointCloudStream::plyLayout(bad);
    }
}

}  // namespace
}  // namespace zorva
