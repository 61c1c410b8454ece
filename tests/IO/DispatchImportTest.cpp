#include "engine/IO/FormatDetection.h"
#include "engine/IO/ImportDispatch.h"
#include "engine/IO/ZorvaFile.h"
#include "engine/Math/TextCase.h"
#include "engine/Model/WallRecords.h"

#include "IO/ArchiveTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

namespace zorva {
namespace {

using FileImport::FormatUnavailable;
using FileImport::ImportError;
using zorva::testing::ScratchDir;
using zorva::testing::messageOf;
using zorva::testing::writeText;

Entity layerLine(std::int64_t id, std::string layer, Vec2 a, Vec2 b) {
    Entity e;
    e.id = id;
    e.layer = std::move(layer);
    e.geometry = Geometry(LineGeom{a, b});
    return e;
}

ZorvaDocument sampleDrawing() {
    ZorvaDocument doc;
    doc.add(layerLine(0, "A-WALL", {0, 0}, {4000, 0}));
    doc.add(layerLine(0, "0", {0, 0}, {0, 3000}));
    WallGeom wall;
    wall.end = {5000, 0};
    wall.thickness = 200;
    wall.height = 3000;
    doc.addElement(wall);
    return doc;
}

TEST(DispatchImport, NativeDrawingIsReadUnchangedWithItsCounts) {
    ScratchDir dir;
    const ZorvaDocument doc = sampleDrawing();
    writeText(dir / "plan.zorva", ZorvaFile::encode(doc));
    writeText(dir / "PLAN2.ZORVA", ZorvaFile::encode(doc));

    const auto result = FileImport::load(dir / "plan.zorva", std::nullopt, ZorvaDocument());
    EXPECT_TRUE(result.document.sameContent(doc));
    EXPECT_EQ(result.summary, "2 entities, 1 elements");
    EXPECT_TRUE(FileImport::load(dir / "PLAN2.ZORVA", std::nullopt, ZorvaDocument()).document.sameContent(doc));
    // An override word reads a file of any name as that format.
    writeText(dir / "plan.bin", ZorvaFile::encode(doc));
    EXPECT_EQ(FileImport::load(dir / "plan.bin", "Zorva", ZorvaDocument()).summary, "2 entities, 1 elements");
}

TEST(DispatchImport, BadInputGivesTheMessageOfItsKind) {
    ScratchDir dir;
    writeText(dir / "notes.zorva", "these are not the drawings you are looking for");
    writeText(dir / "model.xml", "<?xml version=\"1.0\"?><gbXML/>");
    writeText(dir / "README", "hello");
    const ZorvaDocument reference;
    auto load = [&](const std::string& name) {
        return messageOf([&] { FileImport::load(dir / name, std::nullopt, reference); });
    };

    // A missing native drawing fails with the file system's error, not "Cannot read".
    const std::string missing = load("missing.zorva");
    EXPECT_NE(missing.find("missing.zorva"), std::string::npos) << missing;
    EXPECT_EQ(missing.rfind("Cannot read", 0), std::string::npos) << missing;
    EXPECT_THROW(FileImport::load(dir / "notes.zorva", std::nullopt, reference), ZorvaFile::FileError);
    EXPECT_EQ(load("model.xml").rfind("Unsupported import format 'xml' (use: zorva, dxf, ", 0), 0u);
    EXPECT_EQ(load("README").rfind("Unsupported import format '' (use: ", 0), 0u);
    EXPECT_EQ(load("x.nope").rfind("Unsupported import format 'nope' (use: ", 0), 0u);
}

// Every format the dispatch names has a row; those whose reader is not in
// this build say so, and nothing of the file is touched.
TEST(DispatchImport, KnownFormatsWithoutAReaderSaySo) {
    struct Case {
        const char* file;
        const char* message;
    };
    const Case cases[] = {
        {"plan.dxf", "DXF import is not available yet"},
        {"plan.DWG", "DWG import is not available yet"},
        {"model.ifc", "IFC import is not available yet"},
        {"model.ifcZIP", "IfcZIP import is not available yet"},
        {"part.stp", "STEP import is not available yet"},
        {"part.igs", "IGES import is not available yet"},
        {"mesh.stl", "STL import is not available yet"},
        {"mesh.obj", "OBJ import is not available yet"},
        {"scene.usdz", "USD import is not available yet"},
        {"scene.glb", "glTF import is not available yet"},
        {"sheet.pdf", "PDF import is not available yet"},
        {"site.dgn", "DGN import is not available yet"},
        {"scan.pts", "Point cloud import is not available yet"},
        {"survey.csv", "Point table import is not available yet"},
        {"base.zorvatemplate", "Drawing template import is not available yet"},
    };
    const ZorvaDocument reference;
    for (const auto& c : cases) {
        // The files do not exist: the missing reader is reported before any reading.
        EXPECT_EQ(messageOf([&] { FileImport::load(std::filesystem::path("/nowhere") / c.file, std::nullopt, reference); }),
                  c.message);
    }
    try {
        FileImport::load("/nowhere/plan.dxf", std::nullopt, reference);
    } catch (const FormatUnavailable& e) {
        EXPECT_EQ(e.direction(), FormatUnavailable::Direction::importing);
        EXPECT_EQ(e.word(), "dxf");
        EXPECT_EQ(e.name(), "DXF");
    }
    // Every importable extension leads to a row: none is "unsupported".
    for (const auto& ext : FileImport::importFormats()) {
        const std::string word = FileImport::format("/nowhere/f." + ext);
        EXPECT_TRUE(FileImport::formatName(word).has_value()) << ext;
    }
}

TEST(DispatchImport, ARegisteredReaderTakesItsRow) {
    ScratchDir dir;
    writeText(dir / "part.AMF", "<amf/>");
    ZorvaDocument reference;
    reference.units = Units::meters;

    EXPECT_FALSE(FileImport::hasReader("amf"));
    FileImport::registerReader("amf", [](const FileImport::ImportRequest& request) {
        // Readers see the detected word, the file and the reference, and
        // wrap what they read in the drawing units of the reference.
        EXPECT_EQ(request.word, "amf");
        EXPECT_EQ(request.file.filename(), "part.AMF");
        std::vector<Entity> read{layerLine(99, "IMPORT-AMF", {0, 0}, {1, 1})};
        return FileImport::ImportResult{FileImport::wrapEntities(read, true, request.reference),
                                        std::to_string(read.size()) + " AMF objects"};
    });
    EXPECT_TRUE(FileImport::hasReader("amf"));
    EXPECT_EQ(FileImport::formatName("amf"), "AMF");

    const auto result = FileImport::load(dir / "part.AMF", std::nullopt, reference);
    EXPECT_EQ(result.summary, "1 AMF objects");
    EXPECT_EQ(result.document.units, Units::meters);
    EXPECT_TRUE(result.document.layer("IMPORT-AMF").has_value());

    // A word no row knew gets a row of its own.
    FileImport::registerReader("testdrawing", [](const FileImport::ImportRequest&) {
        return FileImport::ImportResult{ZorvaDocument(), "test"};
    });
    EXPECT_EQ(FileImport::load("/nowhere/x.testdrawing", std::nullopt, reference).summary, "test");
}

TEST(DispatchImport, WrappedEntitiesGetFreshIdsLayersAndTheReferenceLevels) {
    ZorvaDocument reference;
    reference.units = Units::meters;
    Level upper;
    upper.id = 7;
    upper.name = "Upper";
    upper.elevation = 3;
    reference.levels.mut().push_back(upper);
    reference.nextID = 500;
    reference.add(layerLine(0, "0", {0, 0}, {1, 0}));

    const std::vector<Entity> read{layerLine(42, "survey", {0, 0}, {1, 0}), layerLine(42, "SURVEY", {1, 0}, {2, 0}),
                                   layerLine(7, "0", {2, 0}, {3, 0})};
    const ZorvaDocument native = FileImport::wrapEntities(read, true, reference);
    ASSERT_EQ(native.entities.size(), 3u);
    EXPECT_EQ(native.entities[0].id, 1);
    EXPECT_EQ(native.entities[1].id, 2);
    EXPECT_EQ(native.entities[2].id, 3);
    EXPECT_EQ(native.nextID, 4);
    EXPECT_EQ(native.entities[1].layer, "SURVEY");  // the entity keeps its spelling
    EXPECT_EQ(native.layers->size(), ZorvaDocument().layers->size() + 1);  // one row for "survey" and "SURVEY"
    EXPECT_TRUE(native.elements.empty());
    EXPECT_EQ(*native.levels, *reference.levels);
    EXPECT_EQ(native.units, Units::meters);
    EXPECT_EQ(FileImport::wrapEntities(read, false, reference).units, Units::millimeters);
    EXPECT_TRUE(FileImport::wrapEntities({}, true, reference).entities.empty());
}

TEST(DispatchImport, ImportedMaterialsReplaceRowsOfTheSameName) {
    ZorvaDocument doc;
    const std::size_t before = doc.materials->size();
    ASSERT_TRUE(doc.material(std::string("Concrete")).has_value());
    Material concrete;
    concrete.name = "CONCRETE";
    concrete.texture = "concrete.png";
    Material oak;
    oak.name = "Oak";
    FileImport::mergeMaterials(doc, {concrete, oak});
    EXPECT_EQ(doc.materials->size(), before + 1);
    int named = 0;
    for (const Material& m : doc.materials) named += TextCase::equalIgnoringCase(m.name, "concrete");
    EXPECT_EQ(named, 1);
    EXPECT_EQ(doc.material(std::string("concrete"))->texture, "concrete.png");
    EXPECT_EQ(doc.materials->back().name, "Oak");
}

TEST(DispatchImport, ImportFileMergesScaledToTheTargetAndLeavesItOnFailure) {
    ScratchDir dir;
    ZorvaDocument source = sampleDrawing();
    source.units = Units::meters;
    writeText(dir / "site.zorva", ZorvaFile::encode(source));
    ZorvaDocument target = sampleDrawing();
    const ZorvaDocument original = target;

    FileImport::registerMerger(nullptr);
    EXPECT_EQ(messageOf([&] { FileImport::importFile(dir / "site.zorva", target, std::nullopt); }),
              "Merging an imported drawing is not available yet");
    EXPECT_TRUE(target.sameContent(original));

    std::vector<double> scales;
    FileImport::registerMerger([&](const ZorvaDocument& loaded, ZorvaDocument& into, Vec2 offset, double scale) {
        scales.push_back(scale);
        EXPECT_EQ(offset, Vec2(10, 20));
        FileImport::MergeResult result;
        for (const Entity& e : loaded.entities) result.entityIDs.push_back(into.add(e));
        return result;
    });
    const auto imported = FileImport::importFile(dir / "site.zorva", target, std::nullopt, Vec2(10, 20));
    EXPECT_EQ(imported.summary, "2 entities, 1 elements");
    EXPECT_EQ(imported.merge.entityIDs.size(), 2u);
    EXPECT_EQ(target.entities.size(), original.entities.size() + 2);

    target.units = Units::meters;
    FileImport::importFile(dir / "site.zorva", target, std::nullopt, Vec2(10, 20));
    EXPECT_EQ(scales, (std::vector<double>{1000, 1}));

    const ZorvaDocument before = target;
    EXPECT_THROW(FileImport::importFile(dir / "missing.zorva", target, std::nullopt), std::system_error);
    EXPECT_THROW(FileImport::importFile(dir / "site.dxf", target, std::nullopt), FormatUnavailable);
    EXPECT_TRUE(target.sameContent(before));
    FileImport::registerMerger(nullptr);
}

}  // namespace
}  // namespace zorva
