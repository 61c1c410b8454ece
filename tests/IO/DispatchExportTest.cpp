#include "engine/IO/DocumentIO.h"
#include "engine/IO/ExportDispatch.h"
#include "engine/IO/FormatDetection.h"
#include "engine/IO/GitFormat.h"
#include "engine/IO/SvgExport.h"
#include "engine/IO/ZorvaFile.h"
#include "engine/Model/Document.h"

#include "IO/ArchiveTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace zorva {
namespace {

namespace fs = std::filesystem;
using FileImport::FormatUnavailable;
using zorva::testing::ScratchDir;
using zorva::testing::messageOf;
using zorva::testing::writeText;

std::string contents(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

ZorvaDocument drawing(double length = 4000) {
    ZorvaDocument doc;
    Entity e;
    e.layer = "A-WALL";
    e.geometry = Geometry(LineGeom{{0, 0}, {length, 0}});
    doc.add(e);
    return doc;
}

// ---- the export dispatch -----------------------------------------------------

TEST(DispatchExport, WordsAreMatchedWholeAndLowerCased) {
    ScratchDir dir;
    const ZorvaDocument doc = drawing();
    EXPECT_EQ(FileImport::exportFormats().size(), 37u);

    // A word no row knows is declined without writing.
    EXPECT_FALSE(FileImport::exportDocument(doc, dir / "out.xyz", "xyz"));
    EXPECT_FALSE(FileImport::exportDocument(doc, dir / "out.ste", "ste"));
    EXPECT_FALSE(fs::exists(dir / "out.xyz"));

    // The layered plan is written by the dispatch itself, in any letter case.
    ASSERT_TRUE(FileImport::exportDocument(doc, dir / "plan.svg", "SVGLayers"));
    SVGExporter::PlanOptions options;
    options.level = doc.currentLevel;
    EXPECT_EQ(contents(dir / "plan.svg"), SVGExporter::plan(doc, options));
}

TEST(DispatchExport, KnownFormatsWithoutAWriterSaySoAndWriteNothing) {
    ScratchDir dir;
    const ZorvaDocument doc = drawing();
    writeText(dir / "keep.step", "old");
    struct Case {
        const char* word;
        const char* message;
    };
    const Case cases[] = {
        {"STEP", "STEP export is not available yet"},  {"stp", "STEP export is not available yet"},
        {"dxf2018", "DXF export is not available yet"}, {"r12", "DXF R12 export is not available yet"},
        {"hpgl", "HP-GL/2 export is not available yet"}, {"usd", "USD export is not available yet"},
        {"ifczip", "IfcZIP export is not available yet"}, {"viewer", "HTML viewer export is not available yet"},
        {"brp", "BREP export is not available yet"}, {"e57", "E57 export is not available yet"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(messageOf([&] { FileImport::exportDocument(doc, dir / "keep.step", c.word); }), c.message);
        EXPECT_FALSE(FileImport::hasExporter(c.word)) << c.word;
    }
    EXPECT_EQ(contents(dir / "keep.step"), "old");
    // Every listed word has a row: none of them is declined.
    for (const auto& word : FileImport::exportFormats()) {
        try {
            EXPECT_TRUE(FileImport::exportDocument(doc, dir / "x", word)) << word;
        } catch (const FormatUnavailable& e) {
            EXPECT_EQ(e.word(), word);
        } catch (const std::exception& e) {
            // The DWG row hands the drawing to a converter program, which
            // this machine may not have.
            EXPECT_EQ(word, "dwg") << e.what();
        }
    }
}

TEST(DispatchExport, ARegisteredWriterTakesItsRow) {
    ScratchDir dir;
    std::vector<std::string> words;
    FileImport::registerExporter("kml", [&](const ZorvaDocument& doc, const fs::path& target, const std::string& word) {
        words.push_back(word);
        writeText(target, "<kml>" + std::to_string(doc.entities.size()) + "</kml>");
    });
    EXPECT_TRUE(FileImport::hasExporter("KML"));
    EXPECT_TRUE(FileImport::exportDocument(drawing(), dir / "site.kml", "KML"));
    EXPECT_EQ(contents(dir / "site.kml"), "<kml>1</kml>");
    EXPECT_EQ(words, std::vector<std::string>{"kml"});
}

TEST(DispatchExport, AsciiFormatsRefuseOtherCharacters) {
    ScratchDir dir;
    writeText(dir / "plot.plt", "IN;");
    EXPECT_EQ(messageOf([&] { FileImport::writeAscii(dir / "plot.plt", "LBCaf\xC3\xA9\x03;"); }),
              "Cannot write " + (dir / "plot.plt").string() + ": the text holds a character outside ASCII");
    EXPECT_EQ(contents(dir / "plot.plt"), "IN;");
    FileImport::writeAscii(dir / "plot.plt", "IN;PU0,0;");
    EXPECT_EQ(contents(dir / "plot.plt"), "IN;PU0,0;");
}

// ---- whole-document read and write -------------------------------------------

TEST(DocumentIO, NativeFormsRoundTripAndCreateTheirFolder) {
    ScratchDir dir;
    const ZorvaDocument doc = drawing();
    struct Case {
        const char* file;
        std::optional<std::string> format;
    };
    const Case cases[] = {
        {"a/b/c/plan.zorva", std::nullopt},
        {"plan.ZORVA", std::nullopt},
        {"plan.json", std::nullopt},
        {"plan.zorvat", std::nullopt},
        {"drawing.svg", "Zorva"},  // the format word wins over the extension
        {"saved", "zorva"},
    };
    for (const auto& c : cases) {
        DocumentIO::write(doc, dir / c.file, c.format);
        ASSERT_TRUE(fs::exists(dir / c.file)) << c.file;
    }
    EXPECT_TRUE(DocumentIO::read(dir / "a/b/c/plan.zorva").sameContent(doc));
    EXPECT_TRUE(DocumentIO::read(dir / "plan.ZORVA").sameContent(doc));
    EXPECT_TRUE(DocumentIO::read(dir / "plan.json").sameContent(doc));
    EXPECT_TRUE(DocumentIO::read(dir / "plan.zorvat").sameContent(doc));
    EXPECT_EQ(contents(dir / "plan.zorvat").rfind(ZorvaText::magic, 0), 0u);
    EXPECT_EQ(contents(dir / "drawing.svg"), ZorvaFile::encode(doc));
    // The native file and its "json" twin hold the same bytes.
    EXPECT_EQ(contents(dir / "plan.json"), contents(dir / "plan.ZORVA"));

    // A folder in the way of the path is reported, and nothing is written.
    writeText(dir / "blocker", "file");
    EXPECT_THROW(DocumentIO::write(doc, dir / "blocker/plan.zorva"), std::system_error);
}

TEST(DocumentIO, SavingNativeKeepsTheFormerFileAsBackup) {
    ScratchDir dir;
    const fs::path plan = dir / "plan.zorva", bak = dir / "plan.bak";
    ZorvaDocument doc = drawing(1000);

    DocumentIO::write(doc, plan);
    EXPECT_FALSE(fs::exists(bak));  // nothing to keep yet
    const std::string first = contents(plan);

    doc = drawing(2000);
    doc.setVariable("ISAVEBAK", "OFF");  // only "0" turns backups off
    DocumentIO::write(doc, plan);
    EXPECT_EQ(contents(bak), first);
    const std::string second = contents(plan);
    EXPECT_NE(second, first);

    doc = drawing(3000);
    DocumentIO::write(doc, plan);
    EXPECT_EQ(contents(bak), second);  // an older backup is replaced

    const std::string third = contents(plan);
    doc = drawing(4000);
    doc.setVariable("ISAVEBAK", "0");
    DocumentIO::write(doc, plan);
    EXPECT_EQ(contents(bak), second);
    EXPECT_NE(contents(plan), third);

    // A drawing saved under a ".bak" name is not deleted as its own old backup.
    DocumentIO::write(drawing(1), dir / "old.bak", "zorva");
    DocumentIO::write(drawing(2), dir / "old.bak", "zorva");
    EXPECT_TRUE(fs::exists(dir / "old.bak"));
    EXPECT_EQ(contents(dir / "old.bak"), ZorvaFile::encode(drawing(2)));

    // Only the native save keeps backups.
    DocumentIO::write(doc, dir / "plan.json");
    DocumentIO::write(drawing(5000), dir / "plan.json");
    EXPECT_FALSE(fs::exists(dir / "plan.json.bak"));
}

TEST(DocumentIO, PlanSvgDrawsTheAskedLevel) {
    ScratchDir dir;
    const ZorvaDocument doc = drawing();
    DocumentIO::write(doc, dir / "plan.SVG");
    SVGExporter::PlanOptions options;
    options.level = doc.currentLevel;
    EXPECT_EQ(contents(dir / "plan.SVG"), SVGExporter::plan(doc, options));

    // An empty level is drawn in the fallback box (0,0)-(1000,1000) grown by 20.
    DocumentIO::write(ZorvaDocument(), dir / "empty.svg");
    EXPECT_NE(contents(dir / "empty.svg").find("viewBox=\"0 0 1040 1040\""), std::string::npos)
        << contents(dir / "empty.svg").substr(0, 300);

    options.level = 12345;
    DocumentIO::write(doc, dir / "other.svg", std::nullopt, 12345);
    EXPECT_EQ(contents(dir / "other.svg"), SVGExporter::plan(doc, options));
}

TEST(DocumentIO, WordsTheTableOrTheDispatchCannotWrite) {
    ScratchDir dir;
    const ZorvaDocument doc = drawing();
    struct Case {
        const char* file;
        std::optional<std::string> format;
        std::string message;
    };
    const Case cases[] = {
        {"out", std::nullopt, "unsupported output format ''"},
        {"out.xyz", std::nullopt, "unsupported output format 'xyz'"},
        {"out.svg", "WMF", "unsupported output format 'wmf'"},
        {"out.svg", "DXF", "DXF export is not available yet"},
        {"model.obj", std::nullopt, "OBJ export is not available yet"},
        {"model.glb", std::nullopt, "glTF export is not available yet"},
        {"rooms.csv", "csv:rooms", "Schedule CSV export is not available yet"},
        {"rooms.xlsx", "xlsx:rooms", "Schedule workbook export is not available yet"},
        {"all.xlsx", std::nullopt, "Schedule workbook export is not available yet"},  // the dispatch's "xlsx"
        {"pack.zorvaz", std::nullopt, "Drawing package export is not available yet"},
        {"model.step", std::nullopt, "STEP export is not available yet"},
        {"scene.usd", std::nullopt, "USD export is not available yet"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(messageOf([&] { DocumentIO::write(doc, dir / c.file, c.format); }), c.message) << c.file;
        EXPECT_FALSE(fs::exists(dir / c.file)) << c.file;
    }
    EXPECT_THROW(DocumentIO::write(doc, dir / "out"), DocumentIO::IOError);

    struct CanWrite {
        const char* word;
        bool writable;
    };
    const CanWrite writable[] = {{"zorva", true}, {"JSON", true}, {"zorvat", true}, {"svg", true},
                                 {"svglayers", true}, {"dxf", false}, {"csv:doors", false}, {"xyz", false}};
    for (const auto& c : writable) EXPECT_EQ(DocumentIO::canWrite(c.word), c.writable) << c.word;
}

TEST(DocumentIO, RegisteredWritersAndTheUsdSynonym) {
    ScratchDir dir;
    std::vector<std::string> seen;
    DocumentIO::registerWriter("csv:", [&](const ZorvaDocument&, const fs::path& file, const std::string& word,
                                           std::optional<std::int64_t>) {
        seen.push_back(word);
        writeText(file, word);
    });
    FileImport::registerExporter("usda", [&](const ZorvaDocument&, const fs::path& file, const std::string& word) {
        seen.push_back(word);
        writeText(file, "#usda 1.0");
    });
    const ZorvaDocument doc = drawing();
    DocumentIO::write(doc, dir / "doors.csv", "CSV:Doors");
    DocumentIO::write(doc, dir / "empty.csv", "csv:");
    DocumentIO::write(doc, dir / "scene.usd");
    EXPECT_EQ(seen, (std::vector<std::string>{"csv:doors", "csv:", "usda"}));
    EXPECT_EQ(contents(dir / "scene.usd"), "#usda 1.0");
    // "csv" alone is not the prefix row.
    EXPECT_EQ(messageOf([&] { DocumentIO::write(doc, dir / "all.csv"); }), "Schedule CSV export is not available yet");
}

TEST(DocumentIO, ReadingChoosesByExtension) {
    ScratchDir dir;
    const ZorvaDocument doc = drawing();
    writeText(dir / "site.json", R"({"type":"FeatureCollection","features":[]})");
    writeText(dir / "plan.Json", ZorvaFile::encode(doc));
    writeText(dir / "README", "hello");

    // Any ".json" opens as a native drawing, so GeoJSON is refused here.
    EXPECT_THROW(DocumentIO::read(dir / "site.json"), ZorvaFile::FileError);
    EXPECT_TRUE(DocumentIO::read(dir / "plan.Json").sameContent(doc));
    EXPECT_EQ(messageOf([&] { DocumentIO::read(dir / "missing.zorvat"); }),
              "Cannot read " + (dir / "missing.zorvat").string());
    EXPECT_THROW(DocumentIO::read(dir / "missing.zorva"), std::system_error);
    EXPECT_EQ(messageOf([&] { DocumentIO::read(dir / "plan.dxf"); }), "DXF import is not available yet");
    EXPECT_EQ(messageOf([&] { DocumentIO::read(dir / "model.ifc"); }), "IFC import is not available yet");
    EXPECT_EQ(messageOf([&] { DocumentIO::read(dir / "pack.zorvaz"); }), "Drawing package import is not available yet");
    EXPECT_EQ(messageOf([&] { DocumentIO::read(dir / "README"); }).rfind("Unsupported import format '' (use: ", 0), 0u);
}

}  // namespace
}  // namespace zorva
