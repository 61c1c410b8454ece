#include "engine/IO/ZorvaFile.h"

#include "Render/SamplePlan.h"
#include "engine/Math/JsonCoding.h"
#include "engine/Model/Document.h"
#include "engine/Model/Layouts.h"
#include "engine/Model/NamedViews.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

namespace zorva {
namespace {

using ZorvaFile::FileError;

constexpr double kInf = std::numeric_limits<double>::infinity();

// The sample house plus a block, a sheet with its own entity and a viewport,
// a named view, variables and keynotes: every kind of table carries data.
ZorvaDocument richDocument() {
    ZorvaDocument doc = testing::samplePlan().doc;
    Block block;
    block.name = "Door-900";
    block.basePoint = {5, 5};
    Entity inBlock;
    inBlock.id = 0;
    inBlock.layer = "0";
    inBlock.geometry = LineGeom{{0, 0}, {900, 0}};
    block.entities.push_back(inBlock);
    doc.blocks.mut()["Door-900"] = block;
    doc.add(Geometry(InsertGeom{"Door-900", {100, 200}, {1, 1}, 0.5, {{"TAG", "D1/2"}}}), "A-DOOR",
            ColorRef::byBlock());

    Layout sheet;
    sheet.name = "A-101 Plan";
    sheet.paper = {"A3", 420, 297};
    sheet.viewports.push_back(Viewport{{10, 10}, {300, 200}, {3000, 2000}, 50});
    Entity title;
    title.id = doc.allocateID();
    title.layer = "0";
    title.geometry = TextGeom{{20, 20}, 5, 0, "Ground floor", "Standard", HAlign::left, VAlign::baseline, 0};
    sheet.entities.push_back(title);
    sheet.titleBlock["Drawn"] = "ZV";
    doc.layouts.mut().push_back(sheet);

    doc.namedViews.mut().push_back(NamedView{"Entrance", {1000, 500}, 3000, std::nullopt});
    doc.setVariable("ltscale", "2");
    doc.keynotes.mut()["K1"] = "Brick, see A/101";
    return doc;
}

FileError decodeError(std::string_view bytes) {
    try {
        ZorvaFile::decode(bytes);
    } catch (const FileError& e) {
        return e;
    }
    ADD_FAILURE() << "decoded without error: " << bytes;
    return FileError::notAnZorvaFile();
}

std::string fixture(const std::string& name) {
    std::ifstream in(std::filesystem::path(ZORVA_TEST_DATA) / "native" / name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ZorvaFileTest, RoundTripKeepsEveryTableAndObject) {
    ZorvaDocument doc = richDocument();
    doc.formatVersion = 3;  // the writer stamps the current version
    std::string bytes = ZorvaFile::encode(doc);
    ZorvaDocument back = ZorvaFile::decode(bytes);
    doc.formatVersion = 6;
    EXPECT_EQ(back, doc);
    EXPECT_EQ(back.entities.size(), doc.entities.size());
    EXPECT_EQ(back.layouts.back().entities, doc.layouts.back().entities);
    EXPECT_EQ(ZorvaFile::encode(back), bytes);
}

TEST(ZorvaFileTest, EnvelopeIsSortedPrettyJsonWithPlainSlashes) {
    ZorvaFile::PreviewImage preview{{0x89, 'P', 'N', 'G', 1, 2, 3}, 128, 96};
    std::string bytes = ZorvaFile::encode(richDocument(), preview);
    auto top = Json::parse(bytes).as_object();
    std::vector<std::string> keys;
    for (const auto& m : top) keys.emplace_back(m.key());
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"app", "document", "formatVersion", "preview"}));
    EXPECT_EQ(top.at("app").as_string(), "Velquara Zorva Tool");
    EXPECT_EQ(top.at("formatVersion").as_int64(), 6);
    EXPECT_EQ(top.at("document").at("formatVersion").as_int64(), 6);
    // Sorted keys put the preview last and its members in the order height, png, width.
    EXPECT_TRUE(bytes.starts_with("{\n  \"app\": \"Velquara Zorva Tool\",\n  \"document\": {\n"));
    EXPECT_LT(bytes.find("\"height\": 96"), bytes.find("\"png\": "));
    EXPECT_LT(bytes.find("\"png\": "), bytes.find("\"width\": 128"));
    EXPECT_NE(bytes.find("Brick, see A/101"), std::string::npos);
    EXPECT_EQ(bytes.find("\\/"), std::string::npos);

    EXPECT_EQ(ZorvaFile::preview(bytes), preview);
    EXPECT_EQ(ZorvaFile::decode(bytes), ZorvaFile::decode(ZorvaFile::encode(richDocument())));
    EXPECT_EQ(Json::parse(ZorvaFile::encode(ZorvaDocument())).as_object().count("preview"), 0u);
}

TEST(ZorvaFileTest, NonFiniteNumbersTravelAsText) {
    ZorvaDocument doc;
    doc.add(Geometry(LineGeom{{kInf, -kInf}, {std::nan(""), 1}}), "0", ColorRef::byLayer());
    std::string bytes = ZorvaFile::encode(doc);
    EXPECT_NE(bytes.find(R"("x": "inf")"), std::string::npos);
    EXPECT_NE(bytes.find(R"("y": "-inf")"), std::string::npos);
    EXPECT_NE(bytes.find(R"("x": "nan")"), std::string::npos);
    ZorvaDocument back = ZorvaFile::decode(bytes);
    const auto* line = back.entities[0].geometry.as<LineGeom>();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->a.x, kInf);
    EXPECT_EQ(line->a.y, -kInf);
    EXPECT_TRUE(std::isnan(line->b.x));
    EXPECT_EQ(ZorvaFile::encode(back), bytes);
}

TEST(ZorvaFileTest, OlderAndOddEnvelopesTakeTheMigratingPath) {
    Layer old;
    old.name = "Old";
    const std::string layer = Json::write(toJson(old));
    struct Case {
        const char* what;
        std::string json;
    } cases[] = {
        {"document says 5, envelope 6", R"({"app":"x","formatVersion":6,"document":{"formatVersion":5}})"},
        {"bare document without a version", R"({"layers":[)" + layer + "]}"},
        {"bare document with entities only", R"({"entities":[],"formatVersion":2})"},
        {"envelope without app", R"({"formatVersion":6,"document":{}})"},
        {"envelope version 1 from the document", R"({"document":{"formatVersion":1}})"},
        {"preview without width", R"({"app":"a","formatVersion":6,"document":{},"preview":{"png":"","height":1}})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ZorvaDocument doc;
        ASSERT_NO_THROW(doc = ZorvaFile::decode(c.json));
        EXPECT_EQ(doc.formatVersion, 6);
        EXPECT_EQ(ZorvaFile::decodeMigrating(c.json), doc);
    }
    auto bare = ZorvaFile::decode(R"({"layers":[)" + layer + "]}");
    ASSERT_EQ(bare.layers.size(), 1u);
    EXPECT_EQ(bare.layers[0].name, "Old");
    EXPECT_EQ(ZorvaFile::migrations().size(), 1u);
    EXPECT_TRUE(ZorvaFile::migrations().contains(1));
}

TEST(ZorvaFileTest, RefusalsCarryTheirMessages) {
    struct Case {
        std::string json;
        std::string message;
    } cases[] = {
        {R"({"app":"a","formatVersion":7,"document":{}})",
         "This document was saved by a newer version of Velquara Zorva Tool (format 7); this version reads formats "
         "up to 6. Please update the application."},
        {R"({"app":"a","formatVersion":0,"document":{}})",
         "The document is damaged and cannot be opened: invalid format version 0"},
        {R"({"document":{"formatVersion":-3}})", "The document is damaged and cannot be opened: invalid format version -3"},
        {"[1,2]", "The file is not an Velquara Zorva Tool document."},
        {"42", "The file is not an Velquara Zorva Tool document."},
        {"{}", "The file is not an Velquara Zorva Tool document."},
        {R"({"document":[],"name":"x"})", "The file is not an Velquara Zorva Tool document."},
        {R"({"formatVersion":6,"document":{"entities":[{"id":1}]}})",
         "The document is damaged and cannot be opened: missing key 'layer' at .entities[0]"},
        {R"({"formatVersion":6,"document":{"units":7}})",
         "The document is damaged and cannot be opened: expected a string, found a number at .units"},
    };
    for (const auto& c : cases) {
        FileError e = decodeError(c.json);
        EXPECT_EQ(std::string(e.what()), c.message) << c.json;
    }
    EXPECT_EQ(decodeError(R"({"formatVersion":7,"document":{}})"), FileError::newerVersion(7, 6));

    FileError broken = decodeError("{\"app\": \"Velquara");
    EXPECT_EQ(broken.kind(), FileError::Kind::corrupt);
    EXPECT_TRUE(broken.message().starts_with("invalid JSON (")) << broken.message();
    EXPECT_TRUE(broken.message().ends_with(")"));
}

TEST(ZorvaFileTest, DescribeNamesTheContainerOfAMissingKey) {
    JsonError missing(JsonError::Kind::keyNotFound, "no value", "entities[3].geometry.radius");
    EXPECT_EQ(ZorvaFile::describe(missing), "missing key 'radius' at .entities[3].geometry");
    JsonError atRoot(JsonError::Kind::keyNotFound, "no value", "layers");
    EXPECT_EQ(ZorvaFile::describe(atRoot), "missing key 'layers' at ");
    JsonError wrong(JsonError::Kind::typeMismatch, "expected a number, found a string", "[2].x");
    EXPECT_EQ(ZorvaFile::describe(wrong), "expected a number, found a string at [2].x");
}

TEST(ZorvaFileTest, PreviewIsFoundFromTheTailAlone) {
    ZorvaFile::PreviewImage png{{0x89, 'P', 'N', 'G', '\r', '\n', 0xFF, 0xFE}, 64, 48};
    std::string bytes = ZorvaFile::encode(ZorvaDocument(), png);
    EXPECT_EQ(ZorvaFile::preview(bytes), png);

    // Escaped slashes, as other JSON writers produce them.
    const std::string escaped = R"({"app":"a","preview":{"height":2,"png":"iVBORw\/\/","width":3}})";
    auto found = ZorvaFile::preview(escaped);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->png, (std::vector<std::uint8_t>{0x89, 'P', 'N', 'G', 0x0F, 0xFF}));
    EXPECT_EQ(found->width, 3);

    const std::string none[] = {
        ZorvaFile::encode(ZorvaDocument()),
        R"({"preview":{"height":2,"png":"AAAA","width":3}})",         // not a PNG
        R"({"preview":{"height":2,"png":"iVBO Rw==","width":3}})",    // a space is outside the alphabet
        R"({"preview":{"height":2,"png":"iVBORw==","width":{}}})",  // two opening braces
        R"({"preview":{"height":2,"width":3}})",
    };
    for (const auto& bytesWithout : none) EXPECT_FALSE(ZorvaFile::preview(bytesWithout)) << bytesWithout;

    auto noWidth = ZorvaFile::preview(R"({"preview":{"height":7,"png":"iVBORw=="}})");
    ASSERT_TRUE(noWidth);
    EXPECT_EQ(noWidth->width, 0);
    EXPECT_EQ(noWidth->height, 7);
}

// Inputs found by fuzzing the reader, kept so they stay harmless.
TEST(ZorvaFileTest, DamagedFilesAreRefusedNeverCrash) {
    std::string deep(5000, '[');
    std::string cases[] = {
        deep,
        R"({"document":)" + std::string(300, '[') + std::string(300, ']') + "}",
        ZorvaFile::encode(richDocument()).substr(0, 4000),
        std::string("\xff\xfe{\"document\":{}}", 16),
    };
    for (const auto& c : cases) EXPECT_THROW(ZorvaFile::decode(c), FileError);
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(ZORVA_TEST_DATA) / "native")) {
        if (entry.path().extension() != ".crash") continue;
        std::string bytes = fixture(entry.path().filename().string());
        try {
            ZorvaFile::decode(bytes);
        } catch (const std::exception&) {
        }
        ZorvaFile::preview(bytes);
    }
}

// What a faulty tool or a hand edit writes: objects sharing ids, nextID behind.
std::string fileWithSharedIDs() {
    ZorvaDocument doc;
    doc.add(Geometry(LineGeom{{0, 0}, {10, 0}}), std::nullopt, ColorRef::byLayer());      // 1
    doc.add(Geometry(LineGeom{{0, 100}, {10, 100}}), std::nullopt, ColorRef::byLayer());  // 2
    doc.add(Geometry(Vec2{5, 5}), std::nullopt, ColorRef::byLayer());                     // 3
    doc.addElement(BIMGeometry(WallGeom{.start = {0, 0}, .end = {100, 0}, .thickness = 20, .height = 2700}));  // 4
    Layout sheet;
    sheet.name = "A-101";
    Entity title;
    title.id = doc.allocateID();  // 5
    title.geometry = Geometry(Vec2{1, 1});
    sheet.entities.push_back(title);
    doc.layouts.mut().push_back(sheet);
    doc.entities.mut(1).id = 1;
    doc.elements.mut(0).id = 1;
    doc.layouts.mut().back().entities[0].id = 3;
    doc.nextID = 2;
    return ZorvaFile::encode(doc);
}

TEST(ZorvaFileTest, LaterHoldersOfAnIDGetFreshOnes) {
    const std::string bytes = fileWithSharedIDs();
    for (const ZorvaDocument& doc : {ZorvaFile::decode(bytes), ZorvaFile::decodeMigrating(bytes)}) {
        // The first holder keeps its id; the others are numbered on from the
        // largest id in the file, in reading order.
        EXPECT_EQ(doc.allIDs(), (std::vector<std::int64_t>{1, 4, 3, 5}));
        EXPECT_EQ(doc.entities[1].geometry, Geometry(LineGeom{{0, 100}, {10, 100}}));
        EXPECT_EQ(doc.layouts.back().entities[0].id, 6);
        EXPECT_EQ(doc.nextID, 7);
    }
    // A file without shared ids reads as it was written.
    ZorvaDocument plain;
    plain.add(Geometry(Vec2{1, 1}), std::nullopt, ColorRef::byLayer());
    plain.add(Geometry(Vec2{2, 2}), std::nullopt, ColorRef::byLayer());
    EXPECT_EQ(ZorvaFile::decode(ZorvaFile::encode(plain)), plain);
}

TEST(ZorvaFileTest, VersionOneFixtureReads) {
    ZorvaDocument doc = ZorvaFile::decode(fixture("version1-bare.json"));
    EXPECT_EQ(doc.formatVersion, 6);
    ASSERT_EQ(doc.entities.size(), 1u);
    EXPECT_EQ(doc.entities[0].layer, "WALLS");
    EXPECT_EQ(doc.nextID, 8);
}

}  // namespace
}  // namespace zorva
