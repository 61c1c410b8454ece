#include "engine/BIM/BIMUpdaters.h"
#include "engine/BIM/Round7Updaters.h"

#include "engine/Model/Document.h"
#include "engine/Model/Families.h"
#include "engine/Model/ProjectViews.h"
#include "engine/Model/Schedules.h"
#include "engine/Model/Solid.h"
#include "engine/Model/StairTypes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace zorva {
namespace {

// Swaps the chain and the second group for one test and puts them back.
struct UpdaterTablesScope {
    BIMUpdaters::Chain chain = BIMUpdaters::chain();
    Round7Updaters::Group group = Round7Updaters::group();
    ~UpdaterTablesScope() {
        BIMUpdaters::chain() = chain;
        Round7Updaters::group() = group;
    }
};

// Records the calls of the slots it fills; an updater reports a change when
// its name is in `changing`.
struct SlotRecorder {
    std::vector<std::string> calls;
    std::vector<std::string> changing;

    BIMUpdaters::Updater update(std::string name) {
        return [this, name](ZorvaDocument& doc) {
            calls.push_back(name);
            doc.setVariable("LAST", name);
            return std::find(changing.begin(), changing.end(), name) != changing.end();
        };
    }
};

TEST(BIMUpdatersTest, RunCallsEverySlotInOrderAndTheGatedOnesOnTheirTest) {
    UpdaterTablesScope scope;
    SlotRecorder rec;
    auto& c = BIMUpdaters::chain();
    const std::pair<BIMUpdaters::Slot*, const char*> always[] = {
        {&c.secondGroup, "secondGroup"},   {&c.globalParameters, "globalParameters"},
        {&c.areaSchemes, "areaSchemes"},   {&c.autoDimensions, "autoDimensions"},
        {&c.associativeSolids, "solids"},  {&c.familyInstances, "familyInstances"},
        {&c.sectionPlanes, "sections"},    {&c.gridHosting, "gridHosting"},
        {&c.stairRailings, "stairRailings"}, {&c.hostedComponents, "hostedComponents"},
        {&c.rooms, "rooms"},               {&c.schedules, "schedules"},
        {&c.projectViews, "projectViews"},
    };
    for (auto [slot, name] : always) slot->update = rec.update(name);
    const std::pair<BIMUpdaters::Slot*, const char*> gated[] = {
        {&c.datums, "datums"}, {&c.structuralDetails, "structural"}, {&c.adaptiveComponents, "adaptive"},
        {&c.cornerWindows, "cornerWindows"}, {&c.scriptedComponents, "scripted"}, {&c.sketches, "sketches"},
    };
    for (auto [slot, name] : gated) {
        slot->update = rec.update(name);
        // Each gate is asked on the document as the earlier slots left it.
        slot->hasContent = [&rec, name = std::string(name)](const ZorvaDocument& doc) {
            rec.calls.push_back(name + "?");
            return doc.variable("OPEN") == name;
        };
    }
    c.sketches.hasContent = {};  // a gated slot without its test never runs
    // The structural gate opens because the datums updater, which runs just
    // before it, wrote the variable it looks at.
    c.datums.hasContent = [&rec](const ZorvaDocument&) {
        rec.calls.push_back("datums?");
        return true;
    };
    c.datums.update = [&rec](ZorvaDocument& doc) {
        rec.calls.push_back("datums");
        doc.setVariable("OPEN", "structural");
        return false;
    };

    ZorvaDocument doc;
    EXPECT_FALSE(BIMUpdaters::run(doc));
    const std::vector<std::string> expected = {
        "secondGroup", "globalParameters", "areaSchemes", "autoDimensions", "solids",  "familyInstances",
        "sections",    "gridHosting",      "stairRailings", "hostedComponents", "rooms", "schedules",
        "projectViews", "secondGroup",     "datums?",     "datums",         "structural?", "structural",
        "adaptive?",   "cornerWindows?",   "scripted?",
    };
    EXPECT_EQ(rec.calls, expected);
    EXPECT_EQ(doc.variable("LAST"), "structural");

    // One change anywhere, even only in the second group's second run, makes the run a change.
    int secondGroupRuns = 0;
    c.secondGroup.update = [&secondGroupRuns](ZorvaDocument&) { return ++secondGroupRuns == 2; };
    ZorvaDocument other;
    EXPECT_TRUE(BIMUpdaters::run(other));
    EXPECT_EQ(secondGroupRuns, 2);
    rec.changing = {"scripted"};
    other.setVariable("OPEN", "scripted");
    c.datums.update = {};
    EXPECT_TRUE(BIMUpdaters::run(other));
}

TEST(BIMUpdatersTest, EmptySlotsChangeNothing) {
    UpdaterTablesScope scope;
    BIMUpdaters::chain() = BIMUpdaters::Chain{};
    Round7Updaters::group() = Round7Updaters::Group{};
    ZorvaDocument doc;
    doc.setVariable("AREA", "1");
    const ZorvaDocument before = doc;
    EXPECT_FALSE(BIMUpdaters::run(doc));
    EXPECT_TRUE(doc == before);
}

TEST(BIMUpdatersTest, HasAssociativeLooksForWhatSomeUpdaterMaintains) {
    UpdaterTablesScope scope;
    const auto withElementProp = [](std::string value) {
        ZorvaDocument doc;
        WallGeom w;
        w.end = {1000, 0};
        const auto id = doc.addElement(w);
        doc.elements.mut(*doc.elementIndex(id)).props["areaAuto"] = value;
        return doc;
    };
    const auto withEntity = [](Geometry g, std::map<std::string, std::string> props) {
        ZorvaDocument doc;
        Entity e;
        e.geometry = std::move(g);
        e.props = std::move(props);
        doc.add(e);
        return doc;
    };
    SolidGeom box;
    box.size = {1, 1, 1};
    SolidGeom sourced = box;
    sourced.source = SolidSource{};
    SolidGeom featured = box;
    SolidFeature feature;
    feature.source = SolidSource{};
    featured.history = SolidHistory(box, {feature});

    ZorvaDocument plain;
    plain.add(Geometry(LineGeom{{0, 0}, {1, 0}}), std::nullopt, ColorRef{});
    EXPECT_FALSE(BIMUpdaters::hasAssociative(plain));
    EXPECT_FALSE(BIMUpdaters::hasAssociative(ZorvaDocument{}));

    struct Case {
        const char* what;
        ZorvaDocument doc;
        bool expected;
    };
    std::vector<Case> cases;
    cases.push_back({"areaAuto 1", withElementProp("1"), true});
    cases.push_back({"areaAuto 0", withElementProp("0"), false});
    cases.push_back({"areaAuto true", withElementProp("true"), false});
    cases.push_back({"autoDimSet empty", withEntity(LineGeom{{0, 0}, {1, 0}}, {{"autoDimSet", ""}}), true});
    cases.push_back({"sectionBlock", withEntity(LineGeom{{0, 0}, {1, 0}}, {{"sectionBlock", "S"}}), true});
    cases.push_back({"solid with sectionLive only", withEntity(box, {{"sectionLive", "1"}}), false});
    cases.push_back({"solid with a source", withEntity(sourced, {}), true});
    cases.push_back({"solid with a sourced feature", withEntity(featured, {}), true});
    {
        ZorvaDocument d;
        d.families.mut().emplace_back();
        cases.push_back({"families", d, true});
    }
    {
        ZorvaDocument d;
        d.schedules.mut().emplace_back();
        cases.push_back({"schedules", d, true});
    }
    {
        ZorvaDocument d;
        d.views.mut().emplace_back();
        cases.push_back({"views", d, true});
    }
    {
        ZorvaDocument d;
        d.scopeBoxes.mut().emplace_back();
        cases.push_back({"scope boxes", d, true});
    }
    {
        ZorvaDocument d;
        d.railingTypes.mut().emplace_back();
        cases.push_back({"second group content", d, true});
    }
    {
        ZorvaDocument d;
        d.setVariable("ROOMSEED", "1");
        cases.push_back({"a slot's own test", d, true});
    }
    BIMUpdaters::chain().rooms.hasContent = [](const ZorvaDocument& doc) { return doc.variable("ROOMSEED").has_value(); };
    for (const auto& c : cases) EXPECT_EQ(BIMUpdaters::hasAssociative(c.doc), c.expected) << c.what;
}

TEST(BIMUpdatersTest, RegeneratedRunsTheChainOnceForEqualDocuments) {
    UpdaterTablesScope scope;
    static std::atomic<int> runs{0};
    runs = 0;
    auto& c = BIMUpdaters::chain();
    c.rooms.hasContent = [](const ZorvaDocument& doc) { return doc.variable("REGENTEST").has_value(); };
    c.rooms.update = [](ZorvaDocument& doc) {
        ++runs;
        // Reports no change when the result is already there.
        if (doc.variable("REGENERATED") == doc.variable("REGENTEST")) return false;
        doc.setVariable("REGENERATED", *doc.variable("REGENTEST"));
        return true;
    };

    // Nothing associative: the argument itself, and no run.
    ZorvaDocument plain;
    EXPECT_TRUE(BIMUpdaters::regenerated(plain) == plain);
    EXPECT_EQ(runs, 0);

    ZorvaDocument doc;
    doc.setVariable("REGENTEST", "a");
    const ZorvaDocument original = doc;
    const ZorvaDocument first = BIMUpdaters::regenerated(doc);
    EXPECT_EQ(first.variable("REGENERATED"), "a");
    EXPECT_TRUE(doc == original);  // the argument is never changed
    EXPECT_EQ(runs, 1);
    // An equal document made on its own is answered from the memo too.
    ZorvaDocument equal;
    equal.setVariable("REGENTEST", "a");
    EXPECT_TRUE(BIMUpdaters::regenerated(equal) == first);
    EXPECT_TRUE(BIMUpdaters::regenerated(doc) == first);
    EXPECT_EQ(runs, 1);
    // Any changed field runs the chain again: a layer colour, a variable.
    ZorvaDocument recoloured = doc;
    recoloured.layers.mut()[0].color = RGBA(1, 0, 0, 1);
    EXPECT_TRUE(BIMUpdaters::regenerated(recoloured).layers[0].color == RGBA(1, 0, 0, 1));
    EXPECT_EQ(runs, 2);
    doc.setVariable("OTHER", "1");
    (void)BIMUpdaters::regenerated(doc);
    EXPECT_EQ(runs, 3);
    // Storage shared with the kept input counts as equal without a look
    // inside, so even a stored NaN, unequal to itself, hits the memo.
    ZorvaDocument odd;
    odd.setVariable("REGENTEST", "nan");
    WallGeom broken;
    broken.end = {std::numeric_limits<double>::quiet_NaN(), 0};
    odd.addElement(broken);
    (void)BIMUpdaters::regenerated(odd);
    EXPECT_EQ(runs, 4);
    (void)BIMUpdaters::regenerated(odd);
    EXPECT_EQ(runs, 4);
    // A result the chain did not change is kept as well.
    ZorvaDocument done = first;
    EXPECT_TRUE(BIMUpdaters::regenerated(done) == done);
    EXPECT_TRUE(BIMUpdaters::regenerated(done) == done);
    EXPECT_EQ(runs, 5);
}

// Renderer threads ask for regenerated documents while the main thread does
// too; the memo is the only state they share (run under ThreadSanitizer too).
TEST(BIMUpdatersTest, RegeneratedFromTwoThreads) {
    UpdaterTablesScope scope;
    auto& c = BIMUpdaters::chain();
    c.rooms.hasContent = [](const ZorvaDocument& doc) { return doc.variable("THREADTEST").has_value(); };
    c.rooms.update = [](ZorvaDocument& doc) {
        doc.setVariable("DOUBLED", *doc.variable("THREADTEST") + *doc.variable("THREADTEST"));
        return true;
    };
    std::vector<ZorvaDocument> docs(4);
    for (std::size_t i = 0; i < docs.size(); ++i) docs[i].setVariable("THREADTEST", std::to_string(i));
    std::atomic<int> wrong{0};
    const auto ask = [&](std::size_t offset) {
        for (int round = 0; round < 50; ++round) {
            const std::size_t i = (std::size_t(round) + offset) % docs.size();
            const ZorvaDocument out = BIMUpdaters::regenerated(docs[i]);
            const std::string n = std::to_string(i);
            if (out.variable("DOUBLED") != n + n || docs[i].variable("DOUBLED")) ++wrong;
        }
    };
    std::thread renderer(ask, 1);
    ask(0);
    renderer.join();
    EXPECT_EQ(wrong, 0);
}

// ---- the second group --------------------------------------------------------

TEST(Round7UpdatersTest, ContentTestLooksOnlyForTheGroupsKeys) {
    const auto elementWith = [](std::string key) {
        ZorvaDocument doc;
        SlabGeom s;
        const auto id = doc.addElement(s);
        doc.elements.mut(*doc.elementIndex(id)).props[key] = "";
        return doc;
    };
    const auto entityWith = [](std::string key) {
        ZorvaDocument doc;
        Entity e;
        e.geometry = LineGeom{{0, 0}, {1, 0}};
        e.props[key] = "x";
        doc.add(e);
        return doc;
    };
    EXPECT_FALSE(Round7Updaters::hasContent(ZorvaDocument{}));
    for (const char* key : {"stairType", "railingType", "stack", "stackOf", "partOf", "expr.", "expr.height"})
        EXPECT_TRUE(Round7Updaters::hasContent(elementWith(key))) << key;
    for (const char* key : {"hasParts", "hostStair", "Expr.height", "expr", "exp"})
        EXPECT_FALSE(Round7Updaters::hasContent(elementWith(key))) << key;
    for (const char* key : {"expr.text", "materialTagOf", "repeatDetail", "repeatOf", "cvGrid", "projectedFrom"})
        EXPECT_TRUE(Round7Updaters::hasContent(entityWith(key))) << key;
    EXPECT_FALSE(Round7Updaters::hasContent(entityWith("stairType")));

    ZorvaDocument types;
    types.stairTypes.mut().emplace_back();
    EXPECT_FALSE(Round7Updaters::hasContent(types));
    types.railingTypes.mut().emplace_back();
    EXPECT_TRUE(Round7Updaters::hasContent(types));

    ZorvaDocument params;
    params.globalParameters.mut().emplace_back();
    FamilyDefinition family;
    family.parameters.emplace_back();
    params.families.mut().push_back(family);
    EXPECT_FALSE(Round7Updaters::hasContent(params));
    params.families.mut()[0].parameters[0].reporting = "length";
    EXPECT_TRUE(Round7Updaters::hasContent(params));
    params.families.mut()[0].parameters[0].reporting.reset();
    params.globalParameters.mut()[0].cell = "A1";
    EXPECT_TRUE(Round7Updaters::hasContent(params));
}

TEST(Round7UpdatersTest, UpdateAllRunsTheTenSlotsInOrderBehindItsTest) {
    UpdaterTablesScope scope;
    SlotRecorder rec;
    auto& g = Round7Updaters::group();
    const std::pair<Round7Updaters::Updater*, const char*> slots[] = {
        {&g.spreadsheetParameters, "spreadsheet"}, {&g.reportingParameters, "reporting"},
        {&g.systemTypes, "systemTypes"},           {&g.stackedWalls, "stacked"},
        {&g.wallParts, "parts"},                   {&g.expressions, "expressions"},
        {&g.materialTags, "materialTags"},         {&g.repeatingDetails, "repeating"},
        {&g.surfaces, "surfaces"},                 {&g.projectedGeometry, "projected"},
    };
    for (auto [slot, name] : slots) *slot = rec.update(name);

    ZorvaDocument empty;
    EXPECT_FALSE(Round7Updaters::updateAll(empty));
    EXPECT_TRUE(rec.calls.empty());

    ZorvaDocument doc;
    doc.railingTypes.mut().emplace_back();
    rec.changing = {"reporting", "surfaces"};
    EXPECT_TRUE(Round7Updaters::updateAll(doc));
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"spreadsheet", "reporting", "systemTypes", "stacked", "parts",
                                                   "expressions", "materialTags", "repeating", "surfaces",
                                                   "projected"}));
    // The chain runs the group first and last.
    rec.calls.clear();
    EXPECT_TRUE(BIMUpdaters::run(doc));
    EXPECT_EQ(rec.calls.size(), 20u);
}

}  // namespace
}  // namespace zorva
