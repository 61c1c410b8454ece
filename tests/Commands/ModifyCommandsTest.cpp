// The modify command table and the editor operations the modify and edit
// commands share: replacing an entity, bounds of objects, trimming edges and
// the whole-number-or-keyword prompt.

#include "EditorTesting.h"

#include "engine/Commands/InputParser.h"
#include "engine/Commands/ModifyCommands.h"
#include "engine/Commands/ModifyHelpers.h"
#include "engine/Model/AnnotationRecords.h"
#include "engine/Model/SlabRecords.h"

#include <cmath>
#include <limits>

namespace zorva::testing {
namespace {

using Ids = std::vector<std::int64_t>;
using Strings = std::vector<std::string>;

struct Row {
    std::string name;
    Strings aliases;
};

void expectRows(const std::vector<CommandDef>& defs, const std::vector<Row>& rows) {
    ASSERT_EQ(defs.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(defs[i].name, rows[i].name);
        EXPECT_EQ(defs[i].aliases, rows[i].aliases) << rows[i].name;
        EXPECT_EQ(defs[i].category, "Modify") << rows[i].name;
        EXPECT_FALSE(defs[i].summary.empty()) << rows[i].name;
        EXPECT_TRUE(defs[i].run) << rows[i].name;
        EXPECT_EQ(defs[i].modifies, rows[i].name != "SELECT" && rows[i].name != "SELECTALL") << rows[i].name;
    }
}

TEST(ModifyCommandTableTest, ListsInRowOrderWithTheirAliases) {
    expectRows(ModifyCommands::transforms(), {{"MOVE", {"M"}},
                                              {"COPY", {"CO", "CP"}},
                                              {"ROTATE", {"RO"}},
                                              {"SCALE", {"SC"}},
                                              {"MIRROR", {"MI"}},
                                              {"ALIGN", {"AL"}},
                                              {"STRETCH", {"S"}}});
    expectRows(ModifyCommands::arrays(), {{"ARRAY", {"AR"}}, {"ARRAYRECT", {}}, {"ARRAYPOLAR", {}}, {"ARRAYPATH", {}}});
    expectRows(ModifyCommands::properties(), {{"MATCHPROP", {"MA", "PAINTER"}},
                                              {"CHPROP", {"CHANGE", "CH", "-CH"}},
                                              {"DRAWORDER", {"DR"}},
                                              {"TEXTTOFRONT", {}},
                                              {"HATCHTOBACK", {}},
                                              {"SELECT", {}},
                                              {"SELECTALL", {"AI_SELALL"}}});

    // all = transforms, edits, curve edits, arrays, properties.
    Strings expected;
    for (const auto& list : {ModifyCommands::transforms(), ModifyCommands::edits(), ModifyCommands::curveEdits(),
                             ModifyCommands::arrays(), ModifyCommands::properties()})
        for (const auto& d : list) expected.push_back(d.name);
    Strings names;
    for (const auto& d : ModifyCommands::all()) names.push_back(d.name);
    EXPECT_EQ(names, expected);
    EXPECT_EQ(names.front(), "MOVE");
    EXPECT_EQ(names.back(), "SELECTALL");
    EXPECT_EQ(ModifyCommands::transforms()[1].summary, "Copies objects (multiple copies, or a linear array).");
}

class ModifyHelpersTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        InputParser::installEditorServices();
    }

    std::int64_t add(Geometry g, std::string layer = "0", std::map<std::string, std::string> props = {}) {
        std::int64_t id = 0;
        ed->editDoc([&](ZorvaDocument& d) {
            Entity e;
            e.layer = layer;
            e.color = ColorRef::aci(3);
            e.linetype = "DASHED";
            e.geometry = std::move(g);
            e.props = std::move(props);
            id = d.add(e);
        });
        return id;
    }
    const Entity& entity(std::int64_t id) const { return ed->doc().entities[*ed->doc().entityIndex(id)]; }
};

TEST_F(ModifyHelpersTest, ReplacingKeepsIdStyleAndPosition) {
    const auto line = add(LineGeom{{0, 0}, {10, 0}}, "A", {{"note", "x"}});
    const auto after = add(CircleGeom{{0, 0}, 1});
    const Ids result = ModifyHelpers::replaceEntity(*ed, line, {LineGeom{{0, 0}, {4, 0}}, LineGeom{{6, 0}, {10, 0}}});
    ASSERT_EQ(result.size(), 2u);
    EXPECT_EQ(result[0], line);
    EXPECT_GT(result[1], after);
    EXPECT_EQ(ed->doc().entities[0].id, line);  // in place, not moved to the end
    EXPECT_EQ(ed->doc().entities[2].id, result[1]);
    for (std::int64_t id : result) {
        EXPECT_EQ(entity(id).layer, "A");
        EXPECT_EQ(entity(id).color, ColorRef::aci(3));
        EXPECT_EQ(entity(id).linetype, "DASHED");
        EXPECT_EQ(entity(id).props, (std::map<std::string, std::string>{{"note", "x"}}));
    }
    EXPECT_EQ(entity(result[1]).geometry, Geometry(LineGeom{{6, 0}, {10, 0}}));

    // Nothing for an unknown id or a building element; an empty list erases.
    const auto column = ed->doc().nextID;
    ed->editDoc([](ZorvaDocument& d) { d.addElement(ColumnGeom{{0, 0}, 1, 1, 3}); });
    const ZorvaDocument before = ed->doc();
    EXPECT_TRUE(ModifyHelpers::replaceEntity(*ed, 999, {LineGeom{}}).empty());
    EXPECT_TRUE(ModifyHelpers::replaceEntity(*ed, column, {LineGeom{}}).empty());
    EXPECT_TRUE(ed->doc() == before);
    EXPECT_TRUE(ModifyHelpers::replaceEntity(*ed, after, {}).empty());
    EXPECT_FALSE(ed->doc().entityIndex(after));
}

TEST_F(ModifyHelpersTest, ConstructionLinesKeepTheKindTheirFarEndsGive) {
    const Vec2 farA{-1e6, 0}, farB{1e6, 0};
    struct Case {
        const char* tag;
        std::string kind;  // of the original
        LineGeom piece;
        LineGeom expected;
        std::optional<std::string> construction;
    };
    const std::vector<Case> cases = {
        {"xline keeps both far ends", "xline", {farA, farB}, {farA, farB}, "xline"},
        {"xline keeps its second far end", "xline", {{5, 0}, farB}, {{5, 0}, farB}, "ray"},
        {"xline keeps its first far end: turned round", "xline", {farA, {5, 0}}, {{5, 0}, farA}, "ray"},
        {"xline between inner points", "xline", {{1, 0}, {5, 0}}, {{1, 0}, {5, 0}}, std::nullopt},
        {"ray reversed piece", "ray", {farB, {3, 0}}, {{3, 0}, farB}, "ray"},
        {"ray cut short", "ray", {{0, 0}, {3, 0}}, {{0, 0}, {3, 0}}, std::nullopt},
    };
    for (const auto& c : cases) {
        const LineGeom original = c.kind == "xline" ? LineGeom{farA, farB} : LineGeom{{0, 0}, farB};
        const auto id = add(original, "0", {{"construction", c.kind}});
        const Ids result = ModifyHelpers::replaceEntity(*ed, id, {LineGeom{{0, 5}, {1, 5}}, c.piece});
        ASSERT_EQ(result.size(), 2u) << c.tag;
        EXPECT_EQ(entity(result[1]).geometry, Geometry(c.expected)) << c.tag;
        auto prop = entity(result[1]).props.find("construction");
        EXPECT_EQ(prop == entity(result[1]).props.end() ? std::nullopt : std::optional(prop->second), c.construction)
            << c.tag;
        // The first piece touches no far end: it becomes an ordinary line.
        EXPECT_FALSE(entity(id).props.count("construction")) << c.tag;
    }

    // Marked "xline" but no line: no far ends, props copied unchanged.
    const auto odd = add(CircleGeom{{0, 0}, 1}, "0", {{"construction", "xline"}});
    const Ids result = ModifyHelpers::replaceEntity(*ed, odd, {LineGeom{{0, 0}, {1, 0}}, LineGeom{{2, 0}, {3, 0}}});
    for (std::int64_t id : result) EXPECT_EQ(entity(id).props.at("construction"), "xline");
}

TEST_F(ModifyHelpersTest, SelectionBoundsCoverEntitiesAndElements) {
    const auto line = add(LineGeom{{0, 0}, {10, 5}});
    const auto point = add(Vec2{3, 3});
    std::int64_t column = 0;
    ed->editDoc([&](ZorvaDocument& d) { column = d.addElement(ColumnGeom{{25, -0.5}, 10, 3, 3}); });
    EXPECT_EQ(ModifyHelpers::selectionBounds(*ed, {}), BBox2({0, 0}, {0, 0}));
    EXPECT_EQ(ModifyHelpers::selectionBounds(*ed, {998, 999}), BBox2({0, 0}, {0, 0}));
    EXPECT_EQ(ModifyHelpers::selectionBounds(*ed, {point}), BBox2({3, 3}, {3, 3}));
    EXPECT_EQ(ModifyHelpers::selectionBounds(*ed, {999, line, column}), BBox2({0, -2}, {30, 5}));
}

TEST_F(ModifyHelpersTest, CurveGeometriesSkipHiddenLayersAndAreaKinds) {
    ed->editDoc([](ZorvaDocument& d) {
        d.layers.mut().push_back(Layer{.name = "Off", .visible = false});
        d.layers.mut().push_back(Layer{.name = "Frozen", .visible = true, .frozen = true});
        d.layers.mut().push_back(Layer{.name = "Locked", .visible = true, .locked = true});
    });
    const Geometry line = LineGeom{{0, 0}, {1, 0}}, circle = CircleGeom{{0, 0}, 2}, arc = ArcGeom{{0, 0}, 1, 0, 1};
    const auto a = add(line);
    add(LineGeom{{0, 1}, {1, 1}}, "Off");
    add(LineGeom{{0, 2}, {1, 2}}, "Frozen");
    const auto locked = add(circle, "Locked");
    add(TextGeom{});
    add(HatchGeom{});
    const auto c = add(arc, "NoSuchLayer");
    std::int64_t wall = 0;
    ed->editDoc([&](ZorvaDocument& d) { wall = d.addElement(ColumnGeom{{0, 0}, 1, 1, 1}); });

    using G = std::vector<Geometry>;
    EXPECT_EQ(ModifyHelpers::curveGeometries(*ed, std::nullopt, std::nullopt), (G{line, circle, arc}));
    EXPECT_EQ(ModifyHelpers::curveGeometries(*ed, std::nullopt, locked), (G{line, arc}));
    // Entity-list order, not the order of the ids; elements and unknown ids add nothing.
    EXPECT_EQ(ModifyHelpers::curveGeometries(*ed, Ids{c, wall, 999, a}, std::nullopt), (G{line, arc}));
}

// Prints what getIntegerOrKeyword answered, for the prompt table below.
Task<void> integerOrKeywordProbe(Editor& ed) {
    Task<ModifyHelpers::IntegerOrKeyword> prompt =
        ModifyHelpers::getIntegerOrKeyword(ed, "Enter the number of segments", 5, {"Block"});
    ModifyHelpers::IntegerOrKeyword answer = co_await std::move(prompt);
    ed.print("number=" + (answer.number ? std::to_string(*answer.number) : std::string("none")) +
             " keyword=" + answer.keyword.value_or("none"));
}

TEST_F(ModifyHelpersTest, WholeNumberOrKeyword) {
    registry.registerCommand(CommandDef("TNUM", {}, "Test", "Probe.", false, integerOrKeywordProbe));
    struct Case {
        CommandInput answer;
        std::string printed;
    };
    const std::vector<Case> cases = {
        {CommandInput::enter(), "number=5 keyword=none"},
        {CommandInput::text("b"), "number=none keyword=Block"},
        {CommandInput::keyword("Block"), "number=none keyword=Block"},
        {CommandInput::number(2.5), "number=3 keyword=none"},
        {CommandInput::number(-2.5), "number=-3 keyword=none"},
        {CommandInput::number(1e30), "number=none keyword=none"},
        {CommandInput::number(std::numeric_limits<double>::quiet_NaN()), "number=none keyword=none"},
        {CommandInput::text("abc"), "number=none keyword=none"},
        {CommandInput::text("-12"), "number=-12 keyword=none"},
        {CommandInput::text("99999999999999999999"), "number=none keyword=none"},
        {CommandInput::point({3, 4}), "number=5 keyword=none"},
        {CommandInput::selection({1}), "number=5 keyword=none"},
    };
    for (const auto& c : cases) {
        type("TNUM");
        EXPECT_EQ(ed->log.back(), "Enter the number of segments [Block] <5>:");
        ed->feed(c.answer);
        Executor::main().runUntilIdle();
        EXPECT_EQ(ed->log.back(), c.printed);
    }
    // Typed as a user would: the parser reads numbers and keyword abbreviations.
    EXPECT_EQ(run("TNUM 7").back(), "number=7 keyword=none");
    EXPECT_EQ(run("TNUM B").back(), "number=none keyword=Block");

    type("TNUM");
    ed->feed(CommandInput::cancel());
    Executor::main().runUntilIdle();
    EXPECT_EQ(ed->log.back(), "*Cancel*");
}

}  // namespace
}  // namespace zorva::testing
