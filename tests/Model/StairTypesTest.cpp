#include "engine/Model/StairTypes.h"

#include "Model/TableRowTesting.h"
#include "engine/Math/JsonCoding.h"
#include "engine/Model/Document.h"
#include "engine/Model/StairRecords.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zorva {
namespace {

using RecordTesting::keysOf;
using RecordTesting::readText;
using RowTesting::expectKeysRequired;
using RowTesting::expectRoundTrip;

RailingTypeDef glassRail(double extension) {
    RailingTypeDef t;
    t.name = "Glass 1100";
    t.height = 1100;
    t.railProfile = "round";
    t.railSize = 50;
    t.infill = "glass";
    t.balusterProfile = "rect";
    t.balusterSize = 20;
    t.balusterSpacing = 120;
    t.postSpacing = 1200;
    t.bottomRail = true;
    t.extensionLength = extension;
    return t;
}

TEST(StairTypes, LibraryRows) {
    const auto& library = StairType::library();
    ASSERT_EQ(library.size(), 2u);
    EXPECT_EQ(library[0].name, "Residential 180/280");
    EXPECT_EQ(library[0].maxRiser, 180);
    EXPECT_EQ(library[0].minTread, 280);
    EXPECT_EQ(library[0].width, 1000);
    EXPECT_FALSE(library[0].landingDepth || library[0].material || library[0].railingType);
    EXPECT_EQ(library[1].name, "Public 170/300");
    EXPECT_EQ(library[1].landingDepth, 1500);
    EXPECT_EQ(&library, &StairType::library());
}

TEST(StairTypes, JsonRoundTripAndRequiredKeys) {
    StairType s = StairType::library()[1];
    s.material = "Concrete";
    s.railingType = "Glass 1100";
    expectRoundTrip(s);
    expectRoundTrip(StairType::library()[0]);
    EXPECT_EQ(keysOf(toJson(StairType::library()[0])), (std::vector<std::string>{"name", "maxRiser", "minTread", "width"}));
    expectKeysRequired<StairType>(toJson(s), {"name", "maxRiser", "minTread", "width"});

    expectRoundTrip(glassRail(150));
    expectKeysRequired<RailingTypeDef>(toJson(glassRail(0)),
                                       {"name", "height", "railProfile", "railSize", "infill", "balusterProfile",
                                        "balusterSize", "balusterSpacing", "postSpacing", "bottomRail",
                                        "extensionLength"});
}

TEST(StairTypes, DocumentTablesAndLookups) {
    ZorvaDocument doc;
    EXPECT_EQ(StairTypes::stairType(doc, "public 170/300")->landingDepth, 1500);
    EXPECT_FALSE(StairTypes::railingType(doc, "Glass 1100"));
    EXPECT_FALSE(StairTypes::stairType(doc, std::nullopt));

    // Reading a stored document: a missing key keeps the library; an empty list has none.
    auto stored = toJson(doc);
    stored.as_object().erase("stairTypes");
    EXPECT_EQ(Json::decode<ZorvaDocument>(stored).stairTypes->size(), 2u);
    stored.as_object()["stairTypes"] = boost::json::array();
    auto empty = Json::decode<ZorvaDocument>(stored);
    EXPECT_TRUE(empty.stairTypes->empty());
    EXPECT_FALSE(StairTypes::stairType(empty, "Public 170/300"));

    StairType a = StairType::library()[0];
    a.name = "Steep";
    StairType b = a;
    b.name = "STEEP";
    b.width = 5;
    doc.stairTypes.mut() = {a, b};
    doc.railingTypes.mut() = {glassRail(0), glassRail(10)};
    EXPECT_EQ(StairTypes::stairType(doc, "steep")->width, 1000);
    EXPECT_EQ(StairTypes::railingType(doc, "GLASS 1100")->extensionLength, 0);
}

TEST(StairTypes, ApplyToARailing) {
    RailingGeom railing;
    railing.path = {{0, 0}, {1000, 0}};
    railing.baseOffset = 15;
    railing.pathZ = std::vector<double>{0, 100};
    railing.extensionLength = 300;

    glassRail(150).apply(railing);
    EXPECT_EQ(railing.height, 1100);
    EXPECT_EQ(railing.extensionLength, 150);
    EXPECT_EQ(railing.infill, "glass");
    EXPECT_EQ(railing.bottomRail, true);
    EXPECT_EQ(railing.postSpacing, 1200);
    EXPECT_TRUE(railing.isTyped());
    EXPECT_EQ(railing.path, (std::vector<Vec2>{{0, 0}, {1000, 0}}));
    EXPECT_EQ(railing.baseOffset, 15);
    EXPECT_EQ(railing.pathZ, (std::vector<double>{0, 100}));

    for (double none : {0.0, -5.0, std::nan("")}) {
        glassRail(none).apply(railing);
        EXPECT_FALSE(railing.extensionLength) << none;
    }
}

}  // namespace
}  // namespace zorva
