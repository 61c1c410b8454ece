#include "engine/Model/Entity.h"

#include "engine/Math/Json.h"
#include "engine/Math/JsonCoding.h"
#include "engine/Model/Solid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

namespace zorva {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

SolidGeom sampleSolid() {
    SolidGeom s;
    s.kind = SolidGeom::Kind::mesh;
    s.meshVertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    s.meshTriangles = {0, 1, 2};
    SolidGeom tool;
    tool.kind = SolidGeom::Kind::cylinder;
    tool.size = {5, 0, 10};
    SolidFeature cut;
    cut.op = SolidFeature::Op::subtract;
    cut.tool = 1;
    cut.name = "Bore";
    s.history = SolidHistory(s, {cut}, {tool});
    return s;
}

// One geometry of every case, in case order, with fields away from their
// defaults so a dropped key shows.
std::vector<Geometry> everyGeometryKind() {
    SplineGeom spline{2, {{0, 0}, {1, 2}, {3, 0}}, {0, 0, 0, 1, 1, 1}, std::vector<double>{1, 0.5, 1}, {{0, 0}}, true};
    TextGeom text{{10, 20}, 2.5, 0.3, "Line one\nline \"two\"", "Standard", HAlign::center, VAlign::top, 40};
    DimensionGeom dim{DimKind::linear, {{0, 0}, {100, 0}, {50, 20}}, 0.0, std::string("<> mm"), "ISO-25"};
    HatchGeom hatch{{{{{0, 0}, 0}, {{10, 0}, 0.5}, {{10, 10}, 0}}}, "ANSI31", 2, 0.25, ColorRef::rgb(10, 20, 30)};
    InsertGeom insert{"Door", {5, 6}, {-1, 2}, 0.5, {{"TAG", "D1"}, {"WIDTH", "900"}}};
    LeaderGeom leader{{{0, 0}, {10, 10}, {20, 10}}, "See detail", 3.5};
    ImageGeom image{"images/site.png", {1, 1}, {640, 480}, 0.1};
    TableGeom table{{0, 100}, {30, 40}, 8, {{"A", "B"}, {"C"}}, 2.5, std::map<std::string, RGBA>{{"1,0", RGBA::accent}}};
    return {
        Geometry(Vec2{3, -4}),
        Geometry(LineGeom{{0, 0}, {100, 0}}),
        Geometry(CircleGeom{{1, 2}, 5}),
        Geometry(ArcGeom{{0, 0}, 10, 0.5, 4}),
        Geometry(EllipseGeom{{0, 0}, {20, 0}, 0.5, 0, kPi}),
        Geometry(PolylineGeom{{{{0, 0}, 0}, {{10, 0}, 1}}, true, 0.7}),
        Geometry(spline),
        Geometry(text),
        Geometry(dim),
        Geometry(hatch),
        Geometry(insert),
        Geometry(leader),
        Geometry(image),
        Geometry(table),
        Geometry(sampleSolid()),
    };
}

Entity lineEntityWithId(std::int64_t id) {
    Entity e;
    e.id = id;
    e.layer = "Walls";
    e.color = ColorRef::aci(1);
    e.geometry = LineGeom{{0, 0}, {100, 0}};
    return e;
}

JsonError geometryReadError(const char* text) {
    try {
        (void)Json::decode<Geometry>(Json::parse(text));
    } catch (const JsonError& e) {
        return e;
    }
    ADD_FAILURE() << "read succeeded: " << text;
    return JsonError(JsonError::Kind::dataCorrupted, "none");
}

TEST(GeometryJsonTest, EveryKindRoundTripsThroughItsTaggedObject) {
    const auto geometries = everyGeometryKind();
    ASSERT_EQ(geometries.size(), std::variant_size_v<Geometry::Payload>);
    std::set<std::string> tags;
    for (std::size_t i = 0; i < geometries.size(); ++i) {
        const Geometry& g = geometries[i];
        EXPECT_EQ(static_cast<std::size_t>(g.kind()), i);
        boost::json::value j = toJson(g);
        const auto& o = j.as_object();
        // The tag leads and the payload is flattened beside it.
        EXPECT_EQ(o.begin()->key(), "type");
        EXPECT_EQ(o.at("type").as_string(), g.typeName());
        tags.insert(g.typeName());
        if (g.kind() == Geometry::Kind::point) {
            EXPECT_EQ(o.size(), 2u);
            EXPECT_TRUE(o.contains("p"));
        } else {
            boost::json::value payload = g.visit([](const auto& record) { return toJson(record); });
            EXPECT_EQ(o.size(), payload.as_object().size() + 1);
            for (const auto& field : payload.as_object()) EXPECT_EQ(o.at(field.key()), field.value()) << field.key();
        }

        Geometry back = Json::decode<Geometry>(Json::parse(Json::write(j)));
        EXPECT_EQ(back, g) << Json::write(j);
        EXPECT_EQ(hashOf(back), hashOf(g)) << g.typeName();
    }
    EXPECT_EQ(tags, (std::set<std::string>{"point", "line", "circle", "arc", "ellipse", "polyline", "spline", "text",
                                           "dimension", "hatch", "insert", "leader", "image", "table", "solid"}));
}

TEST(GeometryJsonTest, WrittenForms) {
    EXPECT_EQ(Json::write(toJson(Geometry(Vec2{1, 2}))), R"({"type":"point","p":{"x":1,"y":2}})");
    EXPECT_EQ(Json::write(toJson(Geometry(LineGeom{{0, 0}, {100, 0}}))),
              R"({"type":"line","a":{"x":0,"y":0},"b":{"x":100,"y":0}})");
    // A solid's own keys stand beside the tag; its history's solids are plain.
    boost::json::value solid = toJson(Geometry(sampleSolid()));
    EXPECT_EQ(solid.at("kind").as_string(), "mesh");
    EXPECT_FALSE(solid.at("history").at("solids").as_array()[0].as_object().contains("type"));
}

struct SparseCase {
    const char* text;
    Geometry expected;
};

TEST(GeometryJsonTest, SparseObjectsTakeTheirFallbacks) {
    SolidGeom plainBox;
    plainBox.size = {1, 2, 3};
    const SparseCase cases[] = {
        {R"({"type":"point","p":{"x":1,"y":2},"a":{"x":5,"y":5}})", Vec2{1, 2}},
        {R"({"type":"line","a":{"x":0,"y":0},"b":{"x":1,"y":0},"p":null})", LineGeom{{0, 0}, {1, 0}}},
        {R"({"type":"circle","center":{"x":1,"y":2},"radius":5,"p":{"x":9,"y":9}})", CircleGeom{{1, 2}, 5}},
        {R"({"type":"arc","center":{"x":0,"y":0},"radius":1,"start":0,"end":"inf"})",
         ArcGeom{{0, 0}, 1, 0, std::numeric_limits<double>::infinity()}},
        {R"({"type":"ellipse","center":{"x":0,"y":0},"majorAxis":{"x":2,"y":0},"ratio":0.5,"start":0,"end":1})",
         EllipseGeom{{0, 0}, {2, 0}, 0.5, 0, 1}},
        {R"({"type":"polyline","vertices":[],"closed":false,"width":0})", PolylineGeom{{}, false, 0}},
        {R"({"type":"spline","degree":3,"controlPoints":[],"knots":[],"fitPoints":[{"x":1,"y":1}],"closed":false})",
         SplineGeom{3, {}, {}, std::nullopt, {{1, 1}}, false}},
        {R"({"type":"text","position":{"x":0,"y":0},"height":1,"rotation":0,"content":"","style":"",)"
         R"("halign":"right","valign":"middle","width":0})",
         TextGeom{{0, 0}, 1, 0, "", "", HAlign::right, VAlign::middle, 0}},
        {R"({"type":"dimension","kind":"radius","points":[],"rotation":null,"style":"S"})",
         DimensionGeom{DimKind::radius, {}, std::nullopt, std::nullopt, "S"}},
        {R"({"type":"hatch","loops":[],"pattern":"SOLID","scale":1,"angle":0})",
         HatchGeom{{}, "SOLID", 1, 0, std::nullopt}},
        {R"({"type":"hatch","loops":[],"pattern":"SOLID","scale":1,"angle":0,"fill":"nonsense"})",
         HatchGeom{{}, "SOLID", 1, 0, ColorRef::byLayer()}},
        {R"({"type":"insert","block":"B","position":{"x":0,"y":0},"scale":{"x":1,"y":1},"rotation":0,"attributes":{}})",
         InsertGeom{"B", {0, 0}, {1, 1}, 0, {}}},
        {R"({"type":"leader","points":[],"text":"","textHeight":0})", LeaderGeom{{}, "", 0}},
        {R"({"type":"image","path":"","origin":{"x":0,"y":0},"size":{"x":1,"y":1},"rotation":0})",
         ImageGeom{"", {0, 0}, {1, 1}, 0}},
        {R"({"type":"table","origin":{"x":0,"y":0},"columnWidths":[],"rowHeight":1,"cells":[],"textHeight":1})",
         TableGeom{{0, 0}, {}, 1, {}, 1, std::nullopt}},
        {R"({"type":"solid","kind":"box","origin":{"x":0,"y":0,"z":0},"size":{"x":1,"y":2,"z":3},"profile":[],)"
         R"("height":0,"rotation":0,"meshVertices":[],"meshTriangles":[],"history":null,"source":null})",
         plainBox},
    };
    for (const auto& c : cases) EXPECT_EQ(Json::decode<Geometry>(Json::parse(c.text)), c.expected) << c.text;
}

struct ErrorCase {
    const char* text;
    JsonError::Kind kind;
    const char* path;
};

TEST(GeometryJsonTest, BadObjectsFailNamingTheKey) {
    const ErrorCase cases[] = {
        {R"({"type":"Circle","center":{"x":1,"y":2},"radius":5})", JsonError::Kind::dataCorrupted, "type"},
        {R"({"type":"curve"})", JsonError::Kind::dataCorrupted, "type"},
        {R"({"type":""})", JsonError::Kind::dataCorrupted, "type"},
        {R"({"center":{"x":1,"y":2},"radius":5})", JsonError::Kind::keyNotFound, "type"},
        {R"({"type":null})", JsonError::Kind::typeMismatch, "type"},
        {R"({"type":7})", JsonError::Kind::typeMismatch, "type"},
        {R"({"type":"point"})", JsonError::Kind::keyNotFound, "p"},
        {R"({"type":"point","x":1,"y":2})", JsonError::Kind::keyNotFound, "p"},
        {R"({"type":"line","b":{"x":1,"y":0}})", JsonError::Kind::keyNotFound, "a"},
        {R"({"type":"line","a":{"x":"1","y":0},"b":{"x":1,"y":0}})", JsonError::Kind::typeMismatch, "a.x"},
        {R"({"type":"polyline","vertices":[{"p":{"x":0,"y":0}}],"closed":false,"width":0})",
         JsonError::Kind::keyNotFound, "vertices[0].bulge"},
        {R"({"type":"solid","kind":"box"})", JsonError::Kind::keyNotFound, "origin"},
        {R"(["line"])", JsonError::Kind::typeMismatch, ""},
    };
    for (const auto& c : cases) {
        JsonError e = geometryReadError(c.text);
        EXPECT_EQ(e.kind(), c.kind) << c.text << ": " << e.what();
        EXPECT_EQ(e.path(), c.path) << c.text << ": " << e.what();
    }
    EXPECT_EQ(geometryReadError(R"({"type":"Circle"})").detail(), "Unknown geometry Circle");
    EXPECT_EQ(geometryReadError(R"({"type":"curve"})").detail(), "Unknown geometry curve");
}

TEST(GeometryTest, SolidPayloadKeepsValueSemantics) {
    Geometry a(sampleSolid());
    Geometry b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(b.as<SolidGeom>(), a.as<SolidGeom>());  // copies share until changed

    b.mut<SolidGeom>()->size.x = 42;
    EXPECT_NE(a, b);
    EXPECT_EQ(a.as<SolidGeom>()->size.x, 0);
    EXPECT_EQ(b.as<SolidGeom>()->size.x, 42);

    EXPECT_EQ(a.as<LineGeom>(), nullptr);
    EXPECT_EQ(a.mut<Vec2>(), nullptr);
    EXPECT_EQ(a.visit([](const auto& payload) { return std::is_same_v<std::decay_t<decltype(payload)>, SolidGeom>; }),
              true);
    EXPECT_EQ(Geometry().kind(), Geometry::Kind::point);
}

TEST(GeometryEqualityTest, CaseAndPayloadRules) {
    const auto all = everyGeometryKind();
    for (std::size_t i = 0; i < all.size(); ++i)
        for (std::size_t k = 0; k < all.size(); ++k) EXPECT_EQ(all[i] == all[k], i == k) << i << " vs " << k;

    // Same numbers, different case.
    Geometry circle(CircleGeom{{0, 0}, 1});
    Geometry arc(ArcGeom{{0, 0}, 1, 0, 0});
    EXPECT_NE(circle, arc);
    EXPECT_NE(hashOf(circle), hashOf(arc));

    Geometry zero(Vec2{0, 0}), negativeZero(Vec2{-0.0, 0});
    EXPECT_EQ(zero, negativeZero);
    EXPECT_EQ(hashOf(zero), hashOf(negativeZero));

    Geometry nan(CircleGeom{{0, 0}, kNaN});
    EXPECT_NE(nan, nan);
    SolidGeom nanSolid = sampleSolid();
    nanSolid.rotation = kNaN;
    Geometry nanSolidGeometry(nanSolid);
    Geometry sameStorage = nanSolidGeometry;
    EXPECT_NE(sameStorage, nanSolidGeometry);  // shared storage is no shortcut past NaN
}

TEST(EntityJsonTest, WrittenFormAndRoundTrip) {
    Entity e = lineEntityWithId(1);
    EXPECT_EQ(Json::write(toJson(e)),
              R"({"id":1,"layer":"Walls","color":"1","geometry":{"type":"line","a":{"x":0,"y":0},)"
              R"("b":{"x":100,"y":0}},"props":{}})");
    EXPECT_EQ(Json::decode<Entity>(toJson(e)), e);

    Entity full = e;
    full.linetype = "DASHED";
    full.lineweight = 0.35;
    full.props = {{"phase", "New"}, {"tag", "W-1"}, {"empty", ""}};
    for (const Geometry& g : everyGeometryKind()) {
        full.geometry = g;
        Entity back = Json::decode<Entity>(Json::parse(Json::write(toJson(full))));
        EXPECT_EQ(back, full) << full.typeName();
        EXPECT_EQ(hashOf(back), hashOf(full));
        EXPECT_EQ(back.typeName(), g.typeName());
    }
}

TEST(EntityJsonTest, RequiredKeysHaveNoFallbacks) {
    const boost::json::object good = toJson(lineEntityWithId(1)).as_object();
    for (const char* key : {"id", "layer", "color", "geometry", "props"}) {
        boost::json::object missing = good;
        missing.erase(key);
        try {
            (void)Json::decode<Entity>(missing);
            ADD_FAILURE() << "read without " << key;
        } catch (const JsonError& e) {
            EXPECT_EQ(e.kind(), JsonError::Kind::keyNotFound) << key;
            EXPECT_EQ(e.path(), key);
        }
    }

    const std::pair<const char*, boost::json::value> badValues[] = {
        {"id", 2.5},
        {"layer", 0},
        {"lineweight", "thin"},
        {"props", boost::json::object{{"tag", 1}}},
        {"geometry", boost::json::object{{"type", "line"}, {"a", boost::json::object{{"x", 0}, {"y", 0}}}}},
    };
    const char* paths[] = {"id", "layer", "lineweight", "props.tag", "geometry.b"};
    for (std::size_t i = 0; i < std::size(badValues); ++i) {
        boost::json::object bad = good;
        bad[badValues[i].first] = badValues[i].second;
        try {
            (void)Json::decode<Entity>(bad);
            ADD_FAILURE() << "read with bad " << badValues[i].first;
        } catch (const JsonError& e) {
            EXPECT_EQ(e.path(), paths[i]) << e.what();
        }
    }

    // Optional keys: missing or null read as no override.
    boost::json::object nulls = good;
    nulls["linetype"] = nullptr;
    nulls["lineweight"] = nullptr;
    Entity read = Json::decode<Entity>(nulls);
    EXPECT_FALSE(read.linetype || read.lineweight);

    // A failed read leaves the target as it was.
    Entity target = lineEntityWithId(9);
    boost::json::object broken = good;
    broken.erase("props");
    EXPECT_THROW(fromJson(broken, target), JsonError);
    EXPECT_EQ(target, lineEntityWithId(9));
}

TEST(EntityEqualityTest, AllSevenFieldsCount) {
    Entity a = lineEntityWithId(1);
    EXPECT_NE(a, lineEntityWithId(2));

    Entity withZero = a, withNegativeZero = a;
    withZero.lineweight = 0.0;
    withNegativeZero.lineweight = -0.0;
    EXPECT_EQ(withZero, withNegativeZero);
    EXPECT_EQ(hashOf(withZero), hashOf(withNegativeZero));
    EXPECT_NE(withZero, a);  // an override of 0 is not ByLayer

    Entity nan = a;
    nan.lineweight = kNaN;
    EXPECT_NE(nan, nan);

    // The props map compares and hashes as a set of pairs.
    Entity p1 = a, p2 = a;
    p1.props["b"] = "2";
    p1.props["a"] = "1";
    p2.props = {{"a", "1"}, {"b", "2"}};
    EXPECT_EQ(p1, p2);
    EXPECT_EQ(hashOf(p1), hashOf(p2));
    p2.props["b"] = "3";
    EXPECT_NE(p1, p2);

    Entity typed = a;
    typed.linetype = "";
    EXPECT_NE(typed, a);  // an empty override is still an override
    Entity recoloured = a;
    recoloured.color = ColorRef::byLayer();
    EXPECT_NE(recoloured, a);
}

}  // namespace
}  // namespace zorva
