// E57 scans: pages and checksums, the XML tree, bit-packed fields, poses and
// limits on hand-built files, and the writer's layout and round trip.

#include "engine/IO/E57.h"
#include "engine/Model/Document.h"
#include "tests/IO/ArchiveTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <random>

namespace zorva {
namespace {

void putLE(std::string& s, std::size_t at, std::uint64_t v, int width) {
    for (int k = 0; k < width; ++k) s[at + std::size_t(k)] = char((v >> (8 * k)) & 0xFF);
}

// One scan in a file: `scan` is the inside of the scan element, where
// "@POINTS@" stands for the points element's attributes (type, offset and
// count); `streams` are the byte streams of one data packet.
std::string e57File(const std::string& scan, const std::vector<std::string>& streams, std::int64_t records,
                    const std::string& extraScans = "") {
    std::string logical(48, '\0');
    const std::size_t s = logical.size();
    logical.append(32, '\0');
    logical[s] = 1;
    const std::size_t q = logical.size();
    logical.append({char(1), char(0), char(0), char(0)});
    std::string lengths;
    logical.append(2, '\0');
    putLE(logical, q + 4, streams.size(), 2);
    for (const auto& b : streams) {
        logical.append(2, '\0');
        putLE(logical, logical.size() - 2, b.size(), 2);
    }
    for (const auto& b : streams) logical += b;
    while ((logical.size() - q) % 4) logical.push_back('\0');
    putLE(logical, q + 2, logical.size() - q - 1, 2);
    putLE(logical, s + 8, logical.size() - s, 8);
    putLE(logical, s + 16, std::uint64_t(E57::physicalOffset(std::int64_t(q))), 8);
    while (logical.size() % 8) logical.push_back('\0');
    std::string inner = scan;
    const std::string attrs = "type=\"CompressedVector\" fileOffset=\"48\" recordCount=\"" + std::to_string(records) + "\"";
    inner.replace(inner.find("@POINTS@"), 8, attrs);
    const std::string xml = "<?xml version=\"1.0\"?><e57Root type=\"Structure\"><data3D type=\"Vector\"><vectorChild>" +
                            inner + "</vectorChild>" + extraScans + "</data3D></e57Root>";
    const std::size_t x = logical.size();
    logical += xml;
    std::memcpy(logical.data(), "ASTM-E57", 8);
    logical[8] = 1;
    putLE(logical, 24, std::uint64_t(E57::physicalOffset(std::int64_t(x))), 8);
    putLE(logical, 32, xml.size(), 8);
    putLE(logical, 40, 1024, 8);
    return E57::paged(logical);
}

std::string doubles(std::initializer_list<double> values) {
    std::string out;
    for (double v : values) out.append(reinterpret_cast<const char*>(&v), 8);
    return out;
}

const std::string kXYZ = "<prototype><cartesianX type=\"Float\"/><cartesianY type=\"Float\"/><cartesianZ type=\"Float\"/>";

TEST(E57ReaderTest, HeaderMessagesAndPages) {
    std::string valid = e57File("<points @POINTS@>" + kXYZ + "</prototype></points>", {doubles({1}), doubles({2}), doubles({3})}, 1);
    std::string version = valid, page = valid, sig = valid;
    version[8] = 2;
    putLE(page, 40, 2048, 8);
    sig[7] = '8';
    struct Case {
        std::string data;
        std::string message;
    } cases[] = {
        {std::string(47, 'A'), "E57: not an E57 file"},
        {sig, "E57: not an E57 file"},
        {version, "E57: unsupported version 2"},
        {page, "E57: unsupported page size 2048"},
    };
    for (const auto& c : cases) EXPECT_EQ(testing::messageOf([&] { E57::read(c.data, 0); }), c.message);
    std::string outside = valid;
    putLE(outside, 32, 1u << 30, 8);
    EXPECT_EQ(testing::messageOf([&] { E57::read(outside, 0); }), "E57: XML section outside the file");

    EXPECT_EQ(E57::logicalOffset(1030), 1026);
    EXPECT_EQ(E57::physicalOffset(1020), 1024);
    EXPECT_TRUE(E57::badPages(valid).empty());
    std::string little = valid;
    const std::uint32_t crc = E57::crc32c(std::string_view(little).substr(0, 1020));
    putLE(little, 1020, crc, 4);  // stored little-endian passes too
    EXPECT_TRUE(E57::badPages(little).empty());
    little[5] ^= 1;
    EXPECT_EQ(E57::badPages(little), (std::vector<std::int64_t>{0}));
    EXPECT_EQ(E57::badPages(little.substr(0, 2047)), (std::vector<std::int64_t>{0}));
    EXPECT_TRUE(E57::badPages(little.substr(0, 1023)).empty());
    // CRC-32C of "123456789".
    EXPECT_EQ(E57::crc32c("123456789"), 0xE3069283u);

    const auto scans = E57::read(valid, 0);
    ASSERT_EQ(scans.size(), 1u);
    EXPECT_EQ(scans[0].name, "Scan 1");
    EXPECT_EQ(scans[0].points, (std::vector<CloudPoint>{CloudPoint(Vec3(1, 2, 3))}));
}

TEST(E57ReaderTest, PackedFieldsLimitsAndPose) {
    // x: Integer 0..4095 (12 bits); y: ScaledInteger -1000..1000 at 0.001
    // (11 bits); z: constant ScaledInteger 500 -> 0.5; red: 3-bit 0..7;
    // intensity: 0..4095 without limits.
    const std::string proto =
        "<prototype><cartesianX type=\"Integer\" minimum=\"0\" maximum=\"4095\"/>"
        "<cartesianY type=\"ScaledInteger\" minimum=\"-1000\" maximum=\"1000\" scale=\"0.001\"/>"
        "<cartesianZ type=\"ScaledInteger\" minimum=\"500\" maximum=\"500\" scale=\"0.001\"/>"
        "<colorRed type=\"Integer\" minimum=\"0\" maximum=\"7\"/><colorGreen type=\"Integer\" minimum=\"0\" maximum=\"65535\"/>"
        "<colorBlue type=\"Integer\" minimum=\"0\" maximum=\"255\"/><intensity type=\"Integer\" minimum=\"0\" maximum=\"4095\"/>";
    // Two records. x 12 bits: 1 and 4095; y 11 bits raw 0 and 2000; red 3
    // bits 5 and 6 (0b110101); green 16 bits 65535 and 32768; blue 8 bits.
    auto pack = [](std::initializer_list<std::uint64_t> values, int bits) {
        std::string out;
        std::uint64_t position = 0;
        for (std::uint64_t v : values)
            for (int k = 0; k < bits; ++k, ++position) {
                if (out.size() <= position / 8) out.push_back('\0');
                out[position / 8] = char(out[position / 8] | (((v >> k) & 1) << (position % 8)));
            }
        return out;
    };
    const std::string x = pack({1, 4095}, 12), y = pack({0, 2000}, 11), red = pack({5, 6}, 3);
    EXPECT_EQ(static_cast<unsigned char>(red[0]), 0b110101);
    const std::string green("\xFF\xFF\x00\x80", 4), blue("\x10\x20", 2), intensity = pack({2048, 0}, 12);
    const std::string scan = "<name><![CDATA[  a]]]]><![CDATA[>b  ]]></name><pose><rotation><w>0</w><x>0</x><y>0</y><z>1</z></rotation>"
                             "<translation><x>10</x></translation></pose><points @POINTS@>" +
                             proto + "</prototype><codecs><c><bitPackCodec/></c></codecs></points>";
    const auto scans = E57::read(e57File(scan, {x, y, "", red, green, blue, intensity}, 2), 0);
    ASSERT_EQ(scans.size(), 1u);
    EXPECT_EQ(scans[0].name, "a]]>b");
    ASSERT_EQ(scans[0].points.size(), 2u);
    const CloudPoint& a = scans[0].points[0];
    // Pose (0, 0, 0, 1) and (10, 0, 0): (x, y, z) -> (10 - x, -y, z).
    EXPECT_NEAR(a.p.x, 9, 1e-12);
    EXPECT_NEAR(a.p.y, 1, 1e-12);
    EXPECT_NEAR(a.p.z, 0.5, 1e-12);
    EXPECT_NEAR(scans[0].points[1].p.x, 10 - 4095, 1e-9);
    EXPECT_NEAR(scans[0].points[1].p.y, -1, 1e-12);
    EXPECT_EQ(a.color, (std::array<std::uint8_t, 3>{182, 255, 16}));
    EXPECT_EQ(scans[0].points[1].color, (std::array<std::uint8_t, 3>{219, 128, 32}));
    EXPECT_NEAR(*a.intensity, 2048.0 / 4095, 1e-12);

    // Colour limits 0 and 0 clamp the raw values; spherical columns with
    // their own invalid state; the point limit over scans.
    const std::string limited =
        "<colorLimits><colorRedMinimum>0</colorRedMinimum><colorRedMaximum>0</colorRedMaximum>"
        "<colorGreenMinimum>0</colorGreenMinimum><colorGreenMaximum>0</colorGreenMaximum>"
        "<colorBlueMinimum>0</colorBlueMinimum><colorBlueMaximum>0</colorBlueMaximum></colorLimits>"
        "<points @POINTS@><prototype><sphericalRange type=\"Float\"/><sphericalAzimuth type=\"Float\"/>"
        "<sphericalElevation type=\"Float\"/><sphericalInvalidState type=\"Integer\" minimum=\"0\" maximum=\"2\"/>"
        "<colorRed type=\"Float\"/><colorGreen type=\"Float\"/><colorBlue type=\"Float\"/></prototype></points>";
    const auto spherical = E57::read(e57File(limited, {doubles({2, 2}), doubles({std::numbers::pi / 2, 0}), doubles({0, 0}),
                                                       std::string("\x04", 1), doubles({300, 1}), doubles({-5, 1}),
                                                       doubles({12.7, 1})},
                                             2),
                                     0);
    ASSERT_EQ(spherical.at(0).points.size(), 1u);  // the second record is invalid (state 1)
    EXPECT_NEAR(spherical[0].points[0].p.x, 0, 1e-12);
    EXPECT_NEAR(spherical[0].points[0].p.y, 2, 1e-12);
    EXPECT_EQ(spherical[0].points[0].color, (std::array<std::uint8_t, 3>{255, 0, 12}));
}

TEST(E57ReaderTest, ScansSkippedLimitedAndRefused) {
    const std::string eight = doubles({0, 1, 2, 3, 4, 5, 6, 7});
    const std::string second =
        "<vectorChild><points type=\"CompressedVector\" fileOffset=\"48\" recordCount=\"8\">" + kXYZ + "</prototype></points></vectorChild>";
    const std::string file = e57File("<points @POINTS@>" + kXYZ + "</prototype></points>", {eight, eight, eight}, 8,
                                     "<vectorChild><name>no points</name></vectorChild>" + second);
    const auto scans = E57::read(file, 10);
    ASSERT_EQ(scans.size(), 2u);
    EXPECT_EQ(scans[0].points.size(), 8u);
    EXPECT_EQ(scans[1].points.size(), 2u);
    EXPECT_EQ(scans[1].name, "Scan 3");

    // A record count far past the bytes is capped by them.
    const auto capped = E57::read(e57File("<points @POINTS@>" + kXYZ + "</prototype></points>", {eight, eight, eight},
                                          std::int64_t(1) << 60),
                                  0);
    EXPECT_EQ(capped.at(0).points.size(), 8u);
    const auto constant = E57::read(
        e57File("<points @POINTS@><prototype><cartesianX type=\"Integer\" minimum=\"3\" maximum=\"3\"/>"
                "<cartesianY type=\"Integer\" minimum=\"3\" maximum=\"3\"/><cartesianZ type=\"Integer\" minimum=\"3\" maximum=\"3\"/>"
                "</prototype></points>",
                {}, std::int64_t(1) << 60),
        0);
    EXPECT_LT(constant.at(0).points.size(), 200u);

    EXPECT_EQ(testing::messageOf([&] {
                  E57::read(e57File("<points @POINTS@>" + kXYZ + "</prototype><codecs><c><zip/><inputs/></c></codecs></points>",
                                    {eight, eight, eight}, 8),
                            0);
              }),
              "E57: unsupported codec in scan 1");
    EXPECT_EQ(testing::messageOf([&] {
                  E57::read(e57File("<points type=\"CompressedVector\" fileOffset=\"x\" recordCount=\"1\">" + kXYZ +
                                        "</prototype></points><q @POINTS@/>",
                                    {}, 0),
                            0);
              }),
              "E57: bad CompressedVector section in scan 1");
    std::string noData = e57File("<other @POINTS@/>", {}, 0);
    EXPECT_TRUE(E57::read(noData, 0).empty());  // a scan without points is skipped
    EXPECT_EQ(testing::messageOf([&] { E57::entities(noData, {}); }), "E57: no points");
}

TEST(E57WriterTest, LayoutAndRoundTrip) {
    const std::vector<CloudPoint> three = {CloudPoint(Vec3(1, 2, 3)), CloudPoint(Vec3(-1, 0.5, 7)), CloudPoint(Vec3(0, 0, 0))};
    const std::string file = E57::write({E57::Scan{"plain", three}}, "G");
    EXPECT_EQ(file.size() % 1024, 0u);
    EXPECT_TRUE(E57::badPages(file).empty());
    const std::string logical = E57::logical(file);
    auto le = [&](std::size_t at, int width) {
        std::uint64_t v = 0;
        for (int k = 0; k < width; ++k) v |= std::uint64_t(static_cast<unsigned char>(logical[at + std::size_t(k)])) << (8 * k);
        return v;
    };
    EXPECT_EQ(logical[48], 1);
    EXPECT_EQ(le(48 + 8, 8), 116u);
    EXPECT_EQ(le(80 + 2, 2), 83u);
    EXPECT_EQ(le(24, 8), 168u);
    EXPECT_EQ(le(16, 8), file.size());
    EXPECT_NE(logical.find("<guid type=\"String\"><![CDATA[{G}]]></guid>"), std::string::npos);
    EXPECT_NE(logical.find("<![CDATA[{G-0}]]>"), std::string::npos);
    EXPECT_NE(logical.find("<xMinimum type=\"Float\">-1.0</xMinimum>"), std::string::npos);
    EXPECT_EQ(E57::read(file, 0).at(0).points, three);

    // Packets of 1500, colours and intensities through their limits, CDATA.
    std::vector<CloudPoint> many;
    for (int i = 0; i < 1501; ++i) many.emplace_back(Vec3(i, 0, 0), std::array<std::uint8_t, 3>{std::uint8_t(i), 2, 3}, i / 1500.0);
    many.emplace_back(Vec3(5, 5, 5));
    const auto back = E57::read(E57::write({E57::Scan{" a]]>b ", many}, E57::Scan{"empty", {}}}, "G"), 0);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].name, "a]]>b");
    ASSERT_EQ(back[0].points.size(), many.size());
    EXPECT_EQ(back[0].points[1500], many[1500]);
    EXPECT_EQ(back[0].points.back(), CloudPoint(Vec3(5, 5, 5), std::array<std::uint8_t, 3>{0, 0, 0}, 0.0));
    EXPECT_TRUE(back[1].points.empty());
    // 1021 logical bytes: two pages.
    EXPECT_EQ(E57::paged(std::string(1021, 'x')).size(), 2048u);
    EXPECT_EQ(E57::paged("").size(), 1024u);
}

TEST(E57WriterTest, DocumentPointsInMetres) {
    ZorvaDocument doc;
    Entity p;
    p.geometry = Geometry(Vec2(1000, 2000));
    p.props["z"] = "500";
    p.props["intensity"] = "x";
    p.color = ColorRef::rgb(1, 2, 3);
    doc.add(p);
    Entity q = p;
    q.color = ColorRef::byLayer();
    q.props["intensity"] = "0.25";
    doc.add(q);
    const auto points = E57::points(doc);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0], CloudPoint(Vec3(1, 2, 0.5), std::array<std::uint8_t, 3>{1, 2, 3}));
    EXPECT_EQ(points[1], CloudPoint(Vec3(1, 2, 0.5), std::nullopt, 0.25));
    doc.units = Units::meters;
    EXPECT_EQ(E57::points(doc)[0].p, Vec3(1000, 2000, 500));
}

// Cut, bit-flipped and re-pointed files fail with an E57 message or read
// what they can; never a crash, a hang or memory the bytes cannot back.
TEST(E57ReaderTest, DamagedFilesNeverCrash) {
    std::vector<CloudPoint> points;
    for (int i = 0; i < 40; ++i) points.emplace_back(Vec3(i, -i, 0.5 * i), std::array<std::uint8_t, 3>{1, 2, 3}, 0.25);
    const std::string file = E57::write({E57::Scan{"scan", points}}, "G");
    std::mt19937 rng(7);
    for (int round = 0; round < 300; ++round) {
        std::string damaged = file;
        if (round % 3 == 0) damaged.resize(rng() % file.size());
        for (int flips = 0; flips < 1 + round % 4; ++flips)
            if (!damaged.empty()) damaged[rng() % damaged.size()] ^= char(1 << (rng() % 8));
        try {
            const auto scans = E57::read(damaged, 0);
            std::size_t n = 0;
            for (const auto& scan : scans) n += scan.points.size();
            EXPECT_LE(n, damaged.size() * 8);
        } catch (const E57::E57Error&) {
        }
    }
}

}  // namespace
}  // namespace zorva
