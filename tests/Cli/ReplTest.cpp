#include "CliTesting.h"

#include "cli/CommandLineHost.h"
#include "cli/Repl.h"
#include "engine/IO/DocumentIO.h"

namespace zorva::clitest {
namespace {

using ReplTest = CliFixture;

TEST(ScriptLines, SplitAtEveryLineBreakTrimAndSkipComments) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"A\r\nB\r\n", {"A", "B"}},                      // CR LF: an empty piece between, skipped
        {"  \t; remark\n;\nLINE 0,0 1,1  \n", {"LINE 0,0 1,1"}},
        {"   \n\t\n", {}},
        {"A\vB\fC\rD", {"A", "B", "C", "D"}},
        {"A\xC2\x85" "B\xE2\x80\xA8" "C\xE2\x80\xA9" "D", {"A", "B", "C", "D"}},  // NEL, LS, PS
        {"\xC2\xA0X\xE2\x80\x83", {"X"}},                // Unicode spaces trimmed too
        {"TEXT a;b", {"TEXT a;b"}},                      // ';' only starts a comment at the front
    };
    for (const Case& c : cases) EXPECT_EQ(Repl::scriptLines(c.text), c.lines) << c.text;
}

TEST_F(ReplTest, PipedInputShowsNoBannerOrPrompt) {
    auto r = cli({}, "TDOT 1,1\n");
    EXPECT_EQ(r.out, "Command: TDOT\nSpecify point: 1,1\n");
}

TEST_F(ReplTest, ATerminalGetsTheBannerAndAPromptPerLine) {
    auto r = cli({}, "TDOT 1,1\n", true);
    EXPECT_EQ(r.out,
              "Velquara Zorva Tool 1.0 \u2014 type HELP for commands, :quit to exit.\n"
              "Command: Command: TDOT\nSpecify point: 1,1\nCommand: ");
}

TEST_F(ReplTest, QuitWords) {
    struct Case {
        std::string word;
        bool quits;
    };
    const Case cases[] = {{":quit", true}, {"  :q\t", true}, {"exit", true},  {"Quit", true},
                          {"QUIT", true},  {":QUIT", false}, {":qq", false}, {"quit now", false}};
    for (const Case& c : cases) {
        auto r = cli({}, c.word + "\nTDOT 1,1\n");
        bool ranNext = r.out.find("Command: TDOT") != std::string::npos;
        EXPECT_EQ(ranNext, !c.quits) << c.word << "\n" << r.out;
    }
}

TEST_F(ReplTest, EveryOtherLineGoesToTheEditorAsTyped) {
    // A CR LF terminator is not part of the line; an empty line reaches the editor.
    auto r = cli({}, "TDOT 1,1\r\n\nNOSUCH\n");
    EXPECT_EQ(r.out.find("Command: TDOT\n"), 0u) << r.out;
    EXPECT_NE(r.out.find("Unknown command \"NOSUCH\""), std::string::npos) << r.out;
}

TEST_F(ReplTest, SaveWritesBackToTheNativeInputAndNeedsAPathOtherwise) {
    writeDrawing(dir / "plan.zorva", 1);
    auto r = cli({"plan.zorva"}, "TDOT 1,1\n:save\n");
    EXPECT_EQ(r.out, "Command: TDOT\nSpecify point: 1,1\nWrote " + path("plan.zorva") + "\n");
    EXPECT_EQ(entityCount(dir / "plan.zorva"), 2u);

    auto untitled = cli({}, ":save\n:export\n:export   \n");
    EXPECT_EQ(untitled.out, "Needs a path.\nNeeds a path.\nNeeds a path.\n");
}

TEST_F(ReplTest, AnImportedDrawingIsNeverSavedOverItsInputFile) {
    ZorvaDocument doc;
    doc.add(Geometry(LineGeom{{0, 0}, {10, 0}}), std::nullopt, ColorRef::byLayer());
    DocumentIO::write(doc, dir / "in.zorvat");
    std::string before = readText(dir / "in.zorvat");
    auto r = cli({"in.zorvat"}, "TDOT 1,1\n:save\n:save copy.zorva\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "Command: TDOT\nSpecify point: 1,1\nNeeds a path.\nWrote " + path("copy.zorva") + "\n");
    EXPECT_EQ(readText(dir / "in.zorvat"), before);
    EXPECT_EQ(entityCount(dir / "copy.zorva"), 2u);
}

TEST_F(ReplTest, SaveIsAlwaysNativeAndExportFollowsTheExtension) {
    auto r = cli({}, "TDOT 1,1\n:save out.svg\n:export plan.svg\n:saveas as.svg\n:export sub/x.nope\n");
    EXPECT_EQ(r.out, "Command: TDOT\nSpecify point: 1,1\nWrote " + path("out.svg") + "\nWrote " + path("plan.svg") + "\nWrote " +
                         path("as.svg") + "\nError: unsupported output format 'nope'\n");
    EXPECT_EQ(entityCount(dir / "out.svg"), 1u);  // a native drawing under that name
    EXPECT_NE(readText(dir / "plan.svg").find("<svg"), std::string::npos);
    EXPECT_NE(readText(dir / "as.svg").find("<svg"), std::string::npos);  // ":save" followed by more exports
    // A path keeps its inner spaces.
    auto spaced = cli({}, ":save my plan.zorva\n");
    EXPECT_EQ(spaced.out, "Wrote " + path("my plan.zorva") + "\n");
}

TEST_F(ReplTest, FileLinesLeaveTheEditorsFileAndDirtyFlagAlone) {
    Editor ed(ZorvaDocument(), CommandRegistry::shared());
    ed.fileURL = path("own.zorva");
    ed.isDirty = true;
    std::istringstream in;
    std::ostringstream out, err;
    CliStreams io{in, out, err};
    Repl::fileLine(ed, ":save other.zorva", std::nullopt, io);
    Repl::fileLine(ed, ":save", std::nullopt, io);
    EXPECT_EQ(out.str(), "Wrote " + path("other.zorva") + "\nWrote " + path("own.zorva") + "\n");
    EXPECT_EQ(ed.fileURL, path("own.zorva"));
    EXPECT_TRUE(ed.isDirty);
}

TEST_F(ReplTest, ScriptsRunEveryLineAndUnreadableScriptsFail) {
    writeText(dir / "crlf.scr", "; set-up\r\n   ; indented remark\r\nTFAILS\r\nTDOT 1,1\r\n\r\n");
    auto r = cli({"--script", "crlf.scr"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Command: TFAILS\nBroken on purpose.\nCommand: TDOT\nSpecify point: 1,1\n");

    // A script that is not UTF-8 says where it stops being so (bytes from 0).
    writeText(dir / "latin1.scr", "TEXT caf\xE9\n");
    writeText(dir / "cut.scr", "TDOT 1,1\nTDOT \xE2\x82");
    const std::pair<std::string, std::string> unreadable[] = {
        {"missing.scr", ""}, {"latin1.scr", ": not UTF-8 at byte 8"}, {"cut.scr", ": not UTF-8 at byte 14"}};
    for (const auto& [name, why] : unreadable) {
        auto bad = cli({"-s", name, "-o", "never.zorva"});
        EXPECT_EQ(bad.status, 1);
        EXPECT_EQ(bad.out, "");
        EXPECT_EQ(bad.err, "Cannot read script " + path(name) + why + "\n");
        EXPECT_FALSE(fs::exists(dir / "never.zorva"));
    }
}

TEST_F(ReplTest, AByteOrderMarkBeforeTheFirstCommandIsSkipped) {
    writeText(dir / "bom.scr", "\xEF\xBB\xBFTDOT 1,1\r\nTDOT 2,2\r\n");
    auto r = cli({"-s", "bom.scr"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Command: TDOT\nSpecify point: 1,1\nCommand: TDOT\nSpecify point: 2,2\n");
}

// A pasted page or a huge stored value is echoed cut short, never whole.
TEST_F(ReplTest, MessagesEchoAtMostAFewHundredCharacters) {
    const std::string huge(100000, 'q'), hugeName(100000, 'Q');
    const std::string clipped = std::string(256, 'q') + "\u2026", clippedName = std::string(256, 'Q') + "\u2026";
    const std::pair<std::string, std::string> cases[] = {
        {huge, "Unknown command \"" + clippedName + "\". Press F1 or type HELP."},
        {"TDOT " + huge, "Specify point: " + clipped},
        {"TDOT " + huge, "Invalid input \"" + clipped + "\"."},
        {"LAYER Set " + huge, "Cannot find layer \"" + clipped + "\"."},
        {"CLAYER " + huge, "Layer " + clipped + " not found."},
    };
    for (const auto& [line, expected] : cases) {
        auto r = cli({}, line + "\n");
        EXPECT_NE(r.out.find(expected + "\n"), std::string::npos) << r.out.substr(0, 2000);
        std::istringstream lines(r.out);
        for (std::string shown; std::getline(lines, shown);) EXPECT_LT(shown.size(), 1000u) << shown.substr(0, 300);
    }
    // A stored value shown as a prompt's default.
    InputRequest request;
    request.message = "Enter text";
    request.defaultValue = huge;
    EXPECT_EQ(request.promptText(), "Enter text <" + clipped + ">:");

    auto option = cli({"--" + huge});
    EXPECT_EQ(option.status, 2);
    EXPECT_TRUE(option.err.starts_with("Unknown option --" + std::string(254, 'q') + "\u2026\n")) << option.err.substr(0, 400);
}

TEST_F(ReplTest, AFailedSaveOrExportEndsTheLoopWithAFailureStatus) {
    fs::create_directory(dir / "locked");
    writeDrawing(dir / "locked" / "plan.zorva", 1);
    fs::permissions(dir / "locked" / "plan.zorva", fs::perms::owner_read);
    const std::pair<std::string, int> cases[] = {
        {"TDOT 1,1\n:save a.zorva\n:export b.svg\n", 0},
        {":save\n", 0},  // "Needs a path." tries nothing
        {":export x.nope\n:save c.zorva\n", 1},
        {":save locked/plan.zorva\n", 1},
    };
    for (const auto& [input, status] : cases) {
        auto r = cli({"-o", "out.zorva"}, input);
        EXPECT_EQ(r.status, status) << input << r.out << r.err;
        EXPECT_EQ(r.err, "Wrote " + path("out.zorva") + "\n") << input;  // --out is still written
    }
    EXPECT_TRUE(fs::exists(dir / "c.zorva"));  // the loop went on after the failure
}

TEST_F(ReplTest, TheNextLineWaitsForBackgroundWork) {
    writeText(dir / "bg.scr", "TBACKGROUND\nTDOT 1,1\n");
    auto script = cli({"-s", "bg.scr"});
    EXPECT_EQ(script.out, "Command: TBACKGROUND\nBackground finished.\nCommand: TDOT\nSpecify point: 1,1\n");
    auto loop = cli({}, "TBACKGROUND\nTDOT 1,1\n");
    EXPECT_EQ(loop.out, script.out);
}

// A background task that keeps handing over to a new one.
Task<void> relay(Editor& ed, int* generations, int stopAt) {
    co_await Executor::main().yield();
    if (++*generations < stopAt) ed.backgroundTask = Executor::main().spawn(relay(ed, generations, stopAt));
}

Task<void> drainThenCount(Editor& ed, int* generations, int* seen) {
    co_await Repl::drainBackground(ed);
    *seen = *generations;
}

TEST_F(ReplTest, DrainingFollowsAHundredReplacementsAtMost) {
    auto ed = std::make_unique<Editor>(ZorvaDocument(), CommandRegistry::shared());
    int generations = 0, seen = -1;
    ed->backgroundTask = Executor::main().spawn(relay(*ed, &generations, 150));
    Executor::main().blockOn(drainThenCount(*ed, &generations, &seen));
    EXPECT_EQ(seen, 100);                 // the newest task is left running
    EXPECT_TRUE(ed->backgroundTask.has_value());
    Executor::main().runUntilIdle();      // the relay ends by itself
    EXPECT_EQ(generations, 150);
    ed.reset();

    // A short chain is followed to its end and the slot cleared.
    ed = std::make_unique<Editor>(ZorvaDocument(), CommandRegistry::shared());
    generations = 0;
    ed->backgroundTask = Executor::main().spawn(relay(*ed, &generations, 3));
    Executor::main().blockOn(drainThenCount(*ed, &generations, &seen));
    EXPECT_EQ(seen, 3);
    EXPECT_FALSE(ed->backgroundTask.has_value());
}

}  // namespace
}  // namespace zorva::clitest
