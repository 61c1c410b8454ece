// Feeding lines: tokens, answers typed at prompts, transparent commands,
// cancelling, macros, the drivers without a user, and the line history.

#include "EditorTesting.h"

#include <fstream>

namespace zorva::testing {
namespace {

TEST(EditorTokenizeTest, Tokens) {
    struct Case {
        std::string line;
        Lines tokens;
    };
    const Case cases[] = {
        {"LINE 0,0 10,0", {"LINE", "0,0", "10,0"}},
        {"TEXT \"a b\"", {"TEXT", "\x02" "a b"}},
        {"A  B", {"A", "", "B"}},
        {"A   B", {"A", "", "", "B"}},
        {"\"\"", {""}},
        {"", {""}},
        {" A", {"A"}},
        {"A  ", {"A", ""}},
        {"a\"b c\"d", {"\x02" "ab cd"}},
        {"A\tB", {"A\tB"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Editor::tokenize(c.line), c.tokens) << c.line;
}

using EditorFeedTest = EditorFixture;

TEST_F(EditorFeedTest, LinesTypedAtPrompts) {
    type("TLINE");
    EXPECT_EQ(ed->promptText(), "Specify first point:");
    type("1,1 2,2");  // the first answers, the second waits in the queue
    EXPECT_EQ(ed->doc().entities.size(), 1u);
    EXPECT_EQ(ed->log.back(), "Specify next point [Undo]:");
    type("abc");
    EXPECT_EQ(ed->log.back(), "Specify next point [Undo]:");
    EXPECT_EQ(ed->log[ed->log.size() - 2], "Invalid input.");
    type("3,3  4,4");  // the empty token between them is an Enter
    EXPECT_TRUE(ed->isIdle());
    EXPECT_EQ(ed->doc().entities.size(), 2u);

    type("TTEXT");
    type("10 20");  // a text prompt takes the whole line
    EXPECT_EQ(ed->log.back(), "Text: 10 20");
    type("TTEXT");
    type("'TZOOM");  // text, not a transparent command
    EXPECT_EQ(ed->log.back(), "Text: 'TZOOM");
}

TEST_F(EditorFeedTest, TransparentCommands) {
    type("TLINE 0,0");
    std::size_t from = ed->log.size();
    type("'TZOOM 3");
    EXPECT_EQ(logSince(from), (Lines{">>TZOOM", "Enter scale factor <2>: 3", "Zoom 3.000000",
                                     "Resuming TLINE command.", "Specify next point:"}));
    from = ed->log.size();
    type("'tline");
    EXPECT_EQ(logSince(from), (Lines{"** TLINE cannot be used transparently. **", "Specify next point:"}));
    from = ed->log.size();
    type("'nosuch");
    EXPECT_EQ(logSince(from), (Lines{"Unknown command \"NOSUCH\"."}));

    from = ed->log.size();
    type("'TZOOM");
    ed->cancelCommand();
    Executor::main().runUntilIdle();
    EXPECT_EQ(logSince(from), (Lines{">>TZOOM", "Enter scale factor <2>:", "*Cancel*", "Resuming TLINE command.",
                                     "Specify next point:"}));
    EXPECT_EQ(ed->activeCommand->name, "TLINE");
    type("5,5");
    type("");
    EXPECT_TRUE(ed->isIdle());
    EXPECT_EQ(ed->doc().entities.size(), 1u);
}

TEST_F(EditorFeedTest, ATransparentCommandOutlivingItsOuterCommandGivesNothingBack) {
    type("TLINE 0,0");
    type("'TZOOM");
    ed->start("TTEXT");  // cancels the transparent prompt and replaces TLINE
    Executor::main().runUntilIdle();
    EXPECT_EQ(ed->activeCommand->name, "TTEXT");
    EXPECT_EQ(ed->promptText(), "Enter text:");
    EXPECT_FALSE(ed->transparentCommand);
    type("hello");
    EXPECT_EQ(ed->log.back(), "Text: hello");
    EXPECT_TRUE(ed->isIdle());
}

TEST_F(EditorFeedTest, AStartWhileRunningKeepsTheNewCommandsState) {
    type("TLINE 0,0");
    ed->queuedInputs = {"typed"};
    ed->start("TTEXT");
    Executor::main().runUntilIdle();
    // The old run ends later; its clean-up must not touch the new one,
    // which keeps the token queued for it.
    EXPECT_EQ(ed->log.back(), "Text: typed");
    EXPECT_TRUE(ed->isIdle());
    EXPECT_NE(std::find(ed->log.begin(), ed->log.end(), "*Cancel*"), ed->log.end());
}

TEST_F(EditorFeedTest, CancellingAndDriving) {
    type("TLINE");
    ed->queuedInputs = {"1,1"};
    ed->cancelCommand();
    EXPECT_TRUE(ed->queuedInputs.empty());
    Executor::main().runUntilIdle();
    EXPECT_EQ(ed->log.back(), "*Cancel*");
    EXPECT_TRUE(ed->isIdle());

    // A body that never ends is cancelled after the yield limit, and its
    // cancellation is part of the run's output.
    EXPECT_EQ(run("TSPIN"), (Lines{"Command: TSPIN", "*Cancel*"}));
    EXPECT_TRUE(ed->isIdle());

    ed->scriptDepth = 1;
    type("TLINE");
    ed->cancel();
    Executor::main().runUntilIdle();
    EXPECT_TRUE(ed->scriptInterrupted);

    type("TLINE 0,0 1,1");
    Executor::main().blockOn(ed->waitForInputOrIdle());
    EXPECT_TRUE(ed->continuation);
    Executor::main().blockOn(ed->waitIdle());
    EXPECT_TRUE(ed->isIdle());
}

TEST_F(EditorFeedTest, Macros) {
    ed->runMacro("^C^CTLINE 0,0 10,10");
    Executor::main().blockOn(ed->waitIdle());
    EXPECT_EQ(ed->doc().entities.size(), 1u);
    std::size_t before = ed->log.size();
    ed->runMacro("\x03 ;");
    EXPECT_EQ(ed->log.size(), before);
    ed->runMacro("_TLINE 0,0 5,5");
    Executor::main().blockOn(ed->waitIdle());
    EXPECT_EQ(ed->doc().entities.size(), 2u);
}

TEST_F(EditorFeedTest, ScriptsStartedByACommandRunAfterIt) {
    std::vector<std::string> order;
    Task<void> (*later)(Editor&, std::vector<std::string>*) = [](Editor& e, std::vector<std::string>* o) -> Task<void> {
        o->push_back(e.isIdle() ? "after" : "during");
        co_return;
    };
    editorServices().inferConstraints = [&](Editor& e, const std::set<std::int64_t>&) {
        e.startAfterCommand(later(e, &order));
    };
    ed->editDoc([](ZorvaDocument& d) { d.setVariable("CONSTRAINTINFER", "1"); });
    run("TLINE 0,0 1,1");
    Executor::main().blockOn(ed->waitBackground());
    EXPECT_EQ(order, Lines{"after"});
}

TEST_F(EditorFeedTest, DestroyingTheEditorEndsItsTasks) {
    type("TLINE 0,0");
    EXPECT_FALSE(ed->isIdle());
    ed.reset();  // the parked body is freed, never resumed
    Executor::main().runUntilIdle();
    ed = std::make_unique<Editor>(ZorvaDocument(), registry);
}

using EditorHistoryTest = EditorFixture;

TEST_F(EditorHistoryTest, CommandLinesAndAnswers) {
    type("  TLINE  ");
    type("Yes");
    type("yes");
    type("Yes");
    type("   ");
    ed->cancelCommand();
    Executor::main().runUntilIdle();
    EXPECT_EQ(ed->commandHistory, Lines{"TLINE"});
    EXPECT_EQ(ed->recentInputs, (Lines{"yes", "Yes"}));

    for (int i = 0; i < 1001; ++i) ed->recordHistory("L" + std::to_string(i), false);
    EXPECT_EQ(ed->commandHistory.size(), 1000u);
    EXPECT_EQ(ed->commandHistory.front(), "L1");
    for (int i = 0; i < 201; ++i) ed->recordHistory("A" + std::to_string(i), true);
    EXPECT_EQ(ed->recentInputs.size(), 200u);

    ed->setCommandHistory({"LINE 0,0 10,0", "CIRCLE 5,5 2", "line 1,1 2,2"});
    EXPECT_EQ(ed->historyEntry(1, ""), "line 1,1 2,2");
    EXPECT_EQ(ed->historyEntry(2, "LI"), "LINE 0,0 10,0");
    EXPECT_EQ(ed->historyEntry(3, "LI"), std::nullopt);
    EXPECT_EQ(ed->historyEntry(0, ""), std::nullopt);
    EXPECT_EQ(ed->historyEntry(4, ""), std::nullopt);
    Lines many;
    for (int i = 1; i <= 1500; ++i) many.push_back(std::to_string(i));
    ed->setCommandHistory(many);
    EXPECT_EQ(ed->commandHistory.front(), "501");
    ed->clearHistory();
    EXPECT_TRUE(ed->commandHistory.empty() && ed->recentInputs.empty());
}

TEST_F(EditorHistoryTest, TheHistoryFileGetsCommandLinesOnly) {
    Lines written;
    editorServices().appendHistory = [&](const std::string& line, const std::string& path) {
        EXPECT_EQ(path, "/tmp/history.txt");
        written.push_back(line);
    };
    type("TLINE");  // no file yet
    Editor::historyFile() = "/tmp/history.txt";
    type("0,0");
    ed->cancelCommand();
    Executor::main().runUntilIdle();
    type("TTEXT");
    Editor::historyFile().reset();
    EXPECT_EQ(written, Lines{"TTEXT"});
}

}  // namespace
}  // namespace zorva::testing
