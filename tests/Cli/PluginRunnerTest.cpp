#include "CliTesting.h"

#include "cli/PluginRunner.h"

namespace zorva::clitest {
namespace {

using PluginRunnerTest = PrivateDataFixture;

TEST_F(PluginRunnerTest, JsFileDrawsThroughZorvaAndTheDrawingIsWritten) {
    writeText(path("draw.js"), R"(// two lines and a report
zorva.run("LINE 0,0 1000,0 ");
zorva.run("LINE 0,0 0,1000 ");
zorva.print("lines: " + zorva.entities({type: "line"}).length);
)");
    auto r = cli({"--js", "draw.js", "--out", "out.zorva"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("lines: 2"), std::string::npos) << r.out;
    EXPECT_EQ(entityCount(dir / "out.zorva"), 2u);
}

TEST_F(PluginRunnerTest, FailingJsFileEndsTheRunWithItsMessageAndLine) {
    writeText(path("bad.js"), "zorva.run(\"LINE 0,0 10,0 \");\nnosuch();\n");
    writeText(path("never.js"), "zorva.print('never');\n");
    auto r = cli({"--js", "bad.js", "--js", "never.js", "--out", "out.zorva"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "bad.js: line 2: ReferenceError: Can't find variable: nosuch\n");
    EXPECT_EQ(r.out.find("never"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "out.zorva"));

    auto missing = cli({"--js", "missing.js"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "missing.js: The file cannot be read.\n");
}

TEST_F(PluginRunnerTest, CommandRegisteredByJsFileRunsFromTheScript) {
    writeText(path("edge.js"), R"(zorva.registerCommand("jsedge", function () {
    zorva.run("LINE 0,0 100,0 ");
    zorva.print("edge done");
}, {summary: "Draws an edge."});
)");
    writeText(path("s.scr"), "JSEDGE\nJSEDGE\n");
    auto r = cli({"--js", "edge.js", "--script", "s.scr", "--out", "out.zorva"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Command: JSEDGE\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("edge done\n"), std::string::npos);
    EXPECT_EQ(entityCount(dir / "out.zorva"), 2u);
}

TEST_F(PluginRunnerTest, PluginFolderCommandRunsFromTheCommandLine) {
    fs::path plugins = dir / "plugins";
    writePlugin(plugins / "hello", R"({"id": "test.hello", "name": "Hello", "version": "2.0",
        "commands": [{"name": "PLUGHELLO", "aliases": ["PH", "L"]}, {"name": "PLUGFAIL", "function": "fails"}]})",
                R"(var calls = 0;
function plughello() {
    calls += 1;
    zorva.run("CIRCLE 0,0 50 ");
    zorva.print("Hello from the plugin, call " + calls);
}
function fails() { zorva.wall(); }
)");
    // A second plugin with the same id, and one whose entry file is missing.
    writePlugin(plugins / "hello2", R"({"id": "test.hello", "name": "Twin"})", "function x() {}");
    writePlugin(plugins / "nomain", R"({"name": "NoMain", "main": "../draw.js"})", "");
    writeText(path("s.scr"), "PLUGHELLO\nPH\nPLUGFAIL\n");
    auto r = cli({"--plugins", "plugins", "--script", "s.scr", "--out", "out.zorva"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("Hello from the plugin, call 1\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Hello from the plugin, call 2\n"), std::string::npos);  // the plugin keeps its state
    EXPECT_NE(r.out.find("Hello: line 7: Error: zorva.wall is not available yet.\n"), std::string::npos);
    EXPECT_NE(r.err.find("hello2: duplicate plugin id test.hello\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("NoMain: entry file ../draw.js not found\n"), std::string::npos);
    EXPECT_EQ(entityCount(dir / "out.zorva"), 2u);
    // The alias L belongs to LINE and was dropped.
    EXPECT_EQ(CommandRegistry::shared().lookup("L")->name, "LINE");
}

TEST_F(PluginRunnerTest, ManifestsAreCheckedBeforeAnythingLoads) {
    struct Case {
        const char* manifest;
        const char* error;  // empty: accepted
    };
    const Case cases[] = {
        {R"({"name": "A"})", ""},
        {R"({"version": "1"})", "plugin.json needs an id and a name"},
        {R"({"name": 5})", "invalid plugin.json ('name' must be a string)"},
        {R"({"name": "A", "commands": [{"summary": "x"}]})", "invalid plugin.json (a command has no 'name')"},
        {R"({"name": "A", "commands": [{"name": "two words"}]})", "invalid command name 'TWO WORDS'"},
        {R"({"name": "A", "commands": [{"name": "go", "function": ""}]})", "command GO has no function"},
        {R"([1])", "invalid plugin.json (not a JSON object)"},
    };
    for (const Case& c : cases) {
        std::string error;
        try {
            CLIPlugins::parseManifest(c.manifest);
        } catch (const std::exception& e) {
            error = e.what();
        }
        EXPECT_EQ(error, c.error) << c.manifest;
    }
    auto m = CLIPlugins::parseManifest(R"({"name": "Tools", "commands": [{"name": "Hello"}]})");
    EXPECT_EQ(m.id, "Tools");
    EXPECT_EQ(m.main, "main.js");
    ASSERT_EQ(m.commands.size(), 1u);
    EXPECT_EQ(m.commands[0].name, "HELLO");
    EXPECT_EQ(m.commands[0].function, "hello");
    EXPECT_EQ(m.commands[0].category, "Plugins");
    EXPECT_TRUE(m.commands[0].modifies);
}

TEST_F(PluginRunnerTest, DisabledPluginsAndTheDefaultFolder) {
    fs::path folder = dir / "data" / "Velquara Zorva Tool" / "Plugins";
    EXPECT_EQ(CLIPlugins::defaultFolder(), folder);
    writePlugin(folder / "off", R"({"id": "test.off", "name": "Off", "commands": [{"name": "PLUGOFF"}]})",
                "function plugoff() { zorva.print('ran'); }");
    writeText(folder / "plugins-state.json", R"({"disabled": ["test.off"]})");
    std::vector<std::string> problems;
    auto plugins = CLIPlugins::scan({folder}, problems);
    ASSERT_EQ(plugins.size(), 1u);
    EXPECT_FALSE(plugins[0].enabled);
    EXPECT_TRUE(problems.empty());

    writeText(path("s.scr"), "PLUGOFF\n");
    auto r = cli({"--script", "s.scr"});
    EXPECT_NE(r.out.find("Unknown command \"PLUGOFF\""), std::string::npos) << r.out;
}

// Plugin code is read only from inside the folder scanned, judged after every
// symbolic link is resolved: a linked entry script, a linked subfolder on the
// entry path or a linked plugin folder that leads outside is refused, and its
// code never runs. Links that stay inside are fine.
TEST_F(PluginRunnerTest, SymbolicLinksCannotLeadPluginCodeOutside) {
    const fs::path outside = dir / "outside";
    fs::create_directories(outside / "lib");
    const std::string escaped = "function escaped() { zorva.print('outside code ran'); }\n";
    writeText(outside / "evil.js", escaped);
    writeText(outside / "lib" / "main.js", escaped);
    writePlugin(outside / "whole", R"({"id": "test.whole", "name": "Whole", "commands": [{"name": "ESCAPED"}]})",
                escaped);

    const fs::path plugins = dir / "plugins";
    const std::string declares = R"(, "commands": [{"name": "ESCAPED"}]})";
    writePlugin(plugins / "script", R"({"id": "test.script", "name": "LinkedScript")" + declares, "");
    fs::create_symlink(outside / "evil.js", plugins / "script" / "main.js");
    writePlugin(plugins / "sub", R"({"id": "test.sub", "name": "LinkedSub", "main": "lib/main.js")" + declares, "");
    fs::create_directory_symlink(outside / "lib", plugins / "sub" / "lib");
    fs::create_directory_symlink(outside / "whole", plugins / "whole");
    // Another plugin's script is outside this plugin's folder too.
    writePlugin(plugins / "sibling", R"({"id": "test.sibling", "name": "Sibling")" + declares, "");
    fs::create_symlink(plugins / "inside" / "main.js", plugins / "sibling" / "main.js");
    // Inside: an entry script linked to a file in a subfolder of its own plugin.
    writePlugin(plugins / "inside", R"({"id": "test.inside", "name": "Inside", "commands": [{"name": "INSIDE"}]})",
                "");
    fs::create_directories(plugins / "inside" / "src");
    writeText(plugins / "inside" / "src" / "real.js", "function inside() { zorva.print('inside code ran'); }\n");
    fs::create_symlink(fs::path("src") / "real.js", plugins / "inside" / "main.js");

    std::vector<std::string> problems;
    const auto loaded = CLIPlugins::scan({plugins}, problems);
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0].manifest.id, "test.inside");
    const std::vector<std::string> expected{
        "LinkedScript: entry file main.js lies outside the plugin's folder",
        "Sibling: entry file main.js lies outside the plugin's folder",
        "LinkedSub: entry file lib/main.js lies outside the plugin's folder",
        "whole: the plugin's folder lies outside " + plugins.string(),
    };
    EXPECT_EQ(problems, expected);

    writeText(path("s.scr"), "INSIDE\nESCAPED\n");
    auto r = cli({"--plugins", "plugins", "--script", "s.scr"});
    EXPECT_NE(r.out.find("inside code ran\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("outside code ran"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Unknown command \"ESCAPED\""), std::string::npos) << r.out;
}

}  // namespace
}  // namespace zorva::clitest
