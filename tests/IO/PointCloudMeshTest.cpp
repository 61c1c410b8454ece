// Meshes among the point files: PLY faces, OFF and AMF (plain and zipped),
// the ASCII PLY writer, and their import and export rows.

#include "engine/BIM/Mesh.h"
#include "engine/IO/ExportDispatch.h"
#include "engine/IO/ImportDispatch.h"
#include "engine/IO/MeshImporters.h"
#include "engine/IO/PointCloud.h"
#include "engine/IO/PointCloudFormats.h"
#include "engine/IO/ZipArchive.h"
#include "engine/Model/Document.h"
#include "engine/Model/Materials.h"
#include "engine/Model/Solid.h"
#include "tests/IO/ArchiveTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <limits>
#include <random>

namespace zorva {
namespace {

const SolidGeom& meshOf(const Entity& e) { return *e.geometry.as<SolidGeom>(); }

std::string plyWithFaces(const std::string& faces, int faceCount, int points = 4) {
    std::string s = "ply\nformat ascii 1.0\nelement vertex " + std::to_string(points) +
                    "\nproperty float x\nproperty float y\nproperty float z\nelement face " + std::to_string(faceCount) +
                    "\nproperty list uchar int vertex_indices\nend_header\n";
    for (int i = 0; i < points; ++i) s += std::to_string(i) + " 0 " + std::to_string(i * i) + "\n";
    return s + faces;
}

TEST(PointCloudMeshTest, PlyFacesFanIntoOneMesh) {
    const auto quad = PointCloud::mesh(PointCloud::parsePLY(plyWithFaces("4 0 1 2 3\n4 0 0 1 2\n3 0 1 9\n", 3)), 2, "IMPORT-PLY");
    ASSERT_TRUE(quad);
    EXPECT_EQ(meshOf(*quad).meshTriangles, (std::vector<std::int64_t>{0, 1, 2, 0, 2, 3, 0, 1, 2}));
    EXPECT_EQ(meshOf(*quad).meshVertices.at(3), Vec3(6, 0, 18));
    EXPECT_EQ(quad->props.at("name"), "ply");
    EXPECT_EQ(quad->layer, "IMPORT-PLY");
    EXPECT_FALSE(PointCloud::mesh(PointCloud::parsePLY(plyWithFaces("3 0 1 9\n", 1)), 1, "L"));

    // Big-endian floats: 3F 80 00 00 is 1.
    std::string big = "ply\nformat binary_big_endian 1.0\nelement vertex 1\nproperty float x\nend_header\n";
    big += std::string("\x3F\x80\x00\x00", 4);
    EXPECT_EQ(PointCloud::parsePLY(big).points.at(0).p.x, 1);

    // The binary list bound: 999,999 items pass (when the bytes are there).
    std::string listed = "ply\nformat binary_little_endian 1.0\nelement face 1\nproperty list int uchar vertex_indices\nend_header\n";
    const std::int32_t most = 999999;
    listed.append(reinterpret_cast<const char*>(&most), 4);
    listed.append(std::size_t(most), '\x01');
    EXPECT_EQ(PointCloud::parsePLY(listed).faces.at(0).size(), 999999u);
    // An ASCII list count the text cannot back is no allocation.
    const auto huge = PointCloud::parsePLY(plyWithFaces("999999999999999 0 1\n", 1));
    EXPECT_LE(huge.faces.at(0).size(), 3u);
}

TEST(PointCloudMeshTest, OffReaderFormsAndMessages) {
    const std::string square = "OFF\n4 1 0\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n4 0 1 2 3\n";
    for (const std::string& text : {square, std::string("OFF 4 1 0 0 0 0 1 0 0 1 1 0 0 1 0 4 0 1 2 3"),
                                     std::string("OFF # a square\n4 1 0 # counts\n0 0 0\n1 0 0 #x\n1 1 0\n0 1 0\n4 0 1 2 3 # face\n"),
                                     std::string("COFF\n4 1 0\n0 0 0 9 9 9 9\n1 0 0 9 9 9 9\n1 1 0 9 9 9 9\n0 1 0 9 9 9 9\n4 0 1 2 3\n")}) {
        const Entity e = PointCloud::off(text, 10, "IMPORT-OFF");
        EXPECT_EQ(meshOf(e).meshTriangles, (std::vector<std::int64_t>{0, 1, 2, 0, 2, 3})) << text;
        EXPECT_EQ(meshOf(e).meshVertices.at(2), Vec3(10, 10, 0)) << text;
        EXPECT_EQ(e.props.at("name"), "off");
    }
    // Colour values after a face read as the next face: "3" then 0 1 2 again.
    const Entity colours = PointCloud::off("OFF\n4 2 0\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n3 0 1 2 3 0 1 2\n", 1, "L");
    EXPECT_EQ(meshOf(colours).meshTriangles.size(), 6u);

    struct Case {
        std::string text;
        std::string message;
    } cases[] = {
        {"", "Not an OFF file."},
        {"PLY\n", "Not an OFF file."},
        {"OFF\n4 1\n", "Bad OFF counts."},
        {"OFF\n-1 1 0\n", "Bad OFF counts."},
        {"OFF\nnan 1 0\n", "Bad OFF counts."},
        {"OFF\n8 1 0\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n0 0 0\n1 0 0\n1 1 0\n", "OFF vertex list is truncated."},
        {"OFF\n1e300 1 0\n0 0 0\n", "OFF vertex list is truncated."},
        {"OFF\n4 1 0\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n3 0 1 5\n", "No triangles found in the OFF file."},
        {"OFF\n4 1e18 0\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n3 0 1 inf\n", "No triangles found in the OFF file."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(testing::messageOf([&] { PointCloud::off(c.text, 1, "L"); }), c.message) << c.text;
}

std::string amfDocument(const std::string& unit, const std::string& objects) {
    return "<?xml version=\"1.0\"?>\n<amf unit=\"" + unit + "\">" + objects + "</amf>";
}

std::string amfObject(const std::string& attributes, const std::string& inside, const std::string& v1 = "0") {
    return "<object" + attributes + ">" + inside +
           "<mesh><vertices><vertex><coordinates><x>1</x><y>2</y><z>3</z></coordinates></vertex>"
           "<vertex><coordinates><x>4</x><y>5</y><z>6</z></coordinates></vertex>"
           "<vertex><coordinates><x>7</x><y>8</y><z>9</z></coordinates></vertex></vertices>"
           "<volume><triangle><v1>" + v1 + "</v1><v2>1</v2><v3>2</v3></triangle></volume></mesh></object>";
}

TEST(PointCloudMeshTest, AmfUnitsNamesAndArchives) {
    const auto inch = PointCloud::amf(amfDocument("inch", amfObject(" id=\"7\"", "")), 1, "IMPORT-AMF");
    ASSERT_EQ(inch.size(), 1u);
    EXPECT_NEAR(meshOf(inch[0]).meshVertices[0].x, 25.4, 1e-12);
    EXPECT_EQ(inch[0].props.at("name"), "object 7");
    EXPECT_EQ(meshOf(inch[0]).meshTriangles, (std::vector<std::int64_t>{0, 1, 2}));

    const auto named = PointCloud::amf(
        amfDocument("Meter", amfObject("", "<metadata type=\"Name\"> Chair </metadata>") + amfObject("", "") +
                                 amfObject(" id=\"x\"", "", "abc")),
        1000, "L");
    ASSERT_EQ(named.size(), 2u);  // the third names index -1 and is skipped
    EXPECT_EQ(named[0].props.at("name"), "Chair");
    EXPECT_EQ(named[1].props.at("name"), "object 1");
    EXPECT_EQ(meshOf(named[0]).meshVertices[0], Vec3(1, 2, 3));

    const std::string model = amfDocument("millimeter", amfObject("", ""));
    const auto zipped = ZipArchive::write({{"folder/", {}}, {"notes.txt", testing::bytes("")}, {"m.AMF", testing::bytes(model)}});
    EXPECT_EQ(PointCloud::amf(testing::text(zipped), 1, "L").size(), 1u);
    const auto empty = ZipArchive::write({{"folder/", {}}, {"empty.txt", {}}});
    EXPECT_EQ(testing::messageOf([&] { PointCloud::amf(testing::text(empty), 1, "L"); }), "Empty AMF archive.");
    EXPECT_EQ(testing::messageOf([] { PointCloud::amf(amfDocument("mm", "<object><mesh/></object>"), 1, "L"); }),
              "No triangles found in the AMF file.");
    EXPECT_EQ(testing::messageOf([] { PointCloud::amf("<amf><object></amf>", 1, "L"); }).rfind("Invalid AMF XML: ", 0), 0u);
    // A hostile archive fails with the ZIP reader's message, never a crash.
    std::string broken = testing::text(zipped);
    broken.resize(broken.size() / 2);
    EXPECT_NE(testing::messageOf([&] { PointCloud::amf(broken, 1, "L"); }), "(nothing thrown)");
}

MeshGroup plyGroup(std::vector<Vec3> positions, std::vector<std::uint32_t> indices, std::string material) {
    Mesh mesh;
    mesh.positions = std::move(positions);
    mesh.indices = std::move(indices);
    return MeshGroup(std::nullopt, "wall", std::move(material), std::move(mesh), {});
}

TEST(PointCloudMeshTest, PlyWriterLayout) {
    const std::string header =
        "ply\nformat ascii 1.0\ncomment Velquara Zorva Tool (millimetres, Z up)\nelement vertex 0\nproperty float x\n"
        "property float y\nproperty float z\nproperty uchar red\nproperty uchar green\nproperty uchar blue\nelement "
        "face 0\nproperty list uchar int vertex_indices\nend_header\n";
    EXPECT_EQ(PointCloud::exportPLY({}, {}), header);

    Material half;
    half.name = "Half";
    half.color = RGBA(0.5, 1.0, 2, 1);
    const double inf = std::numeric_limits<double>::infinity();
    const std::string text = PointCloud::exportPLY(
        {plyGroup({{1.23456789, 2.0, inf}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2, 0}, "half"),
         plyGroup({{0, 0, 0}}, {0, 0, 5}, "Half"),
         plyGroup({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}, "unknown")},
        {half});
    EXPECT_NE(text.find("element vertex 6\n"), std::string::npos);
    EXPECT_NE(text.find("element face 2\n"), std::string::npos);
    EXPECT_NE(text.find("end_header\n1.234568 2 0 127 255 255\n"), std::string::npos);
    EXPECT_NE(text.find("\n0 1 0 204 204 204\n3 0 1 2\n3 3 4 5\n"), std::string::npos);
    // Read back by our own reader: same counts.
    const auto back = PointCloud::parsePLY(text);
    EXPECT_EQ(back.points.size(), 6u);
    EXPECT_EQ(back.faces.size(), 2u);
}

// The point-cloud rows filled for one test and emptied afterwards, so the
// dispatch tests of this program still see them unfilled.
struct PointCloudRows {
    PointCloudRows() { PointCloudFormats::install(); }
    ~PointCloudRows() {
        for (const char* word : {"ply", "off", "amf", "e57", "laz", "pointcloud"}) FileImport::registerReader(word, nullptr);
        for (const char* word : {"ply", "e57"}) FileImport::registerExporter(word, nullptr);
    }
};

TEST(PointCloudMeshTest, ImportAndExportRows) {
    const PointCloudRows rows;
    testing::ScratchDir dir;
    ZorvaDocument metres;
    metres.units = Units::meters;
    testing::writeText(dir / "sq.off", "OFF\n4 1 0\n0 0 0\n1000 0 0\n1000 1000 0\n0 1000 0\n4 0 1 2 3\n");
    const auto off = FileImport::load(dir / "sq.off", std::nullopt, metres);
    EXPECT_EQ(off.summary, "OFF mesh");
    testing::writeText(dir / "pts.ply", plyWithFaces("", 0, 3));
    const auto points = FileImport::load(dir / "pts.ply", std::nullopt, metres);
    EXPECT_EQ(points.summary, "3 of 3 PLY points");
    testing::writeText(dir / "mesh.ply", plyWithFaces("3 0 1 2\n", 1));
    EXPECT_EQ(FileImport::load(dir / "mesh.ply", std::nullopt, metres).summary, "PLY mesh (1 faces)");
    testing::writeText(dir / "a.amf", amfDocument("mm", amfObject("", "")));
    EXPECT_EQ(FileImport::load(dir / "a.amf", std::nullopt, metres).summary, "1 AMF objects");
    testing::writeText(dir / "cloud.pts", "3\n1 2 3 50 255 0 0\n4 5 6 50 255 0 0\n7 8 9 50 255 0 0\n");
    EXPECT_EQ(FileImport::load(dir / "cloud.pts", std::nullopt, metres).summary, "3 of 3 points");

    EXPECT_TRUE(FileImport::exportDocument(ZorvaDocument(), dir / "empty.ply", "ply"));
    EXPECT_EQ(testing::text(testing::readFile(dir / "empty.ply")).substr(0, 4), "ply\n");
    EXPECT_EQ(testing::messageOf([&] { FileImport::exportDocument(ZorvaDocument(), dir / "none.e57", "e57"); })
                  .rfind("Unsupported import format 'e57 (the drawing has no points)'", 0),
              0u);
    EXPECT_FALSE(std::filesystem::exists(dir / "none.e57"));
}

// Open3D (Debian python3-open3d) reads the same fixtures: counts,
// coordinates and colours agree with our reader, and our writer's meshes
// read back with their counts.
TEST(PointCloudMeshTest, AgreesWithOpen3D) {
    if (std::system("/usr/bin/python3 -c 'import open3d' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3-open3d is not installed";
    testing::ScratchDir dir;
    const std::string header = "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\nproperty float z\n";
    testing::writeText(dir / "uchar.ply", header +
                                              "property uchar red\nproperty uchar green\nproperty uchar blue\nend_header\n"
                                              "1 2 3 255 0 0\n-4.5 0.25 6 0 128 255\n7 8 9 10 20 30\n");
    auto binary = [](const std::string& format, bool big) {
        std::string s = "ply\nformat " + format + " 1.0\nelement vertex 2\nproperty float x\nproperty float y\nproperty float z\n"
                        "property float red\nproperty float green\nproperty float blue\nend_header\n";
        for (float v : {1.5f, -2.0f, 3.25f, 1.0f, 0.5f, 0.0f, 100.0f, 200.0f, 300.0f, 0.25f, 0.75f, 1.0f}) {
            char b[4];
            std::memcpy(b, &v, 4);
            if (big) std::swap(b[0], b[3]), std::swap(b[1], b[2]);
            s.append(b, 4);
        }
        return s;
    };
    testing::writeText(dir / "little.ply", binary("binary_little_endian", false));
    testing::writeText(dir / "big.ply", binary("binary_big_endian", true));
    testing::writeText(dir / "mesh.ply",
                       PointCloud::exportPLY({plyGroup({{0, 0, 0}, {1000, 0, 0}, {1000, 1000, 0}, {0, 1000, 0}}, {0, 1, 2, 0, 2, 3}, "x")}, {}));
    const std::string script =
        "import open3d as o3d, sys\n"
        "for name in ['uchar', 'little', 'big']:\n"
        "    pc = o3d.io.read_point_cloud(sys.argv[1] + '/' + name + '.ply')\n"
        "    print(len(pc.points))\n"
        "    for p, c in zip(pc.points, pc.colors):\n"
        "        print(*p, *(repr(v * 255) for v in c))\n"
        "m = o3d.io.read_triangle_mesh(sys.argv[1] + '/mesh.ply')\n"
        "print(len(m.vertices), len(m.triangles))\n";
    testing::writeText(dir / "read.py", script);
    const std::string command = "/usr/bin/python3 '" + (dir / "read.py").string() + "' '" + dir.path().string() + "' > '" +
                                (dir / "out.txt").string() + "' 2>/dev/null";
    ASSERT_TRUE(testing::run(command));
    std::istringstream out(testing::text(testing::readFile(dir / "out.txt")));
    for (const char* name : {"uchar.ply", "little.ply", "big.ply"}) {
        const auto ours = PointCloud::parsePLY(testing::text(testing::readFile(dir / name))).points;
        std::size_t count = 0;
        out >> count;
        ASSERT_EQ(count, ours.size()) << name;
        for (const CloudPoint& p : ours) {
            double x, y, z, raw[3];
            out >> x >> y >> z >> raw[0] >> raw[1] >> raw[2];
            EXPECT_EQ(Vec3(x, y, z), p.p) << name;
            ASSERT_TRUE(p.color) << name;
            // Open3D hands every colour back divided by 255, so times 255 it
            // is the value stored. Byte colours are that value; float
            // colours are fractions scaled by 255 when all three are at
            // most 1, else byte values clamped to 255.
            const bool fractions = std::string(name) != "uchar.ply" && raw[0] <= 1 && raw[1] <= 1 && raw[2] <= 1;
            for (int k = 0; k < 3; ++k) {
                const double stored = std::round(raw[k] * 1e6) / 1e6;
                const double expected = std::min(255.0, std::trunc(fractions ? stored * 255 : stored));
                EXPECT_EQ((*p.color)[std::size_t(k)], expected) << name << " channel " << k;
            }
        }
    }
    std::size_t vertices = 0, triangles = 0;
    out >> vertices >> triangles;
    EXPECT_EQ(vertices, 4u);
    EXPECT_EQ(triangles, 2u);
}

// Cut and bit-flipped PLY, OFF and AMF files fail with their reader's
// message or read what they can, never more than their bytes can back.
TEST(PointCloudMeshTest, DamagedFilesNeverCrash) {
    const std::string ply = plyWithFaces("4 0 1 2 3\n3 0 1 2\n", 2);
    std::string binary = "ply\nformat binary_little_endian 1.0\nelement vertex 2\nproperty float x\nelement face 1\n"
                         "property list uchar int vertex_indices\nend_header\n";
    binary.append(8, '\0');
    binary += std::string("\x03\x00\x00\x00\x00\x01\x00\x00\x00\x01\x00\x00\x00", 13);
    const std::string offText = "OFF\n4 1 0\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n4 0 1 2 3\n";
    const std::string amfText = amfDocument("inch", amfObject(" id=\"1\"", "<metadata type=\"name\">x</metadata>"));
    const std::string zipped = testing::text(ZipArchive::write({{"m.amf", testing::bytes(amfText)}}));
    std::mt19937 rng(11);
    for (const std::string* source : std::initializer_list<const std::string*>{&ply, &binary, &offText, &amfText, &zipped})
        for (int round = 0; round < 200; ++round) {
            std::string damaged = *source;
            if (round % 2 == 0) damaged.resize(rng() % source->size());
            for (int flips = 0; flips < 1 + round % 3; ++flips)
                if (!damaged.empty()) damaged[rng() % damaged.size()] ^= char(1 << (rng() % 8));
            try {
                const auto data = PointCloud::parsePLY(damaged);
                EXPECT_LE(data.points.size(), damaged.size());
                PointCloud::mesh(data, 1, "L");
            } catch (const PointCloud::CloudError&) {
            }
            try {
                PointCloud::off(damaged, 1, "L");
            } catch (const PointCloud::CloudError&) {
            } catch (const MeshImportError&) {
            }
            try {
                PointCloud::amf(damaged, 1, "L");
            } catch (const PointCloud::CloudError&) {
            } catch (const MeshImportError&) {
            } catch (const ZipArchive::ZipError&) {
            }
        }
}

}  // namespace
}  // namespace zorva
