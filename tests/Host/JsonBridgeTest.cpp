#include "engine/Host/JsonBridge.h"

#include "engine/Math/Json.h"
#include "engine/Model/Document.h"
#include "engine/Model/Entity.h"
#include "engine/Model/Levels.h"
#include "engine/Model/Solid.h"

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zorva {
namespace {

boost::json::value J(std::string_view text) { return Json::parse(text); }
std::string js(const boost::json::value& v) { return Json::write(v, {.sortKeys = true}); }

std::string bridgeMessage(const std::function<void()>& f) {
    try {
        f();
    } catch (const BridgeError& e) {
        return e.message();
    }
    return "<no error>";
}

// ---- encoding and decoding ----

TEST(JsonBridgeCoding, LineEncodesFlatAndNonFiniteAsText) {
    EXPECT_EQ(js(ZorvaJSON::object(Geometry(LineGeom{{0, 0}, {10, 0}}))),
              R"({"a":{"x":0,"y":0},"b":{"x":10,"y":0},"type":"line"})");
    auto inf = ZorvaJSON::object(Geometry(LineGeom{{std::numeric_limits<double>::infinity(), 0}, {0, -1.0 / 0.0}}));
    EXPECT_EQ(inf.at("a").at("x"), boost::json::value("inf"));
    EXPECT_EQ(inf.at("b").at("y"), boost::json::value("-inf"));
    // ...and reads back as the same non-finite numbers.
    Geometry back = ZorvaJSON::decodeGeometry(inf);
    EXPECT_TRUE(std::isinf(back.as<LineGeom>()->a.x));
}

TEST(JsonBridgeCoding, DecodingFailuresNameTheFieldAndPath) {
    EXPECT_EQ(bridgeMessage([] { ZorvaJSON::decodeGeometry(J(R"({"type":"line","a":{"x":0,"y":0}})")); }),
              "missing field 'b'");
    EXPECT_EQ(bridgeMessage([] { ZorvaJSON::decodeGeometry(J(R"({"type":"line","a":{"y":0},"b":{"x":0,"y":0}})")); }),
              "missing field 'x'");
    std::string mismatch = bridgeMessage(
        [] { ZorvaJSON::decodeGeometry(J(R"({"type":"line","a":"zero","b":{"x":0,"y":0}})")); });
    EXPECT_TRUE(mismatch.ends_with(" at a")) << mismatch;
    std::string nested = bridgeMessage([] {
        ZorvaJSON::decodeGeometry(J(R"({"type":"polyline","vertices":[{"p":{"x":0,"y":"q"},"bulge":0}],"closed":false,"width":0})"));
    });
    EXPECT_TRUE(nested.ends_with(" at vertices[0].p.y")) << nested;
}

TEST(JsonBridgeCoding, DocumentJsonIsTheFilesDocumentObject) {
    ZorvaDocument doc;
    doc.add(Geometry(LineGeom{{0, 0}, {std::nan(""), 5}}), std::nullopt, ColorRef::byLayer());
    auto j = ZorvaJSON::documentJSON(doc);
    ASSERT_TRUE(j.is_object());
    EXPECT_EQ(j.at("formatVersion"), boost::json::value(6));
    EXPECT_FALSE(j.get_object().contains("app"));
    EXPECT_FALSE(j.get_object().contains("preview"));
    EXPECT_EQ(j.at("entities").at(0).at("geometry").at("b").at("x"), boost::json::value("nan"));
}

// ---- short forms ----

TEST(JsonBridgeShortForms, NormalizeTurnsNumberPairsIntoPoints) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {R"({"knots":[0,0,1,1]})", R"({"knots":[0,0,1,1]})"},
        {R"({"cells":[[1,2]],"pattern":[5,2]})", R"({"cells":[[1,2]],"pattern":[5,2]})"},
        {R"({"pathZ":[0,3000]})", R"({"pathZ":{"x":0,"y":3000}})"},
        {R"([[0,0],[5000,0],[5000,3000]])", R"([{"x":0,"y":0},{"x":5000,"y":0},{"x":5000,"y":3000}])"},
        {R"([1,2,3])", R"({"x":1,"y":2,"z":3})"},
        {R"([true,false])", R"([true,false])"},
        {R"([1,"2"])", R"([1,"2"])"},
        {R"([1,2,3,4])", R"([1,2,3,4])"},
        {R"({"a":{"b":[1.5,2]}})", R"({"a":{"b":{"x":1.5,"y":2}}})"},
        {R"("text")", R"("text")"},
    };
    for (const auto& c : cases) EXPECT_EQ(js(ZorvaJSON::normalize(J(c.in))), js(J(c.out))) << c.in;
    // The numbers become doubles, as the point readers expect.
    EXPECT_TRUE(ZorvaJSON::normalize(J("[1,2]")).at("x").is_double());
}

TEST(JsonBridgeShortForms, VerticesTakeEveryWrittenForm) {
    auto out = ZorvaJSON::vertices(J(R"([{"x":0,"y":0},{"x":100,"y":0,"bulge":1},{"p":{"x":1,"y":2}},
        {"x":1,"y":2,"z":3},{"x":1,"y":2,"z":3,"bulge":4},{},"text",{"q":1}])"));
    EXPECT_EQ(js(out), js(J(R"([{"p":{"x":0,"y":0},"bulge":0},{"p":{"x":100,"y":0},"bulge":1},
        {"p":{"x":1,"y":2},"bulge":0},{"p":{"x":1,"y":2},"bulge":3},{"p":{"x":1,"y":2},"bulge":4},{},"text",{"q":1}])")));
    EXPECT_EQ(js(ZorvaJSON::vertices(J(R"({"x":1})"))), R"({"x":1})");
}

// ---- building entities ----

TEST(JsonBridgeEntities, ShortObjectsBecomeCompleteEntities) {
    ZorvaDocument doc;
    doc.ensureLayer("A-WALL");
    doc.currentLayer = "A-WALL";

    Entity line = ZorvaJSON::entity(J(R"({"type":"line","a":[0,0],"b":[1000,0]})"), doc);
    EXPECT_EQ(line.id, 0);
    EXPECT_EQ(line.layer, "A-WALL");
    EXPECT_EQ(line.color, ColorRef::byLayer());
    EXPECT_FALSE(line.linetype);
    EXPECT_FALSE(line.lineweight);
    EXPECT_TRUE(line.props.empty());
    EXPECT_EQ(*line.geometry.as<LineGeom>(), (LineGeom{{0, 0}, {1000, 0}}));

    auto pline = ZorvaJSON::entity(J(R"({"type":"PLine","points":[[0,0],[100,0],[100,100,0.5]],"closed":true})"), doc);
    const auto* p = pline.geometry.as<PolylineGeom>();
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->closed);
    ASSERT_EQ(p->vertices.size(), 3u);
    EXPECT_EQ(p->vertices[1], (PolyVertex{{100, 0}, 0}));
    EXPECT_EQ(p->vertices[2].bulge, 0.5);

    Entity mtext = ZorvaJSON::entity(J(R"({"type":"mtext","text":"Hello"})"), doc);
    const auto* text = mtext.geometry.as<TextGeom>();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->content, "Hello");
    EXPECT_EQ(text->height, 250);
    EXPECT_EQ(text->style, "Standard");

    EXPECT_EQ(*ZorvaJSON::entity(J(R"({"type":"circle"})"), doc).geometry.as<CircleGeom>(), (CircleGeom{{0, 0}, 1}));
    auto box = ZorvaJSON::entity(J(R"({"type":"box"})"), doc);
    ASSERT_EQ(box.geometry.kind(), Geometry::Kind::solid);
    EXPECT_EQ(box.geometry.as<SolidGeom>()->size, (Vec3{1000, 1000, 1000}));

    auto hatch = ZorvaJSON::entity(J(R"({"type":"hatch","loops":[[[0,0],[10,0],[10,10]]],"color":"red"})"), doc);
    EXPECT_EQ(hatch.geometry.as<HatchGeom>()->loops.at(0).at(2), (PolyVertex{{10, 10}, 0}));
    EXPECT_EQ(hatch.color, *ColorRef::parse("red"));

    auto nested = ZorvaJSON::entity(
        J(R"({"geometry":{"type":"point","p":[3,4]},"layer":"X","linetype":"DASHED","lineweight":"0.35","props":{"n":5,"t":"a"}})"),
        doc);
    EXPECT_EQ(*nested.geometry.as<Vec2>(), (Vec2{3, 4}));
    EXPECT_EQ(nested.layer, "X");
    EXPECT_EQ(nested.linetype, "DASHED");
    EXPECT_EQ(nested.lineweight, 0.35);
    EXPECT_EQ(nested.props, (std::map<std::string, std::string>{{"n", "5"}, {"t", "a"}}));
}

TEST(JsonBridgeEntities, BadObjectsGiveTheBridgesMessages) {
    ZorvaDocument doc;
    struct Case {
        const char* in;
        const char* message;
    } cases[] = {
        {R"({"type":"LINE"})", "unknown type \"LINE\""},
        {R"({"a":[0,0]})", "object needs a \"type\""},
        {R"({"type":5})", "object needs a \"type\""},
        {R"("line")", "entity must be an object"},
        {R"({"type":"wall"})", "unknown type \"wall\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bridgeMessage([&] { ZorvaJSON::entity(J(c.in), doc); }), c.message) << c.in;
}

// ---- building elements ----

class JsonBridgeElements : public ::testing::Test {
protected:
    void SetUp() override {
        wall = doc.addElement(WallGeom{.start = {0, 0}, .end = {5000, 0}, .thickness = 200, .height = 3000});
        slab = doc.addElement(SlabGeom{.boundary = {{0, 0}, {1, 0}, {1, 1}}, .thickness = 200});
    }
    ZorvaDocument doc;
    std::int64_t wall = 0;
    std::int64_t slab = 0;
};

TEST_F(JsonBridgeElements, ShortObjectsBecomeCompleteElements) {
    auto spec = ZorvaJSON::element(J(R"({"type":"wall","start":[0,0],"end":[5000,0]})"), doc);
    const auto* w = std::get_if<WallGeom>(&spec.geometry.value);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->thickness, 200);
    EXPECT_EQ(w->height, 3000);
    EXPECT_EQ(w->justification, WallJustification::center);
    EXPECT_EQ(w->end, (Vec2{5000, 0}));
    EXPECT_FALSE(spec.level);
    EXPECT_FALSE(spec.layer);
    EXPECT_EQ(spec.name, "");

    auto window = ZorvaJSON::element(J(R"({"type":"window","hostWall":)" + std::to_string(wall) + "}"), doc);
    const auto* o = std::get_if<OpeningGeom>(&window.geometry.value);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->kind, OpeningKind::window);
    EXPECT_EQ(o->width, 1200);
    EXPECT_EQ(o->sill, 900);
    EXPECT_EQ(o->frameWidth, 50);

    auto nested = ZorvaJSON::element(
        J(R"({"geometry":{"type":"room","boundary":[[0,0],[4000,0],[4000,3000]]},"name":"Kitchen","material":"Oak","layer":"A"})"),
        doc);
    EXPECT_EQ(std::get<SpaceGeom>(nested.geometry.value).name, "Room");
    EXPECT_EQ(nested.name, "Kitchen");
    EXPECT_EQ(nested.material, "Oak");
    EXPECT_EQ(nested.layer, "A");
    auto flat = ZorvaJSON::element(J(R"({"type":"space","name":"Kitchen"})"), doc);
    EXPECT_EQ(std::get<SpaceGeom>(flat.geometry.value).name, "Kitchen");
    EXPECT_EQ(flat.name, "Kitchen");

    auto curtain = ZorvaJSON::element(J(R"({"type":"CurtainWall","end":[3000,0]})"), doc);
    EXPECT_EQ(std::get<CurtainWallGeom>(curtain.geometry.value).gridU, 1200);
}

TEST_F(JsonBridgeElements, HostsAndLevelsAreChecked) {
    EXPECT_EQ(bridgeMessage([&] { ZorvaJSON::element(J(R"({"type":"door"})"), doc); }), "hostWall 0 is not a wall");
    EXPECT_EQ(bridgeMessage([&] {
                  ZorvaJSON::element(J(R"({"type":"window","hostWall":)" + std::to_string(slab) + "}"), doc);
              }),
              "hostWall " + std::to_string(slab) + " is not a wall");
    EXPECT_EQ(bridgeMessage([&] { ZorvaJSON::element(J(R"({"type":"wall","level":99})"), doc); }),
              "level 99 does not exist");
    EXPECT_EQ(bridgeMessage([&] { ZorvaJSON::element(J("[1]"), doc); }), "element must be an object");
    std::int64_t level = doc.levels.begin()->id;
    auto spec = ZorvaJSON::element(J(R"({"type":"column","level":")" + std::to_string(level) + "\"}"), doc);
    EXPECT_EQ(spec.level, level);
}

// ---- patching ----

TEST_F(JsonBridgeElements, PatchingAnEntityChangesOnlyWhatItNames) {
    std::int64_t id = doc.add(Geometry(LineGeom{{0, 0}, {1000, 0}}), std::nullopt, *ColorRef::parse("red"));
    doc.entities.mut(*doc.entityIndex(id)).props = {{"keep", "1"}};
    doc.entities.mut(*doc.entityIndex(id)).linetype = "DASHED";

    ZorvaJSON::patch(doc, id, J(R"({"b":[2000,0],"color":"no such colour","linetype":5,"props":{"phase":"new"},"layer":"NEW","id":99})").as_object());
    Entity e = *doc.entity(id);
    EXPECT_EQ(*e.geometry.as<LineGeom>(), (LineGeom{{0, 0}, {2000, 0}}));
    EXPECT_EQ(e.color, *ColorRef::parse("red"));
    EXPECT_FALSE(e.linetype);
    EXPECT_EQ(e.props, (std::map<std::string, std::string>{{"keep", "1"}, {"phase", "new"}}));
    EXPECT_EQ(e.layer, "NEW");
    EXPECT_TRUE(doc.layer("NEW"));

    ZorvaJSON::patch(doc, id, J(R"({"geometry":{"type":"circle","radius":7},"lineweight":"0.5"})").as_object());
    e = *doc.entity(id);
    EXPECT_EQ(e.geometry.as<CircleGeom>()->radius, 7);
    EXPECT_EQ(e.lineweight, 0.5);
}

TEST_F(JsonBridgeElements, PatchingAnElementCanChangeItsType) {
    ZorvaJSON::patch(doc, wall, J(R"({"type":"slab","name":12,"material":"Concrete"})").as_object());
    BIMElement e = *doc.element(wall);
    const auto* s = std::get_if<SlabGeom>(&e.geometry.value);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->thickness, 200);  // the wall's, which a slab also has
    EXPECT_TRUE(s->boundary.empty());
    EXPECT_EQ(e.name, "12");
    EXPECT_EQ(e.material, "Concrete");

    std::int64_t host = doc.addElement(WallGeom{.start = {0, 0}, .end = {5000, 0}, .thickness = 200, .height = 3000});
    std::int64_t door = doc.addElement(OpeningGeom{.kind = OpeningKind::door, .hostWall = host, .width = 900});
    ZorvaJSON::patch(doc, door, J(R"({"type":"window"})").as_object());
    EXPECT_EQ(std::get<OpeningGeom>(doc.element(door)->geometry.value).kind, OpeningKind::window);
}

TEST_F(JsonBridgeElements, FailedPatchesLeaveTheObject) {
    BIMElement before = *doc.element(wall);
    EXPECT_EQ(bridgeMessage([&] { ZorvaJSON::patch(doc, 4242, {}); }), "no object with id 4242");
    EXPECT_EQ(bridgeMessage([&] { ZorvaJSON::patch(doc, wall, J(R"({"level":77})").as_object()); }),
              "level 77 does not exist");
    std::string bad = bridgeMessage([&] { ZorvaJSON::patch(doc, wall, J(R"({"name":"x","thickness":"thick"})").as_object()); });
    EXPECT_TRUE(bad.ends_with(" at thickness")) << bad;
    EXPECT_EQ(*doc.element(wall), before);
}

// ---- loose arguments ----

TEST(JsonBridgeArguments, NumbersAndIdsReadLoosely) {
    struct Case {
        const char* in;
        std::optional<std::int64_t> n;
    } ints[] = {
        {"42", 42}, {"\"42\"", 42}, {"\"-7\"", -7}, {"\"+7\"", 7}, {"2.9", 2}, {"-2.9", -2},
        {"\"2.5\"", std::nullopt}, {"\"4x\"", std::nullopt}, {"true", std::nullopt}, {"null", std::nullopt},
        {"1e300", std::numeric_limits<std::int64_t>::max()}, {"\"\"", std::nullopt},
    };
    for (const auto& c : ints) {
        auto v = J(c.in);
        EXPECT_EQ(ZorvaJSON::intValue(&v), c.n) << c.in;
    }
    EXPECT_EQ(ZorvaJSON::intValue(nullptr), std::nullopt);

    auto d = J(R"(["2.5","1e3","inf","x",true,3])");
    const auto& a = d.get_array();
    EXPECT_EQ(ZorvaJSON::doubleValue(&a[0]), 2.5);
    EXPECT_EQ(ZorvaJSON::doubleValue(&a[1]), 1000);
    EXPECT_TRUE(std::isinf(*ZorvaJSON::doubleValue(&a[2])));
    EXPECT_FALSE(ZorvaJSON::doubleValue(&a[3]));
    EXPECT_FALSE(ZorvaJSON::doubleValue(&a[4]));
    EXPECT_EQ(ZorvaJSON::doubleValue(&a[5]), 3);

    auto p1 = J(R"([1,"2",9])"), p2 = J(R"({"x":"3","y":4})"), p3 = J("[1]");
    EXPECT_EQ(ZorvaJSON::point(&p1), (Vec2{1, 2}));
    EXPECT_EQ(ZorvaJSON::point(&p2), (Vec2{3, 4}));
    EXPECT_FALSE(ZorvaJSON::point(&p3));

    auto one = J("\"5\""), list = J(R"([1,"2",2.5,"x",null])"), none = J("{}");
    EXPECT_EQ(ZorvaJSON::ids(&one), (std::vector<std::int64_t>{5}));
    EXPECT_EQ(ZorvaJSON::ids(&list), (std::vector<std::int64_t>{1, 2, 2}));
    EXPECT_TRUE(ZorvaJSON::ids(&none).empty());

    auto dict = J(R"({"a":1,"b":"t","c":true,"d":[1,2],"e":null,"f":2.5})");
    EXPECT_EQ(ZorvaJSON::stringDict(&dict), (std::map<std::string, std::string>{
                                                 {"a", "1"}, {"b", "t"}, {"c", "true"}, {"d", "[1,2]"}, {"e", "null"}, {"f", "2.5"}}));
}

// ---- documents for agents ----

TEST(JsonBridgeDocument, SummaryAndListsDescribeTheDrawing) {
    ZorvaDocument doc;
    doc.ensureLayer("Walls");
    doc.add(Geometry(LineGeom{{0, 0}, {100, 50}}), std::string("Walls"), ColorRef::byLayer());
    doc.add(Geometry(PolylineGeom::fromPoints({{-10, 0}, {5, 5}}, false)), std::nullopt, ColorRef::byLayer());
    doc.add(Geometry(LineGeom{{0, 0}, {1, 1}}), std::nullopt, ColorRef::byLayer());
    doc.addElement(CurtainWallGeom{.start = {0, 0}, .end = {10, 0}, .height = 3000});

    auto s = ZorvaJSON::summary(doc);
    EXPECT_EQ(s.at("units"), boost::json::value("millimeters"));
    EXPECT_EQ(s.at("entityCount"), boost::json::value(3));
    EXPECT_EQ(js(s.at("entitiesByType")), R"({"line":2,"polyline":1})");
    EXPECT_EQ(js(s.at("elementsByType")), R"({"curtainWall":1})");
    EXPECT_EQ(s.at("bounds").at("min").at("x"), boost::json::value(-10.0));
    EXPECT_EQ(s.at("project").at("name"), boost::json::value(doc.info.name));
    EXPECT_TRUE(ZorvaJSON::summary(ZorvaDocument()).at("bounds").is_null());

    EXPECT_EQ(ZorvaJSON::entities(doc, std::string("LINE"), std::nullopt).size(), 2u);
    EXPECT_EQ(ZorvaJSON::entities(doc, std::string("lwpolyline"), std::nullopt).size(), 1u);
    auto onWalls = ZorvaJSON::entities(doc, std::nullopt, std::string("WALLS"));
    ASSERT_EQ(onWalls.size(), 1u);
    EXPECT_EQ(onWalls[0].at("layer"), boost::json::value("Walls"));
    EXPECT_EQ(ZorvaJSON::elements(doc, std::string("curtainwall"), std::nullopt).size(), 1u);
    EXPECT_EQ(ZorvaJSON::elements(doc, std::nullopt, std::int64_t{12345}).size(), 0u);
}

}  // namespace
}  // namespace zorva
