// Associative dimensions and leaders after real commands: a dimension drawn
// on two lines follows a moved line unless DIMASSOC is "0".

#include "engine/Drafting/AssociativeDimensions.h"
#include "engine/Drafting/DocumentUpdaters.h"
#include "engine/Render/DimensionMeasure.h"

#include "UpdaterEditorTesting.h"

#include <gtest/gtest.h>

namespace zorva {
namespace {

class DimAssociationTest : public testing::UpdaterEditorFixture {
protected:
    std::int64_t add(Geometry g) {
        std::int64_t id = 0;
        ed->editDoc([&](ZorvaDocument& d) { id = d.add(std::move(g), std::nullopt, ColorRef::byLayer()); });
        return id;
    }
    const Entity& last() const { return ed->doc().entities[ed->doc().entities.size() - 1]; }
};

TEST_F(DimAssociationTest, DimensionFollowsAMovedLineAndStaysPutWithDimassocOff) {
    const auto left = add(Geometry(LineGeom{{0, 0}, {0, 100}}));
    const auto right = add(Geometry(LineGeom{{100, 0}, {100, 100}}));
    run("DIMLINEAR 0,0 100,0 50,-20");
    const std::int64_t dimId = last().id;
    EXPECT_EQ(last().props.at("dimAssoc"), "0=" + std::to_string(left) + ":0;1=" + std::to_string(right) + ":0");
    run("MOVE #" + std::to_string(right) + " ; 0,0 10,0");
    const Entity moved = *ed->doc().entity(dimId);
    const auto& d = *moved.geometry.as<DimensionGeom>();
    EXPECT_TRUE(d.points[1].isClose({110, 0}, 1e-9));
    EXPECT_TRUE(d.points[2].isClose({55, -20}, 1e-9));  // the location moves by the mean
    EXPECT_DOUBLE_EQ(DimensionRenderer::measurement(d), 110);
    EXPECT_TRUE(moved.props.count("dimAssoc"));

    ed->editDoc([](ZorvaDocument& doc) { doc.setVariable("DIMASSOC", "0"); });
    run("DIMLINEAR 0,0 110,0 50,-40");
    const std::int64_t loose = last().id;
    EXPECT_FALSE(last().props.count("dimAssoc"));
    run("MOVE #" + std::to_string(right) + " ; 0,0 10,0");
    EXPECT_TRUE(ed->doc().entity(loose)->geometry.as<DimensionGeom>()->points[1].isClose({110, 0}, 1e-9));
}

TEST(DimAssociationRules, KeysReferencesAndRewrites) {
    ZorvaDocument doc;
    const auto circle = doc.add(Geometry(CircleGeom{{0, 0}, 50}), std::nullopt, ColorRef::byLayer());
    const auto arc = doc.add(Geometry(ArcGeom{{0, 0}, 30, 0, kPi / 2}), std::nullopt, ColorRef::byLayer());
    // A radius dimension ties its centre and a point at its angle.
    Entity radius;
    radius.geometry = DimensionGeom{DimKind::radius, {{0, 0}, {0, 50}}, std::nullopt, std::nullopt, "Standard"};
    EXPECT_EQ(DimAssociation::associate(radius, doc, 0.01), 2);
    EXPECT_EQ(radius.props.at("dimAssoc"), "0=" + std::to_string(circle) + ":c;1=" + std::to_string(circle) + ":r1.570796326795");
    // An arc-length dimension whose centre finds the circle first gets nothing.
    Entity arcLen;
    arcLen.geometry = DimensionGeom{DimKind::arcLength, {{0, 0}, {30, 0}, {0, 30}}, std::nullopt, std::nullopt, "Standard"};
    EXPECT_EQ(DimAssociation::associate(arcLen, doc, 0.01), 0);
    EXPECT_FALSE(arcLen.props.count("dimAssoc"));
    (void)arc;

    // Out-of-order entries are rewritten in order; a missing object drops its entry.
    EXPECT_EQ(DimAssociation::text(DimAssociation::parse("1=5:0;0=4:1;x=1:2;2=3")), "0=4:1;1=5:0");
    Entity dim;
    dim.geometry = DimensionGeom{DimKind::linear, {{50, 0}, {0, 50}, {20, 20}}, std::nullopt, std::nullopt, "Standard"};
    dim.props["dimAssoc"] = "1=" + std::to_string(circle) + ":2;0=999:0";
    const auto result = DimAssociation::recompute(dim, doc);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->second, "1=" + std::to_string(circle) + ":2");

    struct KeyCase {
        Geometry g;
        const char* key;
        std::optional<Vec2> at;
    };
    const KeyCase keys[] = {
        {Geometry(LineGeom{{0, 0}, {10, 0}}), "2", Vec2{5, 0}},
        {Geometry(LineGeom{{0, 0}, {10, 0}}), "f0.25", Vec2{2.5, 0}},
        {Geometry(LineGeom{{0, 0}, {10, 0}}), "f7", Vec2{10, 0}},
        {Geometry(LineGeom{{0, 0}, {10, 0}}), "r1", std::nullopt},
        {Geometry(ArcGeom{{0, 0}, 10, 0, kPi}), "3", Vec2{0, 10}},
        {Geometry(CircleGeom{{0, 0}, 10}), "r0", Vec2{10, 0}},
        {Geometry(PolylineGeom{{{{0, 0}, 0}, {{5, 5}, 0}}, false, 0}), "2", std::nullopt},
    };
    for (const KeyCase& k : keys) {
        const auto p = DimAssociation::point(k.g, k.key);
        ASSERT_EQ(p.has_value(), k.at.has_value()) << k.key;
        if (p) EXPECT_TRUE(p->isClose(*k.at, 1e-9)) << k.key;
    }
}

TEST(DimAssociationRules, LeaderFollowsAPolylineByFraction) {
    ZorvaDocument doc;
    const auto pl = doc.add(Geometry(PolylineGeom{{{{0, 0}, 0}, {{100, 0}, 0}}, false, 0}), std::nullopt, ColorRef::byLayer());
    Entity leader;
    leader.id = 77;
    leader.geometry = LeaderGeom{{{30, 0.001}, {50, 50}}, "Note", 2.5};
    ASSERT_TRUE(LeaderAssociation::associate(leader, doc, 0.01));
    EXPECT_EQ(leader.props.at("leaderAssoc"), std::to_string(pl) + ":f0.3");
    doc.add(leader);
    auto* poly = &doc.entities.mut(*doc.entityIndex(pl));
    poly->geometry = Geometry(PolylineGeom{{{{0, 0}, 0}, {{200, 0}, 0}}, false, 0});
    EXPECT_TRUE(LeaderAssociation::updateAll(doc));
    const auto& moved = *doc.entities[doc.entities.size() - 1].geometry.as<LeaderGeom>();
    EXPECT_TRUE(moved.points[0].isClose({60, 0}, 1e-9));
    EXPECT_TRUE(moved.points[1].isClose({80, 49.999}, 1e-9));
    EXPECT_FALSE(LeaderAssociation::updateAll(doc));
}

}  // namespace
}  // namespace zorva
