#include "engine/Drafting/ViewportLayers.h"

#include "engine/Model/Document.h"

#include <gtest/gtest.h>

namespace zorva {
namespace {

Layer viewportLayer(std::string name, bool visible = true, bool frozen = false) {
    Layer l;
    l.name = std::move(name);
    l.linetype = "Continuous";
    l.visible = visible;
    l.frozen = frozen;
    l.plot = true;
    return l;
}

Entity numberedLine(std::int64_t id, std::string layerName) {
    Entity e;
    e.id = id;
    e.layer = std::move(layerName);
    e.geometry = LineGeom{};
    return e;
}

ZorvaDocument viewportDrawing() {
    ZorvaDocument doc;
    doc.layers = std::vector<Layer>{viewportLayer("0"), viewportLayer("Wall-Ext"), viewportLayer("wall-int"), viewportLayer("Doors")};
    doc.variables = StringMap{};
    return doc;
}

TEST(ViewportLayers, KeysJoinLayoutNameAndPosition) {
    EXPECT_EQ(ViewportLayers::key("Sheet1", 0), "Sheet1#0");
    EXPECT_EQ(ViewportLayers::key("A b", 12), "A b#12");
    EXPECT_EQ(ViewportLayers::variable, "VPLAYER");
}

TEST(ViewportLayers, FreezingStoresSortedNamesPerViewportAndCountsEachChange) {
    ZorvaDocument doc = viewportDrawing();
    EXPECT_EQ(ViewportLayers::set(doc, "WALL*", true, "Sheet1", {0, 1}), 4);
    EXPECT_EQ(doc.variable("VPLAYER"), R"({"Sheet1#0":["Wall-Ext","wall-int"],"Sheet1#1":["Wall-Ext","wall-int"]})");
    EXPECT_EQ(ViewportLayers::set(doc, "WALL*", true, "Sheet1", {0, 1}), 0);
    EXPECT_EQ(ViewportLayers::frozen(doc, "Sheet1", 1), (std::set<std::string>{"wall-ext", "wall-int"}));
    EXPECT_TRUE(ViewportLayers::frozen(doc, "SHEET1", 0).empty());  // layout names keep their case in keys
}

TEST(ViewportLayers, PatternsAreCommaSeparatedCaselessWildcards) {
    struct Case {
        const char* patterns;
        std::vector<std::string> frozen;
    };
    const Case cases[] = {
        {"doors", {"Doors"}},
        {" doors , 0 ", {"0", "Doors"}},
        {"wall-?xt", {"Wall-Ext"}},
        {"*", {"0", "Doors", "Wall-Ext", "wall-int"}},
        {"", {}},
        {" , ", {}},
        {"wall", {}},
        {"d*s*", {"Doors"}},
    };
    for (const Case& c : cases) {
        ZorvaDocument doc = viewportDrawing();
        int n = ViewportLayers::set(doc, c.patterns, true, "L", {0});
        auto all = ViewportLayers::all(doc);
        EXPECT_EQ(n, static_cast<int>(c.frozen.size())) << c.patterns;
        EXPECT_EQ(all["L#0"], c.frozen) << c.patterns;
        EXPECT_EQ(doc.variable("VPLAYER").has_value(), !c.frozen.empty()) << c.patterns;
    }
}

TEST(ViewportLayers, ThawingRemovesCaselessEntriesAndEmptyKeysAndVariable) {
    ZorvaDocument doc = viewportDrawing();
    doc.setVariable("VPLAYER", R"({"S#0":["WALL-EXT"],"S#1":["Doors","WALL-EXT"]})");
    EXPECT_EQ(ViewportLayers::set(doc, "wall-ext", false, "S", {0}), 1);
    EXPECT_EQ(doc.variable("VPLAYER"), R"({"S#1":["Doors","WALL-EXT"]})");
    EXPECT_EQ(ViewportLayers::set(doc, "wall-ext", false, "S", {0}), 0);
    EXPECT_EQ(ViewportLayers::set(doc, "wall-ext,doors", false, "S", {1}), 2);
    EXPECT_FALSE(doc.variable("VPLAYER").has_value());
}

TEST(ViewportLayers, SetSortsAStoredListEvenWhenNothingChanges) {
    ZorvaDocument doc = viewportDrawing();
    doc.setVariable("VPLAYER", R"({"S#0":["b","Gone","a"]})");
    EXPECT_EQ(ViewportLayers::set(doc, "nomatch", true, "S", {0}), 0);
    EXPECT_EQ(doc.variable("VPLAYER"), R"({"S#0":["Gone","a","b"]})");
}

TEST(ViewportLayers, UnreadableVariableCountsAsEmptyAndIsReplaced) {
    for (const char* text : {"not json", "[1,2]", R"({"S#0":"Doors"})", R"({"S#0":[1]})", "{"}) {
        ZorvaDocument doc = viewportDrawing();
        doc.setVariable("VPLAYER", text);
        EXPECT_TRUE(ViewportLayers::all(doc).empty()) << text;
        EXPECT_TRUE(ViewportLayers::isVisible("Doors", doc, "S", 0)) << text;
        ViewportLayers::reset(doc, "S", {0});
        EXPECT_FALSE(doc.variable("VPLAYER").has_value()) << text;
        doc.setVariable("VPLAYER", text);
        EXPECT_EQ(ViewportLayers::set(doc, "doors", true, "S", {0}), 1) << text;
        EXPECT_EQ(doc.variable("VPLAYER"), R"({"S#0":["Doors"]})") << text;
    }
}

TEST(ViewportLayers, SlashesInNamesAreEscaped) {
    ZorvaDocument doc = viewportDrawing();
    doc.layers.mut().push_back(viewportLayer("A/B"));
    ViewportLayers::set(doc, "a/b", true, "L/1", {2});
    EXPECT_EQ(doc.variable("VPLAYER"), R"({"L\/1#2":["A\/B"]})");
    EXPECT_EQ(ViewportLayers::frozen(doc, "L/1", 2), std::set<std::string>{"a/b"});
}

TEST(ViewportLayers, ResetDropsOnlyTheGivenViewports) {
    ZorvaDocument doc = viewportDrawing();
    ViewportLayers::set(doc, "doors", true, "S", {0, 1});
    ZorvaDocument before = doc;
    ViewportLayers::reset(doc, "S", {5});
    EXPECT_EQ(doc.variable("VPLAYER"), before.variable("VPLAYER"));
    ViewportLayers::reset(doc, "S", {0});
    EXPECT_EQ(doc.variable("VPLAYER"), R"({"S#1":["Doors"]})");
    ViewportLayers::reset(doc, "S", {1, 7});
    EXPECT_FALSE(doc.variable("VPLAYER").has_value());
}

TEST(ViewportLayers, VisibilityCombinesTableFlagsAndViewportList) {
    ZorvaDocument doc = viewportDrawing();
    doc.layers.mut().push_back(viewportLayer("Frozen", true, true));
    doc.layers.mut().push_back(viewportLayer("Off", false, false));
    doc.setVariable("VPLAYER", R"({"S#1":["DOORS","Missing"]})");
    struct Case {
        const char* layer;
        int viewport;
        bool visible;
    };
    const Case cases[] = {
        {"Doors", 0, true},  {"Doors", 1, false}, {"doors", 1, false}, {"Frozen", 0, false},
        {"Off", 0, false},   {"Missing", 0, true}, {"missing", 1, false}, {"Wall-Ext", 1, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ViewportLayers::isVisible(c.layer, doc, "S", c.viewport), c.visible) << c.layer << c.viewport;
}

TEST(ViewportLayers, VisibleEntitiesKeepDrawingOrder) {
    ZorvaDocument doc = viewportDrawing();
    doc.layers.mut().push_back(viewportLayer("Off", false, false));
    doc.entities = SharedList<Entity>{numberedLine(1, "Doors"), numberedLine(2, "Off"), numberedLine(3, "Nowhere"), numberedLine(4, "wall-ext"),
                                       numberedLine(5, "nowhere2")};
    doc.setVariable("VPLAYER", R"({"S#0":["Wall-Ext","NOWHERE2"]})");
    std::vector<std::int64_t> ids;
    for (const Entity& e : ViewportLayers::visibleEntities(doc, "S", 0)) ids.push_back(e.id);
    EXPECT_EQ(ids, (std::vector<std::int64_t>{1, 3}));
    ids.clear();
    for (const Entity& e : ViewportLayers::visibleEntities(doc, "S", 1)) ids.push_back(e.id);
    EXPECT_EQ(ids, (std::vector<std::int64_t>{1, 3, 4, 5}));
}

TEST(ViewportLayers, ViewportDocumentFreezesOnlyListedLayers) {
    ZorvaDocument doc = viewportDrawing();
    doc.entities = SharedList<Entity>{numberedLine(1, "Doors")};
    doc.currentLayer = "Doors";
    EXPECT_EQ(ViewportLayers::document(doc, "S", 0), doc);
    doc.setVariable("VPLAYER", R"({"S#0":["doors","Gone"]})");
    ZorvaDocument seen = ViewportLayers::document(doc, "S", 0);
    ZorvaDocument expected = doc;
    expected.layers.mut()[3].frozen = true;
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(ViewportLayers::document(doc, "S", 1), doc);
}

}  // namespace
}  // namespace zorva
