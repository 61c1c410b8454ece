// Prompts and answers: prompt lines, answers taken from queued tokens, the
// wait for the user, and what each typed prompt function makes of an answer.

#include "EditorTesting.h"

#include "engine/Math/TextCase.h"

#include <cmath>

namespace zorva::testing {
namespace {

using Kind = InputRequest::Kind;

InputRequest request(std::string message, std::set<Kind> kinds, Lines keywords = {},
                     std::optional<std::string> def = std::nullopt) {
    InputRequest r;
    r.message = std::move(message);
    r.kinds = std::move(kinds);
    r.keywords = std::move(keywords);
    r.defaultValue = std::move(def);
    return r;
}

class EditorPromptsTest : public EditorFixture {
protected:
    template <class T>
    T answer(Task<T> prompt, Lines tokens) {
        ed->queuedInputs.assign(tokens.begin(), tokens.end());
        return Executor::main().blockOn(std::move(prompt));
    }
    // A prompt that waits for the user: started, left parked, answered by
    // feed(), then read.
    template <class T>
    struct Pending {
        std::optional<T> result;
        std::exception_ptr error;
    };
    template <class T>
    static Task<void> into(Task<T> prompt, Pending<T>* out) {
        try {
            out->result.emplace(co_await std::move(prompt));
        } catch (...) {
            out->error = std::current_exception();
        }
    }
};

TEST_F(EditorPromptsTest, PromptLines) {
    EXPECT_EQ(request("Specify point", {Kind::point}).promptText(), "Specify point:");
    EXPECT_EQ(request("Specify next point", {Kind::point}, {"Undo", "Close"}).promptText(),
              "Specify next point [Undo/Close]:");
    EXPECT_EQ(request("Specify next point", {Kind::point}, {"Undo", "Close"}, "10").promptText(),
              "Specify next point [Undo/Close] <10>:");
    EXPECT_EQ(request("Pick [A/B]", {Kind::keyword}, {"A", "B"}).promptText(), "Pick [A/B] [A/B]:");
}

TEST_F(EditorPromptsTest, QueuedAnswersAreEchoed) {
    EXPECT_EQ(answer(ed->askRaw(request("P", {Kind::point})), {"1,2"}), CommandInput::point({1, 2}));
    EXPECT_EQ(ed->storedLastPoint, (Vec2{1, 2}));
    EXPECT_EQ(answer(ed->askRaw(request("P", {Kind::point})), {";"}), CommandInput::enter());
    EXPECT_EQ(ed->log, (Lines{"P: 1,2", "P: "}));
    EXPECT_EQ(answer(ed->askRaw(request("T", {Kind::string})), {"\x02;"}), CommandInput::text(";"));
    EXPECT_FALSE(ed->request);
}

TEST_F(EditorPromptsTest, TextAnswersRunToTheNextEnter) {
    EXPECT_EQ(answer(ed->askRaw(request("T", {Kind::string})), {"Hello", "world", ";", "x"}),
              CommandInput::text("Hello world"));
    EXPECT_EQ(ed->queuedInputs, (std::deque<std::string>{";", "x"}));
    EXPECT_EQ(answer(ed->askRaw(request("T", {Kind::string})), {"\x02Hi", "there"}), CommandInput::text("Hi"));
    EXPECT_EQ(ed->queuedInputs, (std::deque<std::string>{"there"}));
    // Keywords and text together: one token, one answer.
    EXPECT_EQ(answer(ed->askRaw(request("T", {Kind::keyword, Kind::string})), {"a", "b"}), CommandInput::text("a"));
    ed->queuedInputs.clear();
    EXPECT_EQ(run("TTEXT Hello  world"), (Lines{"Command: TTEXT", "Enter text: Hello", "Text: Hello"}));
}

TEST_F(EditorPromptsTest, PointModifiersAndSnapOverrides) {
    auto& s = editorServices();
    s.pointModifier = [](const std::string& t) -> std::optional<std::string> {
        if (TextCase::upper(t) == "FROM") return "FROM";
        return std::nullopt;
    };
    s.snapOverride = [](const std::string& t, const Lines&) -> std::optional<std::string> {
        if (TextCase::upper(t) == "END") return "END";
        return std::nullopt;
    };
    EXPECT_EQ(answer(ed->askRaw(request("P", {Kind::point})), {"from"}), CommandInput::keyword("\x01" "FROM"));
    EXPECT_EQ(answer(ed->askRaw(request("P", {Kind::point, Kind::keyword}, {"From"})), {"FROM"}),
              CommandInput::keyword("From"));
    EXPECT_EQ(answer(ed->askRaw(request("P", {Kind::point})), {"end"}), CommandInput::keyword("\x01SNAP:END"));
    EXPECT_EQ(answer(ed->askRaw(request("T", {Kind::string})), {"from"}), CommandInput::text("from"));
    std::string seen;
    s.resolvePointModifier = [&seen](Editor&, std::string modifier, InputRequest) -> Task<CommandInput> {
        seen = modifier;
        return [](Vec2 p) -> Task<CommandInput> { co_return CommandInput::point(p); }(Vec2{7, 7});
    };
    EXPECT_EQ(answer(ed->ask(request("P", {Kind::point})), {"from"}), CommandInput::point({7, 7}));
    EXPECT_EQ(seen, "FROM");
}

TEST_F(EditorPromptsTest, InvalidTokensAndPauses) {
    EXPECT_EQ(answer(ed->askRaw(request("P", {Kind::point})), {"abc", "1,1"}), CommandInput::point({1, 1}));
    EXPECT_EQ(ed->log, (Lines{"P: abc", "Invalid input \"abc\".", "P: 1,1"}));

    Pending<CommandInput> pending;
    ed->log.clear();
    ed->queuedInputs = {"abc"};
    Executor::main().spawn(into(ed->askRaw(request("P", {Kind::point})), &pending));
    Executor::main().runUntilIdle();
    EXPECT_EQ(ed->log, (Lines{"P: abc", "Invalid input \"abc\".", "P:"}));
    ASSERT_TRUE(ed->continuation);
    ed->feed(CommandInput::point({3, 4}));
    EXPECT_FALSE(pending.result);  // feed never runs the body inline
    Executor::main().runUntilIdle();
    EXPECT_EQ(pending.result, CommandInput::point({3, 4}));
    EXPECT_EQ(ed->storedLastPoint, (Vec2{3, 4}));

    Pending<CommandInput> paused;
    ed->queuedInputs = {"\x03", "1,1"};
    Executor::main().spawn(into(ed->askRaw(request("Q", {Kind::point})), &paused));
    Executor::main().runUntilIdle();
    EXPECT_TRUE(ed->pausedForUser);
    EXPECT_EQ(ed->log.back(), "Q:");
    ed->feed(CommandInput::point({9, 9}));
    Executor::main().runUntilIdle();
    EXPECT_EQ(paused.result, CommandInput::point({9, 9}));
    EXPECT_FALSE(ed->pausedForUser);
    EXPECT_EQ(ed->queuedInputs, (std::deque<std::string>{"1,1"}));
}

TEST_F(EditorPromptsTest, DirectDistanceEntry) {
    ed->cursor = Vec2{0, 10};
    EXPECT_EQ(answer(ed->getPoint("P", Vec2{0, 0}, {}, nullptr), {"5"}).point(), (Vec2{0, 5}));
    EXPECT_EQ(answer(ed->getPoint("P", Vec2{0, 0}, {}, nullptr), {"-5"}).point(), (Vec2{0, -5}));
    ed->cursor.reset();
    EXPECT_EQ(answer(ed->getPoint("P", Vec2{1, 1}, {}, nullptr), {"5"}).point(), (Vec2{6, 1}));
    EXPECT_EQ(answer(ed->getPoint("P", std::nullopt, {}, nullptr), {"5"}), Editor::PointAnswer::none());
    EXPECT_EQ(ed->storedLastPoint, std::nullopt);  // a made point is not stored
    EXPECT_THROW(answer(ed->requirePoint("P", std::nullopt, nullptr), {";"}), CommandError);
}

TEST_F(EditorPromptsTest, DistancesAndAngles) {
    EXPECT_EQ(answer(ed->getDistance("D", std::nullopt, std::nullopt, {}, nullptr), {"0,0", "3,4"}).value(), 5.0);
    EXPECT_EQ(ed->log.back(), "Specify second point: 3,4");
    EXPECT_THROW(answer(ed->getDistance("D", std::nullopt, std::nullopt, {}, nullptr), {"0,0", ";"}), CommandError);
    EXPECT_EQ(answer(ed->getDistance("D", Vec2{1, 1}, 2.5, {}, nullptr), {";"}).value(), 2.5);
    EXPECT_EQ(ed->log.back(), "D <2.5>: ");
    EXPECT_EQ(answer(ed->getDistance("D", std::nullopt, std::nullopt, {}, nullptr), {"-3"}).value(), -3.0);
    EXPECT_EQ(answer(ed->getDistance("D", std::nullopt, std::nullopt, {}, nullptr), {";"}),
              Editor::NumberAnswer::none());

    EXPECT_DOUBLE_EQ(*answer(ed->getAngle("A", std::nullopt, kPi, {}, nullptr), {"90"}).value(), kPi / 2);
    EXPECT_EQ(ed->log.back(), "A <180>: 90");
    EXPECT_DOUBLE_EQ(*answer(ed->getAngle("A", Vec2{0, 0}, std::nullopt, {}, nullptr), {"0,-1"}).value(), -kPi / 2);
    ed->storedLastPoint = Vec2{1, 1};
    EXPECT_DOUBLE_EQ(*answer(ed->getAngle("A", std::nullopt, std::nullopt, {}, nullptr), {"2,2"}).value(), kPi / 4);
}

TEST_F(EditorPromptsTest, IntegersKeywordsAndStrings) {
    EXPECT_EQ(answer(ed->getInteger("N", 5), {"2.9"}), 2);
    EXPECT_EQ(answer(ed->getInteger("N", 5), {"-2.9"}), -2);
    EXPECT_EQ(answer(ed->getInteger("N", 5), {";"}), 5);
    EXPECT_EQ(ed->log.back(), "N <5>: ");
    EXPECT_EQ(answer(ed->getInteger("N", std::nullopt), {";"}), std::nullopt);
    // Out of the 64-bit range: the default, never undefined behaviour.
    EXPECT_EQ(answer(ed->getInteger("N", 5), {"1e300"}), 5);
    EXPECT_EQ(answer(ed->getInteger("N", 5), {"-9.3e18"}), 5);

    for (auto [typed, expected] : std::vector<std::pair<std::string, std::optional<std::string>>>{
             {"c", "Count"}, {"cl", "Close"}, {"x", "Dflt"}}) {
        Pending<std::optional<std::string>> k;
        Executor::main().spawn(into(ed->getKeyword("K", {"Count", "Close"}, std::string("Dflt")), &k));
        Executor::main().runUntilIdle();
        ed->feed(CommandInput::text(typed));
        Executor::main().runUntilIdle();
        EXPECT_EQ(k.result, expected) << typed;
    }
    EXPECT_EQ(answer(ed->getString("S", std::string("d")), {";"}), "d");

    Pending<std::optional<std::string>> cancelled;
    Executor::main().spawn(into(ed->getString("S", std::nullopt), &cancelled));
    Executor::main().runUntilIdle();
    ed->cancelCommand();
    Executor::main().runUntilIdle();
    ASSERT_TRUE(cancelled.error);
    EXPECT_THROW(std::rethrow_exception(cancelled.error), CommandError);
}

TEST_F(EditorPromptsTest, PickingOneObject) {
    editorServices().pick = [](Editor&, Vec2 p, double tol) -> std::optional<std::int64_t> {
        EXPECT_EQ(tol, 10.0);
        if (p == Vec2{0, 0}) return 5;
        return std::nullopt;
    };
    editorServices().isSelectable = [](Editor&, std::int64_t id) { return id != 3; };
    EXPECT_EQ(answer(ed->getEntity("Select object"), {"9,9", "0,0"}), 5);
    EXPECT_EQ(ed->log, (Lines{"Select object: 9,9", "Nothing found.", "Select object: 0,0"}));

    Pending<std::optional<std::int64_t>> picked;
    Executor::main().spawn(into(ed->getEntity("Select object"), &picked));
    Executor::main().runUntilIdle();
    ed->feed(CommandInput::selection({3, 4}));
    Executor::main().runUntilIdle();
    EXPECT_EQ(picked.result, 4);
    EXPECT_EQ(answer(ed->getEntity("Select object"), {";"}), std::nullopt);
}

TEST_F(EditorPromptsTest, HundredThousandQueuedPointsDoNotDeepenTheStack) {
    std::string line = "TPLINE";
    for (int i = 0; i < 100'000; ++i) line += " " + std::to_string(i) + ",0";
    Lines out = run(line);
    EXPECT_EQ(out.back(), "Vertices: 100000");
    EXPECT_EQ(ed->doc().entities.size(), 1u);
}

TEST_F(EditorPromptsTest, BadInputNeverCrashes) {
    std::string junk = "TLINE 1e999999,5 \xff\xfe 99999999999999999999999999,1 nan,nan inf @ @1e308,1e308 \"\" , ,,";
    Lines out = run(junk);
    EXPECT_EQ(out[1], "Specify first point: 1e999999,5");
    EXPECT_EQ(out[2], "Invalid input \"1e999999,5\".");
    EXPECT_TRUE(ed->isIdle());

    std::string many = "TLINE";
    for (int i = 0; i < 100'000; ++i) many += " x";
    out = run(many);
    EXPECT_EQ(out.back(), "*Cancel*");  // the last token was refused; Enter then ends the first point prompt
    EXPECT_TRUE(ed->isIdle());

    out = run(std::string("TTEXT \xc3\x28 \"unterminated"));
    EXPECT_EQ(out.back(), std::string("Text: \xc3\x28 unterminated"));
}

}  // namespace
}  // namespace zorva::testing
