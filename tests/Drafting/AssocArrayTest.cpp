#include "engine/Drafting/AssocArray.h"

#include "engine/Model/Document.h"

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace zorva;

namespace {

Vec2 placed(const Transform2D& t, Vec2 p = {1, 0}) { return t.apply(p); }

void expectNear(Vec2 a, Vec2 b) {
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(a.y, b.y, 1e-9);
}

}  // namespace

TEST(AssocArrayTest, PlacementsByKind) {
    ZorvaDocument doc;
    ArrayParams rect(ArrayParams::Kind::rect);
    rect.rows = 0;
    rect.columns = 3;
    rect.columnSpacing = 10;
    EXPECT_EQ(rect.itemCount(), 0);
    EXPECT_EQ(AssocArray::transforms(rect, doc).size(), 3u);
    rect.rows = 1'000'000'000;
    rect.columns = 1'000'000'000;
    EXPECT_EQ(AssocArray::transforms(rect, doc).size(), 1u);  // past the cap: the sources in place

    ArrayParams polar(ArrayParams::Kind::polar);
    polar.count = 4;
    auto t = AssocArray::transforms(polar, doc);
    ASSERT_EQ(t.size(), 4u);
    expectNear(placed(t[1]), {0, 1});
    expectNear(placed(t[3]), {0, -1});
    polar.fill = std::numbers::pi;
    polar.count = 3;
    t = AssocArray::transforms(polar, doc);
    expectNear(placed(t[1]), {0, 1});
    expectNear(placed(t[2]), {-1, 0});
    polar.fill = -2 * std::numbers::pi;
    polar.count = 4;
    expectNear(placed(AssocArray::transforms(polar, doc)[1]), {0, -1});

    const auto line = doc.add(Geometry(PolylineGeom::fromPoints({{0, 0}, {50, 0}, {50, 50}}, false)), "0", ColorRef());
    ArrayParams path(ArrayParams::Kind::path);
    path.path = line;
    path.count = 5;
    path.align = false;
    t = AssocArray::transforms(path, doc);
    ASSERT_EQ(t.size(), 5u);
    expectNear(placed(t[1], {0, 0}), {25, 0});
    expectNear(placed(t[4], {0, 0}), {50, 50});
    path.align = true;
    t = AssocArray::transforms(path, doc);
    expectNear(placed(t[3], {1, 0}), {50, 26});  // turned a quarter along the second leg
}

TEST(AssocArrayTest, CreateUpdateAndFollowThePath) {
    ZorvaDocument doc;
    const auto a = doc.add(Geometry(CircleGeom{{0, 0}, 1}), "A", ColorRef());
    const auto b = doc.add(Geometry(LineGeom{{0, 0}, {1, 0}}), "A", ColorRef());
    const auto path = doc.add(Geometry(LineGeom{{0, 0}, {100, 0}}), "0", ColorRef());
    doc.blocks.mut()["ARRAY$1"] = Block{"ARRAY$1"};
    doc.blocks.mut()["ARRAY$3"] = Block{"ARRAY$3"};
    ArrayParams p(ArrayParams::Kind::path);
    p.path = path;
    p.count = 3;
    p.align = false;
    const auto id = AssocArray::create({a, 999, b}, p, doc);
    ASSERT_TRUE(id);
    EXPECT_FALSE(doc.entityIndex(a) || doc.entityIndex(b));
    const Entity array = *doc.entity(*id);
    EXPECT_EQ(array.layer, "A");
    EXPECT_EQ(array.geometry.as<InsertGeom>()->block, "ARRAY$2");
    const Block& block = doc.blocks->at("ARRAY$2");
    EXPECT_EQ(block.description, "Associative path array");
    ASSERT_EQ(block.entities.size(), 6u);
    std::vector<std::string> indexes;
    for (const auto& e : block.entities) indexes.push_back(e.props.at("arrItem"));
    EXPECT_EQ(indexes, (std::vector<std::string>{"0", "0", "1", "1", "2", "2"}));
    EXPECT_EQ(AssocArray::source(array).size(), 2u);
    ASSERT_TRUE(AssocArray::params(array)->pathSignature);
    EXPECT_FALSE(AssocArray::updateAll(doc));

    // The path grows: the items follow.
    doc.entities.mut(*doc.entityIndex(path)).geometry = Geometry(LineGeom{{0, 0}, {200, 0}});
    EXPECT_TRUE(AssocArray::updateAll(doc));
    EXPECT_EQ(doc.blocks->at("ARRAY$2").entities[4].geometry, Geometry(CircleGeom{{200, 0}, 1}));
    EXPECT_FALSE(AssocArray::updateAll(doc));

    EXPECT_FALSE(AssocArray::update(path, p, doc));
    EXPECT_EQ(AssocArray::create({12345}, p, doc), std::nullopt);
    EXPECT_TRUE(AssocArray::enabled(doc));
    doc.setVariable("ARRAYASSOCIATIVITY", "0");
    EXPECT_FALSE(AssocArray::enabled(doc));
}

TEST(AssocArrayTest, ParamsStoredForm) {
    ArrayParams p(ArrayParams::Kind::polar);
    p.count = 6;
    const std::string text = AssocArray::json(toJson(p));
    EXPECT_EQ(text.find("path"), std::string::npos);
    Entity e;
    e.props["arrayParams"] = text;
    EXPECT_EQ(AssocArray::params(e), p);
    e.props["arrayParams"] = R"({"kind":"spiral"})";
    EXPECT_EQ(AssocArray::params(e), std::nullopt);
    e.props["arrayParams"] = R"({"kind":"rect"})";
    EXPECT_EQ(AssocArray::params(e), ArrayParams(ArrayParams::Kind::rect));
    e.props["arraySource"] = "not json";
    EXPECT_TRUE(AssocArray::source(e).empty());
}
