#include "engine/IO/DocumentCompare.h"

#include "engine/Math/CSVText.h"
#include "engine/Model/Document.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zorva {
namespace {

// An entity with a chosen id (documents hand out their own).
std::int64_t addEntityWithID(ZorvaDocument& doc, std::int64_t id, Geometry geometry, const std::string& layer) {
    doc.add(std::move(geometry), layer, ColorRef::byLayer());
    doc.entities.mut(doc.entities.size() - 1).id = id;
    doc.nextID = std::max(doc.nextID, id + 1);
    return id;
}

std::int64_t addElementWithID(ZorvaDocument& doc, std::int64_t id, BIMGeometry geometry, const std::string& layer) {
    doc.addElement(std::move(geometry), std::nullopt, layer);
    doc.elements.mut(doc.elements.size() - 1).id = id;
    doc.nextID = std::max(doc.nextID, id + 1);
    return id;
}

WallGeom compareWall(double length) {
    WallGeom w;
    w.end = {length, 0};
    w.thickness = 200;
    w.height = 2700;
    return w;
}

OpeningGeom compareDoor(std::int64_t host, double offset) {
    OpeningGeom o;
    o.kind = OpeningKind::door;
    o.hostWall = host;
    o.offset = offset;
    o.width = 900;
    o.height = 2100;
    return o;
}

LineGeom compareLine(double y) { return LineGeom{{0, y}, {1000, y}}; }

TEST(DocumentCompareTest, ReportListsTheDifferencesInKindOrder) {
    ZorvaDocument older;
    ZorvaDocument newer;
    for (ZorvaDocument* doc : {&older, &newer}) {
        doc->layers.mut().push_back(Layer{.name = "A-WALL"});
        doc->layers.mut().push_back(Layer{.name = "A-DOOR"});
        for (int i = 0; i < 11; ++i) addEntityWithID(*doc, 100 + i, compareLine(i * 10.0), "0");
        addElementWithID(*doc, 30, compareWall(5000), "A-WALL");
    }
    addEntityWithID(older, 7, compareLine(-50), "0");
    addElementWithID(older, 9, compareDoor(30, 1000), "A-DOOR");
    addElementWithID(newer, 9, compareDoor(30, 2000), "A-DOOR");
    newer.elements.mut(newer.elements.size() - 1).props["fire"] = "EI30";
    addElementWithID(newer, 31, compareWall(3000), "A-WALL");

    const DocumentDiff diff = DocumentCompare::compare(older, newer, false);
    EXPECT_EQ(diff.report(),
              "Compare: 1 added, 1 removed, 1 modified, 12 unchanged\n"
              "  removed line #7 on 0\n"
              "  added wall #31 on A-WALL\n"
              "  modified door #9 (geometry, props) on A-DOOR");
    EXPECT_FALSE(diff.isIdentical());
    EXPECT_EQ(diff.differences().size(), 3u);
    EXPECT_EQ(diff.count(ChangeKind::unchanged), 12u);
    // The moved door's box covers both places.
    const DocumentChange& door = diff.changes[2];
    ASSERT_EQ(door.id, 9);
    EXPECT_EQ(door.level, newer.currentLevel);
    EXPECT_LT(door.bounds.min.x, 1000);
    EXPECT_GT(door.bounds.max.x, 2000);

    EXPECT_EQ(diff.csv(), "change,object,type,id,old_id,layer,level,fields\r\n"
                          "removed,entity,line,7,,0,,\r\n"
                          "added,element,wall,31,,A-WALL," + std::to_string(newer.currentLevel) + ",\r\n"
                          "modified,element,door,9,,A-DOOR," + std::to_string(newer.currentLevel) +
                          ",geometry props\r\n");
}

TEST(DocumentCompareTest, FieldTablesCompareExactly) {
    Entity a;
    a.geometry = Geometry(compareLine(0));
    a.layer = "0";
    a.props["dxfHandle"] = "1F";
    struct Case {
        const char* name;
        void (*edit)(Entity&);
        std::vector<std::string> fields;
    };
    const Case cases[] = {
        {"same", [](Entity&) {}, {}},
        {"handle only", [](Entity& e) { e.props["dxfHandle"] = "20"; }, {}},
        {"minus zero", [](Entity& e) { std::get<LineGeom>(e.geometry.value).a.x = -0.0; }, {}},
        {"tiny move", [](Entity& e) { std::get<LineGeom>(e.geometry.value).b.x += 1e-9; }, {"geometry"}},
        {"layer case", [](Entity& e) { e.layer = "o"; }, {"layer"}},
        {"linetype", [](Entity& e) { e.linetype = "DASHED"; }, {"linetype"}},
        {"nan weight",
         [](Entity& e) { e.lineweight = std::numeric_limits<double>::quiet_NaN(); },
         {"lineweight"}},
        {"all",
         [](Entity& e) {
             e.geometry = Geometry(CircleGeom{{0, 0}, 5});
             e.layer = "X";
             e.color = ColorRef::aci(1);
             e.lineweight = 0.25;
             e.props["k"] = "v";
         },
         {"geometry", "layer", "color", "lineweight", "props"}},
    };
    for (const Case& c : cases) {
        Entity b = a;
        c.edit(b);
        EXPECT_EQ(DocumentCompare::entityFields(a, b), c.fields) << c.name;
    }
    // A NaN lineweight on both sides still differs.
    Entity nan = a;
    nan.lineweight = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(DocumentCompare::entityFields(nan, nan), std::vector<std::string>{"lineweight"});

    BIMElement e;
    e.geometry = BIMGeometry(compareWall(1000));
    BIMElement f = e;
    f.level = 2;
    f.material = "Brick";
    f.name = "W1";
    f.props["dxfHandle"] = "1";  // no key is excluded for elements
    EXPECT_EQ(DocumentCompare::elementFields(e, f),
              (std::vector<std::string>{"level", "material", "name", "props"}));
}

TEST(DocumentCompareTest, GeometricMatchingPairsRedrawnObjects) {
    ZorvaDocument older;
    addEntityWithID(older, 5, compareLine(0), "0");
    addEntityWithID(older, 6, compareLine(0), "0");  // a twin: pairs at most once
    addElementWithID(older, 20, compareWall(4000), "A-WALL");
    addElementWithID(older, 21, compareDoor(20, 1000), "A-DOOR");
    ZorvaDocument newer;
    addEntityWithID(newer, 50, compareLine(0), "0");
    newer.entities.mut(0).color = ColorRef::aci(3);
    addElementWithID(newer, 40, compareWall(4000), "A-WALL");
    addElementWithID(newer, 41, compareDoor(40, 1000), "A-DOOR");  // its host's id changed too

    const DocumentDiff plain = DocumentCompare::compare(older, newer, false);
    EXPECT_EQ(plain.count(ChangeKind::added), 3u);
    EXPECT_EQ(plain.count(ChangeKind::removed), 4u);

    const DocumentDiff matched = DocumentCompare::compare(older, newer, true);
    ASSERT_EQ(matched.changes.size(), 4u);
    const DocumentChange& removedTwin = matched.changes[0];
    EXPECT_EQ(removedTwin.kind, ChangeKind::removed);
    EXPECT_EQ(removedTwin.id, 6);
    const DocumentChange& line = matched.changes[1];
    EXPECT_EQ(line.kind, ChangeKind::modified);
    EXPECT_EQ(line.id, 50);
    EXPECT_EQ(line.oldID, 5);
    EXPECT_EQ(line.fields, (std::vector<std::string>{"id", "color"}));
    for (std::size_t i : {2u, 3u}) {
        EXPECT_EQ(matched.changes[i].kind, ChangeKind::unchanged);
        EXPECT_EQ(matched.changes[i].object, "element");
        EXPECT_EQ(matched.changes[i].fields, std::vector<std::string>{"id"});
    }
    EXPECT_EQ(matched.changes[2].oldID, 20);
    EXPECT_EQ(matched.changes[3].oldID, 21);
    EXPECT_EQ(matched.csv().substr(0, 5), "chang");
}

TEST(DocumentCompareTest, RepeatedIDsLayersAndLevelsAndEmptyDocuments) {
    ZorvaDocument none;
    none.layers.mut().clear();
    none.levels.mut().clear();
    const DocumentDiff empty = DocumentCompare::compare(none, none, true);
    EXPECT_TRUE(empty.isIdentical());
    EXPECT_TRUE(empty.changes.empty());
    EXPECT_EQ(empty.report(), "Compare: 0 added, 0 removed, 0 modified, 0 unchanged");
    EXPECT_EQ(empty.csv(), "change,object,type,id,old_id,layer,level,fields\r\n");

    ZorvaDocument older;
    older.layers.mut().push_back(Layer{.name = "Old"});
    older.layers.mut().push_back(Layer{.name = "Both"});
    addEntityWithID(older, 5, compareLine(0), "0");
    ZorvaDocument newer = older;
    std::erase_if(newer.layers.mut(), [](const Layer& l) { return l.name == "Old"; });
    newer.layers.mut().push_back(Layer{.name = "b new"});
    newer.layers.mut().push_back(Layer{.name = "A new"});
    newer.levels.mut().front().name = "Renamed";
    // A second object with id 5 compares with the older document's first one.
    addEntityWithID(newer, 5, compareLine(7), "0");
    const DocumentDiff diff = DocumentCompare::compare(older, newer, false);
    EXPECT_EQ(diff.layersAdded, (std::vector<std::string>{"A new", "b new"}));
    EXPECT_EQ(diff.layersRemoved, std::vector<std::string>{"Old"});
    EXPECT_EQ(diff.levelsAdded, std::vector<std::string>{"Renamed"});
    EXPECT_EQ(diff.levelsRemoved, std::vector<std::string>{older.levels.front().name});
    ASSERT_EQ(diff.changes.size(), 2u);
    EXPECT_EQ(diff.changes[0].kind, ChangeKind::modified);  // ranks before unchanged
    EXPECT_EQ(diff.changes[1].kind, ChangeKind::unchanged);
    EXPECT_TRUE(diff.report().starts_with("Compare: 0 added, 0 removed, 1 modified, 1 unchanged\n"
                                          "Layers added: A new, b new\nLayers removed: Old\nLevels added: Renamed\n"
                                          "Levels removed: "));
}

TEST(CSVTextTest, CellsAreQuotedOnlyWhenTheyMustBe) {
    EXPECT_EQ(CSVText::make({{"a", "b"}, {"1", "2"}}), "a,b\r\n1,2\r\n");
    EXPECT_EQ(CSVText::make({{"\""}, {"x\"y"}, {"1,5"}, {"two\nlines"}, {"cr\r"}}),
              "\"\"\"\"\r\n\"x\"\"y\"\r\n\"1,5\"\r\n\"two\nlines\"\r\n\"cr\r\"\r\n");
    EXPECT_EQ(CSVText::make({{"", ""}, {}, {" a; b\t"}}), ",\r\n\r\n a; b\t\r\n");
    EXPECT_EQ(CSVText::make({}), "\r\n");
    EXPECT_EQ(CSVText::escape("plain"), "plain");
}

}  // namespace
}  // namespace zorva
