#include "engine/Model/ModelSets.h"

#include "Model/TableRowTesting.h"
#include "engine/Model/Document.h"

#include <gtest/gtest.h>

namespace zorva {
namespace {

using Ids = std::vector<std::int64_t>;

std::int64_t addWallWith(ZorvaDocument& doc, Props props = {}) {
    WallGeom wall;
    wall.end = {1000, 0};
    wall.thickness = 200;
    std::int64_t id = doc.addElement(wall);
    doc.elements.mut(*doc.elementIndex(id)).props = std::move(props);
    return id;
}

std::int64_t addDoorWith(ZorvaDocument& doc, std::int64_t host, Props props = {}) {
    OpeningGeom door;
    door.kind = OpeningKind::door;
    door.hostWall = host;
    door.width = 900;
    std::int64_t id = doc.addElement(door);
    doc.elements.mut(*doc.elementIndex(id)).props = std::move(props);
    return id;
}

std::int64_t addLineWith(ZorvaDocument& doc, Props props = {}) {
    Entity e;
    e.layer = "0";
    e.geometry = LineGeom{{0, 0}, {1, 1}};
    e.props = std::move(props);
    return doc.add(std::move(e));
}

Ids elementIds(const ZorvaDocument& doc) {
    Ids ids;
    for (const auto& e : doc.elements) ids.push_back(e.id);
    return ids;
}

Ids entityIds(const ZorvaDocument& doc) {
    Ids ids;
    for (const auto& e : doc.entities) ids.push_back(e.id);
    return ids;
}

// ---- worksets ----------------------------------------------------------------

TEST(Worksets, SplitAndNames) {
    using V = std::vector<std::string>;
    EXPECT_EQ(Worksets::split(std::nullopt), V{});
    EXPECT_EQ(Worksets::split(""), V{});
    EXPECT_EQ(Worksets::split(" a || b |"), (V{"a", "b"}));
    EXPECT_EQ(Worksets::split("\ta\t|\n"), (V{"a", "\n"}));
    EXPECT_EQ(Worksets::name({}), "Workset1");
    EXPECT_EQ(Worksets::name({{"workset", ""}}), "Workset1");
    EXPECT_EQ(Worksets::name({{"workset", "Doors"}}), "Doors");
}

TEST(Worksets, AllCountsAndDeclare) {
    ZorvaDocument doc;
    EXPECT_EQ(Worksets::all(doc), std::vector<std::string>{"Workset1"});
    doc.setVariable("WORKSETS", "Workset1|Doors|doors");
    addWallWith(doc, {{"workset", "A"}});
    addWallWith(doc, {{"workset", "a"}});
    addWallWith(doc);
    addLineWith(doc, {{"workset", "EntitiesOnly"}});
    EXPECT_EQ(Worksets::all(doc), (std::vector<std::string>{"Workset1", "Doors", "A"}));
    EXPECT_EQ(Worksets::counts(doc), (std::map<std::string, std::int64_t>{{"A", 1}, {"a", 1}, {"Workset1", 1}}));

    doc.setVariable("WORKSETS", "Walls | Doors");
    Worksets::declare("walls", doc);
    EXPECT_EQ(doc.variable("WORKSETS"), "Walls|Doors");
    Worksets::declare("WORKSET1", doc);
    EXPECT_EQ(doc.variable("WORKSETS"), "Walls|Doors");
    Worksets::declare("Roof", doc);
    EXPECT_EQ(doc.variable("WORKSETS"), "Walls|Doors|Roof");
}

TEST(Worksets, HideAndShow) {
    ZorvaDocument doc;
    Worksets::setHidden("Doors", true, doc);
    Worksets::setHidden("DOORS", true, doc);
    EXPECT_EQ(doc.variable("WORKSETSHIDDEN"), "DOORS");
    Worksets::setHidden("Walls", true, doc);
    Worksets::setHidden("doors", true, doc);
    EXPECT_EQ(doc.variable("WORKSETSHIDDEN"), "Walls|doors");
    Worksets::setHidden("Roof", false, doc);
    EXPECT_EQ(doc.variable("WORKSETSHIDDEN"), "Walls|doors");
    EXPECT_EQ(Worksets::hidden(doc), (std::set<std::string>{"walls", "doors"}));
    EXPECT_FALSE(Worksets::isShown({{"workset", "WALLS"}}, doc));
    EXPECT_TRUE(Worksets::isShown({}, doc));
    Worksets::setHidden("walls", false, doc);
    Worksets::setHidden("DOORS", false, doc);
    EXPECT_EQ(doc.variable("WORKSETSHIDDEN"), "");

    doc.setVariable("WORKSETSHIDDEN", "doors|WORKSET1");
    EXPECT_FALSE(Worksets::isShown({{"workset", "DOORS"}}, doc));
    EXPECT_FALSE(Worksets::isShown({}, doc));
}

// ---- design options ----------------------------------------------------------

TEST(DesignOptions, ParseReferences) {
    EXPECT_EQ(DesignOptions::parse("Roof:Option 2"), (OptionRef{"Roof", "Option 2"}));
    EXPECT_EQ(DesignOptions::parse(" Roof : Option 2 "), (OptionRef{"Roof", "Option 2"}));
    EXPECT_EQ(DesignOptions::parse("a:b:c"), (OptionRef{"a", "b:c"}));
    for (std::optional<std::string> bad : {std::optional<std::string>("Roof"), std::optional<std::string>(":A"),
                                           std::optional<std::string>("Roof:"), std::optional<std::string>()})
        EXPECT_FALSE(DesignOptions::parse(bad)) << bad.value_or("<none>");
}

TEST(DesignOptions, StoredSets) {
    ZorvaDocument doc;
    std::vector<DesignOptionSet> sets = {{"Roof/Main", {"Option 1", "Option 2"}, "Option 1"}, {"Stair", {"A"}, "A"}};
    DesignOptions::save(sets, doc);
    EXPECT_EQ(doc.variable("DESIGNOPTIONSETS"),
              R"([{"name":"Roof\/Main","options":["Option 1","Option 2"],"primary":"Option 1"},)"
              R"({"name":"Stair","options":["A"],"primary":"A"}])");
    EXPECT_EQ(DesignOptions::sets(doc), sets);
    RowTesting::expectRoundTrip(sets[0]);

    for (const char* bad : {"not json", R"({"name":"a"})", R"([{"name":"a","options":[]}])",
                            R"([{"name":"a","options":[],"primary":"x"},{"name":"b"}])"}) {
        doc.setVariable("DESIGNOPTIONSETS", bad);
        EXPECT_TRUE(DesignOptions::sets(doc).empty()) << bad;
    }
    DesignOptions::save({}, doc);
    EXPECT_FALSE(doc.variable("DESIGNOPTIONSETS"));
}

TEST(DesignOptions, DisplayedAndShown) {
    ZorvaDocument doc;
    DesignOptions::save({{"Roof", {"Option 1", "Option 2"}, "Option 1"}}, doc);
    EXPECT_EQ(DesignOptions::displayed(doc), (std::map<std::string, std::string>{{"roof", "Option 1"}}));
    doc.setVariable("DESIGNOPTIONVIEW", "roof:Option 2|Stair:B");
    EXPECT_EQ(DesignOptions::displayed(doc),
              (std::map<std::string, std::string>{{"roof", "Option 2"}, {"stair", "B"}}));
    EXPECT_TRUE(DesignOptions::isShown({{"designOption", "Roof:OPTION 2"}}, doc));
    EXPECT_FALSE(DesignOptions::isShown({{"designOption", "Roof:Option 1"}}, doc));
    EXPECT_TRUE(DesignOptions::isShown({{"designOption", "Garden:X"}}, doc));
    EXPECT_TRUE(DesignOptions::isShown({{"designOption", "Roof"}}, doc));
    doc.setVariable("DESIGNOPTIONVIEW", "roof:Option 2|Roof:Option 1");
    EXPECT_TRUE(DesignOptions::isShown({{"designOption", "Roof:Option 1"}}, doc));
}

TEST(DesignOptions, AcceptPrimary) {
    ZorvaDocument doc;
    DesignOptions::save({{"Roof", {"Option 1", "Option 2"}, "Option 1"}, {"Other", {"X"}, "X"}}, doc);
    auto kept = addWallWith(doc, {{"designOption", "roof:option 1"}, {"workset", "A"}});
    auto dropped = addWallWith(doc, {{"designOption", "Roof:Option 2"}});
    auto hosted = addDoorWith(doc, dropped);
    auto other = addWallWith(doc, {{"designOption", "Other:X"}});
    auto main = addWallWith(doc);
    auto line = addLineWith(doc, {{"designOption", "Roof:Option 2"}});
    doc.setVariable("DESIGNOPTIONVIEW", "Roof:Option 2|Other:X");
    doc.setVariable("DESIGNOPTIONEDIT", "roof:Option 2");
    (void)hosted;

    ZorvaDocument untouched = doc;
    EXPECT_FALSE(DesignOptions::acceptPrimary("Garden", untouched));
    EXPECT_EQ(untouched, doc);

    auto result = DesignOptions::acceptPrimary("ROOF", doc);
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, (DesignOptions::AcceptResult{1, 1}));
    EXPECT_EQ(elementIds(doc), (Ids{kept, other, main}));
    EXPECT_EQ(doc.element(kept)->props, (Props{{"workset", "A"}}));
    EXPECT_EQ(doc.element(other)->props.at("designOption"), "Other:X");
    EXPECT_EQ(entityIds(doc), Ids{line});
    EXPECT_EQ(doc.variable("DESIGNOPTIONVIEW"), "Other:X");
    EXPECT_FALSE(doc.variable("DESIGNOPTIONEDIT"));
    EXPECT_EQ(DesignOptions::sets(doc), (std::vector<DesignOptionSet>{{"Other", {"X"}, "X"}}));

    DesignOptions::acceptPrimary("other", doc);
    EXPECT_FALSE(doc.variable("DESIGNOPTIONSETS"));
    EXPECT_EQ(doc.variable("DESIGNOPTIONVIEW"), "");
}

// ---- filters -----------------------------------------------------------------

TEST(ModelFilters, NamedPresets) {
    EXPECT_EQ(ModelFilter::named("Views"), ModelFilter::document);
    EXPECT_EQ(ModelFilter::named("MAIN"), ModelFilter::primaryModel);
    EXPECT_EQ(ModelFilter::named("everything"), ModelFilter::everything);
    EXPECT_FALSE(ModelFilter::named(" all"));
    EXPECT_FALSE(ModelFilter::named(std::nullopt));
    EXPECT_NE(hashOf(ModelFilter::primaryModel), hashOf(ModelFilter::everything));
    EXPECT_NE(hashOf(ModelFilter::document), hashOf(ModelFilter::primaryModel));
}

TEST(ModelFilters, WorksetStep) {
    ZorvaDocument doc;
    doc.setVariable("WORKSETSHIDDEN", "WORKSET1");
    EXPECT_FALSE(ModelSets::isShown({}, doc, ModelFilter::document));
    EXPECT_FALSE(ModelSets::isShown({}, doc));
    EXPECT_TRUE(ModelSets::isShown({}, doc, ModelFilter::primaryModel));
    doc.setVariable("WORKSETSHIDDEN", "Structure");
    EXPECT_FALSE(ModelSets::isShown({{"workset", "structure"}}, doc, ModelFilter::document));
    EXPECT_TRUE(ModelSets::isShown({}, doc, ModelFilter::document));

    ModelFilter only;
    only.worksets = std::set<std::string>{};
    EXPECT_FALSE(ModelSets::isShown({}, doc, only));
    only.worksets = std::set<std::string>{"STRUCTURE"};
    EXPECT_TRUE(ModelSets::isShown({{"workset", "Structure"}}, doc, only));
    EXPECT_FALSE(ModelSets::isShown({}, doc, only));

    ModelFilter hiding;
    hiding.hiddenWorksets = std::set<std::string>{"Workset1"};
    EXPECT_FALSE(ModelSets::isShown({}, doc, hiding));
    EXPECT_TRUE(ModelSets::isShown({{"workset", "Structure"}}, doc, hiding));
}

TEST(ModelFilters, DesignOptionStep) {
    ZorvaDocument doc;
    ModelFilter mainOnly;
    mainOnly.designOptions.value = ModelFilter::Options::MainModelOnly{};
    EXPECT_FALSE(ModelSets::isShown({{"designOption", "Roof:B"}}, doc, mainOnly));
    EXPECT_TRUE(ModelSets::isShown({{"designOption", "Roof:"}}, doc, mainOnly));
    EXPECT_TRUE(ModelSets::isShown({{"designOption", "Roof"}}, doc, mainOnly));

    Props roofB = {{"designOption", "Roof : b"}};
    EXPECT_TRUE(ModelSets::isShown(roofB, doc, ModelFilter::primaryModel));
    DesignOptions::save({{"roof", {"A", "B"}, "A"}}, doc);
    EXPECT_FALSE(ModelSets::isShown(roofB, doc, ModelFilter::primaryModel));
    EXPECT_TRUE(ModelSets::isShown(roofB, doc, ModelFilter::everything));
    DesignOptions::save({{"roof", {"A", "B"}, "B"}}, doc);
    EXPECT_TRUE(ModelSets::isShown(roofB, doc, ModelFilter::primaryModel));

    doc.setVariable("DESIGNOPTIONVIEW", "Roof:A|Stair:Up");
    ModelFilter chosen;
    chosen.designOptions.value = ModelFilter::Options::Chosen{{{"ROOF", "b"}}};
    EXPECT_TRUE(ModelSets::isShown({{"designOption", "Roof:B"}}, doc, chosen));
    EXPECT_FALSE(ModelSets::isShown({{"designOption", "Roof:A"}}, doc, chosen));
    // Sets the map does not name follow the document's display.
    EXPECT_TRUE(ModelSets::isShown({{"designOption", "stair:UP"}}, doc, chosen));
    EXPECT_FALSE(ModelSets::isShown({{"designOption", "Stair:Down"}}, doc, chosen));
    EXPECT_TRUE(ModelSets::isShown({{"designOption", "Garden:X"}}, doc, chosen));
}

TEST(ModelFilters, SystemStep) {
    ZorvaDocument doc;
    doc.setVariable("MEPSYSTEMSHOW", "hw | CW");
    EXPECT_EQ(MEPSystemFilter::shown(doc), (std::set<std::string>{"HW", "CW"}));
    EXPECT_TRUE(ModelSets::isShown({{"system", "cw"}}, doc));
    EXPECT_TRUE(ModelSets::isShown({{"system", "HW"}}, doc));
    EXPECT_FALSE(ModelSets::isShown({{"system", "SW"}}, doc));
    EXPECT_FALSE(ModelSets::isShown({{"system", "SW"}}, doc, ModelFilter::document));
    EXPECT_TRUE(ModelSets::isShown({{"system", ""}}, doc));
    EXPECT_TRUE(ModelSets::isShown({{"system", "SW"}}, doc, ModelFilter::primaryModel));
    ModelFilter systems;
    systems.systems = std::set<std::string>{"sw"};
    EXPECT_TRUE(ModelSets::isShown({{"system", "SW"}}, doc, systems));
    EXPECT_FALSE(ModelSets::isShown({{"system", "CW"}}, doc, systems));
    doc.setVariable("MEPSYSTEMSHOW", " | ");
    EXPECT_FALSE(MEPSystemFilter::shown(doc));
    EXPECT_TRUE(MEPSystemFilter::isShown({{"system", "SW"}}, doc));
}

TEST(ModelFilters, PhaseStep) {
    ZorvaDocument doc;
    doc.phases.mut() = {"Existing", "New"};
    ModelFilter phased;
    phased.respectPhase = true;
    addWallWith(doc);
    EXPECT_TRUE(ModelSets::isShown({{"phaseCreated", "New"}}, doc, phased));  // no element uses phases yet
    addWallWith(doc, {{"phaseCreated", "Existing"}});
    EXPECT_FALSE(ModelSets::isShown({{"phaseCreated", "Existing"}, {"phaseDemolished", "0"}}, doc, phased));
    EXPECT_TRUE(ModelSets::isShown({{"phaseCreated", "New"}}, doc, phased));
    phased.phase = "existing";
    EXPECT_FALSE(ModelSets::isShown({{"phaseCreated", "New"}}, doc, phased));
    phased.phase = "nowhere";
    EXPECT_TRUE(ModelSets::isShown({{"phaseCreated", "New"}}, doc, phased));
    EXPECT_TRUE(ModelSets::isShown({{"phaseCreated", "Existing"}, {"phaseDemolished", "0"}}, doc,
                                   ModelFilter::document));
}

TEST(ModelFilters, ReducedCopies) {
    ZorvaDocument doc;
    auto hiddenWall = addWallWith(doc, {{"workset", "Hidden"}});
    auto doorOfHidden = addDoorWith(doc, hiddenWall);
    auto orphanDoor = addDoorWith(doc, 9999);
    auto wall = addWallWith(doc);
    auto door = addDoorWith(doc, wall);
    auto hiddenLine = addLineWith(doc, {{"workset", "hidden"}});
    auto line = addLineWith(doc);
    doc.setVariable("WORKSETSHIDDEN", "HIDDEN");

    auto filtered = ModelSets::filtered(doc, ModelFilter::document);
    EXPECT_EQ(elementIds(filtered), (Ids{wall, door}));
    EXPECT_EQ(entityIds(filtered), Ids{line});
    EXPECT_EQ(*filtered.variables, *doc.variables);
    EXPECT_EQ(elementIds(doc).size(), 5u);  // the original is untouched

    auto visible = ModelSets::visibleModel(doc);
    EXPECT_EQ(elementIds(visible), (Ids{doorOfHidden, orphanDoor, wall, door}));
    EXPECT_EQ(entityIds(visible), Ids{line});
    (void)hiddenLine;

    std::vector<BIMElement> listed = ModelSets::elements(doc, ModelFilter::document);
    ASSERT_EQ(listed.size(), 4u);
    EXPECT_EQ(listed[0].id, doorOfHidden);

    ModelFilter none;
    none.worksets = std::set<std::string>{};
    auto empty = ModelSets::filtered(doc, none);
    EXPECT_TRUE(empty.elements.empty());
    EXPECT_TRUE(empty.entities.empty());

    doc.setVariable("EXPORTFILTER", "nonsense");
    EXPECT_EQ(elementIds(ModelSets::exportModel(doc)), (Ids{hiddenWall, doorOfHidden, wall, door}));
    doc.setVariable("SCHEDULEFILTER", "All");
    EXPECT_EQ(elementIds(ModelSets::scheduleModel(doc)), (Ids{hiddenWall, doorOfHidden, wall, door}));
    doc.variables.mut().erase("SCHEDULEFILTER");
    EXPECT_EQ(elementIds(ModelSets::scheduleModel(doc)), (Ids{wall, door}));
}

TEST(ModelFilters, ActiveSettingsAndTheVisibleModel) {
    ZorvaDocument doc;
    auto roofA = addWallWith(doc, {{"designOption", "Roof:A"}});
    auto roofB = addWallWith(doc, {{"designOption", "Roof:B"}});
    EXPECT_FALSE(ModelSets::active(doc));
    doc.setVariable("DESIGNOPTIONVIEW", "Roof:B");
    EXPECT_FALSE(ModelSets::active(doc));
    // Not active: the document comes back as it is, storage shared.
    EXPECT_TRUE(ModelSets::visibleModel(doc).elements.sharesStorageWith(doc.elements));
    EXPECT_FALSE(ModelSets::isShown({{"designOption", "Roof:A"}}, doc));

    doc.setVariable("DESIGNOPTIONSETS", "");
    EXPECT_TRUE(ModelSets::active(doc));
    EXPECT_EQ(elementIds(ModelSets::visibleModel(doc)), Ids{roofB});
    doc.variables.mut().erase("DESIGNOPTIONVIEW");
    EXPECT_EQ(elementIds(ModelSets::visibleModel(doc)), (Ids{roofA, roofB}));

    // Alternating between documents (and copies) never mixes their settings.
    ZorvaDocument a;
    a.setVariable("WORKSETSHIDDEN", "X");
    ZorvaDocument b = a;
    b.setVariable("WORKSETSHIDDEN", "Y");
    for (int round = 0; round < 2; ++round) {
        EXPECT_FALSE(ModelSets::isShown({{"workset", "X"}}, a));
        EXPECT_TRUE(ModelSets::isShown({{"workset", "X"}}, b));
    }
    a.setVariable("WORKSETSHIDDEN", "Z");
    EXPECT_TRUE(ModelSets::isShown({{"workset", "X"}}, a));

    ZorvaDocument blanks;
    blanks.setVariable("WORKSETSHIDDEN", " ");
    EXPECT_TRUE(ModelSets::active(blanks));
    blanks.setVariable("WORKSETSHIDDEN", "");
    blanks.setVariable("MEPSYSTEMSHOW", "|");
    EXPECT_TRUE(ModelSets::active(blanks));
}

}  // namespace
}  // namespace zorva
