#include "engine/Model/Document.h"

#include "engine/Math/Json.h"
#include "engine/Math/JsonCoding.h"
#include "engine/Model/BuildingTypes.h"
#include "engine/Model/Layouts.h"
#include "engine/Model/OpeningTypes.h"
#include "engine/Model/StairTypes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zorva {
namespace {

ZorvaDocument readDocument(const std::string& text) { return Json::decode<ZorvaDocument>(Json::parse(text)); }

std::string entityJson(std::int64_t id) {
    return R"({"id":)" + std::to_string(id) +
           R"(,"layer":"0","color":"ByLayer","geometry":{"type":"point","p":{"x":0,"y":0}},"props":{}})";
}

Entity lineEntityAt(double x) {
    Entity e;
    e.layer = "0";
    e.geometry = Geometry(LineGeom{{x, 0}, {x + 10, 0}});
    return e;
}

OpeningGeom opening(OpeningKind kind, std::int64_t host) {
    OpeningGeom o;
    o.kind = kind;
    o.hostWall = host;
    return o;
}

TEST(NewDocumentTest, HoldsTheDefaultTables) {
    ZorvaDocument doc;
    EXPECT_EQ(doc.formatVersion, 6);
    EXPECT_EQ(doc.nextID, 1);
    EXPECT_TRUE(doc.entities.empty());
    std::vector<std::string> layerNames;
    for (const auto& l : doc.layers) layerNames.push_back(l.name);
    EXPECT_EQ(layerNames, (std::vector<std::string>{"0", "A-WALL", "A-DOOR", "A-GLAZ", "A-ELEMENTS", "A-ANNO-DIMS",
                                                    "A-ANNO-TEXT", "A-AREA", "S-GRID"}));
    const Layer& grid = doc.layers[8];
    EXPECT_EQ(grid.color, RGBA(0.9, 0.3, 0.3, 1));
    EXPECT_EQ(grid.linetype, "Center");
    EXPECT_EQ(grid.lineweight, 0.13);
    EXPECT_TRUE(grid.visible && grid.plot && !grid.frozen && !grid.locked);
    EXPECT_EQ(doc.dimStyles.size(), 2u);
    EXPECT_EQ(doc.dimStyles[1].name, "Architectural 1:100");
    EXPECT_EQ(doc.dimStyles[1].arrow, ArrowKind::architecturalTick);
    EXPECT_EQ(doc.dimStyles[1].textGap, 80);
    EXPECT_EQ(doc.textStyles[0].font, "Helvetica");
    ASSERT_EQ(doc.levels.size(), 2u);
    EXPECT_EQ(doc.levels[1].name, "First Floor");
    EXPECT_EQ(doc.levels[1].elevation, 3000);
    EXPECT_EQ(doc.layouts[0].paper.name, "A3");
    EXPECT_EQ(doc.layouts[0].paper.width, 420);
    EXPECT_EQ(*doc.phases, (std::vector<std::string>{"Existing", "New Construction"}));
    EXPECT_EQ(*doc.materials, Material::library());
    EXPECT_EQ(*doc.linetypes, Linetype::standard());
    EXPECT_EQ(*doc.wallTypes, WallType::library());
    EXPECT_EQ(*doc.openingTypes, OpeningType::library());
    EXPECT_EQ(*doc.slabTypes, SlabType::library());
    EXPECT_EQ(*doc.viewTemplates, ViewTemplate::library());
    EXPECT_EQ(*doc.stairTypes, StairType::library());
    EXPECT_EQ(ZorvaDocument(), doc);
    EXPECT_EQ(hashOf(ZorvaDocument()), hashOf(doc));
}

TEST(NewDocumentTest, ChangingOneDocumentLeavesLibrariesAlone) {
    ZorvaDocument a;
    a.materials.mut().clear();
    EXPECT_FALSE(Material::library().empty());
    EXPECT_EQ(ZorvaDocument().materials.size(), Material::library().size());
}

TEST(DocumentJsonTest, RoundTripWritesAll35Keys) {
    ZorvaDocument doc;
    doc.add(lineEntityAt(0));
    WallGeom wall;
    wall.end = {5000, 0};
    wall.thickness = 200;
    wall.height = 3000;
    auto wallId = doc.addElement(wall);
    doc.addElement(opening(OpeningKind::door, wallId));
    doc.setVariable("ltscale", "2");
    auto json = toJson(doc);
    EXPECT_EQ(json.as_object().size(), 35u);
    EXPECT_TRUE(json.at("blocks").as_object().empty());
    EXPECT_TRUE(json.at("keynotes").as_object().empty());
    EXPECT_TRUE(json.at("railingTypes").as_array().empty());
    EXPECT_EQ(json.at("units").as_string(), "millimeters");
    ZorvaDocument back = Json::decode<ZorvaDocument>(Json::parse(Json::write(json, {.pretty = true, .sortKeys = true})));
    EXPECT_EQ(back, doc);
}

TEST(DocumentJsonTest, SparseInputKeepsNewDocumentValues) {
    EXPECT_EQ(readDocument("{}"), ZorvaDocument());
    auto doc = readDocument(R"({"layers":[],"phases":null,"formatVersion":2,"unknownKey":5})");
    EXPECT_TRUE(doc.layers.empty());
    EXPECT_EQ(doc.phases.size(), 2u);
    EXPECT_EQ(doc.formatVersion, 2);
    EXPECT_EQ(toJson(doc).at("formatVersion").as_int64(), 2);
}

TEST(DocumentJsonTest, RepairsTheIdCounter) {
    struct Case {
        std::string json;
        std::int64_t nextID;
    } cases[] = {
        {R"({"entities":[)" + entityJson(41) + "]}", 42},
        {R"({"nextID":100,"entities":[)" + entityJson(5) + "]}", 100},
        {R"({"nextID":0})", 1},
        {R"({"nextID":-7})", 1},
        // Sheets share the id space: a new object must not reuse a sheet entity's id.
        {R"({"layouts":[{"name":"S","paper":{"name":"A4","width":297,"height":210},"viewports":[],"entities":[)" +
             entityJson(12) + R"(],"titleBlock":{}}]})",
         13},
    };
    for (const auto& c : cases) EXPECT_EQ(readDocument(c.json).nextID, c.nextID) << c.json;

    ZorvaDocument doc;
    doc.elements.push_back(BIMElement{4, 0, "", "0", std::nullopt, BIMGeometry(SpaceGeom{}), {}});
    doc.elements.push_back(BIMElement{9, 0, "", "0", std::nullopt, BIMGeometry(SpaceGeom{}), {}});
    auto json = toJson(doc);
    json.as_object().erase("nextID");
    EXPECT_EQ(Json::decode<ZorvaDocument>(json).nextID, 10);

    // Objects sharing an id: the first keeps it, the others are numbered on.
    const ZorvaDocument shared =
        readDocument(R"({"nextID":2,"entities":[)" + entityJson(3) + "," + entityJson(3) + "," + entityJson(1) + "]}");
    EXPECT_EQ(shared.allIDs(), (std::vector<std::int64_t>{3, 4, 1}));
    EXPECT_EQ(shared.nextID, 5);
}

TEST(DocumentJsonTest, BadInputFailsWholeWithTheKey) {
    const std::pair<std::string, std::string> cases[] = {
        {R"({"units":"furlongs"})", "units"},
        {R"({"entities":[{"id":1}]})", "entities[0]"},
        {R"({"layers":{}})", "layers"},
        {R"({"nextID":2.5})", "nextID"},
        {R"({"entities":[)" + entityJson(9223372036854775807) + "]}", "nextID"},
    };
    for (const auto& [text, path] : cases) {
        try {
            readDocument(text);
            ADD_FAILURE() << text;
        } catch (const JsonError& e) {
            EXPECT_EQ(e.path().substr(0, path.size()), path) << e.what();
        }
    }
}

TEST(DocumentLookupTest, VariablesAndLayers) {
    ZorvaDocument doc;
    doc.setVariable("ltscale", "2");
    EXPECT_EQ(doc.variable("LtScale"), "2");
    EXPECT_EQ(doc.variables->count("LTSCALE"), 1u);
    EXPECT_FALSE(doc.variable("NOPE"));
    doc.setVariable("empty", "");
    EXPECT_EQ(doc.variable("EMPTY"), "");

    doc.ensureLayer("a-wall");
    EXPECT_EQ(doc.layers.size(), 9u);
    doc.ensureLayer("Straße");
    ASSERT_EQ(doc.layers.size(), 10u);
    EXPECT_EQ(doc.layers[9].name, "Straße");
    EXPECT_EQ(doc.layers[9].lineweight, 0.25);
    EXPECT_EQ(doc.layerIndex("STRASSE"), 9u);  // full case folding

    Layer twin = doc.layers[9];
    twin.name = "STRASSE";
    twin.visible = false;
    doc.layers.mut().push_back(twin);
    EXPECT_TRUE(doc.layer("strasse")->visible);  // the first match wins

    auto& layers = doc.layers.mut();
    layers[1].frozen = true;
    layers[2].locked = true;
    EXPECT_FALSE(doc.isVisible("A-WALL"));
    EXPECT_TRUE(doc.isVisible("A-DOOR"));
    EXPECT_FALSE(doc.isEditable("A-DOOR"));
    EXPECT_TRUE(doc.isVisible("missing") && doc.isEditable("missing"));
}

TEST(DocumentLookupTest, DimensionStyles) {
    ZorvaDocument doc;
    EXPECT_EQ(doc.dimStyle("architectural 1:100").name, "Standard");  // exact names only
    EXPECT_EQ(doc.dimStyle("Architectural 1:100").name, "Architectural 1:100");
    doc.currentDimStyle = "missing";
    EXPECT_EQ(doc.dimStyle().name, "Standard");
    doc.dimStyles.mut().clear();
    EXPECT_EQ(doc.dimStyle().name, "Standard");  // no crash on an empty table
    EXPECT_EQ(doc.dimStyle("x").textHeight, 2.5);
}

TEST(DocumentEditTest, AddAssignsIdsLayersAndMaterials) {
    ZorvaDocument doc;
    Entity e = lineEntityAt(0);
    e.id = 999;
    e.layer = "New Layer";
    EXPECT_EQ(doc.add(e), 1);
    EXPECT_EQ(doc.nextID, 2);
    EXPECT_TRUE(doc.layer("new layer"));
    EXPECT_EQ(doc.add(Geometry(Vec2{1, 1}), std::nullopt, ColorRef::aci(1)), 2);
    EXPECT_EQ(doc.entities[1].layer, "0");
    doc.add(Geometry(Vec2{1, 1}), std::string("Ghost"), ColorRef::byLayer());
    EXPECT_FALSE(doc.layer("Ghost"));  // stored as given, not created

    doc.setVariable("WORKSET", "Shell");
    auto wall = doc.addElement(WallGeom{});
    auto w = *doc.element(wall);
    EXPECT_EQ(w.layer, "A-WALL");
    EXPECT_EQ(w.level, 0);
    EXPECT_EQ(w.material, "Plaster");
    EXPECT_EQ(w.props.at("workset"), "Shell");

    struct Case {
        BIMGeometry geometry;
        std::string layer;
        std::optional<std::string> material;
    } cases[] = {
        {opening(OpeningKind::window, wall), "A-GLAZ", "Glass"},
        {opening(OpeningKind::door, wall), "A-DOOR", "Wood"},
        {opening(OpeningKind::opening, wall), "A-DOOR", "Wood"},
        {SpaceGeom{}, "A-AREA", std::nullopt},
        {SlabGeom{}, "A-ELEMENTS", "Concrete"},
        {GridLineGeom{}, "S-GRID", std::nullopt},
        {CurtainWallGeom{}, "A-WALL", "Glass"},
        {RoofGeom{}, "A-ELEMENTS", "Roof Tiles"},
    };
    for (const auto& c : cases) {
        auto el = *doc.element(doc.addElement(c.geometry));
        EXPECT_EQ(el.layer, c.layer) << el.typeName();
        EXPECT_EQ(el.material, c.material) << el.typeName();
    }
    doc.addElement(SpaceGeom{}, 1, std::string("Rooms"));
    EXPECT_TRUE(doc.layer("Rooms"));
    EXPECT_EQ(doc.elements.back().level, 1);
}

TEST(DocumentEditTest, RemoveTakesHostedOpeningsAndKeepsOrder) {
    ZorvaDocument doc;
    auto w1 = doc.addElement(WallGeom{});
    auto w2 = doc.addElement(WallGeom{});
    doc.addElement(opening(OpeningKind::door, w1));
    auto keep = doc.addElement(opening(OpeningKind::window, w2));
    auto line = doc.add(lineEntityAt(0));
    auto next = doc.nextID;
    doc.remove({w1, line, 12345});
    ASSERT_EQ(doc.elements.size(), 2u);
    EXPECT_EQ(doc.elements[0].id, w2);
    EXPECT_EQ(doc.elements[1].id, keep);
    EXPECT_TRUE(doc.entities.empty());
    EXPECT_EQ(doc.nextID, next);
    EXPECT_FALSE(doc.contains(w1));
    EXPECT_TRUE(doc.contains(keep));
    EXPECT_FALSE(doc.contains(0));  // a level id, not an object
}

TEST(DocumentEditTest, IdLookupsFollowEditsInLargeDocuments) {
    ZorvaDocument doc;
    for (int i = 0; i < 500; ++i) doc.add(lineEntityAt(i));
    EXPECT_EQ(doc.entityIndex(250), 249u);
    doc.remove({10, 11});
    EXPECT_EQ(doc.entityIndex(250), 247u);
    EXPECT_FALSE(doc.entityIndex(10));
    auto id = doc.add(lineEntityAt(1));
    EXPECT_EQ(doc.entityIndex(id), doc.entities.size() - 1);
    doc.entities.mut(0).id = 7777;  // edited behind the index's back
    EXPECT_EQ(doc.entityIndex(7777), 0u);
    EXPECT_FALSE(doc.entityIndex(1));
    EXPECT_EQ(doc.allIDs().size(), 499u);
}

TEST(DocumentDrawTest, ResolvesColorLinetypeAndWeight) {
    ZorvaDocument doc;
    Entity e = lineEntityAt(0);
    e.color = ColorRef::rgb(255, 128, 0);
    EXPECT_EQ(doc.resolvedColor(e), RGBA(1, 128 / 255.0, 0, 1));
    e.color = ColorRef::aci(1);
    EXPECT_EQ(doc.resolvedColor(e), RGBA(1, 0, 0, 1));
    e.layer = "S-GRID";
    e.color = ColorRef::byBlock();
    EXPECT_EQ(doc.resolvedColor(e), RGBA(0.9, 0.3, 0.3, 1));
    EXPECT_EQ(doc.resolvedLinetype(e)->name, "Center");
    EXPECT_EQ(doc.resolvedLineweight(e), 0.13);
    e.layer = "missing";
    EXPECT_EQ(doc.resolvedColor(e), RGBA::white);
    EXPECT_EQ(doc.resolvedLineweight(e), 0.25);
    e.linetype = "ByLayer";
    EXPECT_EQ(doc.resolvedLinetype(e)->name, "Continuous");
    e.linetype = "NoSuchType";
    EXPECT_FALSE(doc.resolvedLinetype(e));
    e.lineweight = 0.7;
    EXPECT_EQ(doc.resolvedLineweight(e), 0.7);
}

TEST(DocumentChangeTest, SameContentSeesThroughSharingAndNaN) {
    ZorvaDocument doc;
    for (int i = 0; i < 300; ++i) doc.add(lineEntityAt(i));
    doc.entities.mut(5).geometry = Geometry(Vec2{std::nan(""), 0});
    ZorvaDocument copy = doc;
    EXPECT_NE(copy, doc);  // the NaN makes the values unequal...
    EXPECT_TRUE(copy.sameContent(doc));  // ...but nothing changed
    copy.entities.mut(200) = doc.entities[200];  // rewritten, same value
    EXPECT_TRUE(copy.sameContent(doc));
    copy.entities.mut(200).layer = "A-WALL";
    EXPECT_FALSE(copy.sameContent(doc));
    ZorvaDocument other = doc;
    other.setVariable("X", "1");
    EXPECT_FALSE(other.sameContent(doc));
    // Untouched tables stay shared with the snapshot.
    EXPECT_TRUE(other.layers.sharesStorageWith(doc.layers));
    EXPECT_TRUE(other.entities.sharesStorageWith(doc.entities));
}

TEST(UndoHistoryTest, StepsTravelWithTheirLabels) {
    ZorvaDocument d0, d1, d2;
    d1.setVariable("STEP", "1");
    d2.setVariable("STEP", "2");
    UndoHistory h;
    EXPECT_FALSE(h.canUndo());
    EXPECT_FALSE(h.undo(d0));
    EXPECT_FALSE(h.redoLabel());
    h.record("A", d0);
    h.record("B", d1);
    auto u1 = h.undo(d2);
    EXPECT_EQ(u1->label, "B");
    EXPECT_EQ(u1->doc, d1);
    auto u2 = h.undo(d1);
    EXPECT_EQ(u2->label, "A");
    EXPECT_EQ(u2->doc, d0);
    EXPECT_EQ(h.redoLabel(), "A");
    auto r1 = h.redo(d0);
    EXPECT_EQ(r1->label, "A");
    EXPECT_EQ(r1->doc, d1);
    auto r2 = h.redo(d1);
    EXPECT_EQ(r2->label, "B");
    EXPECT_EQ(r2->doc, d2);
    ASSERT_EQ(h.undoStack.size(), 2u);
    EXPECT_EQ(h.undoStack[1].doc, d1);
    EXPECT_FALSE(h.canRedo());
    h.undo(d2);
    h.record("C", d1);
    EXPECT_FALSE(h.canRedo());
}

TEST(UndoHistoryTest, LimitDropsTheOldest) {
    UndoHistory h;
    ZorvaDocument doc;
    for (int i = 0; i < 301; ++i) h.record(std::to_string(i), doc);
    EXPECT_EQ(h.undoStack.size(), 300u);
    EXPECT_EQ(h.undoStack.front().label, "1");
    h.limit = 0;
    h.record("x", doc);
    EXPECT_TRUE(h.undoStack.empty());
    h.limit = -5;
    h.record("y", doc);
    EXPECT_TRUE(h.undoStack.empty());
}

}  // namespace
}  // namespace zorva
