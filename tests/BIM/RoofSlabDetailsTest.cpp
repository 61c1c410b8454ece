#include "engine/BIM/BIMContext.h"
#include "engine/BIM/ElementShapes.h"
#include "engine/BIM/MeshBuilder.h"
#include "engine/BIM/MeshHooks.h"
#include "engine/BIM/ProfileLibrary.h"
#include "engine/BIM/RoofSlabDetails.h"
#include "engine/BIM/Shafts.h"
#include "engine/Geometry/GeometryOps.h"
#include "engine/Model/BuildingTypes.h"
#include "engine/Model/Entity.h"

#include "tests/BIM/MeshChecks.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zorva {
namespace {

class DetailFixture : public ::testing::Test {
protected:
    void SetUp() override { ElementShapes::install(); }
    void TearDown() override { MeshServices::hooks() = saved_; }

    // Levels 100, 101, 102 at 0, 3000 and 6000.
    static void threeLevels(ZorvaDocument& doc) {
        auto& levels = doc.levels.mut();
        levels.clear();
        for (auto [id, z] : {std::pair{100, 0.0}, std::pair{101, 3000.0}, std::pair{102, 6000.0}}) {
            Level l;
            l.id = id;
            l.elevation = z;
            levels.push_back(l);
        }
    }

    static std::int64_t addSlab(ZorvaDocument& doc, std::int64_t level, double thickness = 200,
                                std::vector<Vec2> boundary = {{0, 0}, {4000, 0}, {4000, 3000}, {0, 3000}}) {
        SlabGeom s;
        s.boundary = std::move(boundary);
        s.thickness = thickness;
        return doc.addElement(s, level);
    }

    static const std::vector<Vec2>& square() {
        static const std::vector<Vec2> sq{{1000, 1000}, {2000, 1000}, {2000, 2000}, {1000, 2000}};
        return sq;
    }

private:
    MeshHooks saved_ = MeshServices::hooks();
};

using ShaftsTest = DetailFixture;
using SlabDetailsTest = DetailFixture;
using RoofDetailsTest = DetailFixture;

TEST_F(ShaftsTest, HostAndLevelRulesPickTheSlabsCut) {
    ZorvaDocument doc;
    threeLevels(doc);
    const auto s0 = addSlab(doc, 100), s1 = addSlab(doc, 101), s2 = addSlab(doc, 102);
    struct Case {
        std::optional<std::int64_t> base, top, host;
        std::vector<bool> cuts;  // s0, s1, s2
    };
    const Case cases[] = {
        {100, 101, std::nullopt, {true, true, false}},
        {std::nullopt, std::nullopt, std::nullopt, {true, true, true}},
        {101, 999, std::nullopt, {false, true, true}},  // a top naming no level is no limit
        {101, 102, s0, {true, false, false}},           // the host wins over the levels
    };
    for (const Case& c : cases) {
        ZorvaDocument d = doc;
        Shafts::add(square(), c.base, c.top, c.host, d);
        const std::int64_t ids[] = {s0, s1, s2};
        for (int i = 0; i < 3; ++i) EXPECT_EQ(Shafts::holes(*d.element(ids[i]), d).size(), c.cuts[i] ? 1u : 0u) << i;
    }
    // The 1e-6 margins of the level range.
    ZorvaDocument margins = doc;
    margins.levels.mut()[1].elevation = 3000 + 5e-7;
    margins.levels.mut()[2].elevation = 3000 + 2e-6;
    Shafts::add(square(), 100, 101, std::nullopt, margins);
    const auto lifted = margins.element(s2);
    ZorvaDocument probe = margins;
    probe.levels.mut()[1].elevation = 3000;
    EXPECT_EQ(Shafts::holes(*margins.element(s1), margins).size(), 1u);
    EXPECT_EQ(Shafts::holes(*lifted, probe).size(), 0u);
}

TEST_F(ShaftsTest, OutlinesLayerAndCross) {
    ZorvaDocument doc;
    threeLevels(doc);
    const auto slab = addSlab(doc, 100);
    const auto a = Shafts::add(square(), std::nullopt, std::nullopt, std::nullopt, doc);
    Shafts::add({{0, 0}, {10, 0}, {10, 4}, {4, 4}, {4, 10}, {0, 10}, {0, 0}}, std::nullopt, std::nullopt, 999, doc);
    int shaftLayers = 0;
    for (const Layer& l : doc.layers) shaftLayers += l.name == "A-SHAFT";
    EXPECT_EQ(shaftLayers, 1);
    const auto holes = Shafts::holes(*doc.element(slab), doc);
    ASSERT_EQ(holes.size(), 1u);
    EXPECT_LT(GeometryOps::signedArea(holes[0]), 0);  // drawn anticlockwise, cut clockwise
    const auto rect = Shafts::cross(*doc.entity(a));
    ASSERT_EQ(rect.size(), 2u);
    EXPECT_NEAR(rect[0].first.distance(rect[0].second), std::sqrt(2.0) * 1000, 1e-9);
    EXPECT_NEAR(rect[1].first.distance(rect[1].second), std::sqrt(2.0) * 1000, 1e-9);
    const auto l = Shafts::cross(*doc.entity(doc.entities[doc.entities.size() - 1].id));
    EXPECT_EQ(l.size(), 3u);  // the anti-diagonal leaves the L and comes back
    EXPECT_EQ(Shafts::loop(*doc.entity(doc.entities[doc.entities.size() - 1].id))->size(), 6u);
    // A skylight hosted by the slab adds its outline, whatever its level.
    ComponentGeom sky;
    sky.position = {3000, 2000};
    sky.size = {1000, 600, 100};
    const auto skyId = doc.addElement(sky, 102);
    doc.elements.mut(*doc.elementIndex(skyId)).props = {{"kind", "skylight"}, {"host", std::to_string(slab)}};
    EXPECT_EQ(Shafts::holes(*doc.element(slab), doc).size(), 2u);
    EXPECT_EQ(BIMContext(doc).holesOf(*doc.element(slab)).size(), 2u);
}

TEST_F(SlabDetailsTest, BuildUpsScaleToTheThicknessAndShaftsCutEveryBand) {
    ZorvaDocument doc;
    threeLevels(doc);
    SlabType type;
    type.name = "Floor";
    type.plies = {{"Screed", 20, "Finish"}, {"Insulation", 60, "Thermal"}, {"Screed", 200, "Structure"}};
    doc.slabTypes.mut().push_back(type);
    const auto id = addSlab(doc, 101, 560);
    doc.elements.mut(*doc.elementIndex(id)).props["slabType"] = "floor";
    const auto bands = SlabDetails::bands(*doc.element(id), 560, doc);
    EXPECT_EQ(bands, (std::vector<SlabDetails::Band>{{"Screed", 0, 40}, {"Insulation", 40, 160}, {"Screed", 160, 560}}));
    Shafts::add(square(), std::nullopt, std::nullopt, std::nullopt, doc);
    const auto groups = MeshBuilder::groups(*doc.element(id), BIMContext(doc));
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].material, "Screed");
    EXPECT_EQ(groups[1].material, "Insulation");
    const double net = 4000.0 * 3000 - 1000.0 * 1000;
    EXPECT_NEAR(MeshChecks::signedVolume(groups[0].mesh), net * 440, 1e-6 * net * 440);
    EXPECT_NEAR(MeshChecks::signedVolume(groups[1].mesh), net * 120, 1e-6 * net * 120);
    // A shaft elsewhere on the level cuts nothing here.
    Shafts::add({{50000, 50000}, {51000, 50000}, {51000, 51000}, {50000, 51000}}, std::nullopt, std::nullopt, std::nullopt, doc);
    const auto apart = MeshBuilder::groups(*doc.element(id), BIMContext(doc));
    ASSERT_EQ(apart.size(), 2u);
    EXPECT_NEAR(MeshChecks::signedVolume(apart[0].mesh), net * 440, 1e-6 * net * 440);
    EXPECT_EQ(apart[0].mesh.positions.size(), groups[0].mesh.positions.size());
    // Untyped and without a material: one "Concrete" band.
    ZorvaDocument plain;
    const auto p = addSlab(plain, 0, 300);
    EXPECT_EQ(SlabDetails::bands(*plain.element(p), 300, plain), (std::vector<SlabDetails::Band>{{"Concrete", 0, 300}}));
    // Plies whose total is no finite number fall back to the single band.
    type.name = "Broken";
    type.plies = {{"A", std::numeric_limits<double>::infinity(), ""}, {"B", 10, ""}};
    plain.slabTypes.mut().push_back(type);
    plain.elements.mut(*plain.elementIndex(p)).props["slabType"] = "Broken";
    EXPECT_EQ(SlabDetails::bands(*plain.element(p), 300, plain).size(), 1u);
}

TEST_F(RoofDetailsTest, EdgeSpecsReadMillimetres) {
    ZorvaDocument doc;
    doc.units = Units::meters;
    RoofGeom g;
    const auto id = doc.addElement(g);
    auto& props = doc.elements.mut(*doc.elementIndex(id)).props;
    props = {{"fascia", " 200\t"}, {"gutter", "inf"}, {"soffit", "1"}};
    auto spec = RoofDetails::edgeSpec(*doc.element(id), RoofDetails::unitFactor(doc));
    EXPECT_NEAR(spec.fasciaDepth, 0.2, 1e-12);
    EXPECT_NEAR(spec.fasciaThickness, 0.025, 1e-12);
    EXPECT_EQ(spec.gutterSize, 0);
    EXPECT_EQ(spec.gutterProfile, "gutter-half-round");
    EXPECT_TRUE(spec.soffit);
    for (const char* bad : {"-5", "0", "nan", "1e999", "12 mm", "\n25"}) {
        doc.elements.mut(*doc.elementIndex(id)).props["fasciaThickness"] = bad;
        spec = RoofDetails::edgeSpec(*doc.element(id), 1);
        EXPECT_EQ(spec.fasciaThickness, 25) << bad;
    }
}

TEST_F(RoofDetailsTest, PlainRoofsStayPlainAndDetailsFollowTheEaves) {
    ZorvaDocument doc;
    RoofGeom g;
    g.boundary = {{0, 0}, {10000, 0}, {10000, 6000}, {0, 6000}};
    g.kind = RoofKind::gable;
    g.pitch = 30;
    g.thickness = 250;
    g.overhang = 500;
    const auto id = doc.addElement(g);
    {
        const BIMContext ctx(doc);
        EXPECT_EQ(MeshBuilder::groups(*doc.element(id), ctx), MeshBuilder::roofGroups(*doc.element(id), g, 0));
    }
    const RoofShape shape = RoofShapes::faces(g);
    const auto eaves = RoofDetails::eaveEdges(shape, false);
    ASSERT_EQ(eaves.size(), 2u);  // the verges slope: no eave there
    for (const auto& e : eaves) EXPECT_NEAR(std::fabs(e.start.y - e.end.y), 0, 1e-9);
    doc.elements.mut(*doc.elementIndex(id)).props = {{"fascia", "200"}, {"gutter", "150"}, {"soffit", "1"}};
    const auto groups = MeshBuilder::groups(*doc.element(id), BIMContext(doc));
    std::vector<std::string> kinds;
    for (const auto& grp : groups) kinds.push_back(grp.kind + ":" + grp.material);
    EXPECT_EQ(kinds, (std::vector<std::string>{"roof:Roof Tiles", "fascia:Wood", "gutter:Aluminium", "soffit:Wood"}));
    EXPECT_TRUE(MeshChecks::isClosed(groups[0].mesh));
    EXPECT_GT(MeshChecks::signedVolume(groups[0].mesh), 0);
    // The soffit fills the ring between wall line and eave outline, 18 thick.
    const double ring = 11000.0 * 7000 - 10000.0 * 6000;
    EXPECT_NEAR(MeshChecks::signedVolume(groups[3].mesh), ring * 18, 1e-6 * ring * 18);
    // A flat roof has eaves all round; an unknown gutter profile makes no gutter.
    RoofGeom flat = g;
    flat.kind = RoofKind::flat;
    EXPECT_EQ(RoofDetails::eaveEdges(RoofShapes::faces(flat), true).size(), 4u);
    doc.elements.mut(*doc.elementIndex(id)).props["gutterProfile"] = "no-such-profile";
    for (const auto& grp : MeshBuilder::groups(*doc.element(id), BIMContext(doc))) EXPECT_NE(grp.kind, "gutter");
}

TEST_F(RoofDetailsTest, TypedRoofsMeshBandByBandWithHoles) {
    ZorvaDocument doc;
    SlabType type;
    type.name = "Warm roof";
    type.plies = {{"Membrane", 10, ""}, {"Insulation", 150, ""}, {"Membrane", 10, ""}, {"Deck", 30, ""}};
    doc.slabTypes.mut().push_back(type);
    RoofGeom g;
    g.boundary = {{0, 0}, {10000, 0}, {10000, 6000}, {0, 6000}};
    g.kind = RoofKind::hip;
    g.pitch = 30;
    g.thickness = 200;
    const auto id = doc.addElement(g);
    doc.elements.mut(*doc.elementIndex(id)).props["roofType"] = "Warm roof";
    const auto bands = RoofDetails::bands(*doc.element(id), 200, doc);
    ASSERT_EQ(bands.size(), 4u);
    EXPECT_NEAR(bands[0].hi, 200, 1e-9);
    EXPECT_NEAR(bands[3].lo, 0, 1e-9);
    Shafts::add({{4000, 2000}, {5000, 2000}, {5000, 4000}, {4000, 4000}}, std::nullopt, std::nullopt, id, doc);
    const auto groups = MeshBuilder::groups(*doc.element(id), BIMContext(doc));
    std::vector<std::string> materials;
    for (const auto& grp : groups) materials.push_back(grp.material);
    EXPECT_EQ(materials, (std::vector<std::string>{"Membrane", "Insulation", "Deck"}));
    for (const auto& grp : groups) {
        EXPECT_TRUE(MeshChecks::isClosed(grp.mesh)) << grp.material;
        EXPECT_GT(MeshChecks::signedVolume(grp.mesh), 0) << grp.material;
    }
    // The shaft (1000 × 2000 in plan) takes its share out of every band.
    const double tv = 200 / std::cos(30 * kPi / 180);
    const double deck = 30.0 / 200 * tv;
    EXPECT_NEAR(MeshChecks::signedVolume(groups[2].mesh), (60e6 - 2e6) * deck, 1e-3 * 60e6 * deck);
}

TEST(ProfileLibraryTest, BuiltinOutlines) {
    EXPECT_EQ(ProfileLibrary::builtins().size(), 23u);
    EXPECT_TRUE(ProfileLibrary::isBuiltin("Gutter-Box"));
    EXPECT_FALSE(ProfileLibrary::isBuiltin("baseboard"));
    EXPECT_EQ(ProfileLibrary::builtin("mushroom", 10, 10)->size(), 19u);
    EXPECT_EQ(ProfileLibrary::builtin("baseboard", 10, 10), ProfileLibrary::builtin("skirting", 10, 10));
    EXPECT_FALSE(ProfileLibrary::builtin("nothing", 10, 10));
    for (const auto& [name, use] : ProfileLibrary::builtins()) {
        const auto outline = ProfileLibrary::builtin(name, 100, 50);
        ASSERT_TRUE(outline) << name;
        EXPECT_GT(GeometryOps::signedArea(*outline), 0) << name;
    }
    EXPECT_GT(GeometryOps::signedArea(*ProfileLibrary::builtin("rect", 0, -3)), 0);
}

}  // namespace
}  // namespace zorva
