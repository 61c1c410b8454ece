#include "engine/Drafting/ObjectQuery.h"
#include "engine/Math/TextCase.h"

#include "engine/Model/BuildingTypes.h"
#include "engine/Model/Document.h"

#include <gtest/gtest.h>

namespace zorva {
namespace {

namespace OQ = ObjectQuery;

std::int64_t addOpening(ZorvaDocument& doc, OpeningKind kind) {
    OpeningGeom g;
    g.kind = kind;
    return doc.addElement(BIMGeometry(g));
}

struct Objects {
    ZorvaDocument doc;
    std::int64_t line = doc.add(Geometry(LineGeom{{0, 0}, {3, 4}}), "A-WALL", ColorRef());
    std::int64_t circle = doc.add(Geometry(CircleGeom{{1, 2}, 1}), "0", ColorRef());
    std::int64_t polyline = doc.add(Geometry(PolylineGeom::fromPoints({{0, 0}, {1, 0}, {1, 1}}, false)), "0", ColorRef());
    std::int64_t emptyPolyline = doc.add(Geometry(PolylineGeom{}), "0", ColorRef());
    std::int64_t text = doc.add(Geometry(TextGeom{{5, 6}, 2.5, 0, "Main Hall"}), "0", ColorRef());
    std::int64_t wall = doc.addElement(BIMGeometry(WallGeom{{0, 0}, {5, 0}, 0.2, 3}));
    std::int64_t curtain = doc.addElement(BIMGeometry(CurtainWallGeom{{0, 0}, {5, 0}, 3}));
    std::int64_t grid = doc.addElement(BIMGeometry(GridLineGeom{{0, 0}, {0, 9}, "A"}));
    std::int64_t door = addOpening(doc, OpeningKind::door);
    std::int64_t window = addOpening(doc, OpeningKind::window);
    std::int64_t opening = addOpening(doc, OpeningKind::opening);
    std::int64_t nothing = 99999;
};

TEST(ObjectQueryTest, WildcardPatterns) {
    struct Case {
        const char* text;
        const char* pattern;
        bool match;
    } cases[] = {
        {"a1b", "a#b", true},   {"aab", "a#b", false},   {"ab", "ab*", true},    {"", "*", true},
        {"", "?", false},       {"abxbc", "a*b*c", true}, {"abc", "a?c", true},   {"abc", "ab", false},
        {"ab", "abc", false},   {"a٣b", "a#b", true},     {"éa", "?a", true},      {"Line", "line", false},
        {"a-wall", "a-*", true}, {"x", "**x**", true},
        // CR LF is one character, so plain ASCII with a carriage return takes the full path.
        {"a\r\nb", "a?b", true}, {"a\r\nb", "a??b", false}, {"a5", "?#", true}, {"a", "a#", false},
    };
    for (const Case& c : cases) EXPECT_EQ(OQ::wildcard(c.text, c.pattern), c.match) << c.text << " ~ " << c.pattern;
}

TEST(ObjectQueryTest, LoweredAgreesWithFullCaseMapping) {
    for (const char* text : {"A-WALL", "Radius", "", "ÉTAGE", "Straße", "İx", "ΣΑΣ"})
        EXPECT_EQ(OQ::lowered(text), TextCase::lower(text)) << text;
}

TEST(ObjectQueryTest, WildcardOnLongTextStaysBounded) {
    const std::string text(4000, 'a');
    EXPECT_TRUE(OQ::wildcard(text, "*a*a*a"));
    EXPECT_FALSE(OQ::wildcard(text, "*a*b*a"));
}

TEST(ObjectQueryTest, TablesHoldTheirRows) {
    EXPECT_EQ(OQ::typeSynonyms().size(), 16u);
    EXPECT_EQ(OQ::ifcTypes().size(), 20u);
    EXPECT_EQ(OQ::categories().size(), 3u);
    EXPECT_EQ(OQ::typeSynonyms().at("3dsolid"), "solid");
    EXPECT_EQ(OQ::ifcTypes().at("ifcannotation"), "annotation");
}

TEST(ObjectQueryTest, TypeWords) {
    Objects o;
    struct Case {
        std::int64_t Objects::*id;
        const char* word;
        bool match;
    } cases[] = {
        {&Objects::line, "Line", true},           {&Objects::line, "LINES", true},
        {&Objects::line, "l*ne", true},           {&Objects::line, "xline", true},
        {&Objects::polyline, "pline", true},      {&Objects::polyline, "lwpolyline", true},
        {&Objects::polyline, "plines", false},    {&Objects::text, "annotation", true},
        {&Objects::circle, "curve", true},        {&Objects::circle, "curves", true},
        {&Objects::circle, "curv*", false},       {&Objects::text, "curve", false},
        {&Objects::wall, "annotation", false},    {&Objects::wall, "IfcWall", true},
        {&Objects::door, "IfcDoor", true},        {&Objects::window, "IfcDoor", false},
        {&Objects::grid, "IfcGrid", true},        {&Objects::curtain, "CurtainWall", true},
        {&Objects::curtain, "curtainwalls", true}, {&Objects::door, "doors", true},
        {&Objects::door, "Door", true},           {&Objects::door, "opening", false},
        {&Objects::opening, "opening", true},     {&Objects::wall, "element", true},
        {&Objects::grid, "bim", true},            {&Objects::line, "element", false},
        {&Objects::wall, "w*", true},             {&Objects::wall, "walls", true},
        {&Objects::nothing, "*", true},           {&Objects::nothing, "all", true},
        {&Objects::nothing, "any", true},         {&Objects::nothing, "line", false},
        {&Objects::circle, "line", false},
    };
    for (const Case& c : cases) EXPECT_EQ(OQ::typeMatches(o.*c.id, c.word, o.doc), c.match) << c.word;
}

TEST(ObjectQueryTest, TypeNames) {
    Objects o;
    EXPECT_EQ(OQ::typeName(o.line, o.doc), "line");
    EXPECT_EQ(OQ::typeName(o.curtain, o.doc), "curtainWall");
    EXPECT_EQ(OQ::typeName(o.door, o.doc), "door");
    EXPECT_EQ(OQ::typeName(o.nothing, o.doc), std::nullopt);
}

TEST(ObjectQueryTest, EntityValues) {
    Objects o;
    InsertGeom insert;
    insert.block = "Chair";
    insert.position = {10.5, 20};
    insert.attributes = {{"TAG", "T-1"}};
    const std::int64_t chair = o.doc.add(Geometry(insert), "0", ColorRef());
    Entity tagged;
    tagged.geometry = Geometry(Vec2{1, 1});
    tagged.props = {{"FireRating", "60"}};
    const std::int64_t point = o.doc.add(tagged);

    struct Case {
        std::int64_t id;
        const char* property;
        std::optional<std::string> value;
    } cases[] = {
        {o.line, "LENGTH", "5"},
        {o.text, "length", std::nullopt},
        {o.circle, "perimeter", "6.283185"},
        {o.circle, "circumference", "6.283185"},
        {o.line, "perimeter", std::nullopt},
        {o.line, "type", "line"},
        {o.line, "ObjectType", "line"},
        {o.line, "x", "0"},
        {o.circle, "y", "2"},
        {chair, "x", "10.5"},
        {chair, "y", "20"},
        {chair, "name", "Chair"},
        {chair, "tag", "T-1"},
        {o.line, "name", std::nullopt},
        {o.text, "contents", "Main Hall"},
        {o.text, "height", "2.5"},
        {o.text, "x", "5"},
        {o.line, "color", "ByLayer"},
        {point, "prop.FireRating", "60"},
        {point, "prop.firerating", std::nullopt},
        {point, "fireRating", "60"},
        {point, "nosuch", std::nullopt},
        {o.nothing, "type", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(OQ::value(c.id, c.property, o.doc), c.value) << c.property;
    EXPECT_EQ(OQ::value(o.line, "layer", o.doc), "A-WALL");
}

TEST(ObjectQueryTest, PolylineWithoutVerticesTakesXFromTheGeneralLookup) {
    Objects o;
    Entity e = *o.doc.entity(o.emptyPolyline);
    e.props = {{"X", "7"}};
    e.id = 0;
    const std::int64_t id = o.doc.add(e);
    // No anchor point, so the caseless props key answers.
    EXPECT_EQ(OQ::value(id, "x", o.doc), "7");
}

TEST(ObjectQueryTest, DimensionContentsUseTheStyleDecimals) {
    ZorvaDocument doc;
    DimStyle style = doc.dimStyle();
    style.name = "TwoPlaces";
    style.decimals = 2;
    doc.dimStyles.mut().push_back(style);
    DimensionGeom dim;
    dim.kind = DimKind::aligned;
    dim.points = {{0, 0}, {1234.5678, 0}, {0, 10}};
    dim.style = "TwoPlaces";
    const std::int64_t measured = doc.add(Geometry(dim), "0", ColorRef());
    dim.textOverride = "Clear";
    const std::int64_t overridden = doc.add(Geometry(dim), "0", ColorRef());
    EXPECT_EQ(OQ::value(measured, "contents", doc), "1234.57");
    EXPECT_EQ(OQ::value(overridden, "text", doc), "Clear");
}

TEST(ObjectQueryTest, ElementValues) {
    ZorvaDocument doc;
    WallType type;
    type.name = "Cavity";
    type.plies = {{"brick", 0.1}, {"insulation", 0.05}, {"brick", 0.1}};
    doc.wallTypes.mut().push_back(type);
    WallGeom typed{{0, 0}, {5, 0}, 0.25, 3};
    typed.wallType = "Cavity";
    const std::int64_t cavity = doc.addElement(BIMGeometry(typed));
    const std::int64_t concrete = doc.addElement(BIMGeometry(typed), std::nullopt, std::nullopt, "concrete");
    WallGeom unknownType = typed;
    unknownType.wallType = "Missing";
    const std::int64_t plain = doc.addElement(BIMGeometry(unknownType));
    SlabGeom slab;
    slab.boundary = {{0, 0}, {4, 0}, {4, 2}, {0, 2}};
    const std::int64_t floor = doc.addElement(BIMGeometry(slab));
    SlabGeom sliver;
    sliver.boundary = {{0, 0}, {4, 0}};
    const std::int64_t line = doc.addElement(BIMGeometry(sliver));
    doc.elements.mut(*doc.elementIndex(floor)).props = {{"FireRating", "90"}};
    // New elements take a default material; these stand for elements without one.
    for (std::int64_t id : {cavity, plain, floor}) doc.elements.mut(*doc.elementIndex(id)).material = std::nullopt;

    EXPECT_EQ(OQ::value(cavity, "material", doc), "brick+insulation+brick");
    EXPECT_EQ(OQ::value(concrete, "Material", doc), "concrete");
    EXPECT_EQ(OQ::value(plain, "material", doc), "");
    EXPECT_EQ(OQ::value(floor, "material", doc), "");
    EXPECT_EQ(OQ::value(floor, "area", doc), "8");
    EXPECT_EQ(OQ::value(line, "area", doc), std::nullopt);
    EXPECT_EQ(OQ::value(floor, "type", doc), "slab");
    EXPECT_EQ(OQ::value(floor, "prop.FireRating", doc), "90");
    EXPECT_EQ(OQ::value(floor, "prop.FIRERATING", doc), std::nullopt);
    EXPECT_EQ(OQ::value(floor, "firerating", doc), "90");
    EXPECT_EQ(OQ::value(floor, "nosuch", doc), std::nullopt);
}

}  // namespace
}  // namespace zorva
