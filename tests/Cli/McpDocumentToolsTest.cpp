// The agent server's document tools, called as the server dispatches them.

#include "cli/McpDocumentTools.h"

#include "CliTesting.h"
#include "engine/Commands/CommandDef.h"
#include "engine/Commands/Editor.h"
#include "engine/Math/Json.h"
#include "engine/Math/TextCase.h"
#include "engine/Model/Document.h"
#include "engine/Model/Entity.h"

#include <boost/json.hpp>
#include <gtest/gtest.h>

namespace zorva {
namespace {

namespace json = boost::json;
using clitest::CliFixture;

// TMANY n: prints n numbered lines.
Task<void> manyLines(Editor& ed) {
    std::optional<std::int64_t> n = co_await ed.getInteger("Number of lines", 1);
    for (std::int64_t i = 1; i <= n.value_or(0); ++i) ed.print("line " + std::to_string(i));
}

// TSTREAM: says whether the editor's log reaches a handler.
Task<void> streamProbe(Editor& ed) {
    ed.print(ed.onLog ? "streamed" : "quiet");
    co_return;
}

class McpDocumentTools : public CliFixture {
protected:
    void SetUp() override {
        CliFixture::SetUp();
        static bool registered = false;
        if (!registered) {
            registered = true;
            CommandRegistry::shared().registerCommand(CommandDef("TMANY", {}, "Tools", "Many lines.", false, manyLines));
            CommandRegistry::shared().registerCommand(CommandDef("TSTREAM", {}, "Tools", "Stream probe.", false, streamProbe));
        }
        CommandRegistry::shared().ensureBuiltins();
        ed = std::make_unique<Editor>(ZorvaDocument{}, CommandRegistry::shared());
        server = std::make_unique<McpServer>(*ed, std::nullopt);
    }
    void TearDown() override {
        server.reset();
        ed.reset();
        Executor::main().runUntilIdle();
        CliFixture::TearDown();
    }

    json::value call(const std::string& name, std::string_view arguments = "{}") {
        return server->call(name, Json::parse(arguments).as_object());
    }
    std::string errorOf(const std::string& name, std::string_view arguments) {
        try {
            call(name, arguments);
        } catch (const std::exception& e) {
            return e.what();
        }
        return "<no error>";
    }
    std::int64_t nextId() const { return ed->doc().nextID; }

    std::unique_ptr<Editor> ed;
    std::unique_ptr<McpServer> server;
};

TEST_F(McpDocumentTools, RunCommandRunsEachNonBlankLine) {
    json::value r = call("run_command", R"({"command":"TDOT 1,2\n  \t\nTDOT 3,4\r\n"})");
    EXPECT_EQ(ed->doc().entities.size(), 2u);
    EXPECT_EQ(ed->history.undoStack.size(), 2u);
    ASSERT_TRUE(r.at("log").is_array());
    EXPECT_FALSE(r.get_object().contains("truncated"));
    EXPECT_FALSE(ed->onLog);

    // Work a command leaves running is waited for, and its lines returned.
    r = call("run_command", R"({"command":"TBACKGROUND"})");
    EXPECT_EQ(r.at("log").as_array().back(), "Background finished.");

    for (const char* bad : {R"({"command":5})", "{}"}) EXPECT_EQ(errorOf("run_command", bad), "missing 'command'");
}

TEST_F(McpDocumentTools, RunCommandDrawsALine) {
    json::value r = call("run_command", R"({"command":"LINE 0,0 1000,0"})");
    EXPECT_FALSE(r.at("log").as_array().empty());
    ASSERT_EQ(ed->doc().entities.size(), 1u);
    EXPECT_EQ(*ed->doc().entities[0].geometry.as<LineGeom>(), (LineGeom{{0, 0}, {1000, 0}}));
}

TEST_F(McpDocumentTools, RunCommandKeepsTheLastLinesOfALongLog) {
    json::value all = call("run_command", R"({"command":"TMANY 520","maxLines":100000})");
    const auto total = static_cast<std::int64_t>(all.at("log").as_array().size());
    ASSERT_GE(total, 520);

    json::value r = call("run_command", R"({"command":"TMANY 520"})");
    EXPECT_EQ(r.at("log").as_array().size(), 500u);
    EXPECT_EQ(r.at("truncated"), total - 500);
    EXPECT_EQ(r.at("totalLines"), total);
    EXPECT_EQ(r.at("log").as_array().back(), "line 520");

    for (const char* limit : {"0", "-3", "\"0\""}) {
        r = call("run_command", std::string(R"({"command":"TMANY 520","maxLines":)") + limit + "}");
        ASSERT_EQ(r.at("log").as_array().size(), 1u) << limit;
        EXPECT_EQ(r.at("log").at(0), "line 520");
        EXPECT_EQ(r.at("truncated"), total - 1);
    }
}

TEST_F(McpDocumentTools, RunCommandStreamsOnlyWhileItRuns) {
    EXPECT_EQ(call("run_command", R"({"command":"TSTREAM"})").at("log").as_array().back(), "quiet");
    server->logLevel = "info";
    EXPECT_EQ(call("run_command", R"({"command":"TSTREAM"})").at("log").as_array().back(), "streamed");
    EXPECT_FALSE(ed->onLog);
}

TEST_F(McpDocumentTools, AddingEntitiesIsOneUndoStepOrNothing) {
    EXPECT_EQ(errorOf("add_entity", R"({"entity":[{"type":"line"},{"type":"circle"},{"radius":3}]})"),
              "object needs a \"type\"");
    EXPECT_TRUE(ed->doc().entities.empty());
    EXPECT_TRUE(ed->history.undoStack.empty());
    EXPECT_EQ(errorOf("add_entity", "{}"), "missing 'entity'");

    std::int64_t first = nextId();
    json::value r = call("add_entity", R"({"entity":[{"type":"line","b":[10,0]},{"type":"circle","radius":3,"layer":"C"}]})");
    EXPECT_EQ(r, (json::object{{"ids", json::array{first, first + 1}}}));
    ASSERT_EQ(ed->history.undoStack.size(), 1u);
    EXPECT_EQ(ed->history.undoStack.back().label, "Agent Add");
    EXPECT_TRUE(ed->doc().layer("C"));
    EXPECT_TRUE(ed->isDirty);

    r = call("add_entity", R"({"entity":{"type":"point","p":[1,1]}})");
    EXPECT_EQ(r.at("ids").as_array().size(), 1u);
}

TEST_F(McpDocumentTools, AddingElementsSeesTheItemsBefore) {
    std::int64_t wall = nextId();
    json::value r = call("add_element", R"({"element":[{"type":"wall","start":[0,0],"end":[5000,0],"props":{"fire":"EI60"}},
        {"type":"door","hostWall":)" + std::to_string(wall) + R"(,"offset":1000}]})");
    EXPECT_EQ(r, (json::object{{"ids", json::array{wall, wall + 1}}}));
    EXPECT_EQ(ed->doc().element(wall)->props, (std::map<std::string, std::string>{{"fire", "EI60"}}));
    EXPECT_EQ(ed->history.undoStack.back().label, "Agent Add Element");

    EXPECT_EQ(errorOf("add_element", R"({"element":{"type":"window","hostWall":999}})"), "hostWall 999 is not a wall");
    EXPECT_EQ(errorOf("add_element", R"({"elements":[]})"), "missing 'element'");
    EXPECT_EQ(ed->history.undoStack.size(), 1u);

    json::value listed = call("list_elements", R"({"type":"Door"})");
    EXPECT_EQ(listed.at("count"), 1);
    EXPECT_EQ(listed.at("elements").at(0).at("id"), wall + 1);
}

TEST_F(McpDocumentTools, UpdateAndDelete) {
    std::int64_t line = call("add_entity", R"({"entity":{"type":"line","b":[10,0]}})").at("ids").at(0).as_int64();
    std::int64_t wall = call("add_element", R"({"element":{"type":"wall","end":[4000,0]}})").at("ids").at(0).as_int64();
    std::int64_t door =
        call("add_element", R"({"element":{"type":"door","hostWall":)" + std::to_string(wall) + "}}").at("ids").at(0).as_int64();

    json::value changed = call("update_entity", R"({"id":")" + std::to_string(line) + R"(","patch":{"b":[20,0]}})");
    EXPECT_EQ(changed.at("geometry").at("b").at("x"), 20.0);
    EXPECT_EQ(ed->history.undoStack.back().label, "Agent Update");
    for (const char* bad : {R"({"id":1,"patch":[1]})", R"({"patch":{}})", R"({"id":"x","patch":{}})"})
        EXPECT_EQ(errorOf("update_entity", bad), "needs 'id' and 'patch'");
    EXPECT_EQ(errorOf("update_entity", R"({"id":4242,"patch":{}})"), "no object with id 4242");

    const std::size_t steps = ed->history.undoStack.size();
    EXPECT_EQ(errorOf("delete", R"({"ids":[]})"), "missing 'ids'");
    EXPECT_EQ(call("delete", R"({"ids":[7777,"x"]})"), (json::object{{"deleted", 0}}));
    EXPECT_EQ(ed->history.undoStack.size(), steps);

    ed->setSelection({line, wall, door});
    // The door goes with its wall and is counted.
    EXPECT_EQ(call("delete", "{\"ids\":" + std::to_string(wall) + "}"), (json::object{{"deleted", 2}}));
    EXPECT_EQ(ed->selection(), (std::set<std::int64_t>{line, door}));
    EXPECT_EQ(ed->history.undoStack.back().label, "Agent Delete");
}

TEST_F(McpDocumentTools, ReadingTheDocument) {
    json::value s = call("get_document_summary");
    EXPECT_TRUE(s.at("file").is_null());
    EXPECT_EQ(s.at("unsavedChanges"), false);
    EXPECT_EQ(call("get_document").at("formatVersion"), 6);

    call("add_entity", R"({"entity":[{"type":"line","layer":"A"},{"type":"line"},{"type":"circle","layer":"a"}]})");
    EXPECT_EQ(call("get_document_summary").at("unsavedChanges"), true);

    struct Case {
        const char* args;
        std::int64_t count;
    } cases[] = {
        {"{}", 3}, {R"({"type":"LINE"})", 2}, {R"({"layer":"A"})", 2}, {R"({"type":"line","layer":"a"})", 1},
        {R"({"limit":0})", 0}, {R"({"limit":-1})", 3}, {R"({"limit":99})", 3}, {R"({"limit":"2"})", 2},
        {R"({"type":5})", 3},
    };
    for (const auto& c : cases) {
        json::value r = call("list_entities", c.args);
        EXPECT_EQ(r.at("count"), c.count) << c.args;
        EXPECT_EQ(static_cast<std::int64_t>(r.at("entities").as_array().size()), c.count) << c.args;
    }
}

TEST_F(McpDocumentTools, SaveRemembersItsFileAndExportDoesNot) {
    EXPECT_EQ(errorOf("save", "{}"), "no path: pass 'path'");
    call("add_entity", R"({"entity":{"type":"line","b":[1,0]}})");

    json::value r = call("save", R"({"path":"sub/plan.zorva"})");
    const std::string saved = path("sub/plan.zorva");
    EXPECT_EQ(r, (json::object{{"path", saved}}));
    EXPECT_EQ(clitest::entityCount(saved), 1u);
    EXPECT_EQ(server->path, saved);
    EXPECT_EQ(ed->fileURL, saved);
    EXPECT_FALSE(ed->isDirty);

    call("add_entity", R"({"entity":{"type":"line","b":[2,0]}})");
    EXPECT_EQ(call("save"), r);
    EXPECT_EQ(clitest::entityCount(saved), 2u);

    call("add_entity", R"({"entity":{"type":"line","b":[3,0]}})");
    EXPECT_EQ(call("export", R"({"path":"out.svg"})"), (json::object{{"path", path("out.svg")}}));
    EXPECT_TRUE(std::filesystem::exists(path("out.svg")));
    EXPECT_EQ(server->path, saved);
    EXPECT_TRUE(ed->isDirty);
    EXPECT_EQ(errorOf("export", R"({"path":3})"), "missing 'path'");
    std::string unknown = errorOf("export", R"({"path":"x.nosuchformat"})");
    EXPECT_NE(unknown.find("nosuchformat"), std::string::npos) << unknown;
}

TEST_F(McpDocumentTools, CommandsUndoAndImport) {
    json::array all = call("list_commands").at("commands").as_array();
    ASSERT_FALSE(all.empty());
    json::array tools = call("list_commands", R"({"category":"tOoLs"})").at("commands").as_array();
    bool found = false;
    for (const auto& c : tools) {
        EXPECT_EQ(TextCase::lower(std::string(c.at("category").as_string())), "tools");
        found = found || c.at("name") == "TMANY";
    }
    EXPECT_TRUE(found);
    EXPECT_LT(tools.size(), all.size());
    EXPECT_TRUE(call("list_commands", R"({"category":"no such"})").at("commands").as_array().empty());

    EXPECT_EQ(call("undo"), (json::object{{"ok", true}}));
    EXPECT_EQ(ed->log.back(), "Nothing to undo.");
    call("add_entity", R"({"entity":{"type":"line"}})");
    call("undo");
    EXPECT_TRUE(ed->doc().entities.empty());

    EXPECT_EQ(errorOf("import_file", "{}"), "missing 'path'");
    const std::size_t steps = ed->history.undoStack.size();
    EXPECT_NE(errorOf("import_file", R"({"path":"missing.dxf"})"), "<no error>");
    EXPECT_EQ(ed->history.undoStack.size(), steps);
}

}  // namespace
}  // namespace zorva
