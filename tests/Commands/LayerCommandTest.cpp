// LAYER as a user meets it: answers typed line by line, the log and the layer
// table checked.

#include "EditorTesting.h"

#include "engine/Commands/SettingsCommands.h"
#include "engine/Model/Layouts.h"

namespace zorva::testing {
namespace {

class LayerCommandTest : public EditorFixture {
protected:
    // A table of layer 0 alone, so listings and wildcards see only what a
    // test adds.
    void SetUp() override {
        EditorFixture::SetUp();
        ed->editDoc([](ZorvaDocument& d) { std::erase_if(d.layers.mut(), [](const Layer& l) { return l.name != "0"; }); });
    }
    // Types each answer as its own line after LAYER and ends the option loop
    // with Enter; returns what the run printed.
    Lines layer(const std::vector<std::string>& answers) {
        const std::size_t from = ed->log.size();
        type("LAYER");
        for (const auto& a : answers) type(a);
        type("");
        EXPECT_TRUE(ed->isIdle());
        return logSince(from);
    }
    // Only the messages: prompt echoes and the command line left out.
    Lines messages(const std::vector<std::string>& answers) {
        Lines out;
        for (auto& line : layer(answers))
            if (!line.starts_with("Command:") && !line.starts_with("Enter") && !line.starts_with("New color") &&
                !line.starts_with("Current layer"))
                out.push_back(line);
        return out;
    }
    void addLayer(const std::string& name, bool frozen = false, bool visible = true) {
        ed->editDoc([&](ZorvaDocument& d) {
            d.ensureLayer(name);
            Layer& l = d.layers.mut()[*d.layerIndex(name)];
            l.frozen = frozen;
            l.visible = visible;
        });
    }
    std::int64_t addLine(const std::string& onLayer) {
        std::int64_t id = 0;
        ed->editDoc([&](ZorvaDocument& d) { id = d.add(Geometry(LineGeom{{0, 0}, {1, 0}}), onLayer, ColorRef::byLayer()); });
        return id;
    }
    Layer row(const std::string& name) const { return *ed->doc().layer(name); }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const Layer& l : ed->doc().layers) out.push_back(l.name);
        return out;
    }
};

TEST_F(LayerCommandTest, EnterAtOnceShowsThePanelAndPrintsOnlyTheCurrentLayer) {
    auto host = std::make_shared<RecordingHost>();
    ed->host = host;
    const Lines out = layer({});
    EXPECT_EQ(std::count(out.begin(), out.end(), "Current layer: \"0\""), 1);
    EXPECT_EQ(std::count(host->actions.begin(), host->actions.end(), HostAction{HostAction::ShowPanel{"Layers"}}), 1);
    EXPECT_EQ(messages({}), Lines{});
    EXPECT_TRUE(ed->history.undoStack.empty());
}

TEST_F(LayerCommandTest, ListingLine) {
    ed->editDoc([](ZorvaDocument& d) {
        d.layers.mut().clear();
        Layer walls;
        walls.name = "Walls";
        walls.color = RGBA::white;
        walls.linetype = "Continuous";
        walls.lineweight = 0.25;
        walls.visible = true;
        walls.plot = true;
        d.layers.mut().push_back(walls);
        Layer off = walls;
        off.name = "A-Very-Long-Layer-Name-Here";
        off.visible = false;
        off.frozen = true;
        off.locked = true;
        off.color = RGBA(1, 0, 0, 1);
        d.layers.mut().push_back(off);
        d.currentLayer = "Walls";
    });
    EXPECT_EQ(messages({"?"}),
              (Lines{"* Walls                on  thawed        color #FFFFFF Continuous 0.25mm",
                     "  A-Very-Long-Layer-Name-Here off frozen locked color #FF0000 Continuous 0.25mm"}));
}

TEST_F(LayerCommandTest, MakeAndNew) {
    EXPECT_EQ(messages({"Make", "a , ,b"}), Lines{});
    EXPECT_EQ(ed->doc().currentLayer, "a");
    const Layer a = row("a");
    EXPECT_EQ(a.color, RGBA::white);
    EXPECT_EQ(a.linetype, "Continuous");
    EXPECT_EQ(a.lineweight, 0.25);
    EXPECT_TRUE(a.visible && a.plot && !a.frozen && !a.locked);
    EXPECT_EQ(a.transparency, 0);
    EXPECT_TRUE(ed->doc().layer("b").has_value());

    // An existing frozen, off layer is thawed, turned on and made current; the
    // stored spelling is kept.
    addLayer("Walls", true, false);
    const std::size_t count = ed->doc().layers->size();
    messages({"M", "WALLS"});
    EXPECT_EQ(ed->doc().layers->size(), count);
    EXPECT_EQ(ed->doc().currentLayer, "Walls");
    EXPECT_TRUE(row("Walls").visible);
    EXPECT_FALSE(row("Walls").frozen);

    // Refused characters: nothing is made, and the user is told why.
    EXPECT_EQ(messages({"New", "x:y,c"}),
              (Lines{"Invalid layer name \"x:y\" (a layer name may not contain < > / \\ \" : ; ? * | = `)."}));
    EXPECT_FALSE(ed->doc().layer("x:y"));
    EXPECT_TRUE(ed->doc().layer("c"));
    for (const char* bad : {"a<", "a>", "a/", "a\\", "a\"", "a;", "a?", "a*", "a|", "a=", "a`"})
        EXPECT_TRUE(SettingsCommands::hasRefusedCharacter(bad)) << bad;
    EXPECT_FALSE(SettingsCommands::hasRefusedCharacter("A-WALL (new) #2"));

    // A name that exists in other letter case is not made twice.
    const std::size_t before = ed->doc().layers->size();
    messages({"New", "WALLS"});
    EXPECT_EQ(ed->doc().layers->size(), before);
}

TEST_F(LayerCommandTest, SetCurrent) {
    addLayer("Frozen", true);
    addLayer("Off", false, false);
    EXPECT_EQ(messages({"Set", "frozen"}), Lines{"Cannot set a frozen layer current."});
    EXPECT_EQ(ed->doc().currentLayer, "0");
    EXPECT_EQ(messages({"S", "X"}), Lines{"Cannot find layer \"X\"."});
    EXPECT_EQ(messages({"S", "off"}), Lines{});
    EXPECT_EQ(ed->doc().currentLayer, "Off");
}

TEST_F(LayerCommandTest, Rename) {
    addLayer("Walls");
    addLayer("Doors");
    const std::int64_t line = addLine("Walls");
    ed->editDoc([](ZorvaDocument& d) { d.currentLayer = "Walls"; });

    EXPECT_EQ(messages({"Rename", "nosuch"}), Lines{"Layer not found."});
    EXPECT_EQ(messages({"R", "0", "doors"}), Lines{"Layer \"doors\" already exists."});
    EXPECT_EQ(messages({"R", "0", "Zero"}), Lines{"Layer 0 cannot be renamed."});
    EXPECT_EQ(messages({"R", "walls", "A:WALL"}),
              (Lines{"Invalid layer name \"A:WALL\" (a layer name may not contain < > / \\ \" : ; ? * | = `)."}));

    EXPECT_EQ(messages({"R", "walls", "A-WALL"}), Lines{});
    EXPECT_EQ(ed->doc().currentLayer, "A-WALL");
    EXPECT_EQ(ed->doc().entity(line)->layer, "A-WALL");
    EXPECT_FALSE(ed->doc().layer("Walls"));

    // Its own name in other letter case is allowed.
    EXPECT_EQ(messages({"R", "doors", "DOORS"}), Lines{});
    EXPECT_EQ(names(), (std::vector<std::string>{"0", "A-WALL", "DOORS"}));
}

TEST_F(LayerCommandTest, DeleteGoesFromLastToFirstAndKeepsWhatIsInUse) {
    addLayer("Current");
    addLayer("Full");
    addLayer("Empty");
    addLine("full");  // used in other letter case
    ed->editDoc([](ZorvaDocument& d) { d.currentLayer = "Current"; });
    EXPECT_EQ(messages({"Delete", "*"}),
              (Lines{"Layer \"Empty\" deleted.", "Layer \"Full\" contains objects and was not deleted.",
                     "Layer \"Current\" cannot be deleted (layer 0 or current).",
                     "Layer \"0\" cannot be deleted (layer 0 or current)."}));
    EXPECT_EQ(names(), (std::vector<std::string>{"0", "Current", "Full"}));
    EXPECT_EQ(messages({"D", "nothing*"}), Lines{});
}

TEST_F(LayerCommandTest, LayersUsedOnlyInBlocksOrLayoutsAreNotDeleted) {
    addLayer("InBlock");
    addLayer("OnSheet");
    ed->editDoc([](ZorvaDocument& d) {
        Entity e;
        e.layer = "INBLOCK";
        Block b;
        b.name = "B";
        b.entities.push_back(e);
        d.blocks.mut()["B"] = b;
        Layout sheet;
        sheet.name = "S";
        e.layer = "onsheet";
        sheet.entities.push_back(e);
        d.layouts.mut().push_back(sheet);
    });
    EXPECT_EQ(messages({"D", "in*,on*"}),
              (Lines{"Layer \"OnSheet\" contains objects and was not deleted.",
                     "Layer \"InBlock\" contains objects and was not deleted."}));
}

TEST_F(LayerCommandTest, Switches) {
    addLayer("A1");
    addLayer("A2");
    ed->editDoc([](ZorvaDocument& d) { d.currentLayer = "A1"; });
    addLayer("Other");

    EXPECT_EQ(messages({"Freeze", "a*,0"}), Lines{"Cannot freeze the current layer."});
    EXPECT_FALSE(row("A1").frozen);
    EXPECT_TRUE(row("A2").frozen && row("0").frozen);
    EXPECT_FALSE(row("Other").frozen);
    EXPECT_EQ(messages({"Thaw", "*"}), Lines{});
    EXPECT_FALSE(row("A2").frozen);

    EXPECT_EQ(messages({"OFF", "a1"}), Lines{"Note: the current layer is turned off."});
    EXPECT_FALSE(row("A1").visible);
    messages({"ON", "A?"});
    EXPECT_TRUE(row("A1").visible);

    messages({"LOck", "a1"});
    EXPECT_TRUE(row("A1").locked);
    messages({"Unlock", "a1"});
    EXPECT_FALSE(row("A1").locked);

    EXPECT_EQ(messages({"Plot", "other"}), Lines{"Layer \"Other\" will not plot."});
    EXPECT_EQ(messages({"Plot", "other"}), Lines{"Layer \"Other\" will plot."});
    EXPECT_TRUE(row("Other").plot);

    EXPECT_EQ(messages({"ON", "zz*"}), Lines{"No matching layer."});
}

TEST_F(LayerCommandTest, FreezingPrunesTheSelection) {
    addLayer("Hidden");
    const std::int64_t hidden = addLine("Hidden");
    const std::int64_t shown = addLine("0");
    const std::int64_t orphan = addLine("NoSuchRow");
    ASSERT_FALSE(ed->doc().layer("NoSuchRow"));
    ed->setSelection({hidden, shown, orphan, 999});
    int calls = 0;
    ed->onSelectionChange = [&] { ++calls; };
    messages({"F", "hidden"});
    EXPECT_EQ(ed->selection(), (std::set<std::int64_t>{shown, orphan}));
    EXPECT_EQ(calls, 1);
}

TEST_F(LayerCommandTest, PropertyValues) {
    addLayer("Walls");
    ed->editDoc([](ZorvaDocument& d) { d.currentLayer = "Walls"; });

    EXPECT_EQ(messages({"LWeight", "2.11", ""}), Lines{});  // Enter: the current layer
    EXPECT_EQ(row("Walls").lineweight, 2.11);
    EXPECT_EQ(messages({"LW", "2.12"}), Lines{"Lineweight must be between 0 and 2.11 mm."});
    EXPECT_EQ(messages({"LW", "-0.01"}), Lines{"Lineweight must be between 0 and 2.11 mm."});
    EXPECT_EQ(row("Walls").lineweight, 2.11);

    messages({"TRansparency", "90", "walls,0"});
    EXPECT_DOUBLE_EQ(row("Walls").transparency, 0.9);
    EXPECT_DOUBLE_EQ(row("0").transparency, 0.9);
    EXPECT_EQ(messages({"TR", "91"}), Lines{"Transparency must be between 0 and 90."});

    messages({"Color", "1", "walls"});
    EXPECT_EQ(row("Walls").color, aciColor(1));
    messages({"C", "#336699", "walls"});
    EXPECT_EQ(row("Walls").color.hex(), "#336699");
    for (const char* bad : {"bylayer", "ByBlock", "0", "256", "purple-ish"})
        EXPECT_EQ(messages({"C", bad}), Lines{"Invalid color."}) << bad;

    messages({"Ltype", "dashed", "walls"});
    EXPECT_EQ(row("Walls").linetype, ed->doc().linetype("dashed")->name);
    ed->editDoc([](ZorvaDocument& d) {
        auto& table = d.linetypes.mut();
        std::erase_if(table, [](const Linetype& t) { return t.name == "Continuous"; });
    });
    ASSERT_FALSE(ed->doc().linetype("Continuous"));
    EXPECT_EQ(messages({"Lt", ""}), Lines{"Linetype not loaded."});
}

TEST_F(LayerCommandTest, OneRunIsOneUndoStep) {
    const ZorvaDocument before = ed->doc();
    messages({"New", "a,b,c", "Freeze", "b", "Set", "c", "Delete", "a"});
    EXPECT_EQ(names(), (std::vector<std::string>{"0", "b", "c"}));
    ASSERT_EQ(ed->history.undoStack.size(), 1u);
    run("U");
    EXPECT_TRUE(ed->doc().sameContent(before));
}

TEST_F(LayerCommandTest, CancelKeepsWhatWasDoneAndChangesNothingElse) {
    const ZorvaDocument before = ed->doc();
    type("LAYER");
    ed->cancel();
    Executor::main().runUntilIdle();
    EXPECT_TRUE(ed->isIdle());
    EXPECT_TRUE(ed->doc().sameContent(before));
    EXPECT_TRUE(ed->history.undoStack.empty());

    // Cancelled at the second prompt of Color: the colour is not applied.
    type("LAYER");
    type("C");
    type("1");
    ed->cancel();
    Executor::main().runUntilIdle();
    EXPECT_TRUE(ed->doc().sameContent(before));

    // Work finished before the cancel stays, as one undo step.
    type("LAYER");
    type("N");
    type("kept");
    type("F");
    ed->cancel();
    Executor::main().runUntilIdle();
    EXPECT_TRUE(ed->doc().layer("kept"));
    EXPECT_EQ(ed->history.undoStack.size(), 1u);
}

}  // namespace
}  // namespace zorva::testing
