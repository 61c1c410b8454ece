#include "CliTesting.h"

#include "engine/IO/ChildProcess.h"

namespace zorva::clitest {
namespace {

using ProgramTest = CliFixture;

const std::string kUsage(CliProgram::usage());

TEST_F(ProgramTest, HelpAndVersionPrintOnStandardOutput) {
    auto help = cli({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out, kUsage + "\n");
    EXPECT_EQ(help.err, "");
    EXPECT_TRUE(kUsage.starts_with("Usage: zorva-cli [file.zorva|file.dxf]"));
    EXPECT_TRUE(kUsage.ends_with("  --version        Prints the version."));

    auto version = cli({"-s", "x.scr", "--version", "--bogus"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "zorva-cli 1.0 (Velquara Zorva Tool)\n");
}

TEST_F(ProgramTest, UsageErrorsEndWithStatusTwo) {
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    const std::string unknown = "Unknown option --bogus\n" + kUsage + "\n";
    const Case cases[] = {
        {{"--bogus", "--help"}, unknown},                // reached before --help
        {{"a.zorva", "--bogus"}, unknown},
        {{"--rules", "r.json"}, "Unknown option --rules\n" + kUsage + "\n"},  // only --watch reads it
        {{"--once"}, "Unknown option --once\n" + kUsage + "\n"},
        {{"--out"}, kUsage + "\n"},                      // a value is missing
        {{"-s", "a.scr", "--js"}, kUsage + "\n"},
        {{"--template"}, kUsage + "\n"},
        {{"--batch"}, kUsage + "\n"},
        {{"--py"}, kUsage + "\n"},
        {{"--convert"}, kUsage + "\n"},
        {{"--convert", ".DXF"}, "No input files.\n"},
        {{"--watch", "in"}, "--watch DIR --rules rules.json [--once]\n"},
        {{"--watch", "in", "--rules"}, "--watch DIR --rules rules.json [--once]\n"},
        {{"--batch", "jobs.json", "--mcp"}, "Batch file jobs.json: The file cannot be read.\n"},
    };
    for (const Case& c : cases) {
        auto r = cli(c.args);
        EXPECT_EQ(r.status, 2) << c.args.front();
        EXPECT_EQ(r.err, c.err) << c.args.front();
        EXPECT_EQ(r.out, "") << c.args.front();
    }
}

TEST_F(ProgramTest, AValueTakingOptionTakesTheNextArgumentWhateverItIs) {
    // "--help" is the script's name here, not the request for help.
    auto r = cli({"--script", "--help"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Cannot read script " + path("--help") + "\n");
}

TEST_F(ProgramTest, NoArgumentsRunTheLoopOnAnEmptyDrawing) {
    auto r = cli({}, "TDOT 5,5\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Command: TDOT\nSpecify point: 5,5\n");
    EXPECT_EQ(r.err, "");
}

TEST_F(ProgramTest, AMissingNativeInputStartsANewDrawingThatSaveCreates) {
    auto r = cli({"new.zorva"}, "TDOT 1,1\n:save\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "new.zorva does not exist yet; starting a new document (it is created on save).\n");
    EXPECT_EQ(r.out, "Command: TDOT\nSpecify point: 1,1\nWrote " + path("new.zorva") + "\n");
    EXPECT_EQ(entityCount(dir / "new.zorva"), 1u);
}

TEST_F(ProgramTest, InputFileFailuresEndWithStatusOne) {
    writeText(dir / "broken.zorva", "{ not json");
    auto broken = cli({"broken.zorva"});
    EXPECT_EQ(broken.status, 1);
    EXPECT_TRUE(broken.err.starts_with("Cannot open " + path("broken.zorva") + ": ")) << broken.err;

    auto missing = cli({"plan.dxf"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "File not found: " + path("plan.dxf") + "\n");
}

TEST_F(ProgramTest, OnlyTheLastPlainArgumentIsOpened) {
    writeDrawing(dir / "a.zorva", 1);
    writeDrawing(dir / "b.zorva", 3);
    auto r = cli({"a.zorva", "b.zorva", "--out", "copy.zorva"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "Wrote " + path("copy.zorva") + "\n");
    EXPECT_EQ(entityCount(dir / "copy.zorva"), 3u);
}

TEST_F(ProgramTest, ScriptThenFinalWrite) {
    writeDrawing(dir / "in.zorva", 2);
    writeText(dir / "draw.scr", "TDOT 1,1\nTFAILS\nTDOT 2,2\n");
    auto r = cli({"in.zorva", "-s", "draw.scr", "-o", "out/result.zorva"});
    EXPECT_EQ(r.status, 0);  // a failing line does not change the status
    EXPECT_EQ(r.out, "Command: TDOT\nSpecify point: 1,1\nCommand: TFAILS\nBroken on purpose.\nCommand: TDOT\nSpecify point: 2,2\n");
    EXPECT_EQ(r.err, "Wrote " + path("out/result.zorva") + "\n");
    EXPECT_EQ(entityCount(dir / "out/result.zorva"), 4u);
    EXPECT_EQ(entityCount(dir / "in.zorva"), 2u);  // the input is left alone
}

TEST_F(ProgramTest, AFailedFinalWriteIsStatusOne) {
    writeText(dir / "file", "x");
    auto r = cli({"--out", "file/plan.zorva"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.starts_with("Cannot write " + path("file/plan.zorva") + ": ")) << r.err;

    auto unknown = cli({"--out", "plan.nope"});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_EQ(unknown.err, "Cannot write " + path("plan.nope") + ": unsupported output format 'nope'\n");
}

TEST_F(ProgramTest, TemplateGivesAnUntitledDrawingUnlessAnInputFileReplacesIt) {
    writeDrawing(dir / "office.zorva", 2);
    // With a missing native input the template's drawing is kept under the input's name.
    auto r = cli({"--template", "office.zorva", "job.zorva"}, ":save\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(entityCount(dir / "job.zorva"), 2u);

    // On its own the template leaves the drawing without a file.
    auto untitled = cli({"--template", "office.zorva"}, ":save\n");
    EXPECT_EQ(untitled.out, "Needs a path.\n");

    auto bad = cli({"--template", "nothing.zorva"});
    EXPECT_EQ(bad.status, 1);
    EXPECT_TRUE(bad.err.starts_with("Cannot open template nothing.zorva: ")) << bad.err;
}

TEST_F(ProgramTest, PythonModuleIsWrittenToTheNamedFolderOrTheWorkingFolder) {
    fs::create_directory(dir / "py");
    auto named = cli({"--python-module", "py", "--bogus"});  // the mode decides before options are read
    EXPECT_EQ(named.status, 0);
    EXPECT_EQ(named.out, path("py/zorva.py") + "\n");
    EXPECT_TRUE(fs::exists(dir / "py/zorva.py"));

    auto here = cli({"--python-module"});
    EXPECT_EQ(here.status, 0);
    EXPECT_EQ(here.out, path("zorva.py") + "\n");

    auto missing = cli({"--python-module", "no/such/folder"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(missing.err.starts_with("Cannot write zorva.py: ")) << missing.err;
}

TEST_F(ProgramTest, AgentServerNeverWritesTheOutput) {
    auto r = cli({"--mcp", "--out", "never.zorva"}, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(fs::exists(dir / "never.zorva"));
}

// The example shipped with the program draws what its remarks promise.
TEST_F(ProgramTest, TheExamplePlanScriptDraws) {
    auto r = cli({"--script", ZORVA_TEST_DATA "/../../examples/plan.scr", "--out", "plan.zorva"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "Wrote " + path("plan.zorva") + "\n");
    ZorvaDocument doc = ZorvaFile::decode(readText(dir / "plan.zorva"));
    int lines = 0, circles = 0, outlines = 0;
    for (const Entity& e : doc.entities) {
        if (e.geometry.as<LineGeom>()) ++lines;
        if (const auto* c = e.geometry.as<CircleGeom>()) circles += c->radius == 600 || c->radius == 200;
        if (const auto* p = e.geometry.as<PolylineGeom>()) outlines += p->closed && p->vertices.size() == 4;
    }
    EXPECT_EQ(lines, 2);
    EXPECT_EQ(circles, 2);
    EXPECT_EQ(outlines, 1);
    EXPECT_EQ(doc.entities.size(), 5u);
}

// The built program, as a shell or another program starts it.
TEST_F(ProgramTest, TheProgramRunsAsAChildProcess) {
    ChildProcess::Options options;
    options.executable = ZORVA_CLI_PATH;
    options.arguments = {"--version"};
    auto version = ChildProcess::run(options);
    EXPECT_EQ(version.exitStatus, 0);
    EXPECT_EQ(version.out, "zorva-cli 1.0 (Velquara Zorva Tool)\n");

    options.arguments = {"-x"};
    auto unknown = ChildProcess::run(options);
    EXPECT_EQ(unknown.exitStatus, 2);
    EXPECT_TRUE(unknown.err.starts_with("Unknown option -x\nUsage: zorva-cli")) << unknown.err;

    // Standard input is empty: the loop ends at once and the drawing is written.
    options.arguments = {"--out", path("empty.zorva")};
    auto loop = ChildProcess::run(options);
    EXPECT_EQ(loop.exitStatus, 0);
    EXPECT_EQ(loop.out, "");
    EXPECT_EQ(loop.err, "Wrote " + path("empty.zorva") + "\n");
    EXPECT_EQ(entityCount(dir / "empty.zorva"), 0u);
}

}  // namespace
}  // namespace zorva::clitest
