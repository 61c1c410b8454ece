// The grips a front-end is given: the selection's grips in document order,
// the GRIPS and GRIPOBJLIMIT switches, editable layers, the grip under the
// cursor, the actions at a grip and the typed grip-mode words.

#include "EditorTesting.h"

#include "engine/Commands/ObjectGrips.h"
#include "engine/Model/WallRecords.h"

#include <cmath>

namespace zorva::testing {
namespace {

class ObjectGripsTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        ed->editDoc([](ZorvaDocument& d) {
            d.layers.mut().push_back(Layer{.name = "Locked", .visible = true, .locked = true});
            d.layers.mut().push_back(Layer{.name = "Frozen", .visible = true, .frozen = true});
            d.layers.mut().push_back(Layer{.name = "Off", .visible = false});
        });
    }

    std::int64_t line(Vec2 p, Vec2 q, std::string layer = "0") {
        std::int64_t id = 0;
        ed->editDoc([&](ZorvaDocument& d) {
            Entity e;
            e.layer = layer;
            e.geometry = LineGeom{p, q};
            id = d.add(e);
        });
        return id;
    }
    std::int64_t wall(Vec2 p, Vec2 q) {
        std::int64_t id = 0;
        ed->editDoc([&](ZorvaDocument& d) { id = d.addElement(WallGeom{p, q, 10, 3000}); });
        return id;
    }
    void setVariable(const std::string& name, const std::string& value) {
        ed->editDoc([&](ZorvaDocument& d) { d.setVariable(name, value); });
    }
};

TEST_F(ObjectGripsTest, SelectionGripsListEntitiesThenElementsInDocumentOrder) {
    const std::int64_t w = wall({0, 0}, {100, 0});
    const std::int64_t a = line({0, 0}, {10, 0});
    const std::int64_t b = line({0, 5}, {10, 5});
    ed->setSelection({w, b, a});
    const std::vector<ObjectGrip> grips = ObjectGrips::selectionGrips(*ed);
    const std::vector<ObjectGrip> expected{
        {a, 0, {0, 0}, GripKind::vertex},  {a, 1, {5, 0}, GripKind::midpoint},  {a, 2, {10, 0}, GripKind::vertex},
        {b, 0, {0, 5}, GripKind::vertex},  {b, 1, {5, 5}, GripKind::midpoint},  {b, 2, {10, 5}, GripKind::vertex},
        {w, 0, {0, 0}, std::nullopt},      {w, 1, {100, 0}, std::nullopt},      {w, 2, {50, 0}, std::nullopt},
    };
    EXPECT_EQ(grips, expected);
    // The index of a listed grip addresses the same point one object at a time.
    EXPECT_EQ(ObjectGrips::objectGrips(*ed, w), (std::vector<Vec2>{{0, 0}, {100, 0}, {50, 0}}));
    EXPECT_EQ(ObjectGrips::grips(*ed, a)->at(1), (Grip{{5, 0}, GripKind::midpoint, 1}));
    EXPECT_FALSE(ObjectGrips::grips(*ed, w).has_value());
    EXPECT_TRUE(ObjectGrips::objectGrips(*ed, 9999).empty());
}

TEST_F(ObjectGripsTest, GripsVariableSwitchesGripsOff) {
    const std::int64_t a = line({0, 0}, {10, 0});
    ed->setSelection({a});
    struct Case {
        std::optional<std::string> value;
        bool shown;
    };
    for (const Case& c : std::vector<Case>{{std::nullopt, true}, {"0", false}, {"-0", false}, {"+0", false},
                                           {"1", true}, {"2", true}, {"no", true}, {"", true}, {" 0", true}}) {
        ed->editDoc([&](ZorvaDocument& d) {
            if (c.value)
                d.setVariable("GRIPS", *c.value);
            else
                d.variables.mut().erase("GRIPS");
        });
        SCOPED_TRACE(c.value.value_or("<unset>"));
        EXPECT_EQ(ObjectGrips::gripsEnabled(*ed), c.shown);
        EXPECT_EQ(ObjectGrips::selectionGrips(*ed).empty(), !c.shown);
    }
}

TEST_F(ObjectGripsTest, ObjectLimitReadsStrictIntegers) {
    struct Case {
        std::string value;
        std::int64_t limit;
    };
    for (const Case& c : std::vector<Case>{{"0", 0},
                                           {"-5", 0},
                                           {"12", 12},
                                           {"+12", 12},
                                           {"abc", 300},
                                           {"1.5", 300},
                                           {"", 300},
                                           {"99999999999999999999", 300},
                                           {"9223372036854775807", 9223372036854775807}}) {
        setVariable("GRIPOBJLIMIT", c.value);
        EXPECT_EQ(ObjectGrips::gripObjectLimit(*ed), c.limit) << c.value;
    }
    EXPECT_EQ(ObjectGrips::strictInteger("-9223372036854775808"), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(ObjectGrips::strictInteger("9223372036854775808"), std::nullopt);
    EXPECT_EQ(ObjectGrips::strictInteger("-"), std::nullopt);
}

TEST_F(ObjectGripsTest, ObjectLimitCountsTheSelection) {
    std::set<std::int64_t> ids;
    for (int i = 0; i < 301; ++i) ids.insert(line({0, double(i)}, {10, double(i)}));
    const std::int64_t last = *ids.rbegin();

    ids.erase(last);
    ed->setSelection(ids);
    EXPECT_EQ(ObjectGrips::selectionGrips(*ed).size(), 900u);  // exactly the default limit still shows
    ids.insert(last);
    ed->setSelection(ids);
    EXPECT_TRUE(ObjectGrips::selectionGrips(*ed).empty());
    setVariable("GRIPOBJLIMIT", "0");
    EXPECT_EQ(ObjectGrips::selectionGrips(*ed).size(), 903u);
}

TEST_F(ObjectGripsTest, OnlyEditableLayersShowGrips) {
    const std::int64_t locked = line({0, 0}, {10, 0}, "Locked");
    const std::int64_t frozen = line({0, 1}, {10, 1}, "Frozen");
    const std::int64_t off = line({0, 2}, {10, 2}, "Off");
    const std::int64_t missing = line({0, 3}, {10, 3}, "NoSuchLayer");
    ed->editDoc([&](ZorvaDocument& d) {
        // A layer name without a row: nothing forbids editing it.
        std::erase_if(d.layers.mut(), [](const Layer& l) { return l.name == "NoSuchLayer"; });
    });
    ASSERT_FALSE(ed->doc().layer("NoSuchLayer").has_value());
    ed->setSelection({locked, frozen, off, missing});
    const std::vector<ObjectGrip> grips = ObjectGrips::selectionGrips(*ed);
    ASSERT_EQ(grips.size(), 3u);
    for (const ObjectGrip& g : grips) EXPECT_EQ(g.id, missing);
}

TEST_F(ObjectGripsTest, NoGripsWhileACommandRuns) {
    const std::int64_t a = line({0, 0}, {10, 0});
    ed->setSelection({a});
    type("TLINE");
    ASSERT_FALSE(ed->isIdle());
    EXPECT_TRUE(ObjectGrips::selectionGrips(*ed).empty());
    EXPECT_FALSE(ObjectGrips::gripHit(*ed, {0, 0}).has_value());
    ed->cancel();
    Executor::main().runUntilIdle();
    EXPECT_EQ(ObjectGrips::selectionGrips(*ed).size(), 3u);
}

TEST_F(ObjectGripsTest, GripHitTakesTheNearestInsideTheSquare) {
    const std::int64_t a = line({0, 0}, {10, 0});
    const std::int64_t b = line({0, 0}, {0, 10});  // shares its start with a
    ed->setSelection({a, b});

    // Exactly one tolerance away on both axes: on the square's corner.
    auto hit = ObjectGrips::gripHit(*ed, {20, 10});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->point, (Vec2{10, 0}));
    EXPECT_FALSE(ObjectGrips::gripHit(*ed, {20.001, 10}).has_value());

    // Equal distances: the earlier grip in selection-grip order.
    hit = ObjectGrips::gripHit(*ed, {0, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->id, a);
    EXPECT_EQ(hit->index, 0);

    // The nearest wins over the first found.
    hit = ObjectGrips::gripHit(*ed, {4, 1}, 3.0);
    ASSERT_TRUE(hit);
    EXPECT_EQ(*hit, (ObjectGrip{a, 1, {5, 0}, GripKind::midpoint}));

    ed->pickTolerance = 0.5;
    EXPECT_FALSE(ObjectGrips::gripHit(*ed, {4, 1}).has_value());
}

TEST_F(ObjectGripsTest, ActionsOnlyAtAnEntitysOwnGrips) {
    const std::int64_t a = line({0, 0}, {10, 0});
    const std::int64_t w = wall({0, 0}, {100, 0});
    EXPECT_EQ(ObjectGrips::gripActions(*ed, a, 0), (std::vector<GripAction>{GripAction::stretch, GripAction::lengthen}));
    EXPECT_EQ(ObjectGrips::gripActions(*ed, a, 1), (std::vector<GripAction>{GripAction::stretch}));
    EXPECT_TRUE(ObjectGrips::gripActions(*ed, a, 3).empty());
    EXPECT_TRUE(ObjectGrips::gripActions(*ed, a, -1).empty());
    EXPECT_TRUE(ObjectGrips::gripActions(*ed, w, 0).empty());
    EXPECT_TRUE(ObjectGrips::gripActions(*ed, 9999, 0).empty());
}

TEST(GripModeKeyword, TypedWords) {
    struct Case {
        std::string typed;
        std::optional<GripMode> mode;
    };
    for (const Case& c : std::vector<Case>{{"ST", GripMode::stretch},
                                           {"stretch", GripMode::stretch},
                                           {"  MO \t", GripMode::move},
                                           {"move", GripMode::move},
                                           {"Ro", GripMode::rotate},
                                           {"ROTATE", GripMode::rotate},
                                           {"sc", GripMode::scale},
                                           {"Scale", GripMode::scale},
                                           {"mi", GripMode::mirror},
                                           {"MIRROR", GripMode::mirror},
                                           {"MOV", std::nullopt},
                                           {"M O", std::nullopt},
                                           {"", std::nullopt},
                                           {"spin", std::nullopt}}) {
        EXPECT_EQ(ObjectGrips::modeKeyword(c.typed), c.mode) << "'" << c.typed << "'";
    }
}

}  // namespace
}  // namespace zorva::testing
