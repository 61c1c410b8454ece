#include "engine/Model/BIMElement.h"

#include "engine/Math/Json.h"
#include "engine/Math/JsonCoding.h"
#include "engine/Model/Solid.h"

#include "Model/RecordTesting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zorva {
namespace {

using RecordTesting::readError;
using RecordTesting::readText;
using RecordTesting::roundTrip;

// One geometry of every kind, in case order, with most optional fields set so
// that the round trip exercises them.
std::vector<BIMGeometry> everyElementKind() {
    WallGeom wall;
    wall.start = {0, 0};
    wall.end = {6000, 0};
    wall.thickness = 365;
    wall.height = 2800;
    wall.justification = WallJustification::left;
    wall.bulge = 0.25;
    wall.wallType = "Exterior Brick 365";
    wall.sweeps = {WallSweep{"skirting", 15, 80, 0, 1, "Oak", std::nullopt}};
    wall.topLevel = 3;
    wall.topOffset = -200;
    wall.slant = 5;
    wall.topThickness = 300;

    SlabGeom slab;
    slab.boundary = {{0, 0}, {5000, 0}, {5000, 4000}, {0, 4000}};
    slab.holes = {{{1000, 1000}, {2000, 1000}, {2000, 2000}}};
    slab.thickness = 250;
    slab.slope = 2;
    slab.slopeDirection = 1.5;
    slab.slopeOrigin = Vec2(0, 0);
    slab.edges = std::vector<SlabEdge>{SlabEdge{-1, "fascia", 20, 300, std::nullopt}};

    ColumnGeom column{{3000, 3000}, 300, 300, 2800, 0.5, true, 100, "HEB 300"};
    BeamGeom beam{{0, 0}, {6000, 0}, 300, 500, 3000, "IPE 400", 3200};

    auto door = OpeningGeom::make(OpeningKind::door, 7, 1500, 900, 2100, 0, true, false, DoorStyle::doubleLeaf,
                                  WindowStyle::casement, 60, 0, "D90", "D01", 0, 0, true);
    door.variant = OpeningVariant::pocket;
    auto window = OpeningGeom::make(OpeningKind::window, 7, 3500, 1200, 1400, 900, false, true, DoorStyle::single,
                                    WindowStyle::hung, 50, 0, std::nullopt, std::nullopt, 2, 1, false);
    auto niche = OpeningGeom::make(OpeningKind::opening, 7, 500, 600, 600, 1000, false, false, DoorStyle::single,
                                   WindowStyle::casement, 0, 120, std::nullopt, std::nullopt, 0, 0, false);

    RoofGeom roof{{{0, 0}, {8000, 0}, {8000, 6000}, {0, 6000}}, RoofKind::gable, 35, 300, 500, 3000, 0,
                  RoofProfile{RoofProfile::Form::mansard, 20, 1200}, std::nullopt, std::nullopt};

    StairGeom stair;
    stair.start = {100, 200};
    stair.direction = 0.5;
    stair.width = 1000;
    stair.totalRise = 3000;
    stair.riserCount = 17;
    stair.treadDepth = 280;
    stair.kind = StairKind::lShape;
    stair.landingAt = 9;
    stair.winders = 3;
    stair.clockwise = true;

    RailingGeom railing;
    railing.path = {{0, 0}, {4000, 0}};
    railing.height = 1000;
    railing.infill = "glass";
    railing.extensionLength = 300;
    railing.pathZ = std::vector<double>{0, 500};

    SpaceGeom space{{{0, 0}, {4000, 0}, {4000, 3000}, {0, 3000}}, "Office", "1.01", 2700};

    CurtainWallGeom curtain;
    curtain.end = {6000, 0};
    curtain.height = 3000;
    curtain.gridU = 1200;
    curtain.gridV = 1500;
    curtain.mullionSize = 60;
    curtain.vLines = std::vector<double>{1000};
    curtain.panels = {{"1,0", "door"}};
    curtain.mullionProfile = "fin";

    ComponentGeom component;
    component.category = "Furniture";
    component.position = {500, 500};
    component.rotation = 1;
    component.size = {450, 500, 900};
    component.family = "Office Chair";
    SolidGeom solid;
    solid.kind = SolidGeom::Kind::cylinder;
    solid.size = {200, 0, 900};
    component.mesh = Indirect<SolidGeom>(solid);

    GridLineGeom grid{{0, 0}, {2000, 0}, "A", 0, {{0.5, 0.5}}, "both"};

    return {wall, slab, column, beam, door, window, niche, roof, stair, railing, space, curtain, component, grid};
}

TEST(BIMGeometryTest, EveryKindRoundTripsThroughItsTag) {
    const std::vector<std::string> tags = {"wall",  "slab",    "column", "beam",        "door",      "window", "opening",
                                           "roof",  "stair",   "railing", "space",      "curtainWall", "component", "grid"};
    auto geometries = everyElementKind();
    ASSERT_EQ(geometries.size(), tags.size());
    for (std::size_t i = 0; i < geometries.size(); ++i) {
        const auto& g = geometries[i];
        auto j = toJson(g);
        const auto& object = j.as_object();
        ASSERT_TRUE(object.contains("type"));
        EXPECT_EQ(object.begin()->key(), "type");  // the tag leads the payload's keys
        EXPECT_EQ(Json::decode<std::string>(object.at("type")), tags[i]);
        EXPECT_EQ(g.typeName(), tags[i]);

        auto back = roundTrip(g);
        EXPECT_EQ(back, g) << tags[i];
        EXPECT_EQ(back.kind(), g.kind()) << tags[i];
        EXPECT_EQ(hashOf(back), hashOf(g)) << tags[i];
    }
    EXPECT_EQ(geometries[11].kind(), BIMGeometry::Case::curtainWall);
    EXPECT_EQ(geometries[13].kind(), BIMGeometry::Case::gridLine);
}

TEST(BIMGeometryTest, SparseObjectsTakeThePayloadFallbacks) {
    struct Case {
        const char* text;
        BIMGeometry expected;
    };
    WallGeom wall;
    wall.end = {1, 0};
    wall.thickness = 200;
    wall.height = 3000;
    SlabGeom slab;
    slab.boundary = {{0, 0}, {1, 0}, {1, 1}};
    slab.thickness = 200;
    auto door = OpeningGeom::make(OpeningKind::door, 7, 1000, 900, 2100, 0, false, false, DoorStyle::single,
                                  WindowStyle::casement, 50, 0, std::nullopt, std::nullopt, 0, 0, false);
    auto window = door;
    window.kind = OpeningKind::window;
    CurtainWallGeom curtain;
    curtain.end = {6000, 0};
    curtain.height = 3000;
    curtain.gridU = 1200;
    curtain.gridV = 1500;
    curtain.mullionSize = 60;
    GridLineGeom grid;
    grid.end = {0, 5000};
    RailingGeom railing;
    railing.height = 900;
    StairGeom stair;
    stair.riserCount = 3;
    stair.kind = StairKind::spiral;
    const Case cases[] = {
        {R"({"type":"wall","start":{"x":0,"y":0},"end":{"x":1,"y":0}})", wall},
        {R"({"type":"slab","boundary":[{"x":0,"y":0},{"x":1,"y":0},{"x":1,"y":1}]})", slab},
        {R"({"type":"door","hostWall":7,"offset":1000,"width":900,"height":2100})", door},
        // The payload's own kind wins over the tag.
        {R"({"type":"door","kind":"window","hostWall":7,"offset":1000,"width":900,"height":2100})", window},
        {R"({"type":"window","hostWall":7,"offset":1000,"width":900,"height":2100})", window},
        {R"({"type":"curtainWall","start":{"x":0,"y":0},"end":{"x":6000,"y":0}})", curtain},
        {R"({"type":"grid","start":{"x":0,"y":0},"end":{"x":0,"y":5000}})", grid},
        {R"({"type":"railing","path":[],"height":900,"baseOffset":0})", railing},
        {R"({"type":"stair","start":{"x":0,"y":0},"direction":0,"width":0,"totalRise":0,"riserCount":3,)"
         R"("treadDepth":0,"kind":"spiral","landingAt":null})",
         stair},
    };
    for (const auto& c : cases) {
        auto g = readText<BIMGeometry>(c.text);
        EXPECT_EQ(g, c.expected) << c.text;
    }
    EXPECT_EQ(readText<BIMGeometry>(cases[3].text).typeName(), "window");
}

TEST(BIMGeometryTest, UnknownTagsAndMissingKeys) {
    struct Case {
        const char* text;
        JsonError::Kind kind;
        std::string path;
        std::string detail;  // empty: the coder's own wording
    };
    const Case cases[] = {
        {R"({"type":"Wall","start":{"x":0,"y":0},"end":{"x":1,"y":0}})", JsonError::Kind::dataCorrupted, "type",
         "Unknown element Wall"},
        {R"({"type":"gridLine","start":{"x":0,"y":0},"end":{"x":1,"y":0}})", JsonError::Kind::dataCorrupted, "type",
         "Unknown element gridLine"},
        {R"({"type":"line","a":{"x":0,"y":0},"b":{"x":1,"y":0}})", JsonError::Kind::dataCorrupted, "type",
         "Unknown element line"},
        {R"({"start":{"x":0,"y":0},"end":{"x":1,"y":0}})", JsonError::Kind::keyNotFound, "type", ""},
        {R"({"type":5})", JsonError::Kind::typeMismatch, "type", ""},
        {R"({"type":"wall","end":{"x":1,"y":0}})", JsonError::Kind::keyNotFound, "start", ""},
        {R"({"type":"column","position":{"x":0,"y":0},"width":1,"depth":1,"height":1,"rotation":0,"baseOffset":0})",
         JsonError::Kind::keyNotFound, "round", ""},
        {R"({"type":"space","boundary":[],"name":"Hall","height":2500})", JsonError::Kind::keyNotFound, "number", ""},
        {R"({"type":"component","category":"x","position":{"x":0,"y":0},"rotation":0,"baseOffset":0})",
         JsonError::Kind::keyNotFound, "size", ""},
        {R"({"type":"roof","boundary":[],"kind":"gable","pitch":30,"thickness":200,"overhang":0,"baseOffset":0})",
         JsonError::Kind::keyNotFound, "eaveEdge", ""},
    };
    for (const auto& c : cases) {
        auto e = readError<BIMGeometry>(c.text);
        EXPECT_EQ(e.kind(), c.kind) << c.text;
        EXPECT_EQ(e.path(), c.path) << c.text;
        if (!c.detail.empty()) {
            EXPECT_EQ(e.detail(), c.detail);
        }
        EXPECT_NE(std::string(e.what()).find(c.path), std::string::npos) << e.what();
    }
}

BIMElement column() {
    BIMElement e;
    e.id = 42;
    e.level = 1;
    e.name = "Column";
    e.layer = "A-ELEMENTS";
    e.material = "Concrete";
    e.geometry = ColumnGeom{{3000, 3000}, 300, 300, 2800, 0, false, 0, std::nullopt};
    return e;
}

TEST(BIMElementTest, JsonForm) {
    auto read = readText<BIMElement>(
        R"({"id":42,"level":1,"name":"Column","layer":"A-ELEMENTS","material":"Concrete","geometry":{"type":"column",)"
        R"("position":{"x":3000,"y":3000},"width":300,"depth":300,"height":2800,"rotation":0,"round":false,)"
        R"("baseOffset":0},"props":{},"extra":[1,2]})");
    EXPECT_EQ(read, column());
    EXPECT_EQ(read.typeName(), "column");

    auto plain = column();
    plain.material.reset();
    auto j = toJson(plain);
    EXPECT_FALSE(j.as_object().contains("material"));
    EXPECT_TRUE(j.as_object().at("props").as_object().empty());
    EXPECT_EQ(roundTrip(plain), plain);

    auto tagged = column();
    tagged.props = {{"workset", "Shell"}, {"designOption", "A"}};
    tagged.geometry = everyElementKind()[5];
    EXPECT_EQ(tagged.typeName(), "window");
    EXPECT_EQ(roundTrip(tagged), tagged);
    auto nullMaterial = toJson(plain);
    nullMaterial.as_object()["material"] = nullptr;
    EXPECT_FALSE(Json::decode<BIMElement>(nullMaterial).material);
}

TEST(BIMElementTest, MissingKeysFailTheElement) {
    const auto full = toJson(column());
    for (const char* key : {"id", "level", "name", "layer", "geometry", "props"}) {
        auto j = full;
        j.as_object().erase(key);
        try {
            Json::decode<BIMElement>(j);
            ADD_FAILURE() << "read without " << key;
        } catch (const JsonError& e) {
            EXPECT_EQ(e.kind(), JsonError::Kind::keyNotFound) << key;
            EXPECT_EQ(e.path(), key);
        }
    }
    auto j = full;
    j.as_object()["geometry"].as_object()["type"] = "Column";
    try {
        Json::decode<BIMElement>(j);
        ADD_FAILURE() << "read an unknown tag";
    } catch (const JsonError& e) {
        EXPECT_EQ(e.path(), "geometry.type");
        EXPECT_EQ(e.detail(), "Unknown element Column");
    }
    j = full;
    j.as_object()["props"].as_object()["phase"] = 3;
    EXPECT_THROW(Json::decode<BIMElement>(j), JsonError);
    j = full;
    j.as_object()["id"] = 4.5;
    EXPECT_THROW(Json::decode<BIMElement>(j), JsonError);
}

TEST(BIMElementTest, EqualityAndHash) {
    auto a = column();
    auto b = column();
    b.id = 43;
    EXPECT_NE(a, b);
    EXPECT_NE(hashOf(a), hashOf(b));

    a.props["phase"] = "New";
    a.props["mark"] = "C1";
    b = column();
    b.props["mark"] = "C1";
    b.props["phase"] = "New";
    EXPECT_EQ(a, b);
    EXPECT_EQ(hashOf(a), hashOf(b));

    b.material.reset();
    EXPECT_NE(a, b);

    // Same payload values under another kind never compare equal.
    auto kinds = everyElementKind();
    for (std::size_t i = 0; i < kinds.size(); ++i)
        for (std::size_t k = 0; k < kinds.size(); ++k)
            if (i != k) {
                EXPECT_NE(kinds[i], kinds[k]) << i << " " << k;
            }
    EXPECT_NE(hashOf(BIMGeometry(GridLineGeom{})), hashOf(BIMGeometry(WallGeom{})));
}

}  // namespace
}  // namespace zorva
