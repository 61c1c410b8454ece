// One-shot object-snap overrides typed at a point prompt: the "of" question
// with only that snap in force, the nearest-object fallback, the message when
// nothing is found, and the user's settings coming back afterwards.

#include "EditorTesting.h"

#include "engine/Commands/EditorPicking.h"
#include "engine/Commands/InputParser.h"
#include "engine/Commands/PointModifiers.h"
#include "engine/Commands/SnapOverrides.h"

namespace zorva::testing {
namespace {

using Kind = InputRequest::Kind;

class SnapOverridesTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        InputParser::installEditorServices();
        Picking::installEditorServices();
        PointModifiers::installEditorServices();
        add(Geometry{LineGeom{{0, 0}, {100, 0}}});
    }
    static InputRequest pointRequest(std::optional<Vec2> base = std::nullopt) {
        InputRequest r;
        r.message = "Specify point";
        r.kinds = {Kind::point};
        r.base = base;
        r.allowEmpty = true;
        return r;
    }
    CommandInput ask(Lines tokens, std::optional<Vec2> base = std::nullopt) {
        ed->queuedInputs.assign(tokens.begin(), tokens.end());
        ed->log.clear();
        return Executor::main().blockOn(ed->ask(pointRequest(base)));
    }
    std::int64_t add(Geometry g, const std::string& layer = "0") {
        std::int64_t id = 0;
        ed->editDoc([&](ZorvaDocument& d) { id = d.add(g, layer, ColorRef{}); });
        return id;
    }
    static void expectPoint(const CommandInput& input, Vec2 expected) {
        const Vec2* p = input.asPoint();
        ASSERT_NE(p, nullptr) << "not a point";
        EXPECT_NEAR(p->x, expected.x, 1e-9);
        EXPECT_NEAR(p->y, expected.y, 1e-9);
    }

    // The override modes seen while "of" waits, after typing the word.
    std::optional<std::set<SnapKind>> modesWhileAsking(const std::string& word) {
        ed->queuedInputs = {word};
        CommandInput result;
        bool done = false;
        auto body = [&]() -> Task<void> {
            CommandInput answer = co_await ed->ask(pointRequest());
            result = answer;
            done = true;
        };
        Executor::main().spawn(body());
        Executor::main().runUntilIdle();
        auto seen = SnapOverrides::modes(*ed);
        EXPECT_EQ(ed->log.back(), "of:");
        ed->feed(CommandInput::point({500, 500}));
        Executor::main().runUntilIdle();
        if (!done) {  // a failed snap asks the interrupted prompt again
            ed->feed(CommandInput::point({1, 1}));
            Executor::main().runUntilIdle();
        }
        EXPECT_TRUE(done);
        return seen;
    }
};

TEST_F(SnapOverridesTest, TheOverrideAloneSnapsTheNextPoint) {
    // Beside the end, MID still finds the middle: END is not in force.
    expectPoint(ask({"mid", "99,1"}), {50, 0});
    EXPECT_EQ(ed->log, (Lines{"Specify point: mid", "of: 99,1"}));
    EXPECT_EQ(ed->lastPoint(), (Vec2{50, 0}));
    // 30 units from the end, on the line: the nearest-object search finds it.
    expectPoint(ask({"END", "70,0"}), {100, 0});
    // NON returns the click itself although running snaps would move it.
    expectPoint(ask({"none", "98,1"}), {98, 1});
    EXPECT_EQ(ed->lastPoint(), (Vec2{98, 1}));
    // At a modifier's own question the override applies there.
    expectPoint(ask({"from", "end", "99,1", "@0,10"}), {100, 10});
}

TEST_F(SnapOverridesTest, NothingFoundPrintsTheNameAndAsksAgain) {
    expectPoint(ask({"INT", "50,1", "7,7"}), {7, 7});
    EXPECT_EQ(ed->log, (Lines{"Specify point: INT", "of: 50,1", "No intersection found for specified point.",
                              "Specify point: 7,7"}));
    expectPoint(ask({"cen", "50,1", "cen", "50,1", "8,8"}), {8, 8});
    EXPECT_EQ(std::count(ed->log.begin(), ed->log.end(), "No center found for specified point."), 2);
    // Far from everything there is no nearest object either.
    expectPoint(ask({"end", "500,500", "9,9"}), {9, 9});
    EXPECT_EQ(ed->log[2], "No endpoint found for specified point.");
}

TEST_F(SnapOverridesTest, EnterRepeatsAndOtherAnswersPassThrough) {
    expectPoint(ask({"end", "", "3,4"}), {3, 4});
    EXPECT_EQ(ed->log, (Lines{"Specify point: end", "of: ", "Specify point: 3,4"}));
    ed->queuedInputs.clear();
    CommandInput cancelled;
    auto body = [&]() -> Task<void> {
        CommandInput answer = co_await ed->ask(pointRequest());
        cancelled = answer;
    };
    ed->queuedInputs = {"end"};
    Executor::main().spawn(body());
    Executor::main().runUntilIdle();
    ed->feed(CommandInput::cancel());
    Executor::main().runUntilIdle();
    EXPECT_EQ(cancelled, CommandInput::cancel());
    EXPECT_FALSE(SnapOverrides::modes(*ed));
}

TEST_F(SnapOverridesTest, SettingsComeBackAndModesShowOnlyDuringTheQuestion) {
    ed->settings.gridSnap = true;
    ed->settings.objectSnapTracking = true;
    const DraftSettings before = ed->settings;
    struct Case {
        std::string word;
        std::set<SnapKind> modes;
    } cases[] = {
        {"END", {SnapKind::endpoint}},  {"perp", {SnapKind::perpendicular}},
        {"APP", {SnapKind::intersection}}, {"GCEN", {}}, {"NON", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(modesWhileAsking(c.word), c.modes) << c.word;
        EXPECT_EQ(ed->settings, before) << c.word;
        EXPECT_FALSE(SnapOverrides::modes(*ed)) << c.word;
    }
}

TEST_F(SnapOverridesTest, NamesAndTheNearestObjectSearch) {
    const auto& names = SnapOverrides::names();
    EXPECT_EQ(names.size(), 14u);
    EXPECT_EQ(names.at("GCEN"), "geometric center");
    EXPECT_EQ(names.at("APP"), "apparent intersection");
    EXPECT_FALSE(names.count("NON"));

    DraftSettings endOnly = ed->settings;
    endOnly.snapModes = {SnapKind::endpoint};
    EXPECT_EQ(SnapOverrides::objectSnap(*ed, {30, 2}, endOnly, 10, std::nullopt), (Vec2{0, 0}));
    // Locked layers may still be snapped to; hidden ones may not.
    ed->editDoc([](ZorvaDocument& d) {
        d.layers.mut().push_back(Layer{.name = "Locked", .visible = true, .locked = true});
        d.layers.mut().push_back(Layer{.name = "Off"});
    });
    add(Geometry{LineGeom{{0, 500}, {100, 500}}}, "Locked");
    add(Geometry{LineGeom{{0, 800}, {100, 800}}}, "Off");
    EXPECT_EQ(SnapOverrides::objectSnap(*ed, {80, 501}, endOnly, 10, std::nullopt), (Vec2{100, 500}));
    EXPECT_EQ(SnapOverrides::objectSnap(*ed, {80, 801}, endOnly, 10, std::nullopt), std::nullopt);
}

TEST_F(SnapOverridesTest, AnOverrideInsideACommand) {
    const auto out = run("TLINE end 95,2 mid 10,1 ;");
    const ZorvaDocument& doc = ed->doc();
    ASSERT_EQ(doc.entities.size(), 2u);
    const LineGeom* drawn = doc.entities[1].geometry.as<LineGeom>();
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->a, (Vec2{100, 0}));
    EXPECT_EQ(drawn->b, (Vec2{50, 0}));
}

}  // namespace
}  // namespace zorva::testing
