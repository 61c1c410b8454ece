// Associative arrays of building elements: the stored text, making, rebuilding
// and exploding an array, each inside one modifying command and so one undo
// step, and the refusals that leave the drawing as it was.

#include "EditorTesting.h"

#include "engine/Commands/AssociativeArrays.h"

#include <functional>

namespace zorva::testing {
namespace {
namespace AssociativeArraysTestScope {

using namespace BIMArrays;

template <class T>
const T* payload(const BIMElement& el) {
    return std::get_if<T>(&el.geometry.value);
}

TEST(BIMArrayText, WritesAndReadsTheStoredForm) {
    const BIMArrayParams p{3, 4, 3000, 4500.5, {12, 15}};
    EXPECT_EQ(p.text(), "3;4;3000;4500.5;12,15");
    EXPECT_EQ(BIMArrayParams::parse(p.text()), p);
    EXPECT_EQ((BIMArrayParams{2, 1, 0.1234567891, -0, {}}).text(), "2;1;0.123456789;0;");

    struct Case {
        const char* text;
        std::optional<BIMArrayParams> expected;
    } cases[] = {
        {"3;4;3000;4500.5;", BIMArrayParams{3, 4, 3000, 4500.5, {}}},
        {"3;4;3000;4500.5;12,x,,15", BIMArrayParams{3, 4, 3000, 4500.5, {12, 15}}},
        {"+3;-4;1e3;-0.5;-7", BIMArrayParams{3, -4, 1000, -0.5, {-7}}},
        {"0;0;0;0;", BIMArrayParams{0, 0, 0, 0, {}}},
        {"3;4;3000;4500.5", std::nullopt},
        {"3;4;3000;4500.5;12;15", std::nullopt},
        {" 3;4;3000;4500.5;12", std::nullopt},
        {"3;4;3000 ;4500.5;12", std::nullopt},
        {"3.5;4;3000;4500.5;", std::nullopt},
        {";4;3000;4500.5;", std::nullopt},
        {"3;4;;4500.5;", std::nullopt},
        {"3;4;abc;4500.5;", std::nullopt},
        {"99999999999999999999;4;1;1;", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(BIMArrayParams::parse(c.text), c.expected) << c.text;
}

TEST(BIMArrayText, CountSaturatesInsteadOfOverflowing) {
    EXPECT_EQ((BIMArrayParams{3, 4}).count(), 12);
    EXPECT_EQ((BIMArrayParams{INT64_MAX, 2}).count(), INT64_MAX);
    EXPECT_EQ((BIMArrayParams{INT64_MAX, -2}).count(), INT64_MIN);
}

// A wall with one door, and an operation run as the body of a modifying
// command so that the editor records its single undo step.
class BIMArrayTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        registry.registerCommand(CommandDef("TARRAY", {}, "Modify", "Test array operation.", true,
                                            [this](Editor& e) { return runOperation(e, operation); }));
        ZorvaDocument doc = ed->doc();
        wall = doc.addElement(WallGeom{{0, 0}, {5000, 0}, 200, 3000});
        OpeningGeom g;
        g.kind = OpeningKind::door;
        g.hostWall = wall;
        g.offset = 1000;
        g.width = 900;
        door = doc.addElement(g);
        ed->setDoc(doc);
    }

    static Task<void> runOperation(Editor& e, std::function<void(Editor&)> op) {
        op(e);
        co_return;
    }
    // Runs the operation as one command; checks it made exactly one undo step.
    void inCommand(std::function<void(Editor&)> op) {
        operation = std::move(op);
        const std::size_t steps = ed->history.undoStack.size();
        run("TARRAY");
        EXPECT_EQ(ed->history.undoStack.size(), steps + 1);
    }

    std::optional<std::string> create(std::vector<std::int64_t> ids, std::int64_t rows, std::int64_t columns,
                                      double rowSpacing, double columnSpacing) {
        std::optional<std::string> name;
        inCommand([&](Editor& e) { name = createBIMArray(e, ids, rows, columns, rowSpacing, columnSpacing); });
        return name;
    }
    std::vector<const BIMElement*> walls() {
        found.assign(ed->doc().elements.begin(), ed->doc().elements.end());
        std::vector<const BIMElement*> out;
        for (const BIMElement& el : found)
            if (payload<WallGeom>(el)) out.push_back(&el);
        return out;
    }
    std::int64_t openingsHostedBy(std::int64_t host) {
        std::int64_t n = 0;
        for (const BIMElement& el : ed->doc().elements)
            if (const auto* g = payload<OpeningGeom>(el); g && g->hostWall == host) ++n;
        return n;
    }

    std::function<void(Editor&)> operation;
    std::vector<BIMElement> found;
    std::int64_t wall = 0, door = 0;
};

TEST_F(BIMArrayTest, CreatesAGridWithTheDoorsOfSourceWalls) {
    const auto name = create({wall}, 2, 3, 3000, 4000);
    ASSERT_EQ(name, "*BA1");
    const ZorvaDocument& doc = ed->doc();
    const auto members = bimArrayMembers(doc, *name);
    EXPECT_EQ(members.size(), 12u);  // 6 walls, 6 doors
    EXPECT_EQ(doc.variable("BIMARRAY:*BA1"), "2;3;3000;4000;" + std::to_string(wall));
    for (std::int64_t id : members) EXPECT_EQ(bimArrayName(doc, id), name) << id;

    // Every wall copy hosts one door copy; the cells sit at their offsets.
    std::set<std::pair<double, double>> starts;
    for (const BIMElement* w : walls()) {
        EXPECT_EQ(openingsHostedBy(w->id), 1) << w->id;
        const auto& g = *payload<WallGeom>(*w);
        starts.insert({g.start.x, g.start.y});
        EXPECT_EQ(g.end - g.start, (Vec2{5000, 0}));
    }
    const std::set<std::pair<double, double>> expected{{0, 0},    {4000, 0},    {8000, 0},
                                                       {0, 3000}, {4000, 3000}, {8000, 3000}};
    EXPECT_EQ(starts, expected);

    ed->undo();
    EXPECT_EQ(ed->doc().elements.size(), 2u);
    EXPECT_FALSE(ed->doc().variable("BIMARRAY:*BA1"));
    EXPECT_FALSE(ed->doc().element(wall)->props.count("group"));
}

TEST_F(BIMArrayTest, ChosenDoorIsCopiedOnceAndALoneDoorStaysOnItsWall) {
    const auto name = create({wall, door}, 1, 2, 0, 6000);
    ASSERT_TRUE(name);
    EXPECT_EQ(ed->doc().elements.size(), 4u);
    const auto copies = walls();
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(openingsHostedBy(copies[1]->id), 1);

    // A door arrayed without its wall slides along the wall it stays in.
    ZorvaDocument doc = ed->doc();
    const std::int64_t lone = doc.addElement(WallGeom{{0, 10'000}, {9000, 10'000}, 200, 3000});
    OpeningGeom g;
    g.kind = OpeningKind::door;
    g.hostWall = lone;
    g.offset = 1000;
    g.width = 900;
    const std::int64_t loneDoor = doc.addElement(g);
    ed->setDoc(doc);
    ASSERT_TRUE(create({loneDoor}, 1, 3, 0, 2000));
    std::vector<double> offsets;
    for (const BIMElement& el : ed->doc().elements)
        if (const auto* o = payload<OpeningGeom>(el); o && o->hostWall == lone) offsets.push_back(o->offset);
    EXPECT_EQ(offsets, (std::vector<double>{1000, 3000, 5000}));
}

TEST_F(BIMArrayTest, RefusesBadGridsAndUnselectableSourcesWithoutChange) {
    ZorvaDocument doc = ed->doc();
    doc.ensureLayer("LOCKED");
    doc.layers.mut()[*doc.layerIndex("LOCKED")].locked = true;
    doc.elements.mut(*doc.elementIndex(door)).layer = "LOCKED";
    ed->setDoc(doc);
    const ZorvaDocument before = ed->doc();

    struct Case {
        std::vector<std::int64_t> ids;
        std::int64_t rows, columns;
        double spacing;
    } cases[] = {
        {{wall}, 1, 1, 100},  {{wall}, 0, 5, 100},         {{wall}, 5, -1, 100},
        {{wall}, 101, 100, 100}, {{wall}, INT64_MAX, 2, 100}, {{door}, 2, 2, 100},
        {{999}, 2, 2, 100},   {{}, 2, 2, 100},             {{wall}, 2, 2, std::nan("")},
        {{wall}, 2, 2, kInfinity}, {{wall}, 100, 100, 1e307},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(createBIMArray(*ed, c.ids, c.rows, c.columns, c.spacing, c.spacing), std::nullopt)
            << c.rows << "x" << c.columns;
        EXPECT_TRUE(ed->doc() == before);
    }
}

TEST_F(BIMArrayTest, AcceptsTheLargestGrid) {
    ZorvaDocument doc = ed->doc();
    const std::int64_t mark = doc.add(Geometry(Vec2{0, 0}), std::nullopt, ColorRef::byLayer());
    ed->setDoc(doc);
    const auto name = createBIMArray(*ed, {mark}, 100, 100, 500, 250);
    ASSERT_TRUE(name);
    EXPECT_EQ(bimArrayMembers(ed->doc(), *name).size(), 10'000u);
    EXPECT_EQ(*ed->doc().entities.back().geometry.as<Vec2>(), (Vec2{24'750, 49'500}));
}

TEST_F(BIMArrayTest, NameSkipsExistingGroupsAndLeftoverVariables) {
    ZorvaDocument doc = ed->doc();
    const std::int64_t line = doc.add(Geometry(LineGeom{{0, 0}, {10, 0}}), std::nullopt, ColorRef::byLayer());
    doc.entities.mut(*doc.entityIndex(line)).props["group"] = "*ba1";
    doc.setVariable("BIMARRAY:*BA2", "garbage");
    ed->setDoc(doc);
    EXPECT_EQ(create({wall}, 1, 2, 0, 6000), "*BA3");
    // A group without the variable is no array; one with an unreadable
    // variable is named but cannot be read or rebuilt.
    EXPECT_EQ(bimArrayName(ed->doc(), line), std::nullopt);
    EXPECT_EQ(bimArrayParams(ed->doc(), "*BA2"), std::nullopt);
    EXPECT_EQ(updateBIMArray(*ed, "*BA2", 3, 3, std::nullopt, std::nullopt), 0);
}

TEST_F(BIMArrayTest, RebuildsWithNewCountsAndSpacings) {
    const auto name = *create({wall}, 2, 3, 3000, 4000);
    const ZorvaDocument made = ed->doc();

    // Only a new column spacing: the stored counts and row spacing stay.
    std::int64_t count = 0;
    inCommand([&](Editor& e) { count = updateBIMArray(e, name, std::nullopt, std::nullopt, std::nullopt, 5000); });
    EXPECT_EQ(count, 12);
    EXPECT_EQ(ed->doc().variable("BIMARRAY:" + name), "2;3;3000;5000;" + std::to_string(wall));
    double farthest = 0;
    for (const BIMElement* w : walls()) farthest = std::max(farthest, payload<WallGeom>(*w)->start.x);
    EXPECT_EQ(farthest, 10'000);
    // Copies were replaced, never turned into sources.
    EXPECT_EQ(bimArrayParams(ed->doc(), name)->sources, std::vector<std::int64_t>{wall});

    ed->undo();
    EXPECT_TRUE(ed->doc().sameContent(made));

    // One cell: every copy and its door goes; the wall and its door stay.
    inCommand([&](Editor& e) { count = updateBIMArray(e, name, 1, 1, std::nullopt, std::nullopt); });
    EXPECT_EQ(count, 2);
    EXPECT_EQ(ed->doc().elements.size(), 2u);
    EXPECT_TRUE(ed->doc().variable("BIMARRAY:" + name)->starts_with("1;1;"));

    // Counts below 1 are raised to 1; a grid over the limit is refused.
    const ZorvaDocument before = ed->doc();
    EXPECT_EQ(updateBIMArray(*ed, name, 101, 100, std::nullopt, std::nullopt), 0);
    EXPECT_EQ(updateBIMArray(*ed, name, 2, 2, kInfinity, std::nullopt), 0);
    EXPECT_TRUE(ed->doc() == before);
    EXPECT_EQ(updateBIMArray(*ed, name, -3, 2, std::nullopt, std::nullopt), 4);
}

TEST_F(BIMArrayTest, RebuildDropsDeletedSourcesAndStopsWhenNoneIsLeft) {
    ZorvaDocument doc = ed->doc();
    const std::int64_t post = doc.addElement(ColumnGeom{{0, 0}, 100, 100, 3000});
    ed->setDoc(doc);
    const auto name = *create({wall, post}, 1, 2, 0, 6000);
    EXPECT_EQ(bimArrayMembers(ed->doc(), name).size(), 6u);

    doc = ed->doc();
    doc.remove({post});
    ed->setDoc(doc);
    EXPECT_EQ(updateBIMArray(*ed, name, std::nullopt, 3, std::nullopt, std::nullopt), 6);  // 3 walls, 3 doors
    EXPECT_EQ(ed->doc().variable("BIMARRAY:" + name), "1;3;0;6000;" + std::to_string(wall));

    doc = ed->doc();
    doc.remove({wall});
    ed->setDoc(doc);
    const ZorvaDocument before = ed->doc();
    EXPECT_EQ(updateBIMArray(*ed, name, 2, 2, std::nullopt, std::nullopt), 0);
    EXPECT_TRUE(ed->doc() == before);
}

TEST_F(BIMArrayTest, ExplodeKeepsEveryObjectAndForgetsTheArray) {
    const auto name = *create({wall}, 2, 2, 3000, 6000);
    ZorvaDocument doc = ed->doc();
    doc.setVariable("GROUPDESC:" + name, "Bays");
    doc.setVariable("GROUPUNSEL:" + name, "1");
    ed->setDoc(doc);
    const auto members = bimArrayMembers(ed->doc(), name);
    const std::size_t elements = ed->doc().elements.size();

    bool exploded = false;
    inCommand([&](Editor& e) { exploded = explodeBIMArray(e, name); });
    EXPECT_TRUE(exploded);
    EXPECT_EQ(ed->doc().elements.size(), elements);
    for (std::int64_t id : members) {
        EXPECT_FALSE(ed->doc().element(id)->props.count("group")) << id;
        EXPECT_EQ(bimArrayName(ed->doc(), id), std::nullopt);
    }
    for (const char* key : {"BIMARRAY:", "GROUPDESC:", "GROUPUNSEL:"})
        EXPECT_FALSE(ed->doc().variable(key + name)) << key;

    // A name without parameters is no array: nothing to explode.
    const ZorvaDocument before = ed->doc();
    EXPECT_FALSE(explodeBIMArray(*ed, name));
    EXPECT_TRUE(ed->doc() == before);
}

TEST_F(BIMArrayTest, DraftingEntitiesTravelWithTheElements) {
    ZorvaDocument doc = ed->doc();
    const std::int64_t tag = doc.add(Geometry(LineGeom{{0, -500}, {5000, -500}}), std::nullopt, ColorRef::byLayer());
    ed->setDoc(doc);
    const auto name = *create({wall, tag}, 1, 3, 0, 6000);
    std::int64_t lines = 0;
    for (std::int64_t id : bimArrayMembers(ed->doc(), name))
        if (auto e = ed->doc().entity(id)) {
            ++lines;
            EXPECT_EQ(e->geometry.as<LineGeom>()->a.y, -500);
        }
    EXPECT_EQ(lines, 3);
    // Entities are listed before elements.
    EXPECT_TRUE(ed->doc().entity(bimArrayMembers(ed->doc(), name).front()));
}

}  // namespace AssociativeArraysTestScope
}  // namespace
}  // namespace zorva::testing
