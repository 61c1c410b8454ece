#include "engine/Drafting/LayerTools.h"

#include "engine/Math/Json.h"
#include "engine/Model/Document.h"

#include <gtest/gtest.h>

#include <boost/json.hpp>

namespace zorva {
namespace {

using LayerStates::Property;

const std::set<Property> everything(LayerStates::allProperties.begin(), LayerStates::allProperties.end());

Layer stateLayer(std::string name, RGBA color = RGBA(1, 1, 1, 1), bool visible = true, bool frozen = false) {
    Layer l;
    l.name = std::move(name);
    l.color = color;
    l.linetype = "Continuous";
    l.lineweight = 0.25;
    l.visible = visible;
    l.frozen = frozen;
    l.plot = true;
    return l;
}

ZorvaDocument layerStatesDrawing() {
    ZorvaDocument doc;
    doc.layers = std::vector<Layer>{stateLayer("0"), stateLayer("Walls", RGBA(1, 0, 0, 1)), stateLayer("Doors", RGBA(0, 0, 1, 1))};
    doc.currentLayer = "Walls";
    doc.variables = StringMap{};
    return doc;
}

std::chrono::system_clock::time_point at(std::int64_t secondsSinceEpoch) {
    return std::chrono::system_clock::time_point(std::chrono::seconds(secondsSinceEpoch));
}

TEST(LayerStatesTest, PropertiesHaveExactRawTexts) {
    ASSERT_EQ(LayerStates::allProperties.size(), 9u);
    for (Property p : LayerStates::allProperties) EXPECT_EQ(LayerStates::property(LayerStates::rawText(p)), p);
    EXPECT_EQ(LayerStates::rawText(Property::onOff), "onOff");
    EXPECT_EQ(LayerStates::rawText(Property::current), "current");
    for (std::string_view bad : {"onoff", "Color", "", "visible"}) EXPECT_FALSE(LayerStates::property(bad)) << bad;
}

TEST(LayerStatesTest, CaptureCopiesEveryLayerAndTheCurrentLayer) {
    ZorvaDocument doc = layerStatesDrawing();
    doc.layers.mut()[1].transparency = 40;
    doc.layers.mut()[1].description = "not part of a setting";
    auto before = std::chrono::system_clock::now();
    LayerState s = LayerStates::capture(doc, "Plan", "for plotting");
    EXPECT_EQ(s.name, "Plan");
    EXPECT_EQ(s.description, "for plotting");
    EXPECT_EQ(s.currentLayer, "Walls");
    ASSERT_EQ(s.layers.size(), 3u);
    EXPECT_EQ(s.layers.at("Walls"), LayerSetting(doc.layers[1]));
    EXPECT_EQ(s.layers.at("Walls").transparency, 40);
    ASSERT_TRUE(s.date);
    EXPECT_GE(*s.date, before);
    EXPECT_FALSE(doc.variable("LAYERSTATE:PLAN"));
}

TEST(LayerStatesTest, SaveStoresUnderTheUpperCasedNameAndReplaces) {
    ZorvaDocument doc = layerStatesDrawing();
    LayerStates::save(doc, "Plan", "first");
    EXPECT_EQ(LayerStates::names(doc), std::vector<std::string>{"PLAN"});
    auto found = LayerStates::named(doc, "plan");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->name, "Plan");
    EXPECT_EQ(found->description, "first");

    LayerStates::save(doc, "PLAN", "second");
    EXPECT_EQ(LayerStates::names(doc), std::vector<std::string>{"PLAN"});
    EXPECT_EQ(LayerStates::named(doc, "Plan")->name, "PLAN");
    EXPECT_EQ(LayerStates::named(doc, "Plan")->description, "second");
}

TEST(LayerStatesTest, StoredTextIsCompactSortedWithEscapedSlash) {
    ZorvaDocument doc = layerStatesDrawing();
    LayerState s{"A/B", "d", std::nullopt, {{"0", LayerSetting(doc.layers[0])}}, std::nullopt};
    LayerStates::put(s, doc);
    std::string text = *doc.variable("LAYERSTATE:A/B");
    EXPECT_EQ(text,
              R"({"description":"d","layers":{"0":{"color":{"a":1,"b":1,"g":1,"r":1},"frozen":false,)"
              R"("linetype":"Continuous","lineweight":0.25,"locked":false,"plot":true,"transparency":0,)"
              R"("visible":true}},"name":"A\/B"})");
    EXPECT_EQ(LayerStates::named(doc, "a/b"), s);
}

TEST(LayerStatesTest, DateIsWrittenInUtcAndKeepsWholeSeconds) {
    ZorvaDocument doc = layerStatesDrawing();
    LayerState s = LayerStates::capture(doc, "P", "");
    s.date = at(1772357400) + std::chrono::milliseconds(750);  // 2026-03-01T09:30:00.750Z
    LayerStates::put(s, doc);
    EXPECT_NE(doc.variable("LAYERSTATE:P")->find(R"("date":"2026-03-01T09:30:00Z")"), std::string::npos);
    auto back = LayerStates::named(doc, "P");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->date, at(1772357400));
}

TEST(LayerStatesTest, DatesAreReadAsInternetDateTimes) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> seconds;
    };
    const Case cases[] = {
        {"2026-03-01T09:30:00Z", 1772357400},
        {"2026-03-01T11:30:00+02:00", 1772357400},
        {"2026-03-01T08:00:00-01:30", 1772357400},
        {"1970-01-01T00:00:00Z", 0},
        {"2024-02-29T00:00:00Z", 1709164800},
        {"2026-03-01T09:30:00.5Z", std::nullopt},
        {"2026-03-01T09:30:00", std::nullopt},
        {"2026-02-30T09:30:00Z", std::nullopt},
        {"2026-03-01T24:00:00Z", std::nullopt},
        {"2026-03-01 09:30:00Z", std::nullopt},
        {"yesterday", std::nullopt},
    };
    for (const auto& c : cases) {
        std::string text = std::string(R"({"name":"N","date":")") + c.text + "\"}";
        auto state = LayerStates::importState(text);
        if (c.seconds) {
            ASSERT_TRUE(state) << c.text;
            EXPECT_EQ(state->date, at(*c.seconds)) << c.text;
        } else {
            EXPECT_FALSE(state) << c.text;
            EXPECT_THROW(LayerStates::decode(text), JsonError) << c.text;
        }
    }
}

TEST(LayerStatesTest, AbsentMembersAreNotWritten) {
    LayerState s{"P", "", std::nullopt, {}, std::nullopt};
    std::string text = LayerStates::exportText(s);
    EXPECT_EQ(text.find("currentLayer"), std::string::npos);
    EXPECT_EQ(text.find("date"), std::string::npos);
    EXPECT_NE(text.find("\"layers\""), std::string::npos);
}

TEST(LayerStatesTest, NamelessStoredStateTakesTheLookupNameButImportRejectsIt) {
    ZorvaDocument doc = layerStatesDrawing();
    for (const char* text : {R"({"layers":{}})", R"({"name":"","layers":{}})"}) {
        doc.setVariable("LAYERSTATE:PLAN", text);
        auto s = LayerStates::named(doc, "plan");
        ASSERT_TRUE(s) << text;
        EXPECT_EQ(s->name, "PLAN");
        EXPECT_FALSE(LayerStates::importState(text)) << text;
    }
}

TEST(LayerStatesTest, MalformedStatesAreSkippedWithAReasonAndChangeNothing) {
    ZorvaDocument doc = layerStatesDrawing();
    LayerStates::save(doc, "Good", "");
    std::string good = *doc.variable("LAYERSTATE:GOOD");
    std::string noTransparency = good;
    auto at = noTransparency.find(",\"transparency\":0");
    ASSERT_NE(at, std::string::npos);
    noTransparency.erase(at, std::string_view(",\"transparency\":0").size());
    doc.setVariable("LAYERSTATE:BROKEN", noTransparency);
    doc.setVariable("LAYERSTATE:NOTJSON", "{not json");
    doc.setVariable("LAYERSTATE:WRONGTYPE", R"({"name":"W","layers":{"0":{"visible":"yes"}}})");
    const ZorvaDocument before = doc;

    EXPECT_EQ(LayerStates::names(doc), (std::vector<std::string>{"BROKEN", "GOOD", "NOTJSON", "WRONGTYPE"}));
    EXPECT_FALSE(LayerStates::named(doc, "broken"));
    EXPECT_FALSE(LayerStates::named(doc, "notjson"));
    EXPECT_FALSE(LayerStates::named(doc, "wrongtype"));
    auto states = LayerStates::all(doc);
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(states[0].name, "Good");
    EXPECT_FALSE(LayerStates::rename(doc, "broken", "fixed"));
    EXPECT_FALSE(LayerStates::importState(noTransparency));
    EXPECT_EQ(doc, before);
    for (std::string_view text : {"", "[]", "null", "42", "\"Plan\"", R"({"name":3})", R"({"name":"N","layers":[]})",
                                  R"({"name":"N","currentLayer":false})", "{\"name\":\"\xff\"}"})
        EXPECT_FALSE(LayerStates::importState(text)) << text;

    try {
        LayerStates::decode(noTransparency);
        ADD_FAILURE() << "a setting without transparency was read";
    } catch (const JsonError& e) {
        EXPECT_NE(std::string(e.what()).find("transparency"), std::string::npos) << e.what();
    }
}

TEST(LayerStatesTest, UnknownKeysAreIgnored) {
    auto s = LayerStates::importState(
        R"({"name":"N","extra":1,"layers":{"A":{"visible":true,"frozen":false,"locked":true,"plot":false,)"
        R"("color":{"r":0.5,"g":0,"b":0,"a":1},"linetype":"Dashed","lineweight":0.5,"transparency":20,"x":[]}}})");
    ASSERT_TRUE(s);
    LayerSetting a = s->layers.at("A");
    EXPECT_TRUE(a.locked);
    EXPECT_EQ(a.color, RGBA(0.5, 0, 0, 1));
    EXPECT_EQ(a.linetype, "Dashed");
    EXPECT_EQ(a.transparency, 20);
}

TEST(LayerStatesTest, SettingLookupPrefersTheExactKey) {
    LayerSetting exact, caseless;
    exact.lineweight = 1;
    caseless.lineweight = 2;
    LayerState s{"S", "", std::nullopt, {{"WALLS", caseless}}, std::nullopt};
    EXPECT_EQ(s.setting("Walls"), caseless);
    s.layers["Walls"] = exact;
    EXPECT_EQ(s.setting("Walls"), exact);
    EXPECT_FALSE(s.setting("Doors"));
}

TEST(LayerStatesTest, RestoreOntoAnUnchangedDrawingChangesNothing) {
    ZorvaDocument doc = layerStatesDrawing();
    LayerState s = LayerStates::capture(doc, "S", "");
    const ZorvaDocument before = doc;
    EXPECT_EQ(LayerStates::restore(s, doc, everything), 0);
    EXPECT_EQ(LayerStates::restore(s, doc, {Property::color}, true, true), 0);
    EXPECT_EQ(doc, before);
}

TEST(LayerStatesTest, RestoreAppliesOnlyTheChosenProperties) {
    ZorvaDocument doc = layerStatesDrawing();
    LayerState s = LayerStates::capture(doc, "S", "");
    Layer& walls = doc.layers.mut()[1];
    walls.color = RGBA(0, 1, 0, 1);
    walls.visible = false;
    walls.locked = true;
    walls.lineweight = 2;
    walls.transparency = 50;
    walls.linetype = "Center";
    walls.description = "kept";

    ZorvaDocument colorOnly = doc;
    EXPECT_EQ(LayerStates::restore(s, colorOnly, {Property::color}), 1);
    EXPECT_EQ(colorOnly.layers[1].color, RGBA(1, 0, 0, 1));
    EXPECT_FALSE(colorOnly.layers[1].visible);
    EXPECT_TRUE(colorOnly.layers[1].locked);
    EXPECT_EQ(LayerStates::restore(s, colorOnly, {Property::color}), 0);

    EXPECT_EQ(LayerStates::restore(s, doc, everything), 1);
    EXPECT_EQ(doc.layers[1], (Layer{"Walls", RGBA(1, 0, 0, 1), "Continuous", 0.25, true, false, false, true, 0, "kept"}));
}

TEST(LayerStatesTest, UnknownLinetypeIsKeptWhileOtherPropertiesApply) {
    ZorvaDocument doc = layerStatesDrawing();
    LayerState s = LayerStates::capture(doc, "S", "");
    s.layers["Walls"].linetype = "NoSuchLinetype";
    s.layers["Walls"].lineweight = 0.7;
    s.layers["Doors"].linetype = "center";  // known ignoring case; written as the state spells it
    EXPECT_EQ(LayerStates::restore(s, doc, everything), 2);
    EXPECT_EQ(doc.layers[1].linetype, "Continuous");
    EXPECT_EQ(doc.layers[1].lineweight, 0.7);
    EXPECT_EQ(doc.layers[2].linetype, "center");
}

TEST(LayerStatesTest, TurnOffOthersOnlyTurnsOffLayersThatAreOn) {
    ZorvaDocument doc = layerStatesDrawing();
    LayerState s = LayerStates::capture(doc, "S", "");
    doc.layers.mut().push_back(stateLayer("On", RGBA(1, 1, 1, 1), true, true));
    doc.layers.mut().back().locked = true;
    doc.layers.mut().push_back(stateLayer("Off", RGBA(1, 1, 1, 1), false));
    EXPECT_EQ(LayerStates::restore(s, doc, everything, false, true), 1);
    EXPECT_FALSE(doc.layers[3].visible);
    EXPECT_TRUE(doc.layers[3].frozen);
    EXPECT_TRUE(doc.layers[3].locked);
    EXPECT_FALSE(doc.layers[4].visible);
}

TEST(LayerStatesTest, CreateMissingCountsCreationAndDifference) {
    ZorvaDocument doc = layerStatesDrawing();
    LayerState s{"S", "", std::nullopt, {}, std::nullopt};
    s.layers["Zeta"] = LayerSetting(stateLayer("Zeta"));
    s.layers["Alpha"] = LayerSetting(stateLayer("Alpha", RGBA(0, 1, 0, 1)));
    s.layers["walls"] = LayerSetting(doc.layers[1]);

    ZorvaDocument untouched = doc;
    EXPECT_EQ(LayerStates::restore(s, untouched, everything), 0);
    EXPECT_EQ(untouched, doc);

    EXPECT_EQ(LayerStates::restore(s, doc, everything, true), 3);
    ASSERT_EQ(doc.layers.size(), 5u);
    EXPECT_EQ(doc.layers[3].name, "Alpha");
    EXPECT_EQ(doc.layers[3].color, RGBA(0, 1, 0, 1));
    EXPECT_EQ(doc.layers[4], stateLayer("Zeta"));
}

TEST(LayerStatesTest, CurrentLayerIsRestoredOnlyToAThawedExistingLayer) {
    struct Case {
        const char* name;
        bool freezeDoors;
        bool deleteDoors;
        const char* expected;
    };
    const Case cases[] = {
        {"thawed", false, false, "Doors"},
        {"frozen", true, false, "Walls"},
        {"missing", false, true, "Walls"},
    };
    for (const auto& c : cases) {
        ZorvaDocument doc = layerStatesDrawing();
        LayerState s = LayerStates::capture(doc, "S", "");
        s.currentLayer = "DOORS";
        if (c.freezeDoors) s.layers["Doors"].frozen = true;
        if (c.deleteDoors) doc.layers.mut().pop_back();
        LayerStates::restore(s, doc, everything);
        EXPECT_EQ(doc.currentLayer, c.expected) << c.name;
    }
    ZorvaDocument doc = layerStatesDrawing();
    LayerState s = LayerStates::capture(doc, "S", "");
    s.currentLayer = "Doors";
    LayerStates::restore(s, doc, {Property::color});
    EXPECT_EQ(doc.currentLayer, "Walls");
}

TEST(LayerStatesTest, RenameAndRemove) {
    ZorvaDocument doc = layerStatesDrawing();
    LayerStates::save(doc, "One", "first");
    LayerStates::save(doc, "Two", "second");
    const ZorvaDocument before = doc;
    EXPECT_FALSE(LayerStates::rename(doc, "Three", "Four"));
    EXPECT_FALSE(LayerStates::remove(doc, "Three"));
    EXPECT_EQ(doc, before);

    EXPECT_TRUE(LayerStates::rename(doc, "one", "Two"));
    EXPECT_EQ(LayerStates::names(doc), std::vector<std::string>{"TWO"});
    EXPECT_EQ(LayerStates::named(doc, "two")->description, "first");
    EXPECT_EQ(LayerStates::named(doc, "two")->name, "Two");

    EXPECT_TRUE(LayerStates::remove(doc, "TWO"));
    EXPECT_TRUE(LayerStates::names(doc).empty());
}

TEST(LayerStatesTest, ExportThenImportGivesTheStateBack) {
    ZorvaDocument doc = layerStatesDrawing();
    doc.layers.mut()[2].transparency = 12.5;
    LayerState s = LayerStates::capture(doc, "Plan/Section", "a \"quoted\" note");
    std::string text = LayerStates::exportText(s);
    EXPECT_NE(text.find("\n  \"currentLayer\": \"Walls\""), std::string::npos) << text;
    EXPECT_LT(text.find("\"currentLayer\""), text.find("\"date\""));
    EXPECT_NO_THROW(boost::json::parse(text));
    auto back = LayerStates::importState(text);
    ASSERT_TRUE(back);
    s.date = std::chrono::floor<std::chrono::seconds>(*s.date);
    EXPECT_EQ(*back, s);
}

TEST(LayerStatesTest, EqualStatesHashAlike) {
    ZorvaDocument doc = layerStatesDrawing();
    LayerState a = LayerStates::capture(doc, "S", "");
    LayerState b = a;
    Hasher ha, hb;
    hashAppend(ha, a);
    hashAppend(hb, b);
    EXPECT_EQ(ha.value(), hb.value());
}

}  // namespace
}  // namespace zorva
