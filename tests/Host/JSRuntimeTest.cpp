#include "engine/Host/JSRuntime.h"

#include "engine/Commands/Editor.h"
#include "engine/Commands/EngineStartup.h"
#include "engine/Host/JavaScriptCoreLibrary.h"
#include "engine/Model/Document.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

namespace zorva {
namespace {

class JSRuntimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        EngineStartup::install();
        registry.ensureBuiltins();
    }

    void run(const std::string& source) {
        Executor::main().blockOn(runtime.evaluate(&editor, source, "test.js"));
    }
    // The message the script fails with, "" when it runs through.
    std::string failure(const std::string& source) {
        try {
            run(source);
        } catch (const JSError& e) {
            return e.what();
        }
        return "";
    }
    bool logged(const std::string& line) const {
        return std::find(editor.log.begin(), editor.log.end(), line) != editor.log.end();
    }

    CommandRegistry registry;
    Editor editor{ZorvaDocument(), registry};
    JSRuntime runtime{"/plugins/tools.js"};
};

TEST_F(JSRuntimeTest, ScriptsDrawAndReadThroughZorva) {
    run(R"(
        var log = zorva.run("LINE 0,0 1000,0 ");
        zorva.add({type: "circle", center: [0, 0], radius: 250});
        var s = zorva.summary();
        zorva.print("entities " + s.entityCount + ", first log line " + log[0]);
        zorva.print(typeof zorva.get(999));
    )");
    EXPECT_EQ(editor.doc().entities.size(), 2u);
    EXPECT_TRUE(logged("entities 2, first log line Command: LINE"));
    EXPECT_TRUE(logged("object"));  // null
    EXPECT_EQ(editor.history.undoStack.size(), 2u);
}

TEST_F(JSRuntimeTest, ErrorsCarryMessageAndLine) {
    EXPECT_EQ(failure("var a = 1;\nnosuch();"), "line 2: ReferenceError: Can't find variable: nosuch");
    EXPECT_EQ(failure("\n\nthrow new Error('boom');"), "line 3: Error: boom");
    EXPECT_EQ(failure("zorva.wall({});"), "line 1: Error: zorva.wall is not available yet.");
    EXPECT_NE(failure("var = ;").find("SyntaxError"), std::string::npos);
    // An error of a zorva function can be caught by the script.
    run("try { zorva.add(); } catch (e) { zorva.print('caught ' + e.message); }");
    EXPECT_TRUE(logged("caught entity must be an object"));
    // The runtime stays usable after a failure.
    run("zorva.print('still here');");
    EXPECT_TRUE(logged("still here"));
}

TEST_F(JSRuntimeTest, ScriptsSeeNothingOfTheProcess) {
    run("zorva.print([typeof process, typeof require, typeof XMLHttpRequest, typeof fetch].join(','));");
    EXPECT_TRUE(logged("undefined,undefined,undefined,undefined"));
    run("zorva.run = null; delete zorva.add; zorva.print((zorva.run === null) + ',' + (zorva.add === undefined));");
    EXPECT_TRUE(logged("false,false"));  // the functions cannot be replaced
}

TEST_F(JSRuntimeTest, RegisteredCommandsRunTheirFunctionAsOneUndoStep) {
    run(R"(
        zorva.registerCommand("twolines", function () {
            zorva.run("LINE 0,0 10,0 ");
            zorva.run("LINE 0,0 0,10 ");
            zorva.print("drawn " + zorva.summary().entityCount);
        }, {aliases: ["TL2"], summary: "Draws two lines."});
        function failing() { throw new Error("no luck"); }
        zorva.registerCommand("failing", "failing", {modifies: false});
    )");
    const CommandDef* def = registry.lookup("TL2");
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->name, "TWOLINES");
    EXPECT_EQ(def->summary, "Draws two lines.");

    Executor::main().blockOn(editor.run("TWOLINES"));
    Executor::main().blockOn(editor.waitBackground());
    EXPECT_EQ(editor.doc().entities.size(), 2u);
    EXPECT_TRUE(logged("drawn 2"));
    ASSERT_EQ(editor.history.undoStack.size(), 1u);
    EXPECT_EQ(editor.history.undoStack.back().label, "TWOLINES");

    Executor::main().blockOn(editor.run("FAILING"));
    Executor::main().blockOn(editor.waitBackground());
    EXPECT_TRUE(logged("tools: line 7: Error: no luck"));
}

TEST_F(JSRuntimeTest, RegistrationRefusesOthersNames) {
    EXPECT_EQ(failure("zorva.registerCommand('line', function () {});"),
              "line 1: Error: LINE is a built-in command and cannot be replaced");
    EXPECT_EQ(failure("zorva.registerCommand('bad name', function () {});"),
              "line 1: Error: invalid command name 'BAD NAME' (letters, digits, _ and - only)");
    run("zorva.registerCommand('mine1', function () {});");
    JSRuntime other{"/elsewhere/other.js"};
    try {
        Executor::main().blockOn(other.evaluate(&editor, "zorva.registerCommand('mine1', function () {});", "o.js"));
        ADD_FAILURE();
    } catch (const JSError& e) {
        EXPECT_EQ(std::string(e.what()), "line 1: Error: MINE1 is already defined by the plugin script.tools");
    }
    // The same script may declare it again.
    EXPECT_EQ(failure("zorva.registerCommand('mine1', function () {});"), "");
}

// Runaway scripts: an interrupt (SIGINT, as Ctrl-C sends it) or too much
// memory ends the running script with a message; the runtime and the editor
// go on, and SIGINT has its usual effect again once no script runs.
TEST_F(JSRuntimeTest, RunawayScriptsAreStoppedAndTheRuntimeGoesOn) {
    struct sigaction before {};
    sigaction(SIGINT, nullptr, &before);
    // Each script announces itself; the announcement raises SIGINT in the
    // middle of the run, as a user's Ctrl-C would arrive.
    editor.onLog = [](const std::string& line) {
        if (line == "started") std::raise(SIGINT);
    };
    const char* endless[] = {
        "zorva.print('started'); for (;;) {}",
        // Calls into the engine in a loop, and swallows their errors.
        "zorva.print('started'); for (;;) { try { zorva.summary(); } catch (e) {} }",
        // The stop cannot be caught.
        "zorva.print('started'); for (;;) { try { for (;;) {} } catch (e) {} }",
    };
    for (const char* source : endless) {
        SCOPED_TRACE(source);
        EXPECT_EQ(failure(source), "The script was interrupted.");
        run("zorva.print('next');");
        EXPECT_TRUE(logged("next"));
        struct sigaction after {};
        sigaction(SIGINT, nullptr, &after);
        EXPECT_EQ(after.sa_handler, before.sa_handler);
    }

    const std::size_t limit = JSRuntime::memoryLimit();
    JSRuntime::setMemoryLimit(std::size_t(64) << 20);
    const std::string grown =
        failure("(function () { var keep = []; for (;;) keep.push(new Array(100000).fill(1.5)); })();");
    JSRuntime::setMemoryLimit(limit);
    EXPECT_EQ(grown, "The script ran out of memory.");
    run("zorva.print('after');");
    EXPECT_TRUE(logged("after"));
}

TEST(JavaScriptCoreLibraryTest, AMissingLibraryIsReportedPlainly) {
    const struct {
        const char* file;
        const char* message;  // the start of the message
    } cases[] = {
        {"/nonexistent/libjavascriptcoregtk-4.1.so.0", "JavaScript is not available: /nonexistent/"},
        {"libm.so.6", "JavaScript is not available: JSClassCreate is missing from libm.so.6"},
    };
    for (const auto& c : cases) {
        try {
            JavaScriptCoreLibrary::open(c.file);
            ADD_FAILURE() << c.file;
        } catch (const JSError& e) {
            EXPECT_TRUE(std::string(e.what()).starts_with(c.message)) << e.what();
        }
    }
}

}  // namespace
}  // namespace zorva
