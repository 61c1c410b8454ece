// Associative arrays (parameters, placements, creation, rebuilding after the
// path changes), the drafting clipboard and the transparency reader.

#include "engine/Drafting/AssocArray.h"
#include "engine/Drafting/DraftClipboard.h"
#include "engine/Drafting/Transparency.h"
#include "engine/Math/Json.h"
#include "engine/Model/Document.h"
#include "engine/Model/OpeningRecords.h"
#include "engine/Model/WallRecords.h"

#include <gtest/gtest.h>

#include <boost/json.hpp>

#include <algorithm>
#include <cmath>

namespace zorva {
namespace {

std::vector<Vec2> placed(const ArrayParams& p, const ZorvaDocument& doc, Vec2 at) {
    std::vector<Vec2> out;
    for (const Transform2D& t : AssocArray::transforms(p, doc)) out.push_back(t.apply(at));
    return out;
}

void expectPoints(const std::vector<Vec2>& got, const std::vector<Vec2>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-9) << i;
    }
}

TEST(ArrayParams, StoredFormRoundTrips) {
    ArrayParams p(ArrayParams::Kind::path);
    p.count = 5;
    p.path = 12;
    const std::string text = AssocArray::json(toJson(p));
    EXPECT_EQ(text.find("pathSignature"), std::string::npos);
    EXPECT_LT(text.find("\"align\""), text.find("\"base\""));  // keys sorted
    ArrayParams back;
    fromJson(Json::parse(text), back);
    EXPECT_EQ(back, p);
    ArrayParams defaults;
    fromJson(Json::parse(R"({"kind":"polar"})"), defaults);
    EXPECT_EQ(defaults, ArrayParams(ArrayParams::Kind::polar));
    EXPECT_THROW(fromJson(Json::parse(R"({"rows":2})"), defaults), JsonError);
    ArrayParams rect(ArrayParams::Kind::rect);
    rect.rows = 0;
    rect.columns = 3;
    EXPECT_EQ(rect.itemCount(), 0);
}

TEST(AssocArray, Placements) {
    ZorvaDocument doc;
    ArrayParams rect(ArrayParams::Kind::rect);
    rect.rows = 0;
    rect.columns = 2;
    rect.columnSpacing = 5;
    expectPoints(placed(rect, doc, {0, 0}), {{0, 0}, {5, 0}});

    ArrayParams polar(ArrayParams::Kind::polar);
    polar.count = 4;
    expectPoints(placed(polar, doc, {1, 0}), {{1, 0}, {0, 1}, {-1, 0}, {0, -1}});
    polar.fill = -2 * kPi;
    expectPoints(placed(polar, doc, {1, 0}), {{1, 0}, {0, -1}, {-1, 0}, {0, 1}});
    polar.count = 3;
    polar.fill = kPi;
    expectPoints(placed(polar, doc, {1, 0}), {{1, 0}, {0, 1}, {-1, 0}});
    polar.count = 1;
    expectPoints(placed(polar, doc, {1, 0}), {{1, 0}});

    Entity path;
    path.geometry = PolylineGeom::fromPoints({{0, 0}, {50, 0}, {50, 50}}, false);
    const std::int64_t pathId = doc.add(path);
    ArrayParams along(ArrayParams::Kind::path);
    along.path = pathId;
    along.count = 5;
    along.align = false;
    expectPoints(placed(along, doc, {0, 0}), {{0, 0}, {25, 0}, {50, 0}, {50, 25}, {50, 50}});
    along.align = true;
    expectPoints(placed(along, doc, {1, 0}), {{1, 0}, {26, 0}, {51, 0}, {50, 26}, {50, 51}});
    along.count = 1;
    expectPoints(placed(along, doc, {0, 0}), {{0, 0}});
    along.path = 999;
    along.count = 5;
    expectPoints(placed(along, doc, {3, 3}), {{3, 3}});
    rect.rows = 1'000'000;  // more than any array command asks for
    EXPECT_EQ(AssocArray::transforms(rect, doc).size(), 1u);
}

TEST(AssocArray, CreateUpdateAndFollowThePath) {
    ZorvaDocument doc;
    doc.blocks.mut()["ARRAY$1"] = Block{"ARRAY$1", {0, 0}, {}, ""};
    doc.blocks.mut()["ARRAY$3"] = Block{"ARRAY$3", {0, 0}, {}, ""};
    Entity a, b;
    a.layer = "Items";
    a.geometry = LineGeom{{0, 0}, {0, 1}};
    b.geometry = Vec2{1, 1};
    const std::int64_t ida = doc.add(a), idb = doc.add(b);
    Entity path;
    path.geometry = LineGeom{{0, 0}, {100, 0}};
    const std::int64_t pathId = doc.add(path);
    EXPECT_EQ(AssocArray::create({999}, ArrayParams(ArrayParams::Kind::rect), doc), std::nullopt);

    ArrayParams p(ArrayParams::Kind::path);
    p.path = pathId;
    p.count = 3;
    p.align = false;
    const auto array = AssocArray::create({ida, idb}, p, doc);
    ASSERT_TRUE(array);
    EXPECT_FALSE(doc.entityIndex(ida));
    const Entity ref = *doc.entity(*array);
    EXPECT_EQ(ref.layer, "Items");
    EXPECT_EQ(ref.geometry.as<InsertGeom>()->block, "ARRAY$2");
    const Block& block = doc.blocks->at("ARRAY$2");
    EXPECT_EQ(block.description, "Associative path array");
    std::vector<std::string> items;
    for (const Entity& e : block.entities) items.push_back(e.props.at("arrItem"));
    EXPECT_EQ(items, (std::vector<std::string>{"0", "0", "1", "1", "2", "2"}));
    ASSERT_TRUE(AssocArray::params(ref)->pathSignature);

    EXPECT_FALSE(AssocArray::updateAll(doc));  // the path is as signed
    doc.entities.mut(*doc.entityIndex(pathId)).geometry = LineGeom{{0, 0}, {0, 200}};
    EXPECT_TRUE(AssocArray::updateAll(doc));
    EXPECT_EQ(*doc.blocks->at("ARRAY$2").entities[4].geometry.as<LineGeom>(), (LineGeom{{0, 200}, {0, 201}}));
    EXPECT_FALSE(AssocArray::updateAll(doc));

    ArrayParams wider = *AssocArray::params(*doc.entity(*array));
    wider.count = 2;
    EXPECT_TRUE(AssocArray::update(*array, wider, doc));
    EXPECT_EQ(doc.blocks->at("ARRAY$2").entities.size(), 4u);
    EXPECT_FALSE(AssocArray::update(pathId, wider, doc));
    doc.setVariable("ARRAYASSOCIATIVITY", "0");
    EXPECT_FALSE(AssocArray::enabled(doc));
}

TEST(DraftClipboard, CaptureAndPaste) {
    ZorvaDocument doc;
    doc.ensureLayer("Walls");
    const std::int64_t wall = doc.addElement(WallGeom{{0, 0}, {10, 0}, 0.2, 3}, std::nullopt, std::string("Walls"));
    OpeningGeom door;
    door.kind = OpeningKind::door;
    door.hostWall = wall;
    door.offset = 5;
    door.width = 1;
    const std::int64_t opening = doc.addElement(door);
    doc.blocks.mut()["Inner"] = Block{"Inner", {0, 0}, {}, ""};
    Entity inner;
    inner.geometry = InsertGeom{"Inner", {0, 0}, {1, 1}, 0, {}};
    doc.blocks.mut()["Outer"] = Block{"Outer", {0, 0}, {inner}, ""};
    Entity ref;
    ref.layer = "Walls";
    ref.geometry = InsertGeom{"Outer", {1, 1}, {1, 1}, 0, {}};
    const std::int64_t refId = doc.add(ref);

    const DraftClipboard clip = DraftClipboard::capture({wall, refId}, doc, {100, 50});
    EXPECT_EQ(clip.elements.size(), 2u);  // the door follows its wall
    EXPECT_EQ(clip.blocks.size(), 2u);
    EXPECT_TRUE(std::any_of(clip.layers.begin(), clip.layers.end(), [](const Layer& l) { return l.name == "Walls"; }));
    EXPECT_LT(clip.layers.size(), doc.layers->size());  // only the layers in use
    EXPECT_TRUE(DraftClipboard::capture({opening}, doc, {0, 0}).elements.size() == 1);
    EXPECT_TRUE(DraftClipboard::capture({12345}, doc, {0, 0}).isEmpty());

    ZorvaDocument target;
    target.ensureLayer("WALLS");
    std::size_t missing = 0;
    for (const Layer& l : clip.layers) missing += target.layer(l.name) ? 0 : 1;
    const std::size_t layersBefore = target.layers->size();
    const auto made = clip.paste(target, {10, 0}, 7);
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(target.layers->size(), layersBefore + missing);
    EXPECT_FALSE(target.layer("Walls")->name == "Walls");  // "WALLS" stands for "Walls"
    const BIMElement pastedDoor = *target.element(made[2]);
    EXPECT_EQ(std::get<OpeningGeom>(pastedDoor.geometry.value).hostWall, made[1]);
    EXPECT_EQ(pastedDoor.level, 7);
    EXPECT_EQ(std::get<WallGeom>(target.element(made[1])->geometry.value).start, (Vec2{10, 0}));
    const auto again = clip.paste(target, {20, 0}, std::nullopt);
    EXPECT_EQ(again.size(), 3u);
    EXPECT_EQ(target.blocks->size(), 2u);

    const DraftClipboard doorAlone = DraftClipboard::capture({opening}, doc, {0, 0});
    ZorvaDocument empty;
    EXPECT_TRUE(doorAlone.paste(empty, {0, 0}, std::nullopt).empty());
    const ZorvaDocument own = clip.asDocument(Units::meters);
    EXPECT_EQ(own.units, Units::meters);
    EXPECT_EQ(own.entities[0].geometry.as<InsertGeom>()->position, (Vec2{-99, -49}));
}

TEST(Transparency, ParseNormalises) {
    struct Case {
        std::string text;
        std::optional<std::string> want;
    };
    for (const Case& c : std::vector<Case>{{"  bylayer\t", "ByLayer"}, {"BYBLOCK", "ByBlock"}, {"12.5", "12.5"},
                                           {"90", "90"}, {"0", "0"}, {"91", std::nullopt}, {"-1", std::nullopt},
                                           {"abc", std::nullopt}, {"", std::nullopt}, {"nan", std::nullopt}})
        EXPECT_EQ(Transparency::parse(c.text), c.want) << c.text;
}

}  // namespace
}  // namespace zorva
