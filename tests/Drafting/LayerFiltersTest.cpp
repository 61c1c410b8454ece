#include "engine/Drafting/LayerFilters.h"

#include "engine/Model/Blocks.h"
#include "engine/Model/Document.h"
#include "engine/Model/Layouts.h"
#include "engine/Commands/SettingsCommands.h"

#include <gtest/gtest.h>

namespace zorva {
namespace {

Layer filterLayer(std::string name) {
    Layer l;
    l.name = std::move(name);
    l.color = RGBA::white;
    l.linetype = "Continuous";
    l.lineweight = 0.25;
    l.visible = true;
    l.plot = true;
    return l;
}

LayerFilter property(std::string name, std::map<std::string, std::string> rules, bool inverted = false) {
    return LayerFilter{std::move(name), LayerFilter::Kind::property, std::move(rules), {}, inverted};
}

LayerFilter group(std::string name, std::vector<std::string> layers, bool inverted = false) {
    return LayerFilter{std::move(name), LayerFilter::Kind::group, {}, std::move(layers), inverted};
}

bool passes(const LayerFilter& f, const Layer& l, const std::set<std::string>& used = {}) { return f.matches(l, used); }

TEST(LayerFilterMatch, EmptyFiltersAndInversion) {
    const Layer a = filterLayer("A");
    EXPECT_FALSE(passes(group("g", {}), a));
    EXPECT_TRUE(passes(group("g", {}, true), a));
    EXPECT_TRUE(passes(property("p", {}), a));
    EXPECT_FALSE(passes(property("p", {}, true), a));
    EXPECT_TRUE(passes(group("g", {"x", "a"}), a));  // membership ignores case
    EXPECT_FALSE(passes(group("g", {"x", "a"}, true), a));
    EXPECT_FALSE(passes(group("g", {"x"}), a));
}

TEST(LayerFilterMatch, PatternRule) {
    struct Case {
        std::string pattern, name;
        bool expected;
    };
    const Case cases[] = {
        {"wall", "A-WALL-EXT", true},  {"wall*", "A-WALL", false}, {"A-*", "a-door", true},
        {"~*text*", "A-WALL", true},   {"~*text*", "A-TEXT", false}, {"A-*,~*TEXT*", "A-WALL", true},
        {"A-*,~*TEXT*", "A-TEXT", false}, {"L#", "L1", true},        {"L#", "LA", false},
        {"L@", "LA", true},            {"L@", "L1", false},          {" , ,", "anything", true},
        {"~", "anything", true},       {"A-*, ~*TEXT*,", "A-WALL", true}, {"x,wall", "A-WALL", true},
        {"x,y", "A-WALL", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LayerFilter::matchesPattern(c.pattern, c.name), c.expected) << c.pattern << " / " << c.name;
        EXPECT_EQ(passes(property("p", {{"Pattern", c.pattern}}), filterLayer(c.name)), c.expected) << c.pattern;
    }
}

TEST(LayerFilterMatch, WildcardAndGlob) {
    struct Case {
        std::string pattern, text;
        bool wildcard, globAny;
    };
    const Case cases[] = {
        {"A-*, B-*", "a-wall", false, true},  // wildcard sees one pattern with a comma in it
        {"A-*, B-*", "B-DOOR", false, true},
        {"A-*, B-*", "C-DOOR", false, false},
        {"L#", "L#", false, true},  // "#" is a literal to globAny only
        {"L#", "L1", true, false},
        {"?", "ß", true, true},  // one character, not one byte
        {"", "", true, false},   // no pieces: globAny never holds
        {"*", "", true, true},
        {"a*b*c", "aXbYc", true, true},
        {"a*b*c", "aXbY", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LayerFilter::wildcard(c.pattern, c.text), c.wildcard) << c.pattern << " / " << c.text;
        EXPECT_EQ(LayerFilter::globAny(c.pattern, c.text), c.globAny) << c.pattern << " / " << c.text;
    }
    // Many stars against a long name stay cheap: no backtracking.
    const std::string stars(300, '*');
    const std::string longName(3000, 'a');
    EXPECT_FALSE(LayerFilter::wildcard(stars + "b", longName));
    EXPECT_FALSE(SettingsCommands::glob(stars + "b", longName));
    EXPECT_TRUE(SettingsCommands::glob("A-*", "a-wall"));
}

TEST(LayerFilterMatch, PropertyRules) {
    Layer red = filterLayer("A-Wall");
    red.color = RGBA(1, 0, 0, 1);
    red.description = "Exterior walls";
    red.linetype = "Dashed";
    Layer blue = filterLayer("B-Door");
    blue.color = RGBA(0, 0, 1, 1);
    Layer frozenOn = filterLayer("F");
    frozenOn.frozen = true;
    Layer off = filterLayer("Off");
    off.visible = false;
    off.locked = true;
    off.plot = false;

    struct Case {
        std::string key, value;
        const Layer* layer;
        bool expected;
    };
    const Case cases[] = {
        {"name", "A-*, B-*", &red, true},
        {"name", "A-*, B-*", &blue, true},
        {"name", "A-*", &blue, false},
        {"description", "*exterior*", &red, true},
        {"linetype", "dash*", &red, true},
        {"linetype", "dash*", &blue, false},
        {"color", "1", &red, true},
        {"color", "1", &blue, false},
        {"color", "1,5", &blue, true},
        {"color", "bylayer", &red, false},
        {"color", "255,0,0", &red, false},  // three palette numbers, none of them red
        {"color", "#FF0000", &red, true},
        {"color", "red", &red, true},
        {"lineweight", "0.25", &red, true},
        {"lineweight", "0.5", &red, false},
        {"lineweight", "thin", &red, false},
        {"on", "maybe", &off, true},
        {"on", "yes", &frozenOn, true},
        {"visible", "yes", &frozenOn, false},
        {"visible", "no", &frozenOn, true},
        {"on", "OFF", &off, true},
        {"frozen", "y", &frozenOn, true},
        {"locked", "true", &off, true},
        {"locked", "1", &red, false},
        {"plot", "0", &off, true},
        {"used", "yes", &red, true},
        {"used", "yes", &blue, false},
        {"used", "no", &blue, true},
        {"nonsense", "whatever", &red, true},
    };
    const std::set<std::string> used = {"a-wall"};
    for (const Case& c : cases)
        EXPECT_EQ(passes(property("p", {{c.key, c.value}}), *c.layer, used), c.expected)
            << c.key << "=" << c.value << " on " << c.layer->name;

    // Every rule must hold; inversion negates the whole result.
    EXPECT_FALSE(passes(property("p", {{"name", "A-*"}, {"color", "5"}}), red, used));
    EXPECT_TRUE(passes(property("p", {{"name", "A-*"}, {"color", "5"}}, true), red, used));
}

TEST(LayerFilterMatch, Flags) {
    for (std::string_view yes : {"1", "yes", "Y", "on", "TRUE"}) EXPECT_EQ(LayerFilter::flag(yes), true) << yes;
    for (std::string_view no : {"0", "No", "n", "off", "false"}) EXPECT_EQ(LayerFilter::flag(no), false) << no;
    for (std::string_view other : {"", "2", "yep", " yes"}) EXPECT_EQ(LayerFilter::flag(other), std::nullopt) << other;
}

TEST(LayerFilters, ParseRules) {
    using Rules = std::map<std::string, std::string>;
    EXPECT_EQ(LayerFilters::parseRules("name=A-*  on=yes   Color=1 word"),
              (Rules{{"name", "A-*"}, {"on", "yes"}, {"color", "1"}}));
    EXPECT_EQ(LayerFilters::parseRules("a=b=c"), (Rules{{"a", "b=c"}}));
    EXPECT_EQ(LayerFilters::parseRules("name="), Rules{});
    EXPECT_EQ(LayerFilters::parseRules("=x=y"), (Rules{{"x", "y"}}));
    EXPECT_EQ(LayerFilters::parseRules("on=yes on=no"), (Rules{{"on", "no"}}));
    EXPECT_EQ(LayerFilters::parseRules(""), Rules{});
}

TEST(LayerFilters, PanelFilter) {
    const LayerFilter f = LayerFilters::panelFilter("Arch", "A-*, ~*TEXT*, #on #USED #unlocked");
    EXPECT_EQ(f, property("Arch", {{"visible", "yes"}, {"used", "yes"}, {"locked", "no"}, {"pattern", "A-*, ~*TEXT*,"}}));
    EXPECT_EQ(LayerFilters::panelFilter("Empty", "  "), property("Empty", {}));
}

TEST(LayerFilters, JsonReadsDefaultsAndRefusesBadKinds) {
    ZorvaDocument doc;
    doc.setVariable("LAYERFILTERS", R"([{"name":"Only","extra":1}])");
    auto all = LayerFilters::all(doc);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0], property("Only", {}));

    for (const char* bad : {R"([{"name":"X","kind":"other"}])", R"([{"kind":"group"}])", "not json", R"({"name":"X"})"}) {
        ZorvaDocument d;
        d.setVariable("LAYERFILTERS", bad);
        d.setVariable("LAYERFILTER:PANEL", "A-*");
        auto listed = LayerFilters::all(d);
        ASSERT_EQ(listed.size(), 1u) << bad;  // the panel filter is still listed
        EXPECT_EQ(listed[0].name, "PANEL");
    }
}

TEST(LayerFilters, StoredTextIsCompactSortedWithEscapedSlashes) {
    ZorvaDocument doc;
    LayerFilters::store({group("a/b", {"L1"}, true), property("P", {{"on", "yes"}})}, doc);
    EXPECT_EQ(doc.variable("LAYERFILTERS"),
              R"([{"inverted":true,"kind":"group","layers":["L1"],"name":"a\/b","rules":{}},)"
              R"({"inverted":false,"kind":"property","layers":[],"name":"P","rules":{"on":"yes"}}])");
    EXPECT_EQ(LayerFilters::all(doc), (std::vector<LayerFilter>{group("a/b", {"L1"}, true), property("P", {{"on", "yes"}})}));
    LayerFilters::store({}, doc);
    EXPECT_EQ(doc.variable("LAYERFILTERS"), std::nullopt);
}

TEST(LayerFilters, UpsertReplacesCaselessAndMovesToEnd) {
    ZorvaDocument doc;
    LayerFilters::store({property("WALLS", {{"name", "A-*"}}), property("Doors", {})}, doc);
    LayerFilters::upsert(group("walls", {"X"}), doc);
    EXPECT_EQ(LayerFilters::all(doc), (std::vector<LayerFilter>{property("Doors", {}), group("walls", {"X"})}));
    EXPECT_EQ(LayerFilters::named("WaLLs", doc), group("walls", {"X"}));
    EXPECT_EQ(LayerFilters::named("none", doc), std::nullopt);
}

TEST(LayerFilters, PanelVariablesAreReadKeptAndRemoved) {
    ZorvaDocument doc;
    doc.setVariable("LAYERFILTER:ARCH", "A-*,");
    doc.setVariable("LAYERFILTER:OLD", "#on");
    auto all = LayerFilters::all(doc);
    ASSERT_EQ(all.size(), 2u);

    // Storing only unchanged panel filters writes no list at all.
    LayerFilters::store(all, doc);
    EXPECT_EQ(doc.variable("LAYERFILTERS"), std::nullopt);
    EXPECT_EQ(doc.variable("LAYERFILTER:OLD"), "#on");

    // Dropping one removes its panel variable; the panel's text is never written.
    LayerFilters::store({*LayerFilters::named("arch", doc)}, doc);
    EXPECT_EQ(doc.variable("LAYERFILTER:OLD"), std::nullopt);
    EXPECT_EQ(doc.variable("LAYERFILTER:ARCH"), "A-*,");

    // An edited panel filter is stored too, and listed once.
    LayerFilter inverted = *LayerFilters::named("ARCH", doc);
    inverted.inverted = true;
    LayerFilters::upsert(inverted, doc);
    EXPECT_TRUE(doc.variable("LAYERFILTERS").has_value());
    EXPECT_EQ(LayerFilters::all(doc), std::vector<LayerFilter>{inverted});
    EXPECT_EQ(doc.variable("LAYERFILTER:ARCH"), "A-*,");
}

TEST(LayerFilters, LayersInTableOrderWithUsedFromEverySpace) {
    ZorvaDocument doc;
    doc.layers = std::vector<Layer>{filterLayer("0"), filterLayer("Model"), filterLayer("Elem"), filterLayer("InBlock"), filterLayer("Paper"),
                                    filterLayer("Empty")};
    Entity e;
    e.geometry = Geometry(LineGeom{{0, 0}, {1, 0}});
    e.layer = "MODEL";
    doc.add(e);
    doc.addElement(BIMGeometry(WallGeom{{0, 0}, {5, 0}, 0.2, 3}), std::nullopt, "elem");
    Block block;
    block.name = "B";
    e.layer = "inblock";
    block.entities.push_back(e);
    doc.blocks.mut()["B"] = block;
    Layout sheet;
    e.layer = "Paper";
    sheet.entities.push_back(e);
    doc.layouts.mut().push_back(sheet);

    auto names = [&](const LayerFilter& f) {
        std::vector<std::string> out;
        for (const Layer& l : LayerFilters::layers(f, doc)) out.push_back(l.name);
        return out;
    };
    EXPECT_EQ(names(property("u", {{"used", "yes"}})), (std::vector<std::string>{"Model", "Elem", "InBlock", "Paper"}));
    EXPECT_EQ(names(property("u", {{"used", "no"}})), (std::vector<std::string>{"0", "Empty"}));
    EXPECT_EQ(names(group("g", {"paper", "0"})), (std::vector<std::string>{"0", "Paper"}));
}

}  // namespace
}  // namespace zorva
