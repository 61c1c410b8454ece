// HELIX as typed: prompts, options, remembered answers and refusals.

#include "EditorTesting.h"

#include "engine/Commands/Editor.h"

#include <algorithm>

namespace zorva::testing {
namespace {

class DraftHelixTest : public EditorFixture {
protected:
    std::string var(const char* name) const { return ed->doc().variable(name).value_or("<none>"); }
    bool printed(const std::vector<std::string>& out, const std::string& line) const {
        return std::any_of(out.begin(), out.end(), [&](const std::string& l) { return l.rfind(line, 0) == 0; });
    }
};

TEST_F(DraftHelixTest, DefaultsPromptsAndRememberedValues) {
    const auto out = run("HELIX 0,0   ");
    EXPECT_TRUE(printed(out, "Specify base radius <1000>:"));
    EXPECT_TRUE(printed(out, "Specify top radius <1000>:"));
    EXPECT_TRUE(printed(out, "Specify helix height or [Turns/tWist] <0>:"));
    ASSERT_EQ(ed->doc().entities.size(), 1u);
    EXPECT_EQ(ed->doc().entities[0].props.at("helix"), "0,0,1000,1000,3,0,0,ccw");
    EXPECT_EQ(ed->doc().entities[0].geometry.as<PolylineGeom>()->vertices.size(), 217u);
    EXPECT_EQ(var("HELIXRAD"), "1000");
    EXPECT_EQ(var("HELIXTURNS"), "3");
    EXPECT_EQ(var("HELIXHEIGHT"), "0");
    EXPECT_EQ(ed->history.undoStack.size(), 1u);

    ed->editDoc([](ZorvaDocument& doc) { doc.setVariable("CECOLOR", "1"); });
    const auto again = run("HELIX 5,5 10,5 0 T 0 T 1.5 W CW 10,10 10,30");
    EXPECT_TRUE(printed(again, "Enter a number of turns between 0 and 500."));
    EXPECT_TRUE(printed(again, "Enter twist direction of helix [CW/CCW] <CCW>:"));
    const Entity& e = ed->doc().entities.back();
    EXPECT_EQ(e.props.at("helix"), "5,5,5,0,1.5,20,0,cw");
    EXPECT_EQ(e.color, *ColorRef::parse("1"));
    EXPECT_EQ(var("HELIXRAD"), "5");
    EXPECT_EQ(var("HELIXTURNS"), "1.5");
    EXPECT_EQ(var("HELIXHEIGHT"), "20");
    EXPECT_TRUE(printed(run("HELIX 0,0   "), "Specify helix height or [Turns/tWist] <20>:"));
}

TEST_F(DraftHelixTest, ConicalHelixAndTurnLimit) {
    run("HELIX 10,20 100 50 T 3 300");
    EXPECT_EQ(ed->doc().entities.back().props.at("helix"), "10,20,100,50,3,300,0,ccw");
    EXPECT_TRUE(printed(run("HELIX 0,0 1 1 T 600 5"), "Enter a number of turns between 0 and 500."));
    EXPECT_EQ(var("HELIXTURNS"), "3");
}

TEST_F(DraftHelixTest, NonFiniteStoredDefaultsAreUnreadable) {
    for (const char* bad : {"inf", "nan", "-inf", "1e999"}) {
        ed->editDoc([&](ZorvaDocument& doc) {
            doc.setVariable("HELIXRAD", bad);
            doc.setVariable("HELIXTURNS", bad);
            doc.setVariable("HELIXHEIGHT", bad);
        });
        const auto out = run("HELIX 0,0   ");
        EXPECT_TRUE(printed(out, "Specify base radius <1000>:")) << bad;
        EXPECT_EQ(ed->doc().entities.back().props.at("helix"), "0,0,1000,1000,3,0,0,ccw") << bad;
        EXPECT_EQ(ed->doc().entities.back().geometry.as<PolylineGeom>()->vertices.size(), 217u) << bad;
    }
}

TEST_F(DraftHelixTest, Refusals) {
    struct Case {
        std::string line;
        std::string message;
    };
    for (const Case& c : std::vector<Case>{{"HELIX 0,0 -1 ", "Value must be positive."},
                                           {"HELIX 0,0 0 ", "Value must be positive."},
                                           {"HELIX 0,0 1 -1 ", "Value must be zero or positive."},
                                           {"HELIX 0,0 1 0 T 501 ", "Enter a number of turns between 0 and 500."},
                                           {"HELIX 5 ", "*Cancel*"}}) {
        EXPECT_TRUE(printed(run(c.line), c.message)) << c.line;
    }
    ed->editDoc([](ZorvaDocument& doc) { doc.setVariable("HELIXRAD", "0"); });
    const std::size_t before = ed->doc().entities.size();
    EXPECT_TRUE(printed(run("HELIX 0,0 " + std::string(21, ' ')), "At least one radius must be greater than zero."));
    EXPECT_EQ(ed->doc().entities.size(), before);
}

}  // namespace
}  // namespace zorva::testing
