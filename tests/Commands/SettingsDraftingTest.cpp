// SETVAR, the drawing-aid commands and the current-property commands as a
// user meets them: lines typed, the log, the settings and the document
// checked.

#include "EditorTesting.h"

#include "engine/Commands/SettingsCommands.h"
#include "engine/Model/Document.h"

#include <algorithm>

namespace zorva::testing {
namespace {

class SettingsDraftingTest : public EditorFixture {
protected:
    bool printed(const Lines& lines, const std::string& text) {
        return std::find(lines.begin(), lines.end(), text) != lines.end();
    }
};

TEST_F(SettingsDraftingTest, DsettingsAndOsnapListing) {
    EXPECT_TRUE(printed(run("DSETTINGS"),
                        "Snap off / Grid on spacing 100; Ortho off; Polar on every 45°; OSNAP on (OSMODE 255)"));
    EXPECT_TRUE(printed(run("OSNAP ?"), "Running snaps (on): center,endpoint,insertion,intersection,midpoint,node,"
                                        "perpendicular,quadrant  OSMODE = 255"));
    EXPECT_EQ(ed->history.undoStack.size(), 0u);  // neither changed the drawing
}

TEST_F(SettingsDraftingTest, OsnapLists) {
    EXPECT_TRUE(printed(run("OSNAP end,mid,gcen"), "OSMODE = 3"));
    EXPECT_EQ(ed->settings.snapModes, (std::set<SnapKind>{SnapKind::endpoint, SnapKind::midpoint}));
    EXPECT_TRUE(ed->settings.geometricCenterSnap);

    run("OSNAP gcen");
    EXPECT_TRUE(ed->settings.snapModes.empty());
    EXPECT_TRUE(ed->settings.objectSnap);

    const DraftSettings before = ed->settings;
    EXPECT_TRUE(printed(run("OSNAP endpoint,foo"), "Unknown snap mode FOO."));
    EXPECT_EQ(ed->settings, before);

    run("OSNAP end");
    EXPECT_TRUE(printed(run("OSNAP NONE"), "OSMODE = 16385"));
    EXPECT_FALSE(ed->settings.objectSnap);
    run("OSNAP");  // Enter re-applies the list, switching snaps on again
    EXPECT_TRUE(ed->settings.objectSnap);
    EXPECT_EQ(ed->settings.snapModes, std::set<SnapKind>{SnapKind::endpoint});
}

TEST_F(SettingsDraftingTest, OrthoGridAndSnap) {
    EXPECT_TRUE(printed(run("ORTHO"), "<Ortho on>"));  // Enter toggles
    EXPECT_TRUE(ed->settings.ortho);
    EXPECT_TRUE(printed(run("ORTHO OFF"), "<Ortho off>"));

    EXPECT_TRUE(printed(run("SNAP 25"), "<Snap on>, spacing 25"));
    EXPECT_EQ(ed->settings.gridSpacing, 25);
    EXPECT_TRUE(ed->settings.gridSnap);
    run("GRIDDISPLAY OFF");
    EXPECT_FALSE(ed->settings.showGrid);
    run("GRIDDISPLAY");  // Enter keeps the spacing and shows the grid
    EXPECT_TRUE(ed->settings.showGrid);
    EXPECT_EQ(ed->settings.gridSpacing, 25);
    for (const char* bad : {"GRIDDISPLAY 0", "GRIDDISPLAY -5", "SNAP x"})
        EXPECT_TRUE(printed(run(bad), "Requires a positive spacing, ON or OFF.")) << bad;
    EXPECT_EQ(ed->settings.gridSpacing, 25);
}

TEST_F(SettingsDraftingTest, Limits) {
    run("LIMITS 100,200 0,0");
    EXPECT_EQ(ed->doc().variable("LIMMIN"), "0,0");
    EXPECT_EQ(ed->doc().variable("LIMMAX"), "100,200");
    run("LIMITS OFF");
    EXPECT_EQ(ed->doc().variable("LIMCHECK"), "0");
    const std::size_t steps = ed->history.undoStack.size();
    run("LIMITS");
    EXPECT_EQ(ed->history.undoStack.size(), steps);
}

TEST_F(SettingsDraftingTest, SetvarSetsListsAndUndoes) {
    EXPECT_TRUE(printed(run("SETVAR orthomode 1"), "ORTHOMODE = 1"));
    EXPECT_TRUE(ed->settings.ortho);
    EXPECT_TRUE(printed(run("SETVAR zzuser abc"), "ZZUSER = abc"));

    // A catalogued name typed as a command goes through SETVAR; U takes it back.
    run("LTSCALE 2.5");
    EXPECT_EQ(ed->doc().variable("LTSCALE"), "2.5");
    run("SETVAR PDMODE 3");
    EXPECT_EQ(ed->doc().variable("PDMODE"), "3");
    ed->undo();
    EXPECT_EQ(ed->doc().variable("PDMODE"), std::nullopt);

    EXPECT_TRUE(printed(run("SETVAR OSMODE 40000"), "Requires an integer between 0 and 32767."));
    EXPECT_TRUE(printed(run("ORTHOMODE 2"), "Requires 0 or 1."));

    ed->editDoc([](ZorvaDocument& d) {
        d.setVariable("GRIDZZ", "x");
        d.setVariable("LAYISOSTATE", "{}");
        d.setVariable("LONGVAR", std::string(61, 'v'));
    });
    const Lines listed = run("SETVAR ? GRID*");
    EXPECT_TRUE(printed(listed, "GRIDMODE = 1"));
    EXPECT_TRUE(printed(listed, "GRIDUNIT = 100"));
    EXPECT_TRUE(printed(listed, "GRIDZZ = x"));
    EXPECT_TRUE(std::none_of(listed.begin(), listed.end(), [](const std::string& l) { return l.starts_with("LAYISO"); }));
    EXPECT_TRUE(printed(run("SETVAR ? LONG*"), "LONGVAR = " + std::string(57, 'v') + "..."));
    EXPECT_TRUE(printed(run("SETVAR ? LAYISO*"), "Command: SETVAR") && !printed(run("SETVAR ? LAYISO*"), "LAYISOSTATE = {}"));
}

TEST_F(SettingsDraftingTest, VariableAccessRows) {
    using SystemVariables::get;
    using SystemVariables::set;
    ed->editDoc([](ZorvaDocument& d) {
        Level upper;
        upper.id = 2;
        upper.name = "Ground Floor X";
        d.levels.mut().push_back(upper);
    });
    EXPECT_EQ(set("CLEVEL", "ground floor x", *ed), std::nullopt);
    EXPECT_EQ(ed->doc().currentLevel, 2);
    EXPECT_EQ(set("CLEVEL", "0", *ed), std::nullopt);
    EXPECT_EQ(ed->doc().currentLevel, 0);
    EXPECT_EQ(set("CLEVEL", "9", *ed), "Level 9 not found.");
    EXPECT_EQ(set("CLAYER", "nothere", *ed), "Layer nothere not found.");

    EXPECT_EQ(set("CELWEIGHT", "0.35", *ed), std::nullopt);
    EXPECT_EQ(get("CELWEIGHT", *ed), "0.35");
    EXPECT_EQ(set("CELWEIGHT", "ByLayer", *ed), std::nullopt);
    EXPECT_EQ(ed->doc().variable("CELWEIGHT"), std::nullopt);
    EXPECT_EQ(get("CELWEIGHT", *ed), "ByLayer");
    EXPECT_EQ(set("CELWEIGHT", "-1", *ed), "Requires a non-negative number.");

    EXPECT_EQ(set("CANNOSCALE", "1 : 50", *ed), std::nullopt);
    EXPECT_EQ(ed->doc().variable("CANNOSCALE"), "1:50");
    EXPECT_EQ(set("CANNOSCALE", "big", *ed), "Requires a scale such as 1:100.");

    EXPECT_EQ(set("INSUNITS", "m", *ed), std::nullopt);
    EXPECT_EQ(ed->doc().units, Units::meters);
    EXPECT_EQ(set("INSUNITS", "MM", *ed), std::nullopt);
    EXPECT_EQ(ed->doc().units, Units::millimeters);
    EXPECT_EQ(set("INSUNITS", "inch", *ed), std::nullopt);
    EXPECT_EQ(ed->doc().units, Units::inches);
    for (const char* bad : {"4", "parsec", ""}) EXPECT_EQ(set("INSUNITS", bad, *ed), "Unknown units.") << bad;

    EXPECT_EQ(set("CECOLOR", "red", *ed), std::nullopt);
    EXPECT_EQ(ed->doc().variable("CECOLOR"), "1");
    EXPECT_EQ(set("CECOLOR", "nocolor", *ed), "Invalid color.");
    EXPECT_EQ(set("CELTYPE", "dashed", *ed), std::nullopt);
    EXPECT_EQ(ed->doc().variable("CELTYPE"), "Dashed");
    EXPECT_EQ(set("CELTYPE", "byblock", *ed), std::nullopt);
    EXPECT_EQ(ed->doc().variable("CELTYPE"), "ByLayer");
    EXPECT_EQ(set("CELTYPE", "wavy", *ed), "Linetype wavy not loaded.");
    EXPECT_EQ(set("UCSORG", "0,0", *ed), "UCSORG is read-only; use the UCS command.");
    EXPECT_EQ(set("AUTOSNAP", "63", *ed), "Requires 0 or 1.");
    EXPECT_EQ(set("PICKSTYLE", "2.7", *ed), std::nullopt);
    EXPECT_EQ(ed->doc().variable("PICKSTYLE"), "2");
    EXPECT_EQ(set("INSBASE", "10,20", *ed), std::nullopt);
    EXPECT_EQ(ed->doc().variable("INSBASE"), "10,20");
    for (const char* huge : {"1e300", "nan", "inf", "-1e300"})
        EXPECT_TRUE(set("LUPREC", huge, *ed).has_value()) << huge;  // refused, never converted
    EXPECT_EQ(set("UNCATALOGUED", "  kept  ", *ed), std::nullopt);
    EXPECT_EQ(get("UNCATALOGUED", *ed), "  kept  ");
}

TEST_F(SettingsDraftingTest, CurrentProperties) {
    run("COLOR red");
    EXPECT_EQ(ed->doc().variable("CECOLOR"), "1");
    EXPECT_TRUE(printed(run("COLOR nocolor"), "Invalid color."));

    run("LWEIGHT 0.35");
    EXPECT_EQ(ed->doc().variable("CELWEIGHT"), "0.35");
    run("LWEIGHT ByLayer");
    ed->settings.lineweightDisplay = false;
    EXPECT_EQ(run("LWEIGHT D"), (Lines{"Command: LWEIGHT", "Current lineweight: ByLayer, display off",
                                      "Enter default lineweight in mm [ByLayer/Display] [ByLayer/Display] <ByLayer>: D",
                                      "Lineweight display on."}));
    EXPECT_TRUE(ed->settings.lineweightDisplay);
    EXPECT_TRUE(printed(run("LWEIGHT -1"), "Requires a non-negative number."));

    EXPECT_TRUE(printed(run("LTSCALE 2.5"), "Regenerating model."));
    EXPECT_EQ(ed->doc().variable("LTSCALE"), "2.5");
    EXPECT_TRUE(printed(run("LTSCALE 0"), "Requires a positive number."));
    EXPECT_EQ(ed->doc().variable("LTSCALE"), "2.5");
    ed->editDoc([](ZorvaDocument& d) { d.setVariable("LTSCALE", "junk"); });
    EXPECT_TRUE(printed(run("LTSCALE"), "Regenerating model."));
    EXPECT_EQ(ed->doc().variable("LTSCALE"), "1");
}

TEST_F(SettingsDraftingTest, DynamicUcsAndThreeDimensionalSnaps) {
    EXPECT_EQ(run("DUCS"), (Lines{"Command: DUCS", "Dynamic UCS is off [ON/OFF] <ON>:", "Dynamic UCS on."}));
    EXPECT_EQ(ed->doc().variable("UCSDETECT"), "1");
    ed->editDoc([](ZorvaDocument& d) { d.setVariable("UCSDETECT", "true"); });
    EXPECT_TRUE(printed(run("DUCS"), "Dynamic UCS on."));  // "true" counts as off

    EXPECT_TRUE(printed(run("3DOSNAP ?"), "3D object snaps: off  3DOSMODE = 1"));
    EXPECT_TRUE(printed(run("3DOSNAP zvertex,znear"), "3DOSMODE = 66"));
    EXPECT_TRUE(printed(run("3DOSNAP all"), "3DOSMODE = 126"));
    EXPECT_TRUE(printed(run("3DOSNAP ZV"), "Unknown 3D snap mode ZV."));
    EXPECT_EQ(ed->doc().variable("3DOSMODE"), "126");
    EXPECT_TRUE(printed(run("3DOSNAP off"), "3DOSMODE = 1"));
    ed->editDoc([](ZorvaDocument& d) { d.setVariable("3DOSMODE", "3"); });
    EXPECT_TRUE(printed(run("3DOSNAP ?"), "3D object snaps: off  3DOSMODE = 3"));
}

}  // namespace
}  // namespace zorva::testing
