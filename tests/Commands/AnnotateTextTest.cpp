// TEXT and MTEXT as a user types them: prompts and defaults, justification,
// style, height and rotation, the annotation layer, one undo step, and the
// answers that end or cancel a run without change.

#include "EditorTesting.h"

#include "engine/Commands/AnnotateCommands.h"
#include "engine/Commands/InputParser.h"
#include "engine/Model/Entity.h"

#include <algorithm>
#include <cmath>

namespace zorva::testing {
namespace {

class AnnotateTextTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        InputParser::installEditorServices();
    }
    std::vector<TextGeom> texts() const {
        std::vector<TextGeom> out;
        for (const Entity& e : ed->doc().entities)
            if (const auto* t = e.geometry.as<TextGeom>()) out.push_back(*t);
        return out;
    }
    void addStyle(const char* name, double height) {
        ed->editDoc([&](ZorvaDocument& d) {
            TextStyle s;
            s.name = name;
            s.font = "Arial";
            s.height = height;
            d.textStyles.mut().push_back(s);
        });
    }
    bool logged(const std::string& line) const {
        return std::find(ed->log.begin(), ed->log.end(), line) != ed->log.end();
    }
    // Each line typed as the user would; a text answer takes the whole line,
    // so the lines of one TEXT run go in one by one. Returns what was printed.
    Lines typeAll(const std::vector<std::string>& lines) {
        const std::size_t from = ed->log.size();
        for (const std::string& line : lines) type(line);
        return logSince(from);
    }
    static void expectAt(const TextGeom& t, Vec2 p) {
        EXPECT_NEAR(t.position.x, p.x, 1e-9);
        EXPECT_NEAR(t.position.y, p.y, 1e-9);
    }
};

TEST_F(AnnotateTextTest, GroupsAreRegisteredInOrder) {
    const auto names = [](const std::vector<CommandDef>& group) {
        std::vector<std::string> out;
        for (const CommandDef& d : group) {
            out.push_back(d.name);
            EXPECT_EQ(d.category, "Annotate") << d.name;
            EXPECT_TRUE(d.modifies) << d.name;
        }
        return out;
    };
    EXPECT_EQ(names(AnnotateCommands::text()), (std::vector<std::string>{"TEXT", "MTEXT", "TEXTEDIT", "FIND"}));
    EXPECT_EQ(names(AnnotateCommands::dims()),
              (std::vector<std::string>{"DIMLINEAR", "DIMALIGNED", "DIMRADIUS", "DIMDIAMETER", "DIMANGULAR",
                                        "DIMORDINATE", "DIMARC", "DIMCONTINUE", "DIMBASELINE", "QDIM", "DIM", "LEADER",
                                        "MLEADER"}));
    const std::pair<const char*, const char*> aliases[] = {
        {"DT", "TEXT"}, {"DTEXT", "TEXT"}, {"T", "MTEXT"}, {"DLI", "DIMLINEAR"}, {"DIMALI", "DIMALIGNED"}};
    for (const auto& [alias, name] : aliases) {
        const CommandDef* def = registry.lookup(alias);
        ASSERT_TRUE(def) << alias;
        EXPECT_EQ(def->name, name);
    }
    EXPECT_EQ(run("LEADER").back(), "LEADER is not available yet.");
}

// ---- TEXT ----

TEST_F(AnnotateTextTest, TextStacksLinesDownTheirOwnDirection) {
    ed->editDoc([](ZorvaDocument& d) { d.setVariable("TEXTLAYER", "Notes"); });
    const auto out = typeAll({"TEXT 0,0 2.5 0 First line", "Second", "Third", ""});
    EXPECT_TRUE(ed->isIdle());
    EXPECT_EQ(out[1], "Specify start point of text [Justify/Style]: 0,0");
    EXPECT_EQ(out[2], "Specify height <250>: 2.5");
    EXPECT_EQ(out[3], "Specify rotation angle of text <0>: 0");
    EXPECT_EQ(out[4], "Enter text: First line");
    auto placed = texts();
    ASSERT_EQ(placed.size(), 3u);
    const double ys[] = {0, -3.75, -7.5};
    for (std::size_t i = 0; i < 3; ++i) {
        expectAt(placed[i], {0, ys[i]});
        EXPECT_EQ(placed[i].height, 2.5);
        EXPECT_EQ(placed[i].style, "Standard");
        EXPECT_EQ(placed[i].halign, HAlign::left);
        EXPECT_EQ(placed[i].valign, VAlign::baseline);
        EXPECT_EQ(placed[i].width, 0);
    }
    EXPECT_EQ(placed[0].content, "First line");
    for (const Entity& e : ed->doc().entities) EXPECT_EQ(e.layer, "Notes");
    EXPECT_TRUE(ed->doc().layer("Notes"));
    EXPECT_EQ(ed->doc().variable("TEXTSIZE"), "2.5");
    EXPECT_EQ(ed->settings.textHeight, 2.5);
    ASSERT_EQ(ed->history.undoStack.size(), 1u);
    EXPECT_EQ(ed->history.undoStack.back().label, "TEXT");
    ed->undo();
    EXPECT_TRUE(ed->doc().entities.empty());
    EXPECT_FALSE(ed->doc().layer("Notes"));

    // Turned 90 degrees, "down" runs along +x.
    typeAll({"DT 0,0 2.5 90 A", "B", "C", ""});
    placed = texts();
    ASSERT_EQ(placed.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        expectAt(placed[i], {3.75 * double(i), 0});
        EXPECT_NEAR(placed[i].rotation, kPi / 2, 1e-12);
    }
}

TEST_F(AnnotateTextTest, TextHeightAndRotationAnswers) {
    // A point gives the distance or the direction from the start point.
    run("TEXT 10,10 10,15 20,20 Hi ;");
    ASSERT_EQ(texts().size(), 1u);
    EXPECT_DOUBLE_EQ(texts()[0].height, 5);
    EXPECT_NEAR(texts()[0].rotation, kPi / 4, 1e-12);

    // A height not above zero is refused and asked again.
    const auto out = run("TEXT 0,0 -2 0 3 0 Ok ;");
    EXPECT_EQ(std::count(out.begin(), out.end(), "Value must be positive."), 2);
    EXPECT_EQ(texts().back().height, 3);

    // Enter takes the editor's height and no rotation.
    run("TEXT 0,0 ; ; Plain ;");
    EXPECT_EQ(texts().back().height, 3);
    EXPECT_EQ(texts().back().rotation, 0);
}

TEST_F(AnnotateTextTest, TextStyleOption) {
    addStyle("Notes", 3.5);  // after the new drawing's Standard, of no fixed height
    const auto listed = run("TEXT S ? ;");
    EXPECT_TRUE(std::find(listed.begin(), listed.end(), "Text styles: Standard, Notes") != listed.end());
    EXPECT_TRUE(texts().empty());

    run("TEXT S nosuch S notes 0,0 0 Styled ;");
    EXPECT_TRUE(logged("Text style nosuch not found."));
    ASSERT_EQ(texts().size(), 1u);
    // The table's spelling, and its fixed height: the height prompt is skipped.
    EXPECT_EQ(texts()[0].style, "Notes");
    EXPECT_EQ(texts()[0].height, 3.5);
    EXPECT_EQ(ed->doc().variable("TEXTSIZE"), "3.5");
    EXPECT_FALSE(logged("Specify height <250>: 0"));

    // TEXTSTYLE chooses the starting style; an unknown one asks the height.
    ed->editDoc([](ZorvaDocument& d) { d.setVariable("TEXTSTYLE", "Missing"); });
    const auto out = run("TEXT 0,0 4 0 X ;");
    EXPECT_EQ(out[2], "Specify height <3.5>: 4");
    EXPECT_EQ(texts().back().style, "Missing");
}

TEST_F(AnnotateTextTest, TextJustifyEscapesAndSymbols) {
    typeAll({"TEXT J MC 0,0 2 0 A\\PB", "A\\pB", "30%%d\\nx", ""});
    const auto placed = texts();
    ASSERT_EQ(placed.size(), 3u);
    EXPECT_EQ(placed[0].halign, HAlign::center);
    EXPECT_EQ(placed[0].valign, VAlign::middle);
    EXPECT_EQ(placed[0].content, "A\nB");
    EXPECT_EQ(placed[1].content, "A\\pB");
    EXPECT_EQ(placed[2].content, "30\u00B0\nx");

    run("TEXT J ; 0,0 2 0 L ;");  // Enter at the option keeps left
    EXPECT_EQ(texts().back().halign, HAlign::left);
}

TEST_F(AnnotateTextTest, TextEndsWithoutChange) {
    for (const char* line : {"TEXT ;", "TEXT 5", "TEXT Hello"}) {
        const auto before = ed->changeCount;
        run(line);
        EXPECT_EQ(ed->changeCount, before) << line;
    }
    EXPECT_TRUE(ed->history.undoStack.empty());

    // An empty first line adds nothing, but the height is already settled.
    run("TEXT 0,0 7 0 ;");
    EXPECT_TRUE(texts().empty());
    EXPECT_EQ(ed->doc().variable("TEXTSIZE"), "7");
    EXPECT_EQ(ed->settings.textHeight, 7);
}

TEST_F(AnnotateTextTest, CancelAtAPromptChangesNothing) {
    for (const char* line : {"TEXT", "TEXT 0,0", "MTEXT 0,0", "MTEXT 0,0 100,50"}) {
        type(line);
        ASSERT_FALSE(ed->isIdle()) << line;
        ed->cancel();
        Executor::main().runUntilIdle();
        EXPECT_EQ(ed->log.back(), "*Cancel*") << line;
    }
    EXPECT_TRUE(ed->doc().entities.empty());
    EXPECT_TRUE(ed->history.undoStack.empty());
    EXPECT_EQ(ed->settings.textHeight, 250);
}

// ---- MTEXT ----

TEST_F(AnnotateTextTest, ParagraphTextAnchorsOnTheBox) {
    const auto out = run("MTEXT 0,0 100,50 Hello");
    EXPECT_EQ(out[1], "Specify first corner: 0,0");
    EXPECT_EQ(out[2], "Specify opposite corner [Height/Justify/Rotation/Style/Width]: 100,50");
    EXPECT_EQ(out[3], "Enter text (\\P = new paragraph): Hello");
    ASSERT_EQ(texts().size(), 1u);
    const TextGeom t = texts()[0];
    expectAt(t, {0, 50});
    EXPECT_EQ(t.width, 100);
    EXPECT_EQ(t.halign, HAlign::left);
    EXPECT_EQ(t.valign, VAlign::top);
    EXPECT_EQ(t.height, 250);
    EXPECT_EQ(t.style, "Standard");
    ASSERT_EQ(ed->history.undoStack.size(), 1u);
    EXPECT_EQ(ed->history.undoStack.back().label, "MTEXT");

    struct Case {
        const char* line;
        Vec2 at;
    };
    const Case cases[] = {
        {"MTEXT 0,0 J MC 100,50 x", {50, 25}},
        {"MTEXT 0,0 J BR 100,50 x", {100, 0}},
        {"MTEXT 100,50 J BL 0,0 x", {0, 0}},  // corners in any order span the same box
        {"MTEXT 0,0 R 90 100,50 x", {-50, 0}},  // only the anchor turns
    };
    for (const Case& c : cases) {
        run(c.line);
        expectAt(texts().back(), c.at);
        EXPECT_EQ(texts().back().width, 100) << c.line;
    }
    EXPECT_NEAR(texts().back().rotation, kPi / 2, 1e-12);
}

TEST_F(AnnotateTextTest, ParagraphTextOptions) {
    run("MTEXT 10,10 J MC W 300 Wide");
    TextGeom t = texts().back();
    expectAt(t, {10, 10});
    EXPECT_EQ(t.width, 300);
    EXPECT_EQ(t.halign, HAlign::center);
    EXPECT_EQ(t.valign, VAlign::middle);

    run("MTEXT 10,10 ; Line one\\PLine two");
    t = texts().back();
    expectAt(t, {10, 10});
    EXPECT_EQ(t.width, 0);
    EXPECT_EQ(t.content, "Line one\nLine two");

    const auto out = run("MTEXT 0,0 H 0 4 S Anything W 0 x");
    EXPECT_TRUE(std::find(out.begin(), out.end(), "Value must be positive.") != out.end());
    t = texts().back();
    EXPECT_EQ(t.height, 4);
    EXPECT_EQ(t.style, "Anything");  // taken as typed
    EXPECT_EQ(t.width, 0);          // zero width is accepted
    EXPECT_EQ(ed->settings.textHeight, 4);

    const auto refused = run("MTEXT 0,0 W -1 ; x");
    EXPECT_TRUE(std::find(refused.begin(), refused.end(), "Value must be zero or positive.") != refused.end());
    EXPECT_TRUE(std::find(refused.begin(), refused.end(), "Specify width <5000>: ") != refused.end());
    EXPECT_EQ(texts().back().width, 5000);
}

TEST_F(AnnotateTextTest, ParagraphTextEndsWithoutChange) {
    // An empty text adds nothing and keeps the editor's height.
    run("MTEXT 0,0 H 9 100,50 ;");
    EXPECT_TRUE(texts().empty());
    EXPECT_EQ(ed->settings.textHeight, 250);
    // Any answer but a point at the first corner cancels.
    EXPECT_EQ(run("MTEXT ;").back(), "*Cancel*");
    EXPECT_TRUE(ed->history.undoStack.empty());
}

TEST_F(AnnotateTextTest, TypedFieldCodesMarkTheText) {
    run("MTEXT 0,0 ; %<\\AcVar Date>%");
    run("TEXT 0,0 2 0 Plain ;");
    const auto& entities = ed->doc().entities;
    ASSERT_EQ(entities.size(), 2u);
    EXPECT_EQ(entities[0].props.at("field"), "%<\\AcVar Date>%");
    EXPECT_EQ(entities[1].props.count("field"), 0u);
}

TEST_F(AnnotateTextTest, PreviewIsTheBox) {
    type("MTEXT 10,10");
    ASSERT_TRUE(ed->request && ed->request->preview);
    const auto shown = ed->request->preview({0, 30});
    ASSERT_EQ(shown.size(), 1u);
    const auto* box = shown[0].as<PolylineGeom>();
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->closed);
    ASSERT_EQ(box->vertices.size(), 4u);
    const Vec2 corners[] = {{0, 10}, {10, 10}, {10, 30}, {0, 30}};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(box->vertices[i].p, corners[i]) << i;
    ed->cancel();
    Executor::main().runUntilIdle();
}

}  // namespace
}  // namespace zorva::testing
