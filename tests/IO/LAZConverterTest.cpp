// The LAZ decompressor: finding it, its arguments, and runs of stand-in
// converter scripts (success, failures with and without a log, a timeout).

#include "Commands/EditorTesting.h"
#include "engine/IO/ExportDispatch.h"
#include "engine/IO/ImportDispatch.h"
#include "engine/IO/LASReader.h"
#include "engine/IO/LAZConverter.h"
#include "engine/IO/PointCloudFormats.h"
#include "engine/Model/Document.h"
#include "tests/IO/ArchiveTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <filesystem>

namespace zorva {
namespace {

namespace fs = std::filesystem;

fs::path stubConverter(const testing::ScratchDir& dir, const std::string& name, const std::string& body,
                       bool executable = true) {
    const fs::path path = dir / name;
    testing::writeText(path, "#!/bin/sh\n" + body + "\n");
    fs::permissions(path, executable ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write);
    return path;
}

// Leftover temporary folders of the converter.
std::size_t lazFolders() {
    std::size_t n = 0;
    for (const auto& entry : fs::directory_iterator(fs::temp_directory_path()))
        if (entry.path().filename().string().starts_with("zorva-laz-")) ++n;
    return n;
}

TEST(LAZConverterTest, FindingKindsAndArguments) {
    testing::ScratchDir dir;
    const fs::path laszip = stubConverter(dir, "laszip-cli", "exit 0");
    const fs::path pdal = stubConverter(dir, "PDAL-2.5", "exit 0");
    const fs::path plain = stubConverter(dir, "las2las64", "exit 0", false);
    EXPECT_EQ(LAZConverter::tool(laszip.string())->kind, LAZConverter::Kind::laszip);
    EXPECT_EQ(LAZConverter::tool(pdal.string())->kind, LAZConverter::Kind::pdal);
    EXPECT_FALSE(LAZConverter::tool(plain.string()));
    EXPECT_FALSE(LAZConverter::tool(dir.path().string()));

    const std::map<std::string, std::string> env{{"ZORVA_LAZ_CONVERTER", pdal.string()}};
    EXPECT_EQ(LAZConverter::find(laszip.string(), env)->path, laszip.string());
    EXPECT_EQ(LAZConverter::find(std::string(), env)->path, pdal.string());
    EXPECT_EQ(LAZConverter::find(plain.string(), env)->path, pdal.string());

    EXPECT_EQ(LAZConverter::arguments({LAZConverter::Kind::pdal, "p"}, "in.laz", "out.las"),
              (std::vector<std::string>{"translate", "in.laz", "out.las"}));
    EXPECT_EQ(LAZConverter::arguments({LAZConverter::Kind::las2las, "p"}, "in.laz", "out.las"),
              (std::vector<std::string>{"-i", "in.laz", "-o", "out.las"}));
    EXPECT_EQ(LAZConverter::kindName(LAZConverter::Kind::las2las), "las2las");
    EXPECT_EQ(LAZConverter::parseKind("pdal"), LAZConverter::Kind::pdal);
    EXPECT_FALSE(LAZConverter::parseKind("PDAL"));
}

TEST(LAZConverterTest, StubConverterRuns) {
    testing::ScratchDir dir;
    const fs::path input = dir / "site.old.laz";
    testing::writeText(input, "LASF compressed");
    const std::size_t before = lazFolders();

    // Writes 300 bytes to the output named after the input ("-o" path).
    const fs::path good = stubConverter(dir, "laszip", "head -c 300 /dev/zero > \"$4\"; echo \"$4\" > \"" +
                                                           (dir / "seen").string() + "\"; exit 3");
    EXPECT_EQ(LAZConverter::decompress(input, good.string(), 10).size(), 300u);
    EXPECT_EQ(fs::path(testing::text(testing::readFile(dir / "seen"))).filename().string(), "site.old.las\n");

    const fs::path bad = stubConverter(dir, "laszip2", "echo '  bad header ' >&2; exit 1");
    EXPECT_EQ(testing::messageOf([&] { LAZConverter::decompress(input, bad.string(), 10); }),
              "LAZ decompression failed: bad header");
    const fs::path silent = stubConverter(dir, "laszip3", "exit 1");
    EXPECT_EQ(testing::messageOf([&] { LAZConverter::decompress(input, silent.string(), 10); }),
              "LAZ decompression failed (exit code 1)");
    const fs::path chatty = stubConverter(dir, "laszip4", "head -c 1000 /dev/zero | tr '\\0' 'x'; exit 1");
    EXPECT_EQ(testing::messageOf([&] { LAZConverter::decompress(input, chatty.string(), 10); }),
              "LAZ decompression failed: " + std::string(400, 'x'));
    const fs::path slow = stubConverter(dir, "pdal", "sleep 30");
    EXPECT_EQ(testing::messageOf([&] { LAZConverter::decompress(input, slow.string(), 2.5); }), "pdal did not finish within 2 s");
    EXPECT_EQ(lazFolders(), before);
}

// The "laz" row end to end: the drawing names the converter, which writes a
// LAS file that the LAS reader then reads.
TEST(LAZConverterTest, ImportRowUsesTheDrawingsConverter) {
    testing::ScratchDir dir;
    const std::string las = LASReader::write({CloudPoint(Vec3(1, 2, 3)), CloudPoint(Vec3(4, 5, 6))}, 0.001);
    testing::writeText(dir / "fixture.las", las);
    const fs::path copy = stubConverter(dir, "laszip", "cp '" + (dir / "fixture.las").string() + "' \"$4\"");
    testing::writeText(dir / "scan.laz", "LASF compressed");
    PointCloudFormats::install();
    ZorvaDocument reference;
    reference.setVariable("LAZCONVERTER", copy.string());
    const auto imported = FileImport::load(dir / "scan.laz", std::nullopt, reference);
    for (const char* word : {"ply", "off", "amf", "e57", "laz", "pointcloud"}) FileImport::registerReader(word, nullptr);
    for (const char* word : {"ply", "e57"}) FileImport::registerExporter(word, nullptr);
    EXPECT_EQ(imported.summary, "2 of 2 LAZ points");
    EXPECT_EQ(imported.document.entities.size(), 2u);
}

class PointCloudImportCommandsTest : public testing::EditorFixture {};

TEST_F(PointCloudImportCommandsTest, ImportAndConverterSetting) {
    testing::ScratchDir dir;
    testing::writeText(dir / "cloud.xyz", "1 2 3\n4 5 6\n7 8 9\n");
    EXPECT_EQ(run("POINTCLOUDIMPORT " + (dir / "cloud.xyz").string() + " Millimeters ; -5 ;").back(),
              "Imported 3 of 3 points from cloud.xyz on layer POINTCLOUD.");
    EXPECT_TRUE(std::find(ed->log.begin(), ed->log.end(), "Value must be zero or positive.") != ed->log.end());
    EXPECT_EQ(ed->doc().entities.size(), 3u);
    EXPECT_EQ(ed->doc().entities[2].props.at("z"), "9");
    EXPECT_EQ(run("PCIMPORT " + (dir / "cloud.xyz").string() + " ; 2 ;").back(),
              "Imported 2 of 3 points from cloud.xyz on layer POINTCLOUD.");
    EXPECT_EQ(ed->doc().entities.back().props.at("z"), "6000");
    testing::writeText(dir / "empty.xyz", "x y z\n");
    EXPECT_EQ(run("POINTCLOUDIMPORT " + (dir / "empty.xyz").string() + " ; ; ;").back(),
              "Cannot read empty.xyz: No points found.");

    testing::writeText(dir / "points.ply", "ply\nformat ascii 1.0\nelement vertex 1\nproperty float x\nend_header\n1\n");
    EXPECT_EQ(run("MESHIMPORT " + (dir / "points.ply").string() + " ;").back(),
              "The PLY file has no faces; use POINTCLOUDIMPORT for point clouds.");

    const fs::path pdal = stubConverter(dir, "pdal", "exit 0");
    const fs::path plain = stubConverter(dir, "laszip", "exit 0", false);
    EXPECT_EQ(run("LAZCONVERTER " + pdal.string()).back(), "LAZ decompressor set to " + pdal.string() + ".");
    EXPECT_EQ(ed->doc().variable("LAZCONVERTER"), pdal.string());
    EXPECT_EQ(run("LAZSETUP ;").at(1), "LAZ decompressor: " + pdal.string() + " (pdal).");
    EXPECT_EQ(run("LAZCONVERTER " + plain.string()).back(), plain.string() + " is not an executable file.");
    EXPECT_EQ(ed->doc().variable("LAZCONVERTER"), pdal.string());
}

}  // namespace
}  // namespace zorva
