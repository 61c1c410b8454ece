#include "engine/IO/FormatDetection.h"

#include "IO/ArchiveTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

namespace zorva {
namespace {

using FileImport::format;
using FileImport::ImportError;
using zorva::testing::ScratchDir;
using zorva::testing::writeText;

std::string repeatLines(const std::string& line, int count, const std::string& lineEnd = "\n") {
    std::string out;
    for (int i = 0; i < count; ++i) out += line + lineEnd;
    return out;
}

// Words decided by the name and the override alone; none of these files
// exists, so nothing is looked into.
TEST(FormatDetection, WordFromExtensionOrOverride) {
    struct Case {
        const char* file;
        std::optional<std::string> overrideWord;
        const char* word;
    };
    const Case cases[] = {
        {"/nowhere/MODEL.IFC", std::nullopt, "ifc"},
        {"/nowhere/plan.dwg", "DXF", "dxf"},
        {"/nowhere/plan", std::nullopt, ""},
        {"/nowhere/plan.dxf", "", ""},  // an empty override still wins
        {"/nowhere/plan.", std::nullopt, ""},
        {"/nowhere/v1.2/plan", std::nullopt, ""},  // only the last component counts
        {"/nowhere/scene.glb", std::nullopt, "gltf"},
        {"/nowhere/part.brp", std::nullopt, "brep"},
        {"/nowhere/part.p21", std::nullopt, "step"},
        {"/nowhere/part.STP", std::nullopt, "step"},
        {"/nowhere/photo.heic", std::nullopt, "image"},
        {"/nowhere/photo.TIF", std::nullopt, "image"},
        {"/nowhere/scan.pts", std::nullopt, "pointcloud"},
        {"/nowhere/survey.points", std::nullopt, "csv"},
        {"/nowhere/survey.tsv", std::nullopt, "csv"},
        {"/nowhere/city.jsonl", std::nullopt, "cityjson"},
        {"/nowhere/site.json", "json", "geojson"},
        {"/nowhere/site.json", "cityjson", "cityjson"},
        {"/nowhere/scan.xyz", "xyz", "csv"},
        {"/nowhere/model.xml", "XML", "xml"},
        {"/nowhere/a.brep", std::nullopt, "brep"},
        {"/nowhere/a.zorvaTemplate", std::nullopt, "zorvatemplate"},
        {"/nowhere/a.weird", std::nullopt, "weird"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(format(c.file, c.overrideWord), c.word) << c.file << " / " << c.overrideWord.value_or("(none)");
}

TEST(FormatDetection, JsonIsCityJsonOnlyWithTheTypeMemberInItsHead) {
    ScratchDir dir;
    struct Case {
        std::string content;
        const char* word;
    };
    const std::string padding(5000, ' ');
    const std::string filler = "{\"x\":\"" + std::string(4100, 'a') + "\",";
    const Case cases[] = {
        {R"({"type" : "CityJSON", "version": "2.0"})", "cityjson"},
        {R"({"type":"cityjson"})", "geojson"},                      // the value is case-sensitive
        {"{\"type\":\t\"CityJSON\"}", "geojson"},                    // only spaces are removed
        {padding + R"({"type":"CityJSON"})", "geojson"},            // the window is counted before spaces go
        {filler + R"("type":"CityJSON"})", "geojson"},              // beyond the first 4096 bytes
        {R"({"type":"FeatureCollection","features":[]})", "geojson"},
        {"", "geojson"},
    };
    int n = 0;
    for (const auto& c : cases) {
        const auto file = dir / ("f" + std::to_string(n++) + ".json");
        writeText(file, c.content);
        EXPECT_EQ(format(file), c.word) << c.content.substr(0, 60);
    }
    EXPECT_EQ(format(dir / "missing.json"), "geojson");
}

TEST(FormatDetection, XmlIsIfcXmlOnlyWithItsMarker) {
    ScratchDir dir;
    writeText(dir / "a.xml", R"(<?xml version="1.0"?><ifcXML xmlns="http://www.buildingsmart-tech.org/ifcXML/IFC4/Add2">)");
    writeText(dir / "b.xml", R"(<?xml version="1.0"?><gbXML/>)");
    writeText(dir / "c.XML", R"(<?xml version="1.0"?><x:uos xmlns:x="ifcXML/IFC4"/>)");
    EXPECT_EQ(format(dir / "a.xml"), "ifcxml");
    EXPECT_EQ(format(dir / "b.xml"), "xml");
    EXPECT_EQ(format(dir / "c.XML"), "ifcxml");
    EXPECT_EQ(format(dir / "missing.xml"), "xml");
}

TEST(FormatDetection, XyzIsAPointCloudWhenWideOrLong) {
    ScratchDir dir;
    struct Case {
        const char* name;
        std::string content;
        const char* word;
    };
    const Case cases[] = {
        {"three columns", repeatLines("1.5 2 -3e2", 100), "csv"},
        {"six columns", repeatLines("1,2,3,255,128,0", 100), "pointcloud"},
        {"mixed separators", repeatLines("1; 2\t3  4,,5 6", 3), "pointcloud"},
        {"5001 lines", repeatLines("1 2 3", 5001), "pointcloud"},
        {"5000 lines", repeatLines("1 2 3", 5000), "csv"},
        {"5000 CR LF lines", repeatLines("1 2 3", 5000, "\r\n"), "csv"},  // CR LF is one break
        {"5001 CR lines", repeatLines("1 2 3", 5001, "\r"), "pointcloud"},
        {"empty lines do not count", repeatLines("1 2 3", 5000, "\n\n\n"), "csv"},
        {"header of names", "x y z r g b\n" + repeatLines("1 2 3", 10), "csv"},
        {"wide line after the first 20", repeatLines("1 2 3", 20) + "1 2 3 4 5 6\n", "csv"},
        {"numbers glued to text", repeatLines("1 2 3 4 5 6m", 3), "csv"},
        {"empty", "", "csv"},
    };
    int n = 0;
    for (const auto& c : cases) {
        const auto file = dir / ("f" + std::to_string(n++) + ".xyz");
        writeText(file, c.content);
        EXPECT_EQ(format(file), c.word) << c.name;
    }
    EXPECT_EQ(format(dir / "missing.xyz"), "csv");
}

TEST(FormatDetection, ReadTextDecodesUtf8ElseLatin1) {
    ScratchDir dir;
    writeText(dir / "utf8.txt", "caf\xC3\xA9 \xE2\x80\x94");
    writeText(dir / "latin1.txt", "caf\xE9 \xB0");
    writeText(dir / "surrogate.txt", "\xED\xA0\x80");  // an encoded surrogate is not UTF-8
    EXPECT_EQ(FileImport::readText(dir / "utf8.txt"), "caf\xC3\xA9 \xE2\x80\x94");
    EXPECT_EQ(FileImport::readText(dir / "latin1.txt"), "caf\xC3\xA9 \xC2\xB0");
    EXPECT_EQ(FileImport::readText(dir / "surrogate.txt"), "\xC3\xAD\xC2\xA0\xC2\x80");

    for (const auto& path : {dir / "missing.txt", dir.path()}) {
        try {
            FileImport::readText(path);
            ADD_FAILURE() << "read " << path;
        } catch (const ImportError& e) {
            EXPECT_EQ(e.kind(), ImportError::Kind::unreadable);
            EXPECT_EQ(std::string(e.what()), "Cannot read " + path.string());
        }
    }
    EXPECT_THROW(FileImport::readBytes(dir / "missing.txt"), std::system_error);
    EXPECT_THROW(FileImport::readBytes(dir.path()), std::system_error);
}

TEST(FormatDetection, UnsupportedMessageListsEveryImportableExtension) {
    const auto& words = FileImport::importFormats();
    ASSERT_EQ(words.size(), 58u);
    EXPECT_EQ(words.front(), "zorva");
    EXPECT_EQ(words.back(), "skp");
    const std::string list =
        "zorva, dxf, dwg, ifc, ifczip, ifcxml, svg, obj, usda, usdz, usd, stl, 3mf, gltf, glb, ply, off, amf, dae, "
        "stp, step, geojson, cityjson, shp, osm, asc, xlsx, csv, tsv, txt, xyz, pts, las, igs, iges, fbx, pdf, "
        "dwfx, dwf, dgn, png, jpg, jpeg, gif, bmp, tif, tiff, webp, heic, heif, avif, e57, brep, brp, "
        "zorvatemplate, laz, 3dm, skp";
    EXPECT_EQ(std::string(ImportError::unsupported("xml").what()), "Unsupported import format 'xml' (use: " + list + ")");
    EXPECT_EQ(std::string(ImportError::unsupported("").what()), "Unsupported import format '' (use: " + list + ")");
    EXPECT_EQ(ImportError::unsupported("abc").value(), "abc");
}

}  // namespace
}  // namespace zorva
