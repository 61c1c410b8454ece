#include "engine/BIM/FamilyEngine.h"

#include "engine/BIM/BIMUpdaters.h"
#include "engine/BIM/ElementShapes.h"
#include "engine/BIM/WallFrame.h"
#include "engine/Math/Format.h"
#include "engine/Model/Document.h"
#include "engine/Model/Families.h"
#include "engine/Modeling/MeshTools.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zorva {
namespace {

FamilyForm boxForm(std::string name, double w, double d, double h) {
    FamilyForm f;
    f.kind = FamilyFormKind::box;
    f.name = std::move(name);
    f.dims = {{"width", fmt(w, 6)}, {"depth", fmt(d, 6)}, {"height", fmt(h, 6)}};
    return f;
}

FamilyDefinition familyOf(std::string name, std::vector<FamilyForm> forms) {
    FamilyDefinition def;
    def.name = std::move(name);
    def.forms = std::move(forms);
    return def;
}

FamilyEngine::Result evaluated(const FamilyDefinition& def, const ZorvaDocument& doc = {}) {
    FamilyEngine::Result r;
    FamilyEngine::build(def, doc, {}, std::nullopt, {}, FamilyPlacement{}, 0, r);
    return r;
}

class FamilyEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        ElementShapes::install();
        MeshTools::installHooks();
    }
};

TEST_F(FamilyEngineTest, ArrayCountsRoundAndClamp) {
    const std::vector<std::pair<std::string, std::size_t>> cases{
        {"0", 1}, {"-3", 1}, {"2.5", 3}, {"1000", 500}, {"1e9", 500}, {"nonsense", 1}};
    for (const auto& [count, copies] : cases) {
        FamilyForm f = boxForm("B", 10, 10, 10);
        f.arrayCount = count;
        f.arrayDX = "20";
        const auto r = evaluated(familyOf("F", {f}));
        EXPECT_EQ(r.outlines.size(), copies) << count;
        EXPECT_TRUE(r.errors.empty()) << count;
    }
}

TEST_F(FamilyEngineTest, FormErrorsNameFamilyAndForm) {
    FamilyForm extrusion;
    extrusion.kind = FamilyFormKind::extrusion;
    extrusion.name = "P";
    extrusion.profile = "rect";
    extrusion.dims = {{"height", "0"}};
    FamilyForm sweep;
    sweep.kind = FamilyFormKind::sweep;
    sweep.name = "S";
    sweep.profile = "round";
    FamilyForm blend;
    blend.kind = FamilyFormKind::blend;
    blend.name = "B";
    FamilyForm tiny = boxForm("Zero", 0, 10, 10);
    const auto r = evaluated(familyOf("F", {extrusion, sweep, blend, tiny}));
    EXPECT_EQ(r.errors, (std::vector<std::string>{"F.P: no profile", "F.S: sweep needs a profile and a path",
                                                  "F.B: blend needs a base and a top profile"}));
    EXPECT_TRUE(r.parts.empty());
}

TEST_F(FamilyEngineTest, RevolveStandsUpWithCircleOutline) {
    FamilyDefinition def = familyOf("F", {});
    def.profiles.push_back({"Vase", {{"0", "0"}, {"200", "0"}, {"200", "1000"}, {"0", "1000"}}, std::nullopt, {}, {}});
    FamilyForm f;
    f.kind = FamilyFormKind::revolve;
    f.name = "R";
    f.profile = "vase";
    f.x = "50";
    def.forms.push_back(f);
    const auto r = evaluated(def);
    ASSERT_TRUE(r.errors.empty());
    const BBox3 b = r.bounds();
    EXPECT_NEAR(b.min.z, 0, 1e-6);
    EXPECT_NEAR(b.max.z, 1000, 1e-6);
    ASSERT_EQ(r.outlines.size(), 1u);
    ASSERT_EQ(r.outlines[0].size(), 24u);
    for (Vec2 p : r.outlines[0]) EXPECT_NEAR(p.distance({50, 0}), 200, 1e-9);
}

TEST_F(FamilyEngineTest, VoidCutsOnlyWhatCameBefore) {
    FamilyForm cutter = boxForm("Hole", 50, 50, 400);
    cutter.x = "-25";
    cutter.y = "-25";
    cutter.z = "-100";
    cutter.isVoid = true;
    FamilyForm a = boxForm("A", 100, 100, 100);
    a.x = "-50";
    a.y = "-50";
    FamilyForm b = a;
    b.name = "B";
    b.z = "150";
    b.material = "Steel";
    const double whole = 12;  // triangles of an uncut box
    const auto after = evaluated(familyOf("F", {a, b, cutter}));
    ASSERT_EQ(after.parts.size(), 2u);
    for (const auto& [material, acc] : after.parts) EXPECT_GT(acc.mesh.triangleCount(), whole) << material;
    const auto before = evaluated(familyOf("F", {cutter, a, b}));
    for (const auto& [material, acc] : before.parts) EXPECT_EQ(acc.mesh.triangleCount(), whole) << material;
    EXPECT_TRUE(after.outlines.size() == 2 && before.outlines.size() == 2);
}

TEST_F(FamilyEngineTest, NestingErrors) {
    ZorvaDocument doc;
    FamilyForm self;
    self.kind = FamilyFormKind::nested;
    self.name = "N";
    self.family = "f";
    doc.families.mut().push_back(familyOf("F", {self}));
    EXPECT_EQ(evaluated((*doc.families)[0], doc).errors, (std::vector<std::string>{"F: nested family f not found"}));

    FamilyForm toB = self, toA = self;
    toB.family = "B";
    toA.family = "A";
    doc.families.mut() = {familyOf("A", {toB}), familyOf("B", {toA})};
    const auto errors = evaluated((*doc.families)[0], doc).errors;
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "A: nesting too deep");
}

TEST_F(FamilyEngineTest, NestedPassesEvaluatedDimsAndPlacesCopies) {
    ZorvaDocument doc;
    FamilyDefinition leg = familyOf("Leg", {boxForm("Post", 10, 10, 10)});
    leg.parameters.push_back({"Width", FamilyParameterKind::length, "10", {}, true, {}, {}, {}, {}});
    leg.forms[0].dims["width"] = "Width";
    FamilyForm nest;
    nest.kind = FamilyFormKind::nested;
    nest.name = "N";
    nest.family = "leg";
    nest.dims = {{"width", "2*w"}, {"junk", "no such"}};
    nest.arrayCount = "2";
    nest.arrayDX = "1000";
    FamilyDefinition table = familyOf("Table", {nest});
    table.parameters.push_back({"w", FamilyParameterKind::length, "300", {}, true, {}, {}, {}, {}});
    doc.families.mut() = {leg, table};
    const auto r = evaluated(table, doc);
    EXPECT_TRUE(r.errors.empty());
    const BBox3 b = r.bounds();
    EXPECT_NEAR(b.min.x, 0, 1e-9);
    EXPECT_NEAR(b.max.x, 1600, 1e-9);  // 1000 + 600
}

TEST_F(FamilyEngineTest, CopyBudgetStopsMultipliedArrays) {
    ZorvaDocument doc;
    FamilyForm leaf = boxForm("Leaf", 0, 1, 1);  // counts, builds nothing
    leaf.arrayCount = "500";
    FamilyForm nest;
    nest.kind = FamilyFormKind::nested;
    nest.name = "N";
    nest.family = "Inner";
    nest.arrayCount = "500";
    doc.families.mut() = {familyOf("Inner", {leaf}), familyOf("Outer", {nest})};
    const auto r = evaluated((*doc.families)[1], doc);
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.errors[0], "Inner: more than 20000 form copies; the rest is left out");
}

TEST_F(FamilyEngineTest, ValuesComeFromGlobalsExtraParametersAndPlanes) {
    ZorvaDocument doc;
    doc.globalParameters.mut().push_back({"depth", FamilyParameterKind::length, "111", {}, true, {}, {}, {}, {}});
    FamilyDefinition def = familyOf("F", {boxForm("B", 10, 10, 10)});
    def.forms[0].dims["depth"] = "depth";
    def.forms[0].dims["width"] = "edge";
    def.referencePlanes.push_back({"Edge", "X", "depth + 1"});
    def.referencePlanes.push_back({"Bad", "y", "nothing"});
    FamilyEngine::Result r;
    FamilyEngine::build(def, doc, {}, std::nullopt, {{"Depth", 222}}, FamilyPlacement{}, 0, r);
    EXPECT_NEAR(r.bounds().max.y, 222, 1e-9);
    EXPECT_NEAR(r.bounds().max.x, 223, 1e-9);
    EXPECT_EQ(r.planes.at("Edge"), (FamilyPlane{"x", 223}));
    EXPECT_EQ(r.errors, (std::vector<std::string>{"F.Bad: cannot evaluate \"nothing\""}));
}

TEST_F(FamilyEngineTest, FormGeometryHelpers) {
    const std::vector<Vec2> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    MeshAcc down;
    FamilyEngine::blend(square, square, -500, down);
    EXPECT_NEAR(down.mesh.bounds().min.z, -500, 1e-9);
    EXPECT_NEAR(down.mesh.bounds().max.z, 0, 1e-9);

    MeshAcc nothing;
    FamilyEngine::sweptBlend(square, square, {{1, 1, 1}, {1, 1, 1}}, nothing);
    EXPECT_TRUE(nothing.mesh.isEmpty());

    MeshAcc one;
    one.mesh.positions = {{1, 0, 0}};
    one.mesh.normals = {{1, 0, 0}};
    one.mesh.uvs = {{0.5, 0.5}};
    const MeshAcc turned = FamilyEngine::transformed(one, FamilyPlacement{{10, 20, 30}, kPi / 2});
    EXPECT_NEAR(turned.mesh.positions[0].x, 10, 1e-12);
    EXPECT_NEAR(turned.mesh.positions[0].y, 21, 1e-12);
    EXPECT_NEAR(turned.mesh.positions[0].z, 30, 1e-12);
    EXPECT_NEAR(turned.mesh.normals[0].y, 1, 1e-12);
    EXPECT_EQ(turned.mesh.uvs, one.mesh.uvs);

    const MeshAcc rebuilt = FamilyEngine::fromTriangles({{Vec3{0, 0, 0}, Vec3{1, 0, 0}, Vec3{2, 0, 0}},
                                                         {Vec3{0, 0, 0}, Vec3{1, 0, 0}, Vec3{0, 1, 0}}});
    EXPECT_EQ(rebuilt.mesh.triangleCount(), 1u);
    EXPECT_TRUE(FamilyEngine::Result{}.bounds().isEmpty());
}

// ---- instances -------------------------------------------------------------------

class FamilyInstancesTest : public FamilyEngineTest {
protected:
    ZorvaDocument doc;
    std::int64_t place(const std::string& family, Vec3 size = {1, 1, 1}) {
        ComponentGeom g;
        g.family = family;
        g.size = size;
        g.position = {1000, 2000};
        return doc.addElement(g);
    }
    const ComponentGeom& geom(std::int64_t id) {
        return std::get<ComponentGeom>(doc.elements.at(*doc.elementIndex(id)).geometry.value);
    }
};

TEST_F(FamilyInstancesTest, UpdateAllFollowsTheFamily) {
    doc.families.mut().push_back(familyOf("Cabinet", {boxForm("Body", 800, 600, 720)}));
    const auto id = place("cabinet");
    ComponentGeom blocked;
    blocked.family = "Cabinet";
    blocked.block = "X";
    blocked.size = {1, 1, 1};
    const auto other = doc.addElement(blocked);
    EXPECT_TRUE(FamilyInstances::updateAll(doc));
    EXPECT_EQ(geom(id).size, (Vec3{800, 600, 720}));
    EXPECT_EQ(geom(other).size, (Vec3{1, 1, 1}));
    EXPECT_FALSE(FamilyInstances::updateAll(doc));
    EXPECT_EQ(FamilyInstances::count("CABINET", doc), 2u);
}

TEST_F(FamilyInstancesTest, FillsTheFamilySlotOfTheUpdaterChain) {
    const BIMUpdaters::Chain saved = BIMUpdaters::chain();
    BIMUpdaters::chain() = {};
    FamilyInstances::install();
    const auto updater = BIMUpdaters::chain().familyInstances.update;
    BIMUpdaters::chain() = saved;
    doc.families.mut().push_back(familyOf("Cabinet", {boxForm("Body", 800, 600, 720)}));
    place("Cabinet");
    ASSERT_TRUE(updater);
    EXPECT_TRUE(updater(doc));
    EXPECT_FALSE(updater(doc));
}

TEST_F(FamilyInstancesTest, ErrorsJoinAndClear) {
    FamilyForm bad;
    bad.kind = FamilyFormKind::extrusion;
    bad.name = "E";
    bad.profile = "missing";
    FamilyForm bad2 = bad;
    bad2.name = "E2";
    doc.families.mut().push_back(familyOf("F", {boxForm("B", 10, 10, 10), bad, bad2}));
    const auto id = place("F");
    ASSERT_TRUE(FamilyInstances::updateAll(doc));
    EXPECT_EQ(doc.element(id)->props.at("familyErrors"), "F.E: no profile; F.E2: no profile");
    doc.families.mut()[0].forms.resize(1);
    ASSERT_TRUE(FamilyInstances::updateAll(doc));
    EXPECT_FALSE(doc.element(id)->props.contains("familyErrors"));

    // A family without solids leaves size and errors alone.
    doc.families.mut()[0].forms = {bad};
    EXPECT_FALSE(FamilyInstances::updateAll(doc));
}

TEST_F(FamilyInstancesTest, MeshGroupsPlacedAndSortedByMaterial) {
    FamilyForm steel = boxForm("S", 10, 10, 10);
    steel.material = "Steel";
    doc.families.mut().push_back(familyOf("F", {boxForm("W", 100, 50, 20), steel}));
    const auto id = place("F");
    const auto& el = doc.elements.at(*doc.elementIndex(id));
    const auto groups = FamilyEngine::meshGroups((*doc.families)[0], el, geom(id), doc, 300);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].material, "Steel");
    EXPECT_EQ(groups[1].material, "Wood");
    EXPECT_EQ(groups[1].kind, "component");
    EXPECT_EQ(groups[1].id, id);
    const BBox3 b = groups[1].mesh.bounds();
    EXPECT_NEAR(b.min.x, 1000, 1e-9);
    EXPECT_NEAR(b.max.y, 2050, 1e-9);
    EXPECT_NEAR(b.min.z, 300, 1e-9);

    const auto lines = FamilyInstances::planLines(el, doc);
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->size(), 2u);
    EXPECT_TRUE((*lines)[0].closed);
    EXPECT_EQ((*lines)[0].points[2], (Vec2{1100, 2050}));
}

TEST_F(FamilyInstancesTest, OpeningTakesHostValues) {
    FamilyDefinition door = familyOf("Door", {boxForm("Leaf", 1, 1, 1)});
    door.parameters.push_back({"Width", FamilyParameterKind::length, "500", {}, true, {}, {}, {}, {}});
    door.forms[0].dims = {{"width", "Width"}, {"depth", "wallthickness"}, {"height", "height"}};
    door.forms[0].x = "-Width/2";
    door.forms[0].y = "-wallthickness/2";
    door.types["Wide"] = {{"Width", "1500"}};
    WallGeom wall;
    wall.start = {0, 0};
    wall.end = {0, 5000};
    wall.thickness = 200;
    const auto frame = WallFrame::make(1, 0, wall);
    ASSERT_TRUE(frame);
    OpeningGeom o;
    o.kind = OpeningKind::door;
    o.offset = 1000;
    o.width = 900;
    o.height = 2100;
    BIMElement el;
    el.id = 7;
    el.props = {{"family", "Door"}, {"fp.Width", "50"}};
    auto groups = FamilyEngine::openingGroups(door, el, o, *frame, 100, doc);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].kind, "door");
    BBox3 b = groups[0].mesh.bounds();
    EXPECT_NEAR(b.max.y - b.min.y, 900, 1e-6);  // along the wall (its axis runs up y)
    EXPECT_NEAR(b.max.x - b.min.x, 200, 1e-6);
    EXPECT_NEAR(b.min.z, 100, 1e-6);
    EXPECT_NEAR(b.max.z, 2200, 1e-6);

    el.props["familyType"] = "wide";
    groups = FamilyEngine::openingGroups(door, el, o, *frame, 100, doc);
    b = groups[0].mesh.bounds();
    EXPECT_NEAR(b.max.y - b.min.y, 1500, 1e-6);
}

}  // namespace
}  // namespace zorva
