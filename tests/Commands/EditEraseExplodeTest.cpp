// The edit command tables, ERASE and EXPLODE, as a user types them.

#include "EditorTesting.h"

#include "engine/Commands/EditCommands.h"
#include "engine/Commands/EditorPicking.h"
#include "engine/Commands/InputParser.h"
#include "engine/Math/Vector.h"

#include <algorithm>
#include <cmath>

namespace zorva::testing {
namespace {

class EditEraseExplodeTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        InputParser::installEditorServices();
        Picking::installEditorServices();
    }
    std::int64_t add(Geometry g, std::string layer = "0") {
        Entity e;
        e.layer = std::move(layer);
        e.geometry = std::move(g);
        return add(std::move(e));
    }
    std::int64_t add(Entity e) {
        std::int64_t id = 0;
        ed->editDoc([&](ZorvaDocument& d) { id = d.add(std::move(e)); });
        return id;
    }
    std::int64_t addElement(BIMGeometry g) {
        std::int64_t id = 0;
        ed->editDoc([&](ZorvaDocument& d) { id = d.addElement(std::move(g)); });
        return id;
    }
    bool logged(const std::string& line) const {
        return std::find(ed->log.begin(), ed->log.end(), line) != ed->log.end();
    }
    static std::string pick(std::int64_t id) { return "#" + std::to_string(id); }
};

TEST(EditCommandTablesTest, RowsInOrderWithTheirAliasesAndCategories) {
    const auto names = [](const std::vector<CommandDef>& defs) {
        Lines out;
        for (const auto& d : defs) out.push_back(d.name);
        return out;
    };
    const auto edits = ModifyCommands::edits();
    EXPECT_EQ(names(edits), (Lines{"ERASE", "EXPLODE", "JOIN", "OFFSET", "TRIM", "EXTEND", "FILLET", "CHAMFER",
                                   "BREAK", "BREAKATPOINT"}));
    EXPECT_EQ(names(ModifyCommands::curveEdits()), (Lines{"LENGTHEN", "DIVIDE", "MEASURE", "REVERSE", "PEDIT"}));
    const auto tools = ModifyToolCommands::all();
    EXPECT_EQ(names(tools), (Lines{"EXTENDBY", "BREAKALL", "LINEGAP", "CLIPPOLY", "WELD", "CONVERTTOPLINE",
                                   "PLINETOSPLINE", "PASTETOPOINTS", "MOVEROTATE", "ROTATE2", "ALIGNREF"}));
    EXPECT_EQ(edits[0].aliases, (Lines{"E", "DELETE"}));
    EXPECT_EQ(edits[9].aliases, (Lines{"BRP"}));
    EXPECT_TRUE(ModifyCommands::curveEdits()[3].aliases.empty());
    EXPECT_EQ(tools[5].aliases, (Lines{"TOPLINE", "SPLINETOPLINE", "CONVTOPL"}));
    for (const auto* group : {&edits, &tools})
        for (const auto& d : *group) {
            EXPECT_TRUE(d.modifies) << d.name;
            EXPECT_TRUE(bool(d.run)) << d.name;
            EXPECT_EQ(d.category, d.name == "PASTETOPOINTS" ? "Edit" : "Modify") << d.name;
        }
}

TEST_F(EditEraseExplodeTest, AliasesReachTheCommandsAndUnbuiltOnesSaySo) {
    for (const char* typed : {"e", "E", "delete", "DELETE"}) EXPECT_EQ(registry.lookup(typed)->name, "ERASE");
    EXPECT_EQ(registry.lookup("x")->name, "EXPLODE");
    EXPECT_EQ(registry.lookup("brp")->name, "BREAKATPOINT");
    EXPECT_EQ(registry.lookup("mr")->name, "MOVEROTATE");
    const auto before = ed->doc();
    EXPECT_EQ(run("LEADER"), (Lines{"Command: LEADER", "LEADER is not available yet."}));
    EXPECT_EQ(run("JOIN").back(), "Select at least two objects to join.");
    EXPECT_TRUE(ed->doc().sameContent(before));
}

TEST_F(EditEraseExplodeTest, EraseTakesHostedOpeningsAlongAndKeepsThemForRestore) {
    const auto line = add(LineGeom{{0, 0}, {10, 0}});
    const auto wall = addElement(WallGeom{.start = {0, 0}, .end = {100, 0}, .thickness = 20, .height = 2700});
    const auto door1 = addElement(OpeningGeom{.kind = OpeningKind::door, .hostWall = wall, .offset = 20, .width = 9});
    const auto other = addElement(WallGeom{.start = {0, 50}, .end = {100, 50}, .thickness = 20, .height = 2700});
    const auto door2 = addElement(OpeningGeom{.kind = OpeningKind::door, .hostWall = wall, .offset = 60, .width = 9});
    const auto start = ed->doc();

    run("ERASE " + pick(wall) + " ;");
    EXPECT_TRUE(logged("1 object(s) erased."));
    ASSERT_TRUE(ed->lastErased);
    std::vector<std::int64_t> erased;
    for (const auto& el : ed->lastErased->elements) erased.push_back(el.id);
    EXPECT_EQ(erased, (std::vector<std::int64_t>{wall, door1, door2}));
    EXPECT_TRUE(ed->lastErased->entities.empty());
    EXPECT_EQ(ed->doc().allIDs(), (std::vector<std::int64_t>{line, other}));
    EXPECT_TRUE(ed->selection().empty());

    // A door chosen with its wall is recorded once and counted.
    ed->undo();
    EXPECT_TRUE(ed->doc().sameContent(start));
    run("ERASE " + pick(door1) + " " + pick(wall) + " " + pick(line) + " ;");
    EXPECT_TRUE(logged("3 object(s) erased."));
    EXPECT_EQ(ed->lastErased->elements.size(), 3u);
    EXPECT_EQ(ed->lastErased->entities.size(), 1u);

    // Enter at once: nothing changes and the record stays.
    ed->log.clear();
    const auto now = ed->doc();
    run("ERASE ;");
    EXPECT_TRUE(ed->doc().sameContent(now));
    EXPECT_EQ(ed->lastErased->elements.size(), 3u);
    EXPECT_EQ(std::count_if(ed->log.begin(), ed->log.end(),
                            [](const std::string& l) { return l.find("erased") != std::string::npos; }),
              0);
}

TEST_F(EditEraseExplodeTest, ErasePreSelectionWithoutPromptAndCancel) {
    const auto a = add(LineGeom{{0, 0}, {1, 0}});
    const auto b = add(LineGeom{{0, 1}, {1, 1}});
    const auto c = add(CircleGeom{{5, 5}, 1});
    const auto keep = add(CircleGeom{{9, 9}, 1});
    const auto start = ed->doc();

    type("ERASE");
    ed->feed(CommandInput::cancel());
    Executor::main().runUntilIdle();
    EXPECT_EQ(ed->log.back(), "*Cancel*");
    EXPECT_TRUE(ed->doc().sameContent(start));

    ed->setSelection({a, b, c});
    EXPECT_EQ(run("ERASE"), (Lines{"Command: ERASE", "3 found", "3 object(s) erased."}));
    EXPECT_EQ(ed->doc().allIDs(), (std::vector<std::int64_t>{keep}));
    EXPECT_TRUE(ed->selection().empty());
    ed->undo();
    EXPECT_TRUE(ed->doc().sameContent(start));
}

TEST_F(EditEraseExplodeTest, ExplodePolylinesIntoLinesAndArcsKeepingProperties) {
    Entity source;
    source.layer = "P";
    source.color = ColorRef::aci(3);
    source.linetype = "DASHED";
    source.lineweight = 0.5;
    source.props = {{"tag", "kept"}};
    source.geometry = PolylineGeom{{{{0, 0}, 0}, {{10, 0}, 0}, {{10, 5}, 0}}, false, 2};
    const auto open = add(source);
    const std::int64_t next = ed->doc().nextID;
    run("EXPLODE " + pick(open) + " ;");
    EXPECT_TRUE(logged("1 object(s) exploded."));
    ASSERT_FALSE(ed->doc().entity(open));
    ASSERT_EQ(ed->doc().entities.size(), 2u);
    const Entity& first = ed->doc().entities[0];
    EXPECT_EQ(first.id, next);
    EXPECT_EQ(ed->doc().entities[1].id, next + 1);
    EXPECT_EQ(first.geometry, Geometry(LineGeom{{0, 0}, {10, 0}}));
    EXPECT_EQ(ed->doc().entities[1].geometry, Geometry(LineGeom{{10, 0}, {10, 5}}));
    Entity expected = source;
    expected.id = next;
    expected.geometry = first.geometry;
    EXPECT_EQ(first, expected);
    ed->undo();
    EXPECT_TRUE(ed->doc().entity(open));
}

TEST_F(EditEraseExplodeTest, ExplodeSegmentsOfPolylines) {
    struct Case {
        PolylineGeom polyline;
        std::vector<Geometry> parts;
    };
    const double pi = kPi;
    const std::vector<Case> cases = {
        // The closing segment of a rectangle comes last.
        {PolylineGeom::fromPoints({{0, 0}, {4, 0}, {4, 2}, {0, 2}}, true),
         {LineGeom{{0, 0}, {4, 0}}, LineGeom{{4, 0}, {4, 2}}, LineGeom{{4, 2}, {0, 2}}, LineGeom{{0, 2}, {0, 0}}}},
        // Bulge 1 turns counter-clockwise from A: the half circle below the chord.
        {PolylineGeom{{{{0, 0}, 1}, {{10, 0}, 0}}, false, 0}, {ArcGeom{{5, 0}, 5, pi, 0}}},
        {PolylineGeom{{{{0, 0}, -1}, {{10, 0}, 0}}, false, 0}, {ArcGeom{{5, 0}, 5, 0, pi}}},
        // A zero-length segment is dropped.
        {PolylineGeom::fromPoints({{0, 0}, {3, 0}, {3, 0}, {3, 3}}, false),
         {LineGeom{{0, 0}, {3, 0}}, LineGeom{{3, 0}, {3, 3}}}},
    };
    for (const Case& c : cases) {
        Entity e;
        e.geometry = c.polyline;
        const auto parts = ModifyCommands::explodeEntity(e, ed->doc());
        ASSERT_TRUE(parts);
        ASSERT_EQ(parts->size(), c.parts.size());
        for (std::size_t i = 0; i < parts->size(); ++i) {
            const Geometry& got = (*parts)[i].geometry;
            if (const auto* arc = c.parts[i].as<ArcGeom>()) {
                const auto* a = got.as<ArcGeom>();
                ASSERT_TRUE(a);
                EXPECT_NEAR(a->center.x, arc->center.x, 1e-9);
                EXPECT_NEAR(a->center.y, arc->center.y, 1e-9);
                EXPECT_NEAR(a->radius, arc->radius, 1e-9);
                EXPECT_NEAR(normAngle(a->start), normAngle(arc->start), 1e-9);
                EXPECT_NEAR(normAngle(a->end), normAngle(arc->end), 1e-9);
            } else {
                EXPECT_EQ(got, c.parts[i]);
            }
        }
    }
}

TEST_F(EditEraseExplodeTest, ExplodeCountsWhatCannotBeExploded) {
    const auto single = add(PolylineGeom{{{{1, 1}, 0}}, false, 0});
    const auto circle = add(CircleGeom{{5, 5}, 1});
    const auto wall = addElement(WallGeom{.start = {0, 0}, .end = {100, 0}, .thickness = 20, .height = 2700});
    const auto missing = add(InsertGeom{.block = "NOPE", .position = {0, 0}});
    const auto start = ed->doc();
    run("EXPLODE " + pick(single) + " " + pick(circle) + " " + pick(wall) + " " + pick(missing) + " ;");
    EXPECT_TRUE(logged("0 object(s) exploded, 4 could not be exploded."));
    EXPECT_TRUE(ed->doc().sameContent(start));
    EXPECT_TRUE(ed->selection().empty());
}

TEST_F(EditEraseExplodeTest, ExplodeBlockReferencesAndHatches) {
    ed->editDoc([](ZorvaDocument& d) {
        Block block;
        block.name = "TAG";
        block.basePoint = {1, 1};
        Entity frame;
        frame.layer = "0";
        frame.color = ColorRef::byBlock();
        frame.linetype = "HIDDEN";
        frame.props = {{"arrItem", "3"}, {"keep", "yes"}};
        frame.geometry = LineGeom{{1, 1}, {2, 1}};
        Entity attribute;
        attribute.layer = "TEXT";
        attribute.props = {{"attdef", "NAME"}, {"default", "unnamed"}};
        attribute.geometry = TextGeom{.position = {1, 2}, .height = 1, .content = "NAME"};
        Entity strayDefinition = frame;
        strayDefinition.props = {{"attdef", "OTHER"}};
        block.entities = {frame, attribute, strayDefinition};
        d.blocks.mut()["TAG"] = block;
    });
    Entity reference;
    reference.layer = "DOORS";
    reference.color = ColorRef::aci(5);
    reference.geometry =
        InsertGeom{.block = "TAG", .position = {10, 0}, .scale = {2, 2}, .attributes = {{"NAME", "D1"}}};
    const auto named = add(reference);
    reference.geometry.mut<InsertGeom>()->attributes.clear();
    const auto unnamed = add(reference);

    run("EXPLODE " + pick(named) + " " + pick(unnamed) + " ;");
    EXPECT_TRUE(logged("2 object(s) exploded."));
    ASSERT_EQ(ed->doc().entities.size(), 4u);
    const Entity& line = ed->doc().entities[0];
    EXPECT_EQ(line.geometry, Geometry(LineGeom{{10, 0}, {12, 0}}));
    EXPECT_EQ(line.layer, "DOORS");  // layer "0" takes the reference's
    EXPECT_EQ(line.color, ColorRef::aci(5));
    EXPECT_EQ(line.linetype, std::optional<std::string>("HIDDEN"));
    EXPECT_EQ(line.props, (std::map<std::string, std::string>{{"keep", "yes"}}));
    const Entity& text = ed->doc().entities[1];
    ASSERT_TRUE(text.geometry.as<TextGeom>());
    EXPECT_EQ(text.geometry.as<TextGeom>()->content, "D1");
    EXPECT_EQ(text.geometry.as<TextGeom>()->position, (Vec2{10, 2}));
    EXPECT_EQ(text.layer, "TEXT");
    EXPECT_TRUE(text.props.empty());
    EXPECT_EQ(ed->doc().entities[3].geometry.as<TextGeom>()->content, "unnamed");

    // A hatch leaves its boundary loops as closed polylines.
    const std::vector<PolyVertex> square{{{0, 0}, 0}, {{1, 0}, 0}, {{1, 1}, 0}, {{0, 1}, 0}};
    HatchGeom hatch;
    hatch.loops = {square};
    const auto h = add(hatch);
    run("X " + pick(h) + " ;");
    EXPECT_FALSE(ed->doc().entity(h));
    EXPECT_EQ(ed->doc().entities.back().geometry, Geometry(PolylineGeom{square, true, 0}));
}

}  // namespace
}  // namespace zorva::testing
