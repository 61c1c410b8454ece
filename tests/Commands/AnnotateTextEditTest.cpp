// TEXTEDIT and FIND as a user types them.

#include "EditorTesting.h"

#include "engine/Commands/AnnotateCommands.h"
#include "engine/Commands/InputParser.h"
#include "engine/Model/Document.h"

#include <algorithm>

namespace zorva::testing {
namespace {

class AnnotateTextEditTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        InputParser::installEditorServices();
    }
    std::int64_t add(Geometry g, const std::string& layer = "0", std::map<std::string, std::string> props = {}) {
        std::int64_t id = 0;
        ed->editDoc([&](ZorvaDocument& d) {
            Entity e;
            e.geometry = std::move(g);
            e.layer = layer;
            e.props = std::move(props);
            id = d.add(e);
        });
        return id;
    }
    Entity entity(std::int64_t id) const { return *ed->doc().entity(id); }
    Lines typeAll(const std::vector<std::string>& lines) {
        const std::size_t from = ed->log.size();
        for (const std::string& line : lines) type(line);
        return logSince(from);
    }
};

TEST_F(AnnotateTextEditTest, TagOffersTheTextItShows) {
    std::int64_t column = 0;
    ed->editDoc([&](ZorvaDocument& d) {
        column = d.addElement(ColumnGeom{});
        d.elements.mut(*d.elementIndex(column)).props["mark"] = "C7";
    });
    const auto tag = add(Geometry(TextGeom{{0, 0}, 2.5, 0, "stored"}), "0", {{"tagOf", std::to_string(column)}});
    const Lines printed = typeAll({"TEXTEDIT", "0,0", "", ""});
    EXPECT_NE(std::find(printed.begin(), printed.end(), "Enter new text <C7>:"), printed.end());
    EXPECT_EQ(entity(tag).props.count("tagTextOverride"), 0u);
    typeAll({"TEXTEDIT", "0,0", "Own", ""});
    EXPECT_EQ(entity(tag).props.at("tagTextOverride"), "Own");
}

TEST_F(AnnotateTextEditTest, EditsTextsLeadersDimensionsAndReportsOthers) {
    const auto text = add(Geometry(TextGeom{{0, 0}, 2.5, 0, "Old"}), "0", {{"field", "%<var(clayer)>%"}});
    const auto line = add(Geometry(LineGeom{{100, 0}, {110, 0}}));
    const auto leader = add(Geometry(LeaderGeom{{{200, 0}, {210, 10}}, "Note", 2.5}));
    DimensionGeom dim;
    dim.points = {{300, 0}, {340, 0}, {320, 10}};
    dim.textOverride = "X";
    const auto dimension = add(Geometry(dim));

    const Lines printed = typeAll({"TEXTEDIT", "0,0", "", "105,0", "200,0", "Line\\Ptwo%%d", "320,10", "<>", ""});
    EXPECT_EQ(std::count(printed.begin(), printed.end(), "That object has no editable text."), 1);
    // Enter keeps the text but it is a plain text from now on.
    EXPECT_EQ(entity(text).geometry.as<TextGeom>()->content, "Old");
    EXPECT_EQ(entity(text).props.count("field"), 0u);
    EXPECT_EQ(entity(leader).geometry.as<LeaderGeom>()->text, "Line\ntwo\xC2\xB0");
    EXPECT_FALSE(entity(dimension).geometry.as<DimensionGeom>()->textOverride.has_value());
    EXPECT_EQ(entity(line).geometry, Geometry(LineGeom{{100, 0}, {110, 0}}));
    EXPECT_EQ(ed->history.undoStack.size(), 1u);

    // Typed field codes make a field text again; an override is kept as typed.
    typeAll({"TEXTEDIT", "0,0", "Layer %<var(clayer)>%", "320,10", "<> mm", ""});
    EXPECT_EQ(entity(text).props.at("field"), "Layer %<var(clayer)>%");
    EXPECT_EQ(entity(dimension).geometry.as<DimensionGeom>()->textOverride, "<> mm");
}

TEST_F(AnnotateTextEditTest, TableCellsAndAttributes) {
    TableGeom table;
    table.origin = {0, 30};
    table.columnWidths = {10, 10};
    table.rowHeight = 10;
    table.cells = {{"a", "b"}, {"c"}, {"d", "e"}};
    const auto id = add(Geometry(table));
    const Lines bad = typeAll({"TEXTEDIT", "0,30", "4", "1", "0,30", "1", "0", ""});
    EXPECT_EQ(std::count(bad.begin(), bad.end(), "Invalid cell."), 2);
    typeAll({"TEXTEDIT", "0,30", "2", "2", "new cell", ""});
    EXPECT_EQ(entity(id).geometry.as<TableGeom>()->cells[1], (std::vector<std::string>{"c", "new cell"}));

    ed->editDoc([](ZorvaDocument& d) {
        Block block;
        block.name = "TAGS";
        Entity fixed, open;
        fixed.props = {{"attdef", "TAG1"}, {"attMode", "c"}};
        open.props = {{"attdef", "TAG2"}};
        block.entities = {fixed, open};
        d.blocks.mut()["TAGS"] = block;
    });
    InsertGeom insert;
    insert.block = "TAGS";
    insert.position = {500, 0};
    const auto ref = add(Geometry(insert));
    const std::size_t from = ed->log.size();
    type("TEXTEDIT");
    type("500,0");
    ASSERT_TRUE(ed->request);
    EXPECT_EQ(ed->request->message, "Enter value for TAG2");
    type("V2");
    type("");
    (void)from;
    EXPECT_EQ(entity(ref).geometry.as<InsertGeom>()->attributes, (std::map<std::string, std::string>{{"TAG2", "V2"}}));
}

TEST_F(AnnotateTextEditTest, FindListsAndReplaces) {
    ed->editDoc([](ZorvaDocument& d) {
        Layer locked;
        locked.name = "LOCKED";
        locked.visible = true;
        locked.locked = true;
        d.layers.mut().push_back(locked);
    });
    const auto door = add(Geometry(TextGeom{{0, 0}, 2.5, 0, "Door Door"}));
    const auto lockedDoor = add(Geometry(TextGeom{{0, 10}, 2.5, 0, "Door"}), "LOCKED");
    add(Geometry(TextGeom{{0, 20}, 2.5, 0, "door"}));
    DimensionGeom measured;
    measured.points = {{0, 0}, {10, 0}, {5, 5}};
    add(Geometry(measured));
    TableGeom table;
    table.columnWidths = {1, 1};
    table.cells = {{"Door", "x"}, {"Door2"}};
    const auto tableID = add(Geometry(table));
    std::int64_t room = 0;
    ed->editDoc([&room](ZorvaDocument& d) {
        SpaceGeom space;
        space.name = "Hall";
        space.number = "Door-1";
        room = d.addElement(BIMGeometry(space));
    });
    const auto ids = [](std::initializer_list<std::int64_t> list) {
        std::string out;
        for (auto id : list) out += (out.empty() ? "#" : " #") + std::to_string(id);
        return out;
    };
    EXPECT_EQ(run("FIND Door").back(),
              "4 object(s) contain \"Door\": " + ids({door, lockedDoor, tableID, room}));
    EXPECT_EQ(ed->selection().size(), 4u);
    EXPECT_EQ(run("FIND nothing-here").back(), "0 object(s) contain \"nothing-here\": ");
    EXPECT_TRUE(ed->selection().empty());

    EXPECT_EQ(run("FIND Door Gate").back(), "3 object(s) changed.");
    EXPECT_EQ(entity(door).geometry.as<TextGeom>()->content, "Gate Gate");
    EXPECT_EQ(entity(lockedDoor).geometry.as<TextGeom>()->content, "Door");
    EXPECT_EQ(entity(tableID).geometry.as<TableGeom>()->cells,
              (std::vector<std::vector<std::string>>{{"Gate", "x"}, {"Gate2"}}));
    const auto space = std::get<SpaceGeom>(ed->doc().element(room)->geometry.value);
    EXPECT_EQ(space.number, "Gate-1");
    EXPECT_EQ(ed->selection(), (std::set<std::int64_t>{door, tableID, room}));
}

TEST_F(AnnotateTextEditTest, FindReplacingInAFieldTextMakesItPlain) {
    const auto text = add(Geometry(TextGeom{{0, 0}, 2.5, 0, "Layer 0"}), "0", {{"field", "Layer %<var(clayer)>%"}});
    EXPECT_EQ(run("FIND Layer Level").back(), "1 object(s) changed.");
    EXPECT_EQ(entity(text).geometry.as<TextGeom>()->content, "Level 0");
    EXPECT_EQ(entity(text).props.count("field"), 0u);
}

}  // namespace
}  // namespace zorva::testing
