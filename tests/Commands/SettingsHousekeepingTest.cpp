// PURGE, RENAME, AUDIT, UNITS and LINETYPE: the operations on small
// documents and the commands as typed.

#include "EditorTesting.h"

#include "engine/Commands/SettingsCommands.h"
#include "engine/Drafting/LineTypeFiles.h"
#include "engine/Model/Blocks.h"
#include "engine/Model/Document.h"
#include "engine/Model/Layouts.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace zorva::testing {
namespace {

Entity insertOf(const std::string& block, const std::string& layer = "0") {
    Entity e;
    e.layer = layer;
    e.geometry = Geometry(InsertGeom{block, Vec2{0, 0}});
    return e;
}

Entity lineOn(const std::string& layer) {
    Entity e;
    e.layer = layer;
    e.geometry = Geometry(LineGeom{Vec2{0, 0}, Vec2{10, 0}});
    return e;
}

void addBlock(ZorvaDocument& doc, const std::string& name, std::vector<Entity> entities) {
    Block b;
    b.name = name;
    b.entities = std::move(entities);
    doc.blocks.mut()[name] = b;
}

OpeningGeom windowIn(std::int64_t host, double offset, double width, double sill) {
    OpeningGeom g;
    g.kind = OpeningKind::window;
    g.hostWall = host;
    g.offset = offset;
    g.width = width;
    g.height = 1200;
    g.sill = sill;
    return g;
}

bool printed(const Lines& lines, const std::string& text) {
    return std::find(lines.begin(), lines.end(), text) != lines.end();
}

TEST(SettingsPurge, BlocksPassByPassAndReferenceRules) {
    ZorvaDocument doc;
    std::erase_if(doc.layers.mut(), [](const Layer& l) { return l.name != "0"; });
    addBlock(doc, "A", {insertOf("B")});
    addBlock(doc, "B", {lineOn("OnlyInB")});
    addBlock(doc, "SELF", {insertOf("SELF")});
    addBlock(doc, "P", {insertOf("Q")});
    addBlock(doc, "Q", {insertOf("P")});
    addBlock(doc, "DOOR", {});
    addBlock(doc, "door", {});
    addBlock(doc, "VIS", {});
    doc.ensureLayer("OnlyInB");
    Entity door = insertOf("DOOR");
    door.props["visBase"] = "VIS";
    doc.add(door);
    const std::vector<std::string> removed = SettingsCommands::purge(doc, {"Blocks", "Layers"});
    EXPECT_EQ(removed, (std::vector<std::string>{"Block \"A\"", "Block \"door\"", "Block \"B\"", "Layer \"OnlyInB\""}));
    for (const char* kept : {"SELF", "P", "Q", "DOOR", "VIS"}) EXPECT_TRUE(doc.blocks->contains(kept)) << kept;
}

TEST(SettingsPurge, LayersLinetypesAndStyles) {
    ZorvaDocument doc;
    std::erase_if(doc.layers.mut(), [](const Layer& l) { return l.name != "0"; });
    for (const char* name : {"Defpoints", "Current", "Used", "Empty"}) doc.ensureLayer(name);
    doc.currentLayer = "Current";
    doc.add(lineOn("used"));
    Layout sheet;
    sheet.name = "S";
    Entity onSheet = lineOn("Used");
    onSheet.linetype = "Hidden";
    sheet.entities.push_back(onSheet);
    doc.layouts.mut().push_back(sheet);
    doc.setVariable("CELTYPE", "Dashed");
    EXPECT_EQ(SettingsCommands::purge(doc, {"Layers"}), (std::vector<std::string>{"Layer \"Empty\""}));
    const auto lt = SettingsCommands::purge(doc, {"LTypes"});
    EXPECT_TRUE(std::find(lt.begin(), lt.end(), "Linetype \"Hidden\"") != lt.end());  // layouts do not count
    EXPECT_TRUE(doc.linetype("Dashed") && doc.linetype("Continuous"));
    EXPECT_TRUE(SettingsCommands::purge(doc, {"All", "Bogus"}).empty());  // only kind words act
}

class SettingsHousekeepingTest : public EditorFixture {};

TEST_F(SettingsHousekeepingTest, PurgeCommand) {
    run("PURGE");
    EXPECT_EQ(run("PURGE"), (Lines{"Command: PURGE", "Enter type of unused objects to purge "
                                   "[Blocks/Layers/LTypes/Styles/Dimstyles/All] <All>:",
                                   "No unreferenced objects found."}));
    ed->editDoc([](ZorvaDocument& d) {
        d.ensureLayer("X1");
        d.ensureLayer("X2");
    });
    const Lines out = run("PURGE la");
    EXPECT_TRUE(printed(out, "Deleting Layer \"X1\"."));
    EXPECT_TRUE(printed(out, "2 item(s) purged."));
}

TEST_F(SettingsHousekeepingTest, RenameKindsAndRefusals) {
    ed->editDoc([](ZorvaDocument& d) {
        d.ensureLayer("walls");
        d.ensureLayer("Other");
        addBlock(d, "door", {});
        d.add(insertOf("door"));
        d.add(lineOn("walls"));
        d.setVariable("TEXTSTYLE", "Standard");
    });
    EXPECT_TRUE(printed(run("RENAME Layer walls Walls"), "Layer Walls already exists."));
    EXPECT_TRUE(printed(run("RENAME Layer 0 Other"), "Layer Other already exists."));
    EXPECT_TRUE(printed(run("RENAME Layer 0 Zero"), "Layer 0 cannot be renamed."));
    EXPECT_TRUE(printed(run("RENAME Layer nothere X"), "Layer nothere not found."));
    EXPECT_TRUE(printed(run("RENAME Layer walls X-WALL"), "Layer \"walls\" renamed to \"X-WALL\"."));
    EXPECT_EQ(ed->doc().entities[1].layer, "X-WALL");
    EXPECT_TRUE(printed(run("RENAME Block door door"), "Block door already exists."));
    run("RENAME Block door DOOR");
    EXPECT_TRUE(ed->doc().blocks->contains("DOOR"));
    EXPECT_EQ(ed->doc().entities[0].geometry.as<InsertGeom>()->block, "DOOR");
    EXPECT_TRUE(printed(run("RENAME LType dashed Dashed"), "LType \"dashed\" renamed to \"Dashed\"."));
    run("RENAME Style standard Notes");
    EXPECT_EQ(ed->doc().variable("TEXTSTYLE"), "Notes");
    EXPECT_TRUE(printed(run("RENAME LEV nowhere X"), "Level nowhere not found."));
}

TEST(SettingsAudit, ChecksInOrderAndRepairs) {
    ZorvaDocument doc;
    doc.add(lineOn("0"));
    Entity twin = lineOn("Ghost");
    twin.id = 1;
    doc.entities.push_back(twin);
    doc.add(insertOf("Missing"));
    Entity bad = lineOn("0");
    bad.geometry = Geometry(LineGeom{Vec2{0, 0}, Vec2{std::numeric_limits<double>::infinity(), 1}});
    doc.add(bad);
    const std::int64_t wall = doc.addElement(BIMGeometry(WallGeom{Vec2{0, 0}, Vec2{600, 0}, 200, 3000}));
    const std::int64_t window =
        doc.addElement(BIMGeometry(windowIn(wall, 100, 1000, 900)));
    doc.addElement(BIMGeometry(windowIn(9999, 100, 1000, 900)));
    doc.currentDimStyle = "Nope";

    ZorvaDocument unchanged = doc;
    const std::vector<std::string> found = SettingsCommands::audit(unchanged, false);
    EXPECT_TRUE(unchanged.sameContent(doc));
    EXPECT_EQ(found.front(), "Duplicate ID #1 (entity)");
    EXPECT_TRUE(std::find(found.begin(), found.end(), "Missing layer \"Ghost\"") != found.end());
    EXPECT_TRUE(std::find(found.begin(), found.end(), "Opening #" + std::to_string(window) + " lies outside its wall") !=
                found.end());
    EXPECT_TRUE(std::find(found.begin(), found.end(), "Insert #2 references missing block \"Missing\"") != found.end());
    EXPECT_TRUE(std::find(found.begin(), found.end(), "Entity #3 has invalid coordinates") != found.end());
    EXPECT_EQ(found.back(), "Current dimension style missing");

    const std::vector<std::string> fixed = SettingsCommands::audit(doc, true);
    EXPECT_EQ(fixed, found);
    EXPECT_TRUE(SettingsCommands::audit(doc, false).empty());
    const auto opening = doc.element(window);
    ASSERT_TRUE(opening);
    EXPECT_EQ(std::get<OpeningGeom>(opening->geometry.value).offset, 300);
    EXPECT_EQ(doc.elements.size(), 2u);  // the opening without a host is gone
}

TEST_F(SettingsHousekeepingTest, AuditCommand) {
    EXPECT_EQ(run("AUDIT"), (Lines{"Command: AUDIT", "Fix any errors detected? [Yes/No] <Yes>:", "Total errors found 0, fixed 0"}));
    ed->editDoc([](ZorvaDocument& d) {
        Entity e = lineOn("0");
        e.id = 5;
        d.entities.push_back(e);
        d.nextID = 5;
    });
    EXPECT_EQ(run("AUDIT No"), (Lines{"Command: AUDIT", "Fix any errors detected? [Yes/No] <Yes>: No",
                                      "  Next ID counter too low (5 \u2264 5)", "Total errors found 1, fixed 0"}));
    EXPECT_EQ(ed->doc().nextID, 5);
    EXPECT_TRUE(printed(run("AUDIT"), "Total errors found 1, fixed 1"));
    EXPECT_EQ(ed->doc().nextID, 6);
}

TEST_F(SettingsHousekeepingTest, UnitsRescale) {
    std::int64_t wall = 0, window = 0;
    ed->editDoc([&](ZorvaDocument& d) {
        WallGeom w{Vec2{0, 0}, Vec2{5000, 0}, 200, 3000};
        w.baseOffset = 100;
        wall = d.addElement(BIMGeometry(w));
        window = d.addElement(BIMGeometry(windowIn(wall, 900, 1000, 850)));
        d.levels.mut()[0].elevation = 3000;
    });
    ed->settings.wallThickness = 200;
    EXPECT_TRUE(printed(run("UNITS me 3 Yes"), "Units: meters"));
    const ZorvaDocument& doc = ed->doc();
    const WallGeom w = std::get<WallGeom>(doc.element(wall)->geometry.value);
    EXPECT_NEAR(w.end.x, 5, 1e-12);
    EXPECT_NEAR(w.thickness, 0.2, 1e-12);
    EXPECT_NEAR(w.height, 3, 1e-12);
    EXPECT_NEAR(w.baseOffset, 0.1, 1e-12);
    const OpeningGeom o = std::get<OpeningGeom>(doc.element(window)->geometry.value);
    EXPECT_NEAR(o.offset, 0.9, 1e-12);
    EXPECT_NEAR(o.sill, 0.85, 1e-12);
    EXPECT_NEAR(doc.levels->front().elevation, 3, 1e-12);
    EXPECT_NEAR(ed->settings.wallThickness, 0.2, 1e-12);
    EXPECT_EQ(doc.variable("LUPREC"), "3");
    EXPECT_EQ(ed->history.undoStack.size(), 1u);

    EXPECT_TRUE(printed(run("UNITS me 9"), "Units: meters"));  // same unit: no question; 9 ignored
    EXPECT_EQ(ed->doc().variable("LUPREC"), "3");
    run("UNITS f 2 No");
    EXPECT_EQ(ed->doc().units, Units::feet);
    EXPECT_NEAR(std::get<WallGeom>(ed->doc().element(wall)->geometry.value).end.x, 5, 1e-12);
}

TEST_F(SettingsHousekeepingTest, UnitsCancelledAfterPrecisionKeepsItsUndoStep) {
    ed->editDoc([](ZorvaDocument& d) { d.add(lineOn("0")); });
    type("UNITS");
    type("me");
    type("5");
    ed->cancel();
    Executor::main().runUntilIdle();
    EXPECT_EQ(ed->doc().variable("LUPREC"), "5");
    EXPECT_EQ(ed->doc().units, Units::millimeters);
    EXPECT_EQ(ed->history.undoStack.size(), 1u);
}

class LinetypeCommandTest : public EditorFixture {
protected:
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
        EditorFixture::TearDown();
    }
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("zorva-lt-" + std::to_string(::getpid()));
};

TEST_F(LinetypeCommandTest, LoadCreateListAndExport) {
    std::size_t fresh = 0;  // library names the new drawing does not have in any case
    for (const auto& d : LinFile::standard()) fresh += ed->doc().linetype(d.name) ? 0 : 1;
    EXPECT_EQ(fresh, LinFile::standard().size() - 8);
    EXPECT_TRUE(printed(run("LINETYPE Load *"), std::to_string(fresh) + " linetype(s) loaded."));
    EXPECT_TRUE(printed(run("LINETYPE Load *"), "0 linetype(s) loaded."));
    EXPECT_TRUE(ed->doc().variables->contains("LTCOMPLEX:GAS_LINE"));

    run("LINETYPE Create MyDash 12,x,-6");
    const auto mine = ed->doc().linetype("mydash");
    ASSERT_TRUE(mine);
    EXPECT_EQ(mine->pattern, (std::vector<double>{12, -6}));
    EXPECT_EQ(mine->description, "12,x,-6");
    EXPECT_TRUE(printed(run("LINETYPE Create dashed"), "Linetype dashed already exists."));
    EXPECT_TRUE(printed(run("LINETYPE Create Bad x,y"), "Invalid pattern."));

    run("LINETYPE Set mydash");
    const Lines listed = run("LINETYPE ?");
    EXPECT_TRUE(printed(listed, "* MyDash: 12,x,-6"));
    EXPECT_TRUE(printed(listed, "  GAS_LINE: Gas line ----GAS----GAS----GAS----GAS----GAS----GAS-- (complex)"));
    EXPECT_TRUE(printed(run("LINETYPE Set wavy"), "Linetype wavy not loaded."));

    std::filesystem::create_directories(folder);
    const std::string out = (folder / "all.lin").string();
    const Lines exported = run("LINETYPE Export " + out);
    const std::size_t dashed = std::count_if(ed->doc().linetypes->begin(), ed->doc().linetypes->end(),
                                             [](const Linetype& l) { return !l.pattern.empty(); });
    EXPECT_TRUE(printed(exported, std::to_string(dashed) + " linetype(s) written to " + out + "."));
    std::ifstream in(out);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find("[\"GAS\",STANDARD,S=2.54,R=0,X=-2.54,Y=-1.27]"), std::string::npos);
    EXPECT_EQ(LinFile::parse(text).size(), dashed);
}

TEST_F(LinetypeCommandTest, FileLoadReplacesAndFailsAfterChanges) {
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "mine.lin").string();
    std::ofstream(path) << "*DASHED,Mine\nA,1,-1\n*NEW,New one\nA,2,-2\n";
    std::ofstream(folder / "empty.lin") << "; nothing\n";
    EXPECT_TRUE(printed(run("LINETYPE File " + path + " *"), "2 linetype(s) loaded: DASHED, NEW"));
    const auto& table = *ed->doc().linetypes;
    const auto at = std::find_if(table.begin(), table.end(), [](const Linetype& l) { return l.name == "DASHED"; });
    ASSERT_NE(at, table.end());
    EXPECT_EQ(at->pattern, (std::vector<double>{1, -1}));
    EXPECT_EQ(at - table.begin(), 1);  // kept its place

    // A change, then a failing file: the run ends with the message and the
    // change stays as its undo step.
    const std::size_t steps = ed->history.undoStack.size();
    const Lines failed = run("LINETYPE Create Z1 5,-5 File " + (folder / "missing.lin").string());
    EXPECT_TRUE(printed(failed, "Cannot read " + (folder / "missing.lin").string() + "."));
    EXPECT_TRUE(ed->doc().linetype("Z1"));
    EXPECT_EQ(ed->history.undoStack.size(), steps + 1);
    EXPECT_TRUE(printed(run("LINETYPE File " + (folder / "empty.lin").string()),
                        "No linetype definitions in " + (folder / "empty.lin").string() + "."));
}

}  // namespace
}  // namespace zorva::testing
