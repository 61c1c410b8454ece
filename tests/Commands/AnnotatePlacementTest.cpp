// The annotation placement helpers: the annotation layer, the dimension
// report, field marking, justification codes and "%%" symbols.

#include "EditorTesting.h"

#include "engine/Commands/AnnotatePlacement.h"
#include "engine/Model/Entity.h"

#include <algorithm>

namespace zorva::testing {
namespace {

class AnnotatePlacementTest : public EditorFixture {
protected:
    void TearDown() override {
        AnnotateCommands::fieldUpdater() = nullptr;
        EditorFixture::TearDown();
    }
    void setVar(const char* name, const char* value) {
        ed->editDoc([&](ZorvaDocument& d) { d.setVariable(name, value); });
    }
    std::size_t layerCount() const { return ed->doc().layers.size(); }
    std::size_t addRaw(Geometry g) {
        std::int64_t id = 0;
        ed->editDoc([&](ZorvaDocument& d) { id = d.add(std::move(g), std::nullopt, ColorRef::byLayer()); });
        return *ed->doc().entityIndex(id);
    }
};

TEST_F(AnnotatePlacementTest, AnnotationLayerFollowsItsVariable) {
    ed->editDoc([](ZorvaDocument& d) {
        d.ensureLayer("Work");
        d.currentLayer = "Work";
    });
    const std::size_t before = layerCount();
    // Unset, empty and "." all mean the current layer and add nothing.
    EXPECT_EQ(AnnotateCommands::annotationLayer(*ed, "TEXTLAYER"), "Work");
    for (const char* value : {"", "."}) {
        setVar("TEXTLAYER", value);
        EXPECT_EQ(AnnotateCommands::annotationLayer(*ed, "TEXTLAYER"), "Work") << value;
    }
    EXPECT_EQ(layerCount(), before);

    setVar("DIMLAYER", "Notes");
    EXPECT_EQ(AnnotateCommands::annotationLayer(*ed, "DIMLAYER"), "Notes");
    ASSERT_EQ(layerCount(), before + 1);
    const auto notes = ed->doc().layer("Notes");
    ASSERT_TRUE(notes);
    EXPECT_EQ(notes->linetype, "Continuous");
    EXPECT_DOUBLE_EQ(notes->lineweight, 0.25);

    // Another spelling of an existing layer adds nothing and keeps the typed name.
    setVar("TEXTLAYER", "notes");
    const auto changes = ed->changeCount;
    EXPECT_EQ(AnnotateCommands::annotationLayer(*ed, "TEXTLAYER"), "notes");
    EXPECT_EQ(layerCount(), before + 1);
    EXPECT_EQ(ed->changeCount, changes);
}

TEST_F(AnnotatePlacementTest, AddDimensionReportsOverrideOrMeasuredValue) {
    ed->editDoc([](ZorvaDocument& d) {
        DimStyle two = d.dimStyle();
        two.name = "Two";
        two.decimals = 2;
        two.prefix = "L=";
        two.linearScale = 10;
        d.dimStyles.mut().push_back(two);
    });
    DimensionGeom dim;
    dim.kind = DimKind::aligned;
    dim.points = {{0, 0}, {1234.5678, 0}, {600, 50}};
    dim.style = "Two";

    struct Case {
        std::optional<std::string> override;
        std::string line;
    };
    const Case cases[] = {
        {std::nullopt, "Dimension text = 1234.57"},  // no prefix, suffix or linear scale
        {"<>", "Dimension text = <>"},
        {"", "Dimension text = "},
    };
    setVar("DIMLAYER", "Dims");
    for (const Case& c : cases) {
        dim.textOverride = c.override;
        const std::int64_t id = AnnotateCommands::addDimension(*ed, dim);
        EXPECT_EQ(ed->log.back(), c.line);
        const auto e = ed->doc().entity(id);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->layer, "Dims");
        ASSERT_TRUE(e->geometry.as<DimensionGeom>());
        EXPECT_EQ(*e->geometry.as<DimensionGeom>(), dim);
    }
}

TEST_F(AnnotatePlacementTest, FieldMarkingNeedsBothMarkers) {
    struct Case {
        const char* text;
        bool field;
    };
    const Case cases[] = {
        {"Area %<\\AcVar Area>%", true},
        {"odd >% then %< order", true},
        {"only %< opening", false},
        {"only >% closing", false},
    };
    for (const Case& c : cases) {
        TextGeom t;
        t.content = c.text;
        const std::size_t index = addRaw(Geometry(t));
        AnnotateCommands::markFieldIfNeeded(*ed, index);
        const auto& props = ed->doc().entities[index].props;
        EXPECT_EQ(props.count("field") == 1, c.field) << c.text;
        if (c.field) {
            EXPECT_EQ(props.at("field"), c.text);
        }
    }

    // Leaders count too; a line never does; an old "field" survives a plain text.
    LeaderGeom leader;
    leader.points = {{0, 0}, {1, 1}};
    leader.text = "%<\\AcVar Date>%";
    const std::size_t l = addRaw(Geometry(leader));
    AnnotateCommands::markFieldIfNeeded(*ed, l);
    EXPECT_EQ(ed->doc().entities[l].props.at("field"), leader.text);

    const std::size_t plain = addRaw(Geometry(TextGeom{}));
    ed->editDoc([plain](ZorvaDocument& d) { d.entities.mut(plain).props["field"] = "kept"; });
    AnnotateCommands::markFieldIfNeeded(*ed, plain);
    EXPECT_EQ(ed->doc().entities[plain].props.at("field"), "kept");
    AnnotateCommands::markFieldIfNeeded(*ed, ed->doc().entities.size() + 5);  // out of range: ignored
}

TEST_F(AnnotatePlacementTest, FieldUpdaterEvaluatesOnlyTheMarkedText) {
    std::optional<std::set<std::int64_t>> asked;
    bool volatileAsked = false;
    AnnotateCommands::fieldUpdater() = [&](ZorvaDocument& doc, const std::optional<std::set<std::int64_t>>& ids,
                                           bool evaluateVolatile) {
        asked = ids;
        volatileAsked = evaluateVolatile;
        for (std::size_t i = 0; i < doc.entities.size(); ++i)
            if (ids && ids->count(doc.entities[i].id)) doc.entities.mut(i).geometry.mut<TextGeom>()->content = "42";
        return true;
    };
    TextGeom t;
    t.content = "%<\\AcVar X>%";
    const std::size_t index = addRaw(Geometry(t));
    AnnotateCommands::markFieldIfNeeded(*ed, index);
    ASSERT_TRUE(asked);
    EXPECT_EQ(*asked, std::set<std::int64_t>{ed->doc().entities[index].id});
    EXPECT_TRUE(volatileAsked);
    EXPECT_EQ(ed->doc().entities[index].geometry.as<TextGeom>()->content, "42");
    EXPECT_EQ(ed->doc().entities[index].props.at("field"), t.content);
}

TEST(AnnotateJustification, CodesAreExact) {
    using J = std::pair<HAlign, VAlign>;
    const std::pair<const char*, J> cases[] = {
        {"Left", {HAlign::left, VAlign::baseline}},     {"Center", {HAlign::center, VAlign::baseline}},
        {"Right", {HAlign::right, VAlign::baseline}},   {"Middle", {HAlign::center, VAlign::middle}},
        {"TL", {HAlign::left, VAlign::top}},            {"TC", {HAlign::center, VAlign::top}},
        {"TR", {HAlign::right, VAlign::top}},           {"ML", {HAlign::left, VAlign::middle}},
        {"MC", {HAlign::center, VAlign::middle}},       {"MR", {HAlign::right, VAlign::middle}},
        {"BL", {HAlign::left, VAlign::bottom}},         {"BC", {HAlign::center, VAlign::bottom}},
        {"BR", {HAlign::right, VAlign::bottom}},        {"mc", {HAlign::left, VAlign::baseline}},
        {"", {HAlign::left, VAlign::baseline}},         {"Fit", {HAlign::left, VAlign::baseline}},
    };
    for (const auto& [code, want] : cases) EXPECT_EQ(AnnotateCommands::justification(code), want) << code;
}

TEST(AnnotateSpecialSymbols, CodesAndWhatIsKept) {
    const std::pair<const char*, const char*> cases[] = {
        {"%%c50 %%p0.1 30%%d", "\u230050 \u00B10.1 30\u00B0"},
        {"%%C %%P %%D", "\u2300 \u00B1 \u00B0"},
        {"100%%%", "100%"},
        {"%%", "%%"},
        {"50%", "50%"},
        {"%%065BC", "ABC"},
        {"%%176", "\u00B0"},
        {"%%1234", "{4"},
        {"%%12", "%%12"},
        {"%%x", "%%x"},
        {"%%%%d", "%%d"},  // "%%%" is the percent sign, then "%d" stays
        {"%%%d", "%d"},
        {"caf\u00E9 %%d", "caf\u00E9 \u00B0"},
        {"no codes", "no codes"},
    };
    for (const auto& [typed, want] : cases) EXPECT_EQ(AnnotateCommands::specialSymbols(typed), want) << typed;
}

}  // namespace
}  // namespace zorva::testing
