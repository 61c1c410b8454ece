// Scripts run line by line, each line fed when the running command waits.

#include "EditorTesting.h"

#include "engine/Commands/InputParser.h"
#include "engine/Commands/ScriptRunner.h"

namespace zorva::testing {
namespace {

using CommandHelpers::scriptLines;

Task<void> escapeCommand(Editor& ed) {
    ed.cancel();  // as if the user pressed Escape while the command ran
    co_return;
}

class ScriptRunnerTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        InputParser::installEditorServices();
        registry.registerCommand(CommandDef("TESC", {}, "Test", "Escape.", false, escapeCommand));
    }
    void script(std::string text) { Executor::main().blockOn(ScriptRunner::runScript(*ed, std::move(text))); }
    void lines(Lines l) { Executor::main().blockOn(ScriptRunner::runScriptLines(*ed, std::move(l))); }
    std::size_t count(Geometry::Kind kind) const {
        return std::count_if(ed->doc().entities.begin(), ed->doc().entities.end(),
                             [kind](const Entity& e) { return e.geometry.kind() == kind; });
    }
    bool logged(const std::string& line) const { return std::find(ed->log.begin(), ed->log.end(), line) != ed->log.end(); }
};

TEST(ScriptLinesTest, CommentsBlankLinesAndLineEnds) {
    const std::string text = "TLINE\r\n0,0\r\n 100,0 \r\n\r\nTPLINE\r\n50,50\r\n10\r\n\r\n\r\n";
    EXPECT_EQ(scriptLines(text, true), (Lines{"TLINE", "0,0", "100,0", "", "TPLINE", "50,50", "10"}));
    EXPECT_EQ(scriptLines(text, false), (Lines{"TLINE", "0,0", "100,0", "TPLINE", "50,50", "10"}));
    EXPECT_EQ(scriptLines("; a comment\r// another\n;\rX", true), (Lines{";", "X"}));
    EXPECT_TRUE(scriptLines("// only\n\n; comments\n\n", false).empty());
    EXPECT_TRUE(scriptLines("", true).empty());
}

TEST_F(ScriptRunnerTest, BlankLinesEndCommandsAndTheLastOneIsFinished) {
    script("TLINE\r\n0,0\r\n100,0\r\n\r\nTPLINE\r\n5,5\r\n6,6\r\n\r\n\r\n");
    EXPECT_EQ(count(Geometry::Kind::line), 1u);
    EXPECT_EQ(count(Geometry::Kind::polyline), 1u);
    EXPECT_TRUE(logged("Vertices: 2"));
    EXPECT_TRUE(ed->isIdle());
    EXPECT_EQ(ed->scriptDepth, 0);
}

TEST_F(ScriptRunnerTest, ACommandNameEndsTheRunningCommand) {
    lines({"TLINE", "0,0", "100,0", "TPLINE", "5,5", "6,6", "7,7"});
    EXPECT_EQ(count(Geometry::Kind::line), 1u);
    EXPECT_TRUE(logged("Vertices: 3"));
    EXPECT_TRUE(logged("Command: TPLINE"));
}

TEST_F(ScriptRunnerTest, QuotesAnswerEnterEvenAtTextPrompts) {
    lines({"TTEXT", "\"\"", "TTEXT", "Hello"});
    EXPECT_TRUE(logged("Text: <none>"));
    EXPECT_TRUE(logged("Text: Hello"));
}

TEST_F(ScriptRunnerTest, AnEmptyScriptStillFinishesTheRunningCommand) {
    type("TPLINE");
    type("1,1");
    type("2,2");
    ASSERT_FALSE(ed->isIdle());
    lines({});
    EXPECT_TRUE(ed->isIdle());
    EXPECT_TRUE(logged("Vertices: 2"));
}

TEST_F(ScriptRunnerTest, EscapeKeepsTheLinesLeft) {
    const Lines script = {"TESC", "TLINE", "0,0", "5,5", "", "TTEXT", "a", "TTEXT", "b", "TTEXT"};
    lines(script);
    ASSERT_TRUE(ed->pendingScript);
    EXPECT_EQ(*ed->pendingScript, Lines(script.begin() + 1, script.end()));
    EXPECT_TRUE(logged("Script interrupted: 9 line(s) left. Type RESUME to continue."));
    EXPECT_EQ(count(Geometry::Kind::line), 0u);
    EXPECT_TRUE(ed->isIdle());

    // Resuming runs the rest: a new outermost run clears the interruption.
    lines(*ed->pendingScript);
    EXPECT_EQ(count(Geometry::Kind::line), 1u);
    EXPECT_TRUE(logged("Text: b"));
}

TEST_F(ScriptRunnerTest, NestedRunsKeepAnInterruption) {
    ed->scriptDepth = 1;
    ed->scriptInterrupted = true;
    lines({"TTEXT", "x"});
    EXPECT_TRUE(logged("Script interrupted: 2 line(s) left. Type RESUME to continue."));
    EXPECT_EQ(ed->scriptDepth, 1);
    EXPECT_TRUE(ed->scriptInterrupted);
    ed->scriptDepth = 0;
    lines({"TTEXT", "x"});
    EXPECT_FALSE(ed->scriptInterrupted);
    EXPECT_TRUE(logged("Text: x"));
}

}  // namespace
}  // namespace zorva::testing
