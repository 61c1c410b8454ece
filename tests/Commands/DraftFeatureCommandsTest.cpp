// The drafting feature commands as typed: the group's rows, array editing
// and classic arrays, block clipping and tables, dimension extras, text
// tools, the monitor, the relative zero, colour books, layer descriptions
// and macro buttons.

#include "ModifyTesting.h"

#include "engine/Commands/BuiltinCommands.h"
#include "engine/Commands/DraftFeatureCommands.h"
#include "engine/Commands/MacroButtons.h"
#include "engine/Drafting/AssocArray.h"
#include "engine/Drafting/DynamicBlocks.h"
#include "engine/Math/PathSupport.h"
#include "engine/Model/Blocks.h"

#include <fstream>

namespace zorva::testing {
namespace {

class DraftFeatureTest : public ModifyFixture {
protected:
    bool printed(const Lines& out, const std::string& line) const {
        return std::find(out.begin(), out.end(), line) != out.end();
    }
    bool promptedWith(const Lines& out, const std::string& start) const {
        return std::any_of(out.begin(), out.end(), [&](const std::string& l) { return l.rfind(start, 0) == 0; });
    }
    std::int64_t reference(std::string block, Vec2 at, Vec2 scale = {1, 1}, double rotation = 0) {
        InsertGeom insert;
        insert.block = std::move(block);
        insert.position = at;
        insert.scale = scale;
        insert.rotation = rotation;
        return add(insert);
    }
    std::int64_t dimension() { return add(DimensionGeom{DimKind::linear, {{0, 0}, {100, 0}, {50, 20}}}); }
    std::int64_t text(std::string content, double width = 300) {
        TextGeom t;
        t.position = {0, 0};
        t.height = 2.5;
        t.content = std::move(content);
        t.width = width;
        return add(t);
    }
    // A rectangular associative array whose source list is empty, so
    // rebuilding it costs nothing however many items it has.
    std::int64_t emptyArray(std::int64_t rows, std::int64_t columns) {
        ArrayParams p(ArrayParams::Kind::rect);
        p.rows = rows;
        p.columns = columns;
        p.rowSpacing = p.columnSpacing = 10;
        ed->editDoc([](ZorvaDocument& d) { d.blocks.mut()["ARRAY$9"] = Block{"ARRAY$9", {0, 0}, {}, ""}; });
        const auto id = reference("ARRAY$9", {0, 0});
        ed->editDoc([&](ZorvaDocument& d) {
            Entity& e = d.entities.mut(*d.entityIndex(id));
            e.props["arrayParams"] = AssocArray::json(toJson(p));
            e.props["arraySource"] = "[]";
        });
        return id;
    }
    ArrayParams arrayParams(std::int64_t id) const { return *AssocArray::params(entity(id)); }
};

TEST_F(DraftFeatureTest, GroupRowsAndLookup) {
    const auto group = DraftFeatureCommands::all();
    ASSERT_EQ(group.size(), 16u);
    EXPECT_EQ(group[3].name, "HELIX");
    EXPECT_EQ(group[0].name, "ARRAYEDIT");
    EXPECT_EQ(group[15].name, "AUTOSTACK");
    for (const CommandDef& d : group) EXPECT_EQ(d.modifies, d.name != "RELZERO") << d.name;
    EXPECT_EQ(registry.lookup("stack")->name, "AUTOSTACK");
    EXPECT_EQ(registry.lookup("Dtol")->name, "DIMTOLERANCE");
    EXPECT_EQ(registry.lookup("-ARRAYCLASSIC")->name, "ARRAYCLASSIC");
    // "-CUI" trims to "CUI", which no command of the master table has.
    EXPECT_FALSE(registry.lookup("-CUI"));
    EXPECT_EQ(registry.lookup("CUIBUTTON")->name, "MACROBUTTON");
    EXPECT_NE(group[10].summary.find("+u/\u2212l"), std::string::npos);

    // The group sits between the detail and the work-plane groups.
    const auto master = BuiltinCommands::allDefinitions();
    const auto at = std::find_if(master.begin(), master.end(), [](const CommandDef& d) { return d.name == "ARRAYEDIT"; });
    ASSERT_NE(at, master.end());
    EXPECT_EQ((at + 3)->name, "HELIX");

    const std::size_t steps = ed->history.undoStack.size();
    EXPECT_EQ(run("RELZERO 1.23456,2").back(), "Relative zero: 1.2346,2");
    EXPECT_EQ(ed->history.undoStack.size(), steps);
}

TEST_F(DraftFeatureTest, ArrayEditLimitsAndMessages) {
    const auto id = emptyArray(300, 300);
    Lines out = run("ARRAYEDIT " + ids({id}) + " R 400 ; C 200 ; ;");
    EXPECT_TRUE(printed(out, "Too many items."));
    EXPECT_TRUE(printed(out, "Array: 80000 item(s)."));
    EXPECT_EQ(arrayParams(id).rows, 400);
    EXPECT_EQ(arrayParams(id).columns, 200);
    EXPECT_EQ(ed->history.undoStack.size(), 1u);

    // Counts whose product passes 64 bits are refused, not wrapped.
    out = run("ARRAYEDIT " + ids({id}) + " R 4294967296 ; C 4294967296 ; ;");
    EXPECT_EQ(std::count(out.begin(), out.end(), "Too many items."), 2);
    EXPECT_EQ(arrayParams(id).rows, 400);
    EXPECT_EQ(arrayParams(id).columns, 200);

    out = run("ARRAYEDIT " + ids({id}) + " R 0 A 90 ;");
    EXPECT_TRUE(printed(out, "Requires a positive integer."));
    EXPECT_NEAR(arrayParams(id).angle, kPi / 2, 1e-12);

    ArrayParams polar(ArrayParams::Kind::polar);
    polar.count = 6;
    const auto round = emptyArray(1, 1);
    ed->editDoc([&](ZorvaDocument& d) {
        d.entities.mut(*d.entityIndex(round)).props["arrayParams"] = AssocArray::json(toJson(polar));
    });
    out = run("ARRAYEDIT " + ids({round}) + " I 100001 I 100000 F 0 F -90 R N ;");
    EXPECT_TRUE(printed(out, "Requires a positive integer."));
    EXPECT_TRUE(printed(out, "Angle to fill must not be zero."));
    EXPECT_TRUE(printed(out, "Array: 100000 item(s)."));
    EXPECT_NEAR(arrayParams(round).fill, -kPi / 2, 1e-12);
    EXPECT_FALSE(arrayParams(round).rotateItems);

    // Center answered with Enter cancels; the earlier change stays.
    out = run("ARRAYEDIT " + ids({round}) + " I 7 C ;");
    EXPECT_TRUE(printed(out, "*Cancel*"));
    EXPECT_EQ(arrayParams(round).count, 7);
}

TEST_F(DraftFeatureTest, ArrayEditBuildingElementArray) {
    std::int64_t wall = 0;
    ed->editDoc([&](ZorvaDocument& d) { wall = d.addElement(WallGeom{{0, 0}, {5, 0}, 0.2, 3}); });
    run("ARRAY " + ids({wall}) + " ; ; 1 2 10");
    Lines out = run("ARRAYEDIT " + ids({wall}) + " R 0 R 2 ;");
    EXPECT_TRUE(printed(out, "Requires a positive integer."));
    EXPECT_TRUE(printed(out, "BIM array *BA1: 2 \u00d7 2, 4 object(s)."));
    EXPECT_EQ(ed->doc().elements.size(), 4u);
    out = run("ARRAYEDIT " + ids({wall}) + " R 20000 E");
    EXPECT_TRUE(printed(out, "BIM array *BA1: 20000 \u00d7 2, 0 object(s)."));
    EXPECT_TRUE(printed(out, "BIM array exploded."));
    EXPECT_FALSE(ed->doc().variable("BIMARRAY:*BA1"));
}

TEST_F(DraftFeatureTest, ArrayClassicMakesCopies) {
    const auto l = line({0, 0}, {1, 0});
    Lines out = run("ARRAYCLASSIC " + ids({l}) + " ; ; 2 2 5 5");
    EXPECT_EQ(ed->doc().entities.size(), 4u);
    for (const Entity& e : ed->doc().entities) EXPECT_FALSE(e.props.contains("arrayParams"));
    EXPECT_FALSE(ed->forceClassicArray);
    EXPECT_TRUE(ed->selection().empty());

    out = runWith({l}, "ARRAYCLASSIC PO 0,0 1");
    EXPECT_TRUE(printed(out, "Enter 2 or more items."));
    EXPECT_FALSE(ed->forceClassicArray);
    EXPECT_EQ(ed->selection(), (std::set<std::int64_t>{l}));
}

TEST_F(DraftFeatureTest, XclipBoundariesAndSwitches) {
    ed->editDoc([](ZorvaDocument& d) { d.blocks.mut()["B"] = Block{"B", {0, 0}, {}, ""}; });
    const auto a = reference("B", {0, 0});
    const auto b = reference("B", {100, 0}, {2, 2}, kPi / 2);
    const auto flat = reference("B", {0, 0}, {0, 1});
    const auto l = line({0, 0}, {5, 5});
    Lines out = run("XCLIP " + ids({l, a, b, flat}) + " ; ; ; 0,0 200,100");
    EXPECT_TRUE(printed(out, "2 reference(s) updated."));
    EXPECT_EQ(entity(a).props.at("xclip"), "0,0;200,0;200,100;0,100");
    EXPECT_NE(entity(b).props.at("xclip"), entity(a).props.at("xclip"));
    EXPECT_FALSE(entity(flat).props.contains("xclip"));
    EXPECT_TRUE(ed->selection().empty());

    out = run("XCLIP " + ids({a, b}) + " ; OFF");
    EXPECT_TRUE(printed(out, "2 reference(s) updated."));
    EXPECT_EQ(entity(a).props.at("xclipOff"), "1");
    run("XCLIP " + ids({a}) + " ; ; P 0,0 10,0 20,0 ;");
    EXPECT_EQ(std::count(ed->log.begin(), ed->log.end(), "The boundary must enclose an area."), 1);
    EXPECT_EQ(entity(a).props.at("xclipOff"), "1");
    run("XCLIP " + ids({a}) + " ; ; P 0,0 10,0 10,10 ;");
    EXPECT_EQ(entity(a).props.at("xclip"), "0,0;10,0;10,10");
    EXPECT_FALSE(entity(a).props.contains("xclipOff"));
    run("XCLIP " + ids({a}) + " ; D");
    EXPECT_FALSE(entity(a).props.contains("xclip"));

    EXPECT_TRUE(printed(run("XCLIP " + ids({l}) + " ;"), "No block references selected."));
    EXPECT_TRUE(printed(run("XCLIP " + ids({a}) + " ; ; S " + ids({l})), "Select a closed polyline."));
    EXPECT_TRUE(printed(run("XCLIP " + ids({a}) + " ; ; R 5,5 5,10"), "The boundary must enclose an area."));
    EXPECT_TRUE(printed(run("XCLIP " + ids({a}) + " ; ; P ;"), "*Cancel*"));
}

TEST_F(DraftFeatureTest, BlockTableRowsAndApply) {
    ed->editDoc([](ZorvaDocument& d) {
        Entity leaf;
        leaf.geometry = Geometry(LineGeom{{0, 0}, {100, 0}});
        d.blocks.mut()["Door"] = Block{"Door", {0, 0}, {leaf}, ""};
        d.blocks.mut()["Plain"] = Block{"Plain", {0, 0}, {}, ""};
        d.setVariable("BDYNPARAMS:Door", "W|stretch|50,-1,150,1|1,0|100");
    });
    const auto door = reference("Door", {0, 0});
    const auto other = reference("Plain", {0, 0});
    Lines out = run("BTABLE door A Wide 150 A narrow ; A NARROW 80 L");
    EXPECT_EQ(var("BTABLE:DOOR"), "Wide|W=150\nNARROW|W=80");
    EXPECT_TRUE(printed(out, "  Wide: W=150"));
    out = run("BTABLE #" + std::to_string(door) + " AP wide " + ids({door, other}) + " ;");
    EXPECT_TRUE(printed(out, "1 reference(s) set to wide."));
    EXPECT_EQ(entity(door).props.at("dynConfig"), "Wide");
    // A reference showing a variant opens its base block's table.
    out = run("BTABLE #" + std::to_string(door) + " D Wide D narrow L");
    EXPECT_TRUE(printed(out, "No rows."));
    EXPECT_FALSE(ed->doc().variable("BTABLE:DOOR"));

    EXPECT_TRUE(printed(run("BTABLE plain A x"), "The block has no dynamic parameters (BPARAMETER)."));
    EXPECT_TRUE(printed(run("BTABLE nothing"), "Block not found."));
    EXPECT_TRUE(printed(run("BTABLE ;"), "Block not found."));
}

TEST_F(DraftFeatureTest, DimensionExtras) {
    const auto d1 = dimension();
    const auto d2 = dimension();
    const auto l = line({0, 0}, {1, 1});
    run("DIMTOLERANCE " + ids({d1, l, d2}) + " ; S -0.05");
    EXPECT_EQ(entity(d1).props.at("dimTol"), "sym:0.05");
    EXPECT_EQ(entity(d2).props.at("dimTol"), "sym:0.05");
    EXPECT_FALSE(entity(l).props.contains("dimTol"));
    struct Case {
        std::string answers;
        std::string key;
        std::optional<std::string> value;
    };
    for (const Case& c : std::vector<Case>{
             {"DTOL D 0.2 ;", "dimTol", "dev:0.2,0.2"},
             {"DTOL L 0.1 0.05", "dimTol", "limits:0.1,0.05"},
             {"DTOL B", "dimTol", "basic"},
             {"DTOL N", "dimTol", std::nullopt},
             {"DIMALTUNITS ; ; ;", "dimAlt", "0.03937007874,2,\""},
             {"DIMALTUNITS M ; ;", "dimAlt", "25.4,2, mm"},
             {"DIMALTUNITS 2 12 ;", "dimAlt", "2,8,"},
             {"DIMALTUNITS 2 -3 in", "dimAlt", "2,0,in"},
             {"DIMALTUNITS OFF", "dimAlt", std::nullopt},
             {"DIMINSPECT A A1 ;", "dimInspect", "angular;A1;100%"},
             {"DIMINSPECT N ; 50%", "dimInspect", "none;;50%"},
             {"DIMINSPECT REM", "dimInspect", std::nullopt},
         }) {
        const std::size_t space = c.answers.find(' ');
        run(c.answers.substr(0, space) + " " + ids({d1}) + " ;" + c.answers.substr(space));
        const auto& props = entity(d1).props;
        if (c.value)
            EXPECT_EQ(props.count(c.key) ? props.at(c.key) : "<none>", *c.value) << c.answers;
        else
            EXPECT_FALSE(props.contains(c.key)) << c.answers;
    }
    EXPECT_TRUE(printed(run("DIMALTUNITS " + ids({d1}) + " ; -1"), "The factor must be positive."));
    EXPECT_TRUE(printed(run("DIMTOLERANCE " + ids({l}) + " ;"), "No dimensions selected."));
    EXPECT_TRUE(ed->selection().empty());
}

TEST_F(DraftFeatureTest, TextListsStacksAndColumns) {
    const auto t = text("Walls\\P\\PDoors");
    const auto single = text("One line", 0);
    run("TEXTLIST " + ids({t}) + " ; N ;");
    EXPECT_EQ(entity(t).geometry.as<TextGeom>()->content, "1. Walls\\P\\P2. Doors");
    const auto letters = text("Walls\\PDoors");
    run("TEXTLIST " + ids({letters}) + " ; L 27");
    EXPECT_EQ(entity(letters).geometry.as<TextGeom>()->content, "aa. Walls\\Pab. Doors");
    // "aa. " is no marker TEXTLIST replaces; below 1 the counter's number stands in.
    run("TEXTLIST " + ids({letters}) + " ; U 0");
    EXPECT_EQ(entity(letters).geometry.as<TextGeom>()->content, "0. aa. Walls\\PA. ab. Doors");
    run("TEXTLIST " + ids({t}) + " ; O");
    EXPECT_EQ(entity(t).geometry.as<TextGeom>()->content, "Walls\\P\\PDoors");

    const auto f = text("1/2 and 3#4");
    run("STACK " + ids({f}) + " ; ;");
    EXPECT_EQ(entity(f).geometry.as<TextGeom>()->content, "\\S1/2; and \\S3#4;");
    run("AUTOSTACK " + ids({f}) + " ; U");
    EXPECT_EQ(entity(f).geometry.as<TextGeom>()->content, "1/2 and 3#4");

    Lines out = run("MTEXTCOLUMNS " + ids({t, single}) + " ; S 3 5");
    EXPECT_EQ(entity(t).props.at("textColumns"), "3,5,0");
    EXPECT_TRUE(printed(out, "1 single-line text object(s) skipped (columns need a width)."));
    run("MTEXTCOLUMNS " + ids({t}) + " ; D 400.5 ; 2.25");
    EXPECT_EQ(entity(t).props.at("textColumns"), "2,2.25,400.5");
    run("MTEXTCOLUMNS " + ids({t}) + " ; D ; -4 ;");
    EXPECT_EQ(entity(t).props.at("textColumns"), "1,250,1000");
    EXPECT_TRUE(printed(run("MTEXTCOLUMNS " + ids({t}) + " ; S 101"), "Enter 1 to 100 columns."));
    run("MTEXTCOLUMNS " + ids({t}) + " ; N");
    EXPECT_FALSE(entity(t).props.contains("textColumns"));
    const auto l = line({0, 0}, {1, 1});
    EXPECT_TRUE(printed(run("TEXTLIST " + ids({l}) + " ;"), "No text selected."));
}

TEST_F(DraftFeatureTest, MonitorRelativeZeroColoursAndLayers) {
    Lines out = run("SYSVARMONITOR A \"osmode , ltscale,,osmode\" A myvar R myvar N N ;");
    EXPECT_TRUE(promptedWith(out, "Monitored: none [Add/Remove/Clear/Notify/eXit] <eXit>:"));
    EXPECT_TRUE(promptedWith(out, "Monitored: OSMODE, LTSCALE [Add/"));
    EXPECT_TRUE(printed(out, "Note: MYVAR is not a known system variable."));
    EXPECT_EQ(var("SYSMONVARS"), "OSMODE;LTSCALE");
    EXPECT_EQ(var("SYSMONNOTIFY"), "0");
    run("SYSMON C");
    EXPECT_FALSE(ed->doc().variable("SYSMONVARS"));

    EXPECT_EQ(run("RELZERO L 100,100").back(), "Relative zero locked at 100,100.");
    EXPECT_TRUE(promptedWith(run("RELZERO ;"), "Specify relative zero or [Lock/Unlock] <locked>:"));
    EXPECT_EQ(run("RELZERO 5,5").back(), "Relative zero: 5,5");
    EXPECT_EQ(ed->lastPoint(), (Vec2{5, 5}));
    EXPECT_EQ(run("RELZERO U").back(), "Relative zero unlocked.");
    EXPECT_EQ(ed->storedLastPoint, (Vec2{5, 5}));
    EXPECT_FALSE(ed->relativeZeroLock);

    out = run("COLORBOOK ; ;");
    ASSERT_GE(out.size(), 3u);
    EXPECT_TRUE(printed(out, "  Greyscale (11 colours)"));
    EXPECT_LT(std::find(out.begin(), out.end(), "  Greyscale (11 colours)"),
              std::find(out.begin(), out.end(), "  Web Named (35 colours)"));
    EXPECT_TRUE(printed(run("COLORBOOK L greyscale"), "  Greyscale$Grey 50%  #7F7F7F"));
    EXPECT_EQ(run("COLORBOOK C \"Web Named$Red\"").back(), "Current colour: Web Named$Red");
    EXPECT_EQ(var("CECOLOR"), "#FF0000");
    EXPECT_EQ(var("CECOLORBOOK"), "Web Named$Red");
    EXPECT_TRUE(printed(run("COLORBOOK C Red"), "Unknown colour book entry."));
    const auto l = line({0, 0}, {1, 0});
    EXPECT_TRUE(printed(run("COLORBOOK A \" zorva materials $ brick \" " + ids({l}) + " ;"),
                        "1 object(s) set to Zorva Materials$Brick."));
    EXPECT_EQ(entity(l).color, ColorRef::rgb(160, 82, 45));
    EXPECT_EQ(entity(l).props.at("colorBook"), "Zorva Materials$Brick");

    ed->editDoc([](ZorvaDocument& d) { d.ensureLayer("Walls"); });
    run("LAYDESC walls \"External walls\"");
    out = run("LAYDESC ?");
    EXPECT_TRUE(printed(out, "  Walls \u2014 External walls"));
    EXPECT_TRUE(printed(out, "  0"));
    EXPECT_TRUE(printed(run("LAYDESC doors"), "Layer doors not found."));
}

TEST_F(DraftFeatureTest, MacroButtonsStoreListRunAndCheckAgain) {
    const auto folder = std::filesystem::temp_directory_path() / ("zorva-macro-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    auto& userFile = MacroButtons::userFile();
    const auto saved = userFile;
    userFile = folder / "macrobuttons.json";

    EXPECT_TRUE(printed(run("MACROBUTTON L"), "No macro buttons."));
    EXPECT_TRUE(printed(run("MACROBUTTON N \"Bad\" \"foo\""), "Unknown command \"FOO\" in macro."));
    Lines out = run("MACROBUTTON N \"Ln\" \"^C^C_LINE;0,0;10,0;;\" ; \"Draw a line\" ; L");
    EXPECT_TRUE(printed(out, "Button \"Ln\" saved."));
    EXPECT_TRUE(printed(out, "  [Custom] Ln: ^C^C_LINE;0,0;10,0;; \u2014 Draw a line"));
    EXPECT_TRUE(printed(run("MACROBUTTON S"), "1 button(s) saved to your profile."));

    // A drawing from elsewhere may hold any macro: Run checks it again.
    ed->editDoc([](ZorvaDocument& d) {
        d.setVariable("MACROBUTTONS", R"([{"name":"Evil","macro":"FOO;x"}])");
    });
    EXPECT_TRUE(printed(run("MACROBUTTON RUN \"evil\""), "Unknown command \"FOO\" in macro."));
    EXPECT_TRUE(printed(run("MACROBUTTON RUN \"nothing\""), "No such button."));
    EXPECT_TRUE(printed(run("MACROBUTTON LO"), "1 profile button(s) available in this drawing."));
    EXPECT_EQ(MacroButtons::document(ed->doc()).size(), 2u);
    const std::size_t lines = ed->doc().entities.size();
    run("MACROBUTTON RUN \"ln\"");
    Executor::main().blockOn(ed->waitBackground());
    Executor::main().blockOn(ed->waitIdle());
    EXPECT_EQ(ed->doc().entities.size(), lines + 1);
    EXPECT_TRUE(printed(run("MACROBUTTON D \"ln\" D \"ln\""), "No button named \"ln\"."));

    // A profile past the size limit reads as empty.
    {
        std::ofstream big(*userFile, std::ios::binary);
        big << "[";
        big << std::string(std::size_t(MacroButtons::kMostProfileBytes), ' ');
        big << "]";
    }
    EXPECT_TRUE(MacroButtons::user().empty());
    userFile = saved;
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace zorva::testing
