#include "CliTesting.h"

#include "cli/PluginRunner.h"

#include <cstdlib>

namespace zorva::clitest {
namespace {

// Runs with a private data folder, so the user's own plugins never load.
class PluginRunnerTest : public CliFixture {
protected:
    void SetUp() override {
        CliFixture::SetUp();
        if (const char* old = std::getenv("XDG_DATA_HOME")) previousData_ = old;
        ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    }
    void TearDown() override {
        if (previousData_) ::setenv("XDG_DATA_HOME", previousData_->c_str(), 1);
        else ::unsetenv("XDG_DATA_HOME");
        CliFixture::TearDown();
    }

    void writePlugin(const fs::path& folder, const std::string& manifest, const std::string& mainJs) {
        fs::create_directories(folder);
        writeText(folder / "plugin.json", manifest);
        if (!mainJs.empty()) writeText(folder / "main.js", mainJs);
    }

private:
    std::optional<std::string> previousData_;
};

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

}  // namespace
}  // namespace zorva::clitest
