// Equality dimension chains: creation, display, respacing and dissolving.

#include "engine/Drafting/EqualityDimensions.h"
#include "engine/Model/Document.h"
#include "engine/Model/Entity.h"

#include <gtest/gtest.h>

namespace zorva {
namespace {

std::int64_t addGeometry(ZorvaDocument& doc, Geometry g) { return doc.add(std::move(g), std::nullopt, ColorRef::byLayer()); }
Vec2 pointOf(const ZorvaDocument& doc, std::int64_t id) { return *EqualityDimensions::refPoint(doc.entity(id)->geometry); }

TEST(EqualityDimensions, CreationSortsSpacesAndLabelsTheChain) {
    ZorvaDocument doc;
    const auto a = addGeometry(doc, Geometry(Vec2{0, 0}));
    const auto c = addGeometry(doc, Geometry(Vec2{5, 3}));
    const auto b = addGeometry(doc, Geometry(Vec2{1, 7}));
    const auto made = EqualityDimensions::create({c, a, b}, {0, 0}, {0, -10}, doc);  // (0,0) reads as horizontal
    ASSERT_EQ(made.size(), 2u);
    EXPECT_TRUE(pointOf(doc, b).isClose({2.5, 7}, 1e-12));  // only the x component moves
    const std::string refs = std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c);
    for (std::int64_t id : made) {
        const Entity e = *doc.entity(id);
        EXPECT_EQ(e.props.at("eqGroup"), "1");
        EXPECT_EQ(e.props.at("eqRefs"), refs);
        EXPECT_EQ(e.props.at("eqDir"), "0");
        EXPECT_EQ(e.props.at("eqShow"), "EQ");
        EXPECT_EQ(e.layer, "0");
        const auto& d = *e.geometry.as<DimensionGeom>();
        EXPECT_EQ(d.textOverride, std::optional<std::string>("EQ"));
        EXPECT_EQ(d.style, "Standard");
    }
    EXPECT_EQ(doc.entity(made[0])->props.at("dimAssoc"), "0=" + std::to_string(a) + ":0;1=" + std::to_string(b) + ":0");
    // A second chain takes the next group; fewer than three usable objects make nothing.
    const auto more = EqualityDimensions::create({a, b, c}, {0, 1}, {-10, 0}, doc);
    EXPECT_EQ(doc.entity(more[0])->props.at("eqGroup"), "2");
    const auto hatch = addGeometry(doc, Geometry(HatchGeom{}));
    const std::size_t before = doc.entities.size();
    EXPECT_TRUE(EqualityDimensions::create({a, hatch, 999}, {1, 0}, {0, 0}, doc).empty());
    EXPECT_EQ(doc.entities.size(), before);
}

TEST(EqualityDimensions, ReferencePointsByKind) {
    struct Case {
        Geometry g;
        std::optional<Vec2> p;
    };
    const std::vector<Case> cases = {
        {Geometry(LineGeom{{0, 0}, {4, 2}}), Vec2{2, 1}},
        {Geometry(ArcGeom{{3, 4}, 2, 0, 1}), Vec2{3, 4}},
        {Geometry(CircleGeom{{-1, 2}, 5}), Vec2{-1, 2}},
        {Geometry(PolylineGeom{{{{7, 8}}, {{9, 9}}}}), Vec2{7, 8}},
        {Geometry(PolylineGeom{}), std::nullopt},
        {Geometry(HatchGeom{}), std::nullopt},
    };
    for (const Case& c : cases) {
        const auto p = EqualityDimensions::refPoint(c.g);
        ASSERT_EQ(p.has_value(), c.p.has_value()) << c.g.typeName();
        if (p) EXPECT_TRUE(p->isClose(*c.p, 1e-12)) << c.g.typeName();
    }
}

TEST(EqualityDimensions, UpdaterKeepsSpacingAndDissolvesBrokenChains) {
    ZorvaDocument doc;
    const auto a = addGeometry(doc, Geometry(LineGeom{{0, 0}, {0, 10}}));
    const auto b = addGeometry(doc, Geometry(LineGeom{{3, 0}, {3, 10}}));
    const auto c = addGeometry(doc, Geometry(LineGeom{{10, 0}, {10, 10}}));
    const auto made = EqualityDimensions::create({a, b, c}, {1, 0}, {5, -5}, doc);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_FALSE(EqualityDimensions::updateAll(doc));  // already even

    doc.entities.mut(*doc.entityIndex(c)).geometry = Geometry(LineGeom{{20, 0}, {20, 10}});
    EXPECT_TRUE(EqualityDimensions::updateAll(doc));
    EXPECT_TRUE(pointOf(doc, b).isClose({10, 5}, 1e-9));
    doc.entities.mut(*doc.entityIndex(b)).geometry = Geometry(LineGeom{{4, 0}, {4, 10}});
    EXPECT_TRUE(EqualityDimensions::updateAll(doc));
    EXPECT_TRUE(pointOf(doc, b).isClose({10, 5}, 1e-9));

    // The display switches both ways; spacing holds in either.
    EqualityDimensions::setDisplay("value", 1, doc);
    EXPECT_FALSE(doc.entity(made[0])->geometry.as<DimensionGeom>()->textOverride);
    EXPECT_EQ(doc.entity(made[0])->props.at("eqShow"), "value");
    doc.entities.mut(*doc.entityIndex(b)).geometry = Geometry(LineGeom{{4, 0}, {4, 10}});
    EXPECT_TRUE(EqualityDimensions::updateAll(doc));
    EXPECT_TRUE(pointOf(doc, b).isClose({10, 5}, 1e-9));
    EqualityDimensions::setDisplay("EQ", 1, doc);
    EXPECT_EQ(doc.entity(made[1])->geometry.as<DimensionGeom>()->textOverride, std::optional<std::string>("EQ"));

    // Erasing one object dissolves the chain; the dimensions stay associated.
    doc.remove({c});
    EXPECT_TRUE(EqualityDimensions::updateAll(doc));
    for (std::int64_t id : made) {
        const Entity e = *doc.entity(id);
        for (const char* key : {"eqGroup", "eqRefs", "eqDir", "eqShow"}) EXPECT_FALSE(e.props.count(key)) << key;
        EXPECT_TRUE(e.props.count("dimAssoc"));
        EXPECT_FALSE(e.geometry.as<DimensionGeom>()->textOverride);
    }
    EXPECT_TRUE(EqualityDimensions::groups(doc).empty());
}

}  // namespace
}  // namespace zorva
