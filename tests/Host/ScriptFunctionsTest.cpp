#include "engine/Host/ScriptFunctions.h"

#include "engine/Commands/Editor.h"
#include "engine/Commands/EngineStartup.h"
#include "engine/Model/Document.h"

#include <boost/json.hpp>
#include <gtest/gtest.h>

namespace zorva {
namespace {

namespace json = boost::json;

class ScriptFunctionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        EngineStartup::install();
        registry.ensureBuiltins();
        host.editor = &editor;
    }

    json::value call(const std::string& name, json::array args = {}) {
        return Executor::main().blockOn(ScriptFunctions::call(host, name, std::move(args)));
    }
    // The message of the ScriptError the call fails with, "" when it succeeds.
    std::string failure(const std::string& name, json::array args = {}, int code = ScriptFunctions::kFailure) {
        try {
            call(name, std::move(args));
        } catch (const ScriptError& e) {
            EXPECT_EQ(e.code, code) << e.what();
            return e.what();
        }
        return "";
    }

    CommandRegistry registry;
    Editor editor{ZorvaDocument(), registry};
    ScriptFunctions::Host host;
};

TEST_F(ScriptFunctionsTest, RunDrawsThroughCommandsAndReturnsTheirLog) {
    json::value log = call("run", {"LINE 0,0 1000,0 "});
    ASSERT_TRUE(log.is_array());
    EXPECT_EQ(log.as_array().front(), "Command: LINE");
    ASSERT_EQ(editor.doc().entities.size(), 1u);
    EXPECT_EQ(editor.doc().entities[0].geometry.kind(), Geometry::Kind::line);
    EXPECT_EQ(editor.history.undoStack.size(), 1u);

    // Each line a command of its own; undo goes back one command.
    call("run", {"LINE 0,0 0,10 \nLINE 0,0 5,5 "});
    EXPECT_EQ(editor.doc().entities.size(), 3u);
    EXPECT_EQ(call("undo"), json::value(true));
    EXPECT_EQ(editor.doc().entities.size(), 2u);
    EXPECT_EQ(call("redo"), json::value(true));
    EXPECT_EQ(editor.doc().entities.size(), 3u);
}

TEST_F(ScriptFunctionsTest, AddGetUpdateRemoveAreOneUndoStepEach) {
    json::value id = call("add", {json::parse(R"({"type": "line", "a": [0, 0], "b": [10, 0]})")});
    ASSERT_TRUE(id.is_int64());
    json::value ids = call("add", {json::parse(R"([{"type": "circle", "center": [0, 0], "radius": 5},
                                                   {"type": "point", "p": [1, 1]}])")});
    ASSERT_EQ(ids.as_array().size(), 2u);
    EXPECT_EQ(ids.as_array()[0].as_int64(), id.as_int64() + 1);
    EXPECT_EQ(editor.history.undoStack.size(), 2u);

    json::value got = call("get", {id});
    EXPECT_EQ(got.at("geometry").at("type"), "line");
    EXPECT_TRUE(call("get", {999}).is_null());
    EXPECT_TRUE(call("get", {true}).is_null());
    EXPECT_TRUE(call("get").is_null());

    json::value updated = call("update", {id, json::parse(R"({"layer": "NOTES"})")});
    EXPECT_EQ(updated.at("layer"), "NOTES");
    EXPECT_EQ(editor.history.undoStack.back().label, "Script Update");

    EXPECT_EQ(call("remove", {json::array{id, 999}}), json::value(1));
    EXPECT_EQ(editor.doc().entities.size(), 2u);
    EXPECT_EQ(editor.history.undoStack.back().label, "Script Delete");
}

TEST_F(ScriptFunctionsTest, FailedEditsLeaveDocumentAndHistoryAlone) {
    std::size_t steps = editor.history.undoStack.size();
    EXPECT_EQ(failure("add"), "entity must be an object");
    EXPECT_NE(failure("add", {json::parse(R"([{"type": "line"}, 5])")}), "");  // nothing of the batch is added
    EXPECT_EQ(failure("update", {json::array{}, json::object{}}), "no object with id -1");
    EXPECT_EQ(editor.doc().entities.size(), 0u);
    EXPECT_EQ(editor.history.undoStack.size(), steps);
}

TEST_F(ScriptFunctionsTest, SelectionAndVariables) {
    json::value id = call("add", {json::parse(R"({"type": "point", "p": [0, 0]})")});
    EXPECT_EQ(call("select", {json::array{999, id}}), (json::array{id}));
    EXPECT_EQ(call("selection"), (json::array{id}));
    EXPECT_EQ(call("select", {json::array{}}), json::array());
    EXPECT_TRUE(editor.selection().empty());

    EXPECT_EQ(call("setVar", {"myVar", 5}), "5");
    EXPECT_EQ(call("getVar", {"MYVAR"}), "5");
    std::size_t steps = editor.history.undoStack.size();
    call("setVar", {"MyVar", "5"});  // unchanged: no step
    EXPECT_EQ(editor.history.undoStack.size(), steps);
    EXPECT_TRUE(call("getVar", {"nothing"}).is_null());
    EXPECT_EQ(call("layers").as_array().front().at("name"), json::value(editor.doc().layers->front().name));
}

TEST_F(ScriptFunctionsTest, NamesAreExactAndMissingServicesSaySo) {
    EXPECT_EQ(failure("Add", {}, ScriptFunctions::kUnknownFunction), "zorva.Add is not a function of the zorva API");
    EXPECT_EQ(failure("wall"), "zorva.wall is not available yet.");
    EXPECT_EQ(failure("evaluateGraph"), "zorva.evaluateGraph is not available yet.");
    EXPECT_EQ(failure("registerCommand", {"X", "f"}), "zorva.registerCommand is not available yet.");

    auto request = [&](const char* text) {
        return Executor::main().blockOn(ScriptFunctions::scriptCall(host, json::parse(text)));
    };
    EXPECT_THROW(request(R"({"args": []})"), ScriptError);
    EXPECT_EQ(request(R"({"fn": "getVar", "args": {"name": "X"}})"), nullptr);  // args no array: none
    try {
        request(R"({"fn": 12})");
        ADD_FAILURE();
    } catch (const ScriptError& e) {
        EXPECT_EQ(std::string(e.what()), "zorva.12 is not a function of the zorva API");
    }
    bool listsLine = false;
    json::value commands = call("commands", {"Draw"});
    for (const auto& c : commands.as_array()) listsLine |= c.at("name") == "LINE";
    EXPECT_TRUE(listsLine);
}

TEST_F(ScriptFunctionsTest, RegisterCommandReadsItsArguments) {
    ScriptFunctions::ScriptCommand seen;
    host.registerCommand = [&](const ScriptFunctions::ScriptCommand& c) {
        seen = c;
        return c.name;
    };
    EXPECT_EQ(failure("registerCommand"), "registerCommand(name, function[, options]) needs a command name");
    EXPECT_EQ(failure("registerCommand", {"hello"}), "registerCommand: pass a named global function (or its name) for HELLO");

    EXPECT_EQ(call("registerCommand", {"hello", "sayHello", json::parse(R"({"aliases": [2, null, "hi"]})")}), "HELLO");
    EXPECT_EQ(seen.function, "sayHello");
    EXPECT_EQ(seen.aliases, (std::vector<std::string>{"2", "HI"}));
    EXPECT_EQ(seen.category, "Scripts");
    EXPECT_TRUE(seen.modifies);
    EXPECT_EQ(seen.scriptPath, "console.js");

    call("registerCommand", {"x", "f", "not options"});
    EXPECT_TRUE(seen.aliases.empty());
    EXPECT_EQ(seen.summary, "");
}

}  // namespace
}  // namespace zorva
