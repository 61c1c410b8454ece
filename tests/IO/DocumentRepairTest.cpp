// Opening damaged native files: what is kept, what is dropped and said, and
// the audit that mends references in healthy and repaired drawings alike.

#include "engine/IO/DocumentHistory.h"
#include "engine/IO/ZorvaFile.h"

#include "engine/Math/Json.h"
#include "engine/Model/BIMElement.h"
#include "engine/Model/Layers.h"
#include "engine/Model/Layouts.h"
#include "engine/Model/Levels.h"

#include <boost/json.hpp>

#include <gtest/gtest.h>

#include <limits>

namespace zorva {
namespace {

using ZorvaFile::FileError;

ZorvaDocument repairSample() {
    ZorvaDocument doc;
    for (int i = 0; i < 3; ++i) doc.add(Geometry(LineGeom{{double(i), 0}, {double(i), 5}}), "0", ColorRef::byLayer());
    return doc;
}

FileError repairError(std::string_view bytes) {
    try {
        ZorvaFile::recover(bytes);
    } catch (const FileError& e) {
        return e;
    }
    ADD_FAILURE() << "repaired: " << bytes.substr(0, 80);
    return FileError::notAnZorvaFile();
}

// The document object of a native file, to damage by hand.
boost::json::object repairEnvelope(const ZorvaDocument& doc) { return Json::parse(ZorvaFile::encode(doc)).as_object(); }

TEST(DocumentRepairTest, HealthyFileComesBackUnchangedAndClean) {
    ZorvaDocument doc = repairSample();
    auto [read, report] = ZorvaFile::recover(ZorvaFile::encode(doc));
    EXPECT_TRUE(read.sameContent(doc));
    EXPECT_TRUE(report.isClean());
    EXPECT_EQ(report.text(), "No errors found.");
}

TEST(DocumentRepairTest, TruncatedTextKeepsEveryCompleteObject) {
    ZorvaDocument doc = repairSample();
    std::string text = ZorvaFile::encode(doc);
    // Cut inside the third entity's text.
    std::size_t third = text.find("\"id\" : " + std::to_string(doc.entities[2].id));
    if (third == std::string::npos) third = text.find("\"id\": " + std::to_string(doc.entities[2].id));
    ASSERT_NE(third, std::string::npos);
    auto [read, report] = ZorvaFile::recover(std::string_view(text).substr(0, third + 3));
    EXPECT_TRUE(report.truncatedRepaired);
    ASSERT_FALSE(report.messages.empty());
    EXPECT_EQ(report.messages.front(), "The file was truncated; it was closed after the last complete object.");
    EXPECT_EQ(read.entities.size(), 2u);
    // Stray bytes after a complete drawing count as a truncation too.
    auto [tail, tailReport] = ZorvaFile::recover(text + "\n}garbage");
    EXPECT_TRUE(tailReport.truncatedRepaired);
    EXPECT_EQ(tail.entities.size(), 3u);
}

TEST(DocumentRepairTest, RefusesWhatIsNoDrawing) {
    struct Case {
        std::string bytes;
        FileError::Kind kind;
    };
    const std::vector<Case> cases{
        {"[1,2,3]", FileError::Kind::corrupt},
        {"not json at all", FileError::Kind::corrupt},
        {"{\"layers\": 5, \"name\": \"x\"", FileError::Kind::corrupt},  // no nested value closed before the cut
        {"{}", FileError::Kind::notAnZorvaFile},
        {"{\"layers\":[],\"formatVersion\":7}", FileError::Kind::newerVersion},
    };
    for (const Case& c : cases) EXPECT_EQ(repairError(c.bytes).kind(), c.kind) << c.bytes;
    EXPECT_STREQ(repairError("[1]").what(), "The document is damaged and cannot be opened: not readable as JSON");
    FileError newer = repairError("{\"layers\":[],\"formatVersion\":7}");
    EXPECT_EQ(newer.found(), 7);
    EXPECT_EQ(newer.supported(), 6);
    // A version too large for an integer is a damaged setting, never a wrapped number.
    auto [huge, hugeReport] = ZorvaFile::recover("{\"layers\":[],\"entities\":[5],\"formatVersion\":1e300}");
    EXPECT_EQ(huge.formatVersion, 6);
    EXPECT_EQ(hugeReport.droppedEntities, 1);
}

TEST(DocumentRepairTest, DropsWhatDoesNotDecodeAndSaysSo) {
    ZorvaDocument doc = repairSample();
    boost::json::object top = repairEnvelope(doc);
    boost::json::object& d = top["document"].as_object();
    d["entities"].as_array()[1].as_object()["geometry"] = "broken";
    d["units"] = "cubits";
    d["formatVersion"] = "six";
    d["blocks"].as_object()["Bad"] = 12;
    auto [read, report] = ZorvaFile::recover(Json::write(top));
    ASSERT_EQ(read.entities.size(), 2u);
    EXPECT_EQ(read.entities[0].id, doc.entities[0].id);
    EXPECT_EQ(read.entities[1].id, doc.entities[2].id);
    EXPECT_EQ(read.units, Units::millimeters);
    EXPECT_EQ(read.formatVersion, 6);
    EXPECT_EQ(report.droppedEntities, 1);
    EXPECT_EQ(report.droppedBlocks, 1);
    EXPECT_EQ(report.text(),
              "1 damaged drawing objects removed.\n1 damaged block definitions removed.\n"
              "Damaged settings reset to defaults: formatVersion, units.");
}

TEST(DocumentRepairTest, AuditMendsReferences) {
    ZorvaDocument doc;
    doc.levels.mut().clear();
    doc.layouts.mut().clear();
    std::int64_t wall = doc.addElement(WallGeom{{0, 0}, {1000, 0}, 200, 3000});
    OpeningGeom door;
    door.kind = OpeningKind::door;
    door.hostWall = wall + 100;
    doc.addElement(door);
    std::int64_t a = doc.add(Geometry(LineGeom{{0, 0}, {1, 1}}), "A", ColorRef::byLayer());
    Entity twin = *doc.entity(a);
    doc.entities.push_back(twin);
    doc.nextID = 1;
    doc.layers.mut().clear();
    doc.currentLayer = "gone";
    RecoveryReport report;
    ZorvaFile::audit(doc, report);
    EXPECT_EQ(doc.elements.size(), 1u);
    ASSERT_EQ(doc.layers.size(), 3u);  // "0" first, then the missing ones in name order
    EXPECT_EQ(doc.layers[0].name, "0");
    EXPECT_EQ(doc.layers[0].lineweight, 0.25);
    EXPECT_EQ(doc.currentLayer, "0");
    EXPECT_EQ(doc.levels.size(), 1u);
    EXPECT_EQ(doc.layouts.size(), 1u);
    EXPECT_NE(doc.entities[0].id, doc.entities[1].id);
    EXPECT_EQ(report.messages, (std::vector<std::string>{"1 doors/windows without a host wall removed.",
                                                          "1 duplicate object IDs renumbered.",
                                                          "Missing layers recreated: A, A-WALL.", "Layer 0 recreated.",
                                                          "Levels recreated."}));
    EXPECT_EQ(report.fixes, 1 + 1 + 2 + 1 + 1);

    // The last id has no successor: a clear refusal, not an overflow.
    ZorvaDocument last;
    last.add(Geometry(LineGeom{{0, 0}, {1, 1}}), "0", ColorRef::byLayer());
    last.entities.mut(0).id = std::numeric_limits<std::int64_t>::max();
    RecoveryReport none;
    EXPECT_THROW(ZorvaFile::audit(last, none), FileError);
}

TEST(DocumentRepairTest, ClosingTruncatedText) {
    EXPECT_EQ(ZorvaFile::repairTruncatedJSON("{\"a\":[1,2],\"b\":[3"), "{\"a\":[1,2]}");
    EXPECT_EQ(ZorvaFile::repairTruncatedJSON("]"), std::nullopt);
    EXPECT_EQ(ZorvaFile::repairTruncatedJSON("{\"a\":\"}\",\"b\":{}, \"c"), "{\"a\":\"}\",\"b\":{}}");
    // Deep nesting: one node per bracket, and the closing still works.
    std::string deep = "{\"x\":";
    for (int i = 0; i < 100000; ++i) deep += "[[]";
    EXPECT_EQ(ZorvaFile::repairTruncatedJSON(deep), std::nullopt) << "only the newest 64 closings are tried, each too deep";
    std::string wide = "{\"x\":[";
    for (int i = 0; i < 5000; ++i) wide += "[1],";
    auto closed = ZorvaFile::repairTruncatedJSON(wide + "[2");
    ASSERT_TRUE(closed);
    EXPECT_EQ(Json::parse(*closed).as_object().at("x").as_array().size(), 5000u);
}

}  // namespace
}  // namespace zorva
