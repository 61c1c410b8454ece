// The settings tables: name wildcards, OSMODE, layer lists, the value setters
// and the command groups.

#include "EditorTesting.h"

#include "engine/Commands/SettingsCommands.h"
#include "engine/Math/TextCase.h"
#include "engine/Model/Layouts.h"

namespace zorva::testing {
namespace {

TEST(SettingsGlob, Cases) {
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    };
    const Case cases[] = {
        {"*", "", true},          {"", "", true},           {"", "a", false},        {"?", "", false},
        {"a*", "ABC", true},      {"a?c", "abc", true},     {"a?c", "ac", false},    {"**", "anything", true},
        {"**", "", true},         {"*b", "ab", true},       {"*b", "ba", false},     {"A-*", "a-wall", true},
        {"[ab]", "[AB]", true},   {"[ab]", "a", false},     {"a\\*", "a\\xyz", true}, {"*wall*", "A-WALL-EXT", true},
        {"ÄB", "äb", true},       {"?", "é", true},         {"?", "e\u0301", true},   {"??", "e\u0301", false},
        {"?x", "\u00dfx", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SettingsCommands::glob(c.pattern, c.name), c.matches) << c.pattern << " / " << c.name;

    // Many stars against a long name that fails at its end: one table cell per
    // pair of positions, no backtracking blow-up and no deep recursion.
    const std::string name(5000, 'a');
    std::string stars;
    for (int i = 0; i < 40; ++i) stars += "*a";
    EXPECT_FALSE(SettingsCommands::glob(stars + "b", name));
    EXPECT_TRUE(SettingsCommands::glob(stars, name));
}

TEST(SettingsOsmode, FromSettings) {
    DraftSettings s;
    s.snapModes = {SnapKind::endpoint, SnapKind::midpoint};
    s.objectSnap = true;
    s.apparentIntersectionSnap = false;
    EXPECT_EQ(SystemVariables::osmode(s), 3);
    s.objectSnap = false;
    EXPECT_EQ(SystemVariables::osmode(s), 16387);
    s.apparentIntersectionSnap = true;
    s.snapModes = {SnapKind::grid, SnapKind::extension, SnapKind::parallel};
    EXPECT_EQ(SystemVariables::osmode(s), 4096 + 8192 + 2048 + 16384);
}

TEST(SettingsOsmode, ApplyAndRoundTrip) {
    DraftSettings s;
    s.snapModes = {SnapKind::endpoint, SnapKind::grid};
    s.geometricCenterSnap = true;
    SystemVariables::applyOsmode(0, s);
    EXPECT_EQ(s.snapModes, std::set<SnapKind>{SnapKind::grid});
    EXPECT_FALSE(s.objectSnap);
    EXPECT_TRUE(s.geometricCenterSnap);

    SystemVariables::applyOsmode(2048, s);
    EXPECT_EQ(s.snapModes, std::set<SnapKind>{SnapKind::grid});
    EXPECT_TRUE(s.apparentIntersectionSnap);
    EXPECT_TRUE(s.objectSnap);

    SystemVariables::applyOsmode(16384 + 1, s);
    EXPECT_FALSE(s.objectSnap);

    // Every value without the off bit reads back as itself; the table holds
    // each bit once.
    std::int64_t all = 0;
    for (const auto& b : SystemVariables::osmodeBits()) {
        EXPECT_EQ(all & b.bit, 0) << b.bit;
        all |= b.bit;
    }
    EXPECT_EQ(SystemVariables::osmodeBits().size(), 12u);
    for (std::int64_t v : {std::int64_t(1), std::int64_t(37), all, all | 2048, all | 2048 | 16384}) {
        DraftSettings t;
        SystemVariables::applyOsmode(v, t);
        EXPECT_EQ(SystemVariables::osmode(t), v) << v;
    }
}

TEST(SettingsOsmode, Listing) {
    DraftSettings s;
    s.snapModes = {SnapKind::tangent, SnapKind::endpoint, SnapKind::grid};
    s.geometricCenterSnap = true;
    s.apparentIntersectionSnap = true;
    EXPECT_EQ(SystemVariables::osnapListing(s),
              (std::vector<std::string>{"appint", "endpoint", "gcen", "grid", "tangent"}));
}

TEST(SettingsTables, NameLists) {
    const auto& known = SystemVariables::known();
    const auto& stored = SystemVariables::stored();
    ASSERT_EQ(known.size(), 27u);
    ASSERT_EQ(stored.size(), 26u);
    EXPECT_EQ(known.front(), "ORTHOMODE");
    EXPECT_EQ(known[15], "CLAYER");
    EXPECT_EQ(known.back(), "OTRACK");
    EXPECT_EQ(stored.front(), "CANNOSCALE");
    EXPECT_EQ(stored.back(), "PLOTTRANSPARENCY");

    const auto vars = SettingsCommands::variableCommands();
    EXPECT_EQ(vars.size(), 27u + 26u - 3u);
    for (const auto& d : vars) EXPECT_TRUE(d.name != "LTSCALE" && d.name != "DIMSTYLE" && d.name != "TEXTSTYLE");
}

TEST(SettingsTables, FlagWords) {
    for (const char* yes : {"1", "on", "YES", "True"}) EXPECT_EQ(SystemVariables::parseFlag(yes), true) << yes;
    for (const char* no : {"0", "OFF", "no", "false"}) EXPECT_EQ(SystemVariables::parseFlag(no), false) << no;
    for (const char* neither : {"", "y", "2", " on"}) EXPECT_EQ(SystemVariables::parseFlag(neither), std::nullopt);
}

TEST(SettingsTables, GroupsAreRegisteredWholeAndInOrder) {
    auto namesOf = [](const std::vector<CommandDef>& defs) {
        std::vector<std::string> out;
        for (const auto& d : defs) {
            EXPECT_EQ(d.category, "Settings") << d.name;
            EXPECT_EQ(d.modifies, d.name != "DSETTINGS") << d.name;
            EXPECT_TRUE(d.run) << d.name;
            out.push_back(d.name);
        }
        return out;
    };
    const auto layers = SettingsCommands::layers();
    EXPECT_EQ(namesOf(layers),
              (std::vector<std::string>{"LAYER", "LAYISO", "LAYUNISO", "LAYOFF", "LAYFRZ", "LAYLCK", "LAYULK", "LAYON",
                                        "LAYTHW", "LAYMCUR", "LAYDEL", "COLOR", "LINETYPE", "LWEIGHT", "LTSCALE",
                                        "UNITS"}));
    EXPECT_EQ(layers[0].aliases, (std::vector<std::string>{"LA", "-LAYER", "-LA"}));
    EXPECT_EQ(layers[12].aliases, (std::vector<std::string>{"LT", "-LINETYPE", "LTYPE"}));
    EXPECT_EQ(layers[0].summary,
              "Manages layers: make, set, new, rename, on/off, freeze/thaw, lock/unlock, color, linetype, lineweight, "
              "delete.");
    EXPECT_EQ(namesOf(SettingsCommands::housekeeping()), (std::vector<std::string>{"PURGE", "RENAME", "AUDIT"}));
    EXPECT_EQ(namesOf(SettingsCommands::drafting()),
              (std::vector<std::string>{"SETVAR", "ORTHO", "OSNAP", "GRIDDISPLAY", "SNAP", "DSETTINGS", "LIMITS"}));

    CommandRegistry registry;
    registry.ensureBuiltins();
    for (const char* typed : {"LA", "-LA", "LAYLOCK", "COLOUR", "PU", "-RENAME", "AUDIT", "LIMITS"})
        EXPECT_NE(registry.lookup(typed), nullptr) << typed;
    EXPECT_EQ(registry.lookup("-LAYER")->name, "LAYER");
}

class SettingsEditorTest : public EditorFixture {};

TEST_F(SettingsEditorTest, ValueSettersWriteTheSettingAndTheVariable) {
    const std::int64_t changes = ed->changeCount;
    SystemVariables::setTextSize(*ed, 2.50);
    EXPECT_EQ(ed->settings.textHeight, 2.5);
    EXPECT_EQ(ed->doc().variable("TEXTSIZE"), "2.5");
    SystemVariables::setFilletRadius(*ed, 0);
    EXPECT_EQ(ed->doc().variable("FILLETRAD"), "0");
    SystemVariables::setChamferDistance(*ed, 12.34567);
    EXPECT_EQ(ed->settings.chamferDistance, 12.34567);
    EXPECT_EQ(ed->doc().variable("CHAMFERA"), "12.3457");
    EXPECT_EQ(ed->changeCount, changes + 3);  // one assignment each
}

TEST_F(SettingsEditorTest, SetChecksBeforeStoring) {
    using SystemVariables::set;
    const ZorvaDocument before = ed->doc();
    const DraftSettings settingsBefore = ed->settings;
    struct Refusal {
        const char* name;
        const char* value;
        const char* message;
    };
    const Refusal refusals[] = {
        {"TEXTSIZE", "0", "Requires a positive number."},      {"textsize", "abc", "Requires a positive number."},
        {"TEXTSIZE", "nan", "Requires a positive number."},    {"FILLETRAD", "-1", "Requires a non-negative number."},
        {"CHAMFERA", "", "Requires a non-negative number."},   {"OSMODE", "32768", "Requires an integer between 0 and 32767."},
        {"OSMODE", "1e300", "Requires an integer between 0 and 32767."}, {"OSMODE", "-1", "Requires an integer between 0 and 32767."},
        {"OSMODE", "nan", "Requires an integer between 0 and 32767."},  {"OSMODE", "1/0", "Requires an integer between 0 and 32767."},
        {"PICKSTYLE", "1e30", "Requires 0-3."},  {"SELECTSIMILARMODE", "inf", "Requires an integer between 0 and 255."},
        {"SNAPISOPAIR", "1e300", "Requires 0 (left), 1 (top) or 2 (right)."}, {"SNAPISOPAIR", "1.5", "Requires 0 (left), 1 (top) or 2 (right)."},
        {"OTRACK", "maybe", "Requires 0 or 1."},
    };
    for (const Refusal& r : refusals) EXPECT_EQ(set(r.name, r.value, *ed), r.message) << r.name << " " << r.value;
    EXPECT_TRUE(ed->doc().sameContent(before));
    EXPECT_EQ(ed->settings, settingsBefore);

    EXPECT_EQ(set("TEXTSIZE", "2.50", *ed), std::nullopt);
    EXPECT_EQ(ed->doc().variable("TEXTSIZE"), "2.5");
    EXPECT_EQ(set("FILLETRAD", "0", *ed), std::nullopt);
    EXPECT_EQ(ed->doc().variable("FILLETRAD"), "0");
    EXPECT_EQ(set("OSMODE", "2.5", *ed), std::nullopt);  // the fraction is dropped
    EXPECT_EQ(SystemVariables::get("OSMODE", *ed), "2");
    EXPECT_EQ(set("osmode", "3", *ed), std::nullopt);
    EXPECT_EQ(SystemVariables::get("OSMODE", *ed), "3");
    EXPECT_EQ(set("OTRACK", "off", *ed), std::nullopt);
    EXPECT_EQ(SystemVariables::get("otrack", *ed), "0");
    EXPECT_EQ(set("ORTHOMODE", "on", *ed), std::nullopt);
    EXPECT_EQ(SystemVariables::get("ORTHOMODE", *ed), "1");
    EXPECT_EQ(set("SNAPUNIT", "0", *ed), "Requires a positive number.");
    EXPECT_EQ(set("SNAPUNIT", "25", *ed), std::nullopt);
    EXPECT_EQ(SystemVariables::get("GRIDUNIT", *ed), "25");

    ed->editDoc([](ZorvaDocument& d) {
        d.ensureLayer("Ice");
        d.layers.mut()[*d.layerIndex("Ice")].frozen = true;
        d.ensureLayer("Walls");
    });
    EXPECT_EQ(set("CLAYER", "ice", *ed), "Cannot make a frozen layer current.");
    EXPECT_EQ(set("CLAYER", "walls", *ed), std::nullopt);
    EXPECT_EQ(SystemVariables::get("CLAYER", *ed), "Walls");
}

TEST_F(SettingsEditorTest, GetReadsSettingsAndDocumentFields) {
    using SystemVariables::get;
    ed->settings.gridSpacing = 12.5;
    ed->settings.ortho = true;
    EXPECT_EQ(get("SNAPUNIT", *ed), "12.5");
    EXPECT_EQ(get("GRIDUNIT", *ed), "12.5");
    EXPECT_EQ(get("orthomode", *ed), "1");
    EXPECT_EQ(get("TEXTSTYLE", *ed), "Standard");
    EXPECT_EQ(get("CECOLOR", *ed), "ByLayer");
    EXPECT_EQ(get("LTSCALE", *ed), "1");
    EXPECT_EQ(get("INSUNITS", *ed), "millimeters");
    EXPECT_EQ(get("NOSUCHVARIABLE", *ed), std::nullopt);
}

TEST_F(SettingsEditorTest, VariableCommands) {
    for (auto& def : SettingsCommands::variableCommands()) registry.registerCommand(def);
    EXPECT_EQ(run("TEXTSIZE 0"),
              (Lines{"Command: TEXTSIZE", "Enter new value for TEXTSIZE <250>: 0", "Requires a positive number."}));
    run("FILLETRAD 5");
    EXPECT_EQ(ed->settings.filletRadius, 5);
    EXPECT_EQ(ed->history.undoStack.size(), 1u);
    run("FILLETRAD");  // Enter keeps the value and changes nothing
    EXPECT_EQ(ed->history.undoStack.size(), 1u);
}

TEST_F(SettingsEditorTest, TypedVariableNameGoesToSetvar) {
    // A typed variable name goes to SETVAR, which stores it and ends the line.
    editorServices().isSystemVariable = [](const std::string& n) { return TextCase::upper(n) == "USERVARX"; };
    EXPECT_EQ(run("uservarx 1"), (Lines{"Command: SETVAR", "Enter variable name or [?]: uservarx",
                                        "Enter new value for USERVARX: 1", "USERVARX = 1"}));
    EXPECT_TRUE(ed->isIdle());
    EXPECT_EQ(ed->doc().variable("USERVARX"), "1");
}

// ---- layer lists ----

ZorvaDocument layersNamed(std::initializer_list<const char*> names) {
    ZorvaDocument doc;
    std::erase_if(doc.layers.mut(), [](const Layer& l) { return l.name != "0"; });
    for (const char* n : names) doc.ensureLayer(n);
    return doc;
}

TEST(SettingsLayerLists, MatchLayers) {
    const ZorvaDocument doc = layersNamed({"A-WALL", "A-DOOR", "S-BEAM"});
    auto names = [&](std::string_view patterns) {
        std::vector<std::string> out;
        for (std::size_t i : SettingsCommands::matchLayers(doc, patterns)) out.push_back((*doc.layers)[i].name);
        return out;
    };
    EXPECT_EQ(names(" s-* , ,a-w*"), (std::vector<std::string>{"A-WALL", "S-BEAM"}));  // table order
    EXPECT_EQ(names("*"), names("*,*"));
    EXPECT_TRUE(names(" , ").empty());
    EXPECT_TRUE(names("").empty());
}

TEST(SettingsLayerLists, UsedLayers) {
    ZorvaDocument doc = layersNamed({"Walls"});
    doc.add(Geometry(LineGeom{{0, 0}, {1, 0}}), std::string("WALLS"), ColorRef::byLayer());
    Entity e;
    e.layer = "InBlock";
    Block block;
    block.entities.push_back(e);
    doc.blocks.mut()["B"] = block;
    Layout sheet;
    e.layer = "OnSheet";
    sheet.entities.push_back(e);
    doc.layouts.mut().push_back(sheet);
    EXPECT_EQ(SettingsCommands::usedLayers(doc), (std::set<std::string>{"inblock", "onsheet", "walls"}));
}

TEST(SettingsLayerLists, RenameMovesObjectsOnTheExactName) {
    ZorvaDocument doc = layersNamed({"Walls"});
    const std::int64_t exact = doc.add(Geometry(LineGeom{{0, 0}, {1, 0}}), std::string("Walls"), ColorRef::byLayer());
    const std::int64_t otherCase =
        doc.add(Geometry(LineGeom{{0, 0}, {1, 0}}), std::string("WALLS"), ColorRef::byLayer());
    Entity e;
    e.layer = "Walls";
    Block block;
    block.entities.push_back(e);
    doc.blocks.mut()["B"] = block;
    Layout sheet;
    sheet.entities.push_back(e);
    doc.layouts.mut().push_back(sheet);
    doc.currentLayer = "Walls";

    SettingsCommands::renameLayer(doc, "walls", "A-WALL");
    EXPECT_TRUE(doc.layer("A-WALL"));
    EXPECT_EQ(doc.entity(exact)->layer, "A-WALL");
    EXPECT_EQ(doc.entity(otherCase)->layer, "WALLS");
    EXPECT_EQ(doc.blocks->at("B").entities[0].layer, "A-WALL");
    EXPECT_EQ(doc.layouts->back().entities[0].layer, "Walls");  // layouts are left alone
    EXPECT_EQ(doc.currentLayer, "A-WALL");

    const ZorvaDocument before = doc;
    SettingsCommands::renameLayer(doc, "nosuch", "X");
    EXPECT_TRUE(doc.sameContent(before));
}

}  // namespace
}  // namespace zorva::testing
