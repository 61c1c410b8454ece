// The single-object layer commands, layer isolation and the layer tool group
// (layer states, translation, filters, walk, merge, current, previous and
// viewport overrides) as typed.

#include "Commands/EditorTesting.h"

#include "engine/IO/LayerToolCommands.h"
#include "engine/Commands/SettingsCommands.h"
#include "engine/Drafting/LayerTools.h"
#include "engine/Math/Json.h"
#include "engine/Model/Document.h"
#include "engine/Model/Layouts.h"

#include <boost/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace zorva::testing {
namespace {

class LayerToolTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        ed->editDoc([](ZorvaDocument& d) {
            std::erase_if(d.layers.mut(), [](const Layer& l) { return l.name != "0"; });
            for (const char* name : {"Walls", "Doors", "Notes"}) d.ensureLayer(name);
        });
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
        EditorFixture::TearDown();
    }
    std::int64_t lineOn(const std::string& layer, double y) {
        std::int64_t id = 0;
        ed->editDoc([&](ZorvaDocument& d) { id = d.add(Geometry(LineGeom{Vec2{0, y}, Vec2{100, y}}), layer, ColorRef::byLayer()); });
        return id;
    }
    const Layer& layer(const std::string& name) { return (*ed->doc().layers)[*ed->doc().layerIndex(name)]; }
    bool printed(const Lines& lines, const std::string& text) {
        return std::find(lines.begin(), lines.end(), text) != lines.end();
    }
    std::filesystem::path folder = std::filesystem::temp_directory_path() / ("zorva-lay-" + std::to_string(::getpid()));
};

TEST_F(LayerToolTest, PickLoopsChangeTheLayerOfEachPick) {
    lineOn("Walls", 0);
    lineOn("Doors", 500);
    ed->editDoc([](ZorvaDocument& d) { d.currentLayer = "Walls"; });
    const Lines off = run("LAYOFF 50,0 50,500");
    EXPECT_TRUE(printed(off, "Layer \"Walls\" changed."));
    EXPECT_TRUE(printed(off, "Layer \"Doors\" changed."));
    EXPECT_FALSE(layer("Walls").visible);  // the current layer too
    EXPECT_EQ(ed->history.undoStack.size(), 1u);  // one step for the run

    run("LAYON");
    EXPECT_TRUE(printed(run("LAYFRZ 50,0"), "Layer \"Walls\" changed."));
    EXPECT_FALSE(layer("Walls").frozen);  // the current layer stays thawed
    run("LAYFRZ 50,500");
    EXPECT_TRUE(layer("Doors").frozen);
    EXPECT_TRUE(printed(run("LAYTHW"), "All layers have been thawed."));
    EXPECT_FALSE(layer("Doors").frozen);

    run("LAYLCK 50,500");
    EXPECT_TRUE(layer("Doors").locked);
    EXPECT_TRUE(printed(run("LAYULK 5000,5000"), "No object found."));
    EXPECT_TRUE(printed(run("LAYULK 50,500"), "Layer \"Doors\" unlocked."));
    EXPECT_FALSE(layer("Doors").locked);

    EXPECT_TRUE(printed(run("LAYMCUR 50,500"), "Doors is now the current layer."));
    EXPECT_EQ(ed->doc().currentLayer, "Doors");
}

TEST_F(LayerToolTest, LaydelRefusesAndDeletes) {
    lineOn("Walls", 0);
    lineOn("walls", 10);
    lineOn("Notes", 20);
    EXPECT_TRUE(printed(run("LAYDEL 0"), "Cannot delete layer 0 or the current layer."));
    EXPECT_TRUE(printed(run("LAYDEL nothere"), "Layer not found."));
    run("LAYDEL Walls No");
    EXPECT_TRUE(ed->doc().layer("Walls"));
    EXPECT_TRUE(printed(run("LAYDEL walls Yes"), "Layer \"Walls\" deleted with 2 object(s)."));
    EXPECT_FALSE(ed->doc().layer("Walls"));
    EXPECT_EQ(ed->doc().entities.size(), 1u);
}

TEST_F(LayerToolTest, IsolateAndRestore) {
    const std::int64_t wall = lineOn("Walls", 0);
    ed->editDoc([](ZorvaDocument& d) { d.layers.mut()[*d.layerIndex("Notes")].frozen = true; });
    ed->setSelection({wall});
    EXPECT_TRUE(printed(run("LAYISO Lock"), "1 layer(s) isolated. Layer \"Walls\" is current."));
    EXPECT_TRUE(layer("Doors").locked);
    EXPECT_FALSE(layer("Walls").locked);
    EXPECT_TRUE(ed->selection().empty());
    const boost::json::value saved = Json::parse(*ed->doc().variable("LAYISOSTATE"));
    EXPECT_EQ(saved.at("Doors").as_string(), "1,0");
    EXPECT_TRUE(printed(run("LAYUNISO"), "Layers restored."));
    EXPECT_FALSE(layer("Doors").locked);
    EXPECT_TRUE(layer("Notes").frozen);
    EXPECT_FALSE(ed->doc().variable("LAYISOSTATE"));
    EXPECT_TRUE(printed(run("LAYUNISO"), "No isolated layers to restore."));
}

TEST_F(LayerToolTest, LayerStatesSaveListRestoreAndFiles) {
    EXPECT_TRUE(printed(run("LAYERSTATE ?"), "No layer states."));
    run("LAYERSTATE Save plan");
    EXPECT_TRUE(printed(run("LAYERSTATE Save PLAN"), "Layer state \"PLAN\" saved (4 layers)."));
    const std::string stored = *ed->doc().variable("LAYERSTATE:PLAN");
    EXPECT_EQ(Json::write(Json::parse(stored), {.sortKeys = true}), stored);  // compact and sorted
    EXPECT_TRUE(printed(run("LAYERSTATE ?"), "  PLAN  (4 layers, current 0)"));

    ed->editDoc([](ZorvaDocument& d) { d.layers.mut()[*d.layerIndex("Doors")].visible = false; });
    EXPECT_TRUE(printed(run("LAYERSTATE Restore plan No"), "Layer state \"PLAN\" restored (1 layer(s) changed)."));
    EXPECT_TRUE(layer("Doors").visible);
    EXPECT_TRUE(printed(run("LAYERSTATE Restore nothing"), "Layer state not found."));

    std::filesystem::create_directories(folder);
    const std::string out = (folder / "plan.las.json").string();
    EXPECT_TRUE(printed(run("LAYERSTATE Export plan " + out), "Exported to " + out + "."));
    std::ifstream in(out);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(Json::write(Json::parse(text), {.pretty = true, .sortKeys = true}) + "", text.substr(0, text.size()));

    // jq reads the file and finds its keys already sorted.
    if (std::system("command -v jq >/dev/null 2>&1") == 0) {
        EXPECT_EQ(std::system(("jq -e .layers " + out + " >/dev/null").c_str()), 0);
        EXPECT_EQ(std::system(("jq -S . " + out + " > " + out + ".s && jq . " + out + " | cmp -s - " + out + ".s").c_str()), 0);
    }

    run("LAYERSTATE Delete plan");
    EXPECT_FALSE(ed->doc().variable("LAYERSTATE:PLAN"));
    EXPECT_TRUE(printed(run("LAYERSTATE Import " + out + " No"), "Layer state \"PLAN\" imported."));
    EXPECT_TRUE(ed->doc().variable("LAYERSTATE:PLAN"));

    std::ofstream(folder / "bad.json") << "{\"name\":\"\"}";
    EXPECT_TRUE(printed(run("LAYERSTATE Import " + (folder / "bad.json").string()), "Not a layer state file."));
    std::ofstream(folder / "plain.json") << "not json";
    EXPECT_TRUE(printed(run("LAYERSTATE Import " + (folder / "plain.json").string()), "Not a layer state file."));
}

TEST_F(LayerToolTest, ExportDefaultNameStaysInTheHomeFolder) {
    using LayerToolCommands::exportFileName;
    EXPECT_EQ(exportFileName("Plan A"), "Plan A");
    EXPECT_EQ(exportFileName("../../etc/passwd"), "_._.._etc_passwd");
    EXPECT_EQ(exportFileName(".hidden"), "_hidden");
    EXPECT_EQ(exportFileName("a\\b"), "a_b");

    // Enter at the file prompt writes the sanitised default inside HOME.
    std::filesystem::create_directories(folder);
    const char* oldHome = std::getenv("HOME");
    const std::string savedHome = oldHome ? oldHome : "";
    ::setenv("HOME", folder.c_str(), 1);
    ed->editDoc([](ZorvaDocument& d) {
        LayerState state;
        state.name = "../escape";
        d.setVariable("LAYERSTATE:X", Json::write(toJson(state), {.sortKeys = true}));
    });
    const Lines out = run("LAYERSTATE Export X");
    if (oldHome) ::setenv("HOME", savedHome.c_str(), 1);
    EXPECT_TRUE(printed(out, "Exported to " + (folder / "_._escape.las.json").string() + "."));
    EXPECT_TRUE(std::filesystem::exists(folder / "_._escape.las.json"));
}

TEST_F(LayerToolTest, TranslateMergeCurrentAndPrevious) {
    ed->editDoc([](ZorvaDocument& d) {
        d.ensureLayer("Wall-Ext");
        d.ensureLayer("WALL-INT");
    });
    lineOn("Wall-Ext", 0);
    lineOn("WALL-INT", 10);
    const std::size_t from = ed->log.size();
    for (const char* line : {"LAYTRANS", "WALL*=A-WALL;DOORS=A-DOOR", "", "No"}) type(line);
    EXPECT_TRUE(ed->isIdle());
    const Lines translated = logSince(from);
    EXPECT_TRUE(printed(translated, "  wall-ext \u2192 A-WALL"));
    EXPECT_TRUE(printed(translated, "4 layer(s) translated, 2 object(s) moved, 4 layer(s) purged."));
    EXPECT_TRUE(printed(run("LAYTRANS ;;"), "No mappings."));

    const std::int64_t note = lineOn("Notes", 20);
    EXPECT_TRUE(printed(run("LAYMRG #" + std::to_string(note) + ",#999 A-WALL"),
                        "1 layer(s) merged into \"A-WALL\" (1 object(s))."));
    EXPECT_FALSE(ed->doc().layer("Notes"));
    EXPECT_TRUE(printed(run("LAYMRG zz* X"), "No matching layers."));

    ed->editDoc([](ZorvaDocument& d) { d.currentLayer = "0"; });
    ed->setSelection({note});
    EXPECT_TRUE(printed(run("LAYCUR"), "1 object(s) changed to layer \"0\"."));

    ed->layerPrevious.clear();
    run("LAYER Color 1 A-WALL");
    EXPECT_TRUE(printed(run("LAYERP"), "Restored previous layer states."));
    EXPECT_TRUE(printed(run("LAYERP"), "*No previous layer states*"));
}

TEST_F(LayerToolTest, FiltersWalkAndViewports) {
    lineOn("Walls", 0);
    EXPECT_TRUE(printed(run("LAYFILTER New Busy used=yes"), "Filter \"Busy\": 1 layer(s)."));
    EXPECT_TRUE(printed(run("LAYFILTER ?"), "  Busy [property]: Walls"));
    EXPECT_TRUE(printed(run("LAYFILTER Group G1 Do*,Notes"), "Group filter \"G1\": 2 layer(s)."));
    EXPECT_TRUE(printed(run("LAYFILTER Select busy"), "1 object(s) selected."));
    EXPECT_TRUE(printed(run("LAYFILTER Invert nope"), "Filter not found."));

    EXPECT_TRUE(printed(run("LAYWALK W* Exit Yes"), "Showing: Walls (1)"));
    EXPECT_TRUE(layer("Doors").visible);  // restored on exit
    run("LAYWALK Next Exit No");
    EXPECT_TRUE(layer("0").visible);
    EXPECT_FALSE(layer("Walls").visible);

    ed->editDoc([](ZorvaDocument& d) { d.layouts.mut().clear(); });
    EXPECT_TRUE(printed(run("VPLAYER ?"), "The drawing has no layouts."));
    ed->editDoc([](ZorvaDocument& d) {
        Layout sheet;
        sheet.name = "Sheet1";
        sheet.viewports.resize(2);
        d.layouts.mut().push_back(sheet);
    });
    EXPECT_TRUE(printed(run("VPLAYER Freeze sheet1 W* 1,3"), "1 viewport layer setting(s) changed."));
    EXPECT_TRUE(printed(run("VPLAYER Freeze Sheet1 W* x"), "No such viewport."));
    EXPECT_TRUE(printed(run("VPLAYER Thaw Sheet1 walls All"), "1 viewport layer setting(s) changed."));
    EXPECT_FALSE(ed->doc().variable("VPLAYER"));
}

}  // namespace
}  // namespace zorva::testing
