// Large drawings: their entity and element lists are written and read in
// chunks on several threads. The bytes, the document and every error must be
// exactly those of the one-tree path.

#include "engine/IO/ZorvaFile.h"

#include "engine/Math/JsonCoding.h"
#include "engine/Model/Document.h"
#include "engine/Model/WallRecords.h"

#include <gtest/gtest.h>

#include <string>

namespace zorva {
namespace {

using ZorvaFile::FileError;

// About 2.5 MB of file: several chunks of each kind of list line.
ZorvaDocument largeDocument(int entities = 4000, int walls = 1500) {
    ZorvaDocument doc;
    for (int i = 0; i < entities; ++i) {
        const double x = i % 100 * 10.0, y = i / 100 * 10.0;
        Geometry g = LineGeom{{x, y}, {x + 250.5, y + 0.25}};
        if (i % 4 == 1) g = CircleGeom{{x, y}, 40};
        if (i % 4 == 2) g = TextGeom{{x, y}, 2.5, 0, "Room \"" + std::to_string(i) + "\"\n/2", "Standard",
                                     HAlign::left, VAlign::baseline, 0};
        if (i % 4 == 3) g = InsertGeom{"Door-900", {x, y}, {1, 1}, 0, {{"TAG", "D" + std::to_string(i)}}};
        const std::int64_t id = doc.add(g, i % 3 == 0 ? "A-WALL" : "A-ANNO", ColorRef::byLayer());
        if (i % 7 == 0) doc.entities.mut(doc.entities.size() - 1).props["phase"] = "New";
        (void)id;
    }
    for (int i = 0; i < walls; ++i) {
        WallGeom w;
        w.start = {i * 100.0, 0};
        w.end = {i * 100.0, 3000};
        w.thickness = 200;
        w.height = 2700;
        doc.addElement(w);
    }
    return doc;
}

// The file as the whole-tree writer gives it.
std::string oneTreeText(const ZorvaDocument& doc) {
    ZorvaDocument current = doc;
    current.formatVersion = ZorvaFile::currentFormatVersion;
    boost::json::object envelope;
    envelope["app"] = "Velquara Zorva Tool";
    envelope["document"] = toJson(current);
    envelope["formatVersion"] = ZorvaFile::currentFormatVersion;
    return Json::write(envelope, {.pretty = true, .sortKeys = true});
}

std::string errorOf(std::string_view bytes) {
    try {
        ZorvaFile::decode(bytes);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no error";
}

TEST(NativeFileListsTest, BytesAndDocumentMatchTheOneTreePath) {
    for (const ZorvaDocument& doc : {largeDocument(), largeDocument(0, 3), largeDocument(5, 0), ZorvaDocument()}) {
        const std::string text = ZorvaFile::encode(doc);
        ASSERT_EQ(text, oneTreeText(doc));
        const ZorvaDocument back = ZorvaFile::decode(text);
        EXPECT_EQ(back, ZorvaFile::decodeValue(Json::parse(text)));
        EXPECT_EQ(back.entities.size(), doc.entities.size());
        EXPECT_EQ(back.elements.size(), doc.elements.size());
        EXPECT_EQ(back.nextID, doc.nextID);
    }
}

TEST(NativeFileListsTest, OtherLayoutsReadTheSame) {
    const ZorvaDocument doc = largeDocument(1500, 200);
    const ZorvaDocument expected = ZorvaFile::decode(ZorvaFile::encode(doc));
    const boost::json::value tree = Json::parse(oneTreeText(doc));
    // On one line, and with the lists' lines indented differently.
    EXPECT_EQ(ZorvaFile::decode(Json::write(tree, {.sortKeys = true})), expected);
    std::string shifted = ZorvaFile::encode(doc);
    for (std::size_t at = shifted.find("\n      {"); at != std::string::npos; at = shifted.find("\n      {", at + 9))
        shifted.insert(at + 1, " ");
    EXPECT_EQ(ZorvaFile::decode(shifted), expected);
}

TEST(NativeFileListsTest, StaleNextIdIsRaisedPastEveryListedId) {
    ZorvaDocument doc = largeDocument(3000, 100);
    const std::int64_t next = doc.nextID;
    doc.nextID = 5;
    EXPECT_EQ(ZorvaFile::decode(ZorvaFile::encode(doc)).nextID, next);
}

TEST(NativeFileListsTest, FaultsDeepInAListReadAsOnTheOneTreePath) {
    const ZorvaDocument doc = largeDocument();
    const std::string text = ZorvaFile::encode(doc);
    // The last circle's radius, far into a later chunk.
    const std::size_t radius = text.rfind("\"radius\": 40");
    ASSERT_NE(radius, std::string::npos);
    std::string wrongType = text;
    wrongType.replace(radius, 12, "\"radius\": \"x\"");
    EXPECT_EQ(errorOf(wrongType),
              "The document is damaged and cannot be opened: expected a number, found a string at "
              ".entities[3997].geometry.radius");

    std::string broken = text;
    broken.replace(radius, 12, "\"radius\": 40,}");
    EXPECT_NE(errorOf(broken).find("invalid JSON"), std::string::npos) << errorOf(broken);

    // A repeated list key decides as the parser does.
    std::string repeated = text;
    repeated.replace(repeated.find("\"entities\": ["), 13, "\"entities\": [], \"entities\": [");
    EXPECT_EQ(ZorvaFile::decode(repeated), ZorvaFile::decodeValue(Json::parse(repeated)));
}

}  // namespace
}  // namespace zorva
