// The agent server's protocol: lines in, replies out, as a client meets it.

#include "cli/McpServer.h"
#include "engine/Commands/CommandDef.h"
#include "engine/Commands/Editor.h"
#include "engine/Math/Json.h"
#include "engine/Model/CurveRecords.h"
#include "engine/Model/Document.h"

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include <sstream>

namespace zorva {
namespace {

namespace json = boost::json;

// TLINES: three log lines.
Task<void> mcpTestThreeLines(Editor& ed) {
    for (const char* line : {"first", "second", "third"}) ed.print(line);
    co_return;
}

class McpServerTest : public ::testing::Test {
protected:
    McpServerTest() {
        registry.registerCommand(CommandDef("TLINES", {}, "Tools", "Three lines.", false, mcpTestThreeLines));
    }

    CommandRegistry registry;
    Editor ed{ZorvaDocument{}, registry};
    McpServer server{ed, std::nullopt};
    std::ostringstream out, err;

    // Sends the text as standard input and returns the lines written, each
    // parsed. `out` stays the server's output afterwards, for `stream`.
    std::vector<json::value> exchange(const std::string& input) {
        std::istringstream in(input);
        out.str("");
        server.serve(in, out, err);
        std::vector<json::value> lines;
        std::istringstream written(out.str());
        for (std::string line; std::getline(written, line);) lines.push_back(Json::parse(line));
        return lines;
    }
    json::value one(const std::string& input) {
        std::vector<json::value> lines = exchange(input);
        EXPECT_EQ(lines.size(), 1u) << input;
        return lines.empty() ? json::value() : lines.front();
    }
    json::value toolResult(const std::string& name, const std::string& arguments) {
        return one(R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":")" + name +
                   R"(","arguments":)" + arguments + "}}\n")
            .at("result");
    }
};

json::value errorReply(json::value id, int code, std::string_view message) {
    return json::object{{"jsonrpc", "2.0"}, {"id", id}, {"error", json::object{{"code", code}, {"message", message}}}};
}

TEST_F(McpServerTest, MalformedAndInvalidMessages) {
    struct Case {
        std::string line;
        std::vector<json::value> replies;
    };
    const json::value parseError = errorReply(nullptr, -32700, "Parse error");
    const Case cases[] = {
        {"", {}},
        {" \t  ", {}},
        {"42", {parseError}},
        {"\"text\"", {parseError}},
        {"null", {parseError}},
        {R"({"jsonrpc":"2.0","id":1,"method":"ping")", {parseError}},  // cut short
        {"{\"id\":1,\"method\":\"ping\",\"x\":\"\xff\"}", {parseError}},  // invalid UTF-8
        {R"({"method":5,"id":7})", {errorReply(7, -32600, "Invalid Request")}},
        {"{}", {errorReply(nullptr, -32600, "Invalid Request")}},
        {R"({"id":3,"result":{}})", {}},  // a reply sent by the client
        {R"({"id":3,"error":{"code":1,"message":"x"}})", {}},
        {"[]", {errorReply(nullptr, -32600, "Invalid Request")}},
        {R"({"jsonrpc":"2.0","id":2,"method":"PING"})", {errorReply(2, -32601, "Method not found: PING")}},
        {R"({"id":2,"method":"resources/read","params":{}})", {errorReply(2, -32602, "missing uri")}},
        {R"({"id":2,"method":"prompts/get","params":{"name":5}})", {errorReply(2, -32602, "missing name")}},
        {R"({"id":2,"method":"tools/call","params":{"name":"nope"}})", {errorReply(2, -32602, "Unknown tool: nope")}},
        {R"({"id":2,"method":"tools/call","params":{}})", {errorReply(2, -32602, "Unknown tool: ")}},
    };
    for (const Case& c : cases) EXPECT_EQ(exchange(c.line + "\n"), c.replies) << c.line;
}

TEST_F(McpServerTest, RequestIdsAreEchoedAndNotificationsGetNothing) {
    const std::vector<json::value> replies = exchange(R"({"jsonrpc":"2.0","id":1,"method":"ping"}
{"jsonrpc":"2.0","id":"a","method":"ping","params":[1,2]}
{"jsonrpc":"2.0","id":null,"method":"ping","params":"x"}
{"jsonrpc":"2.0","method":"ping"}
{"jsonrpc":"2.0","method":"no/such/method"}
{"jsonrpc":"2.0","method":"tools/call","params":{"name":"undo"}}
{"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":1}}
)");
    const json::value expected[] = {json::object{{"jsonrpc", "2.0"}, {"id", 1}, {"result", json::object{}}},
                                    json::object{{"jsonrpc", "2.0"}, {"id", "a"}, {"result", json::object{}}},
                                    json::object{{"jsonrpc", "2.0"}, {"id", nullptr}, {"result", json::object{}}}};
    EXPECT_EQ(replies, std::vector<json::value>(std::begin(expected), std::end(expected)));
    EXPECT_TRUE(ed.history.undoStack.empty());
}

TEST_F(McpServerTest, Batches) {
    const std::vector<json::value> replies =
        exchange(R"([{"id":1,"method":"ping"},{"method":"ping"},{"id":2,"method":"nope"}]
[{"method":"ping"},{"method":"initialize"}]
[5,[1]]
)");
    ASSERT_EQ(replies.size(), 2u);  // the batch of notifications gives nothing
    const json::value first = json::array{json::object{{"jsonrpc", "2.0"}, {"id", 1}, {"result", json::object{}}},
                                          errorReply(2, -32601, "Method not found: nope")};
    EXPECT_EQ(replies[0], first);
    const json::value invalid = errorReply(nullptr, -32600, "Invalid Request");
    EXPECT_EQ(replies[1], (json::array{invalid, invalid}));
}

TEST_F(McpServerTest, InitializeAnswersAKnownProtocolVersion) {
    const std::pair<std::string, std::string> cases[] = {
        {R"("2025-03-26")", "2025-03-26"}, {R"("2024-11-05")", "2024-11-05"}, {R"("2025-06-18")", "2025-06-18"},
        {R"("1999-01-01")", "2025-06-18"}, {"5", "2025-06-18"},
    };
    for (const auto& [asked, answered] : cases) {
        const json::value result =
            one(R"({"id":1,"method":"initialize","params":{"protocolVersion":)" + asked + "}}\n").at("result");
        EXPECT_EQ(result.at("protocolVersion"), json::value(answered)) << asked;
    }
    const json::value result = one(R"({"id":1,"method":"initialize"})" "\n").at("result");
    EXPECT_EQ(result.at("protocolVersion"), "2025-06-18");
    EXPECT_EQ(result.at("serverInfo"),
              (json::object{{"name", "zorva"}, {"title", "Velquara Zorva Tool"}, {"version", "1.0"}}));
    const json::value capabilities = json::object{
        {"tools", json::object{{"listChanged", false}}},
        {"logging", json::object{}},
        {"resources", json::object{{"listChanged", false}, {"subscribe", false}}},
        {"prompts", json::object{{"listChanged", false}}}};
    EXPECT_EQ(result.at("capabilities"), capabilities);
    EXPECT_EQ(result.at("instructions"),
              "Edits an Velquara Zorva Tool (.zorva) CAD/BIM document. Units are millimetres (see "
              "get_document_summary). Use run_command for commands (list_commands), add_entity/add_element for "
              "precise JSON edits, and save to write the file.");
}

TEST_F(McpServerTest, ToolCatalogue) {
    const json::array tools = one(R"({"id":1,"method":"tools/list"})" "\n").at("result").at("tools").as_array();
    ASSERT_GE(tools.size(), 21u);
    EXPECT_EQ(tools.front().at("name"), "run_command");
    EXPECT_EQ(tools[19].at("name"), "sun_position");
    EXPECT_EQ(tools.back().at("name"), "run_batch");
    for (const json::value& tool : tools) {
        EXPECT_EQ(tool.as_object().size(), 4u) << tool;
        for (const char* key : {"name", "title", "description"}) EXPECT_TRUE(tool.at(key).is_string()) << tool;
    }
    const auto byName = [&](std::string_view name) {
        for (const json::value& tool : tools)
            if (tool.at("name").as_string() == name) return tool;
        ADD_FAILURE() << name;
        return json::value();
    };
    const json::value empty = json::object{{"type", "object"}, {"properties", json::object{}}};
    for (const char* name : {"get_document", "undo", "check_model"})
        EXPECT_EQ(byName(name).at("inputSchema"), empty) << name;
    EXPECT_EQ(byName("update_entity").at("inputSchema").at("required"), (json::array{"id", "patch"}));
    EXPECT_EQ(byName("delete").at("inputSchema").at("properties").at("ids"),
              (json::object{{"type", "array"}, {"items", json::object{{"type", "integer"}}}}));
    EXPECT_EQ(byName("add_entity").at("inputSchema").at("properties").at("entity"),
              (json::object{{"description", "Entity object or array of objects"}}));
    const json::array formats =
        byName("export").at("inputSchema").at("properties").at("format").at("enum").as_array();
    EXPECT_EQ(formats.size(), 29u);
    EXPECT_EQ(formats.front(), "dxf");
    EXPECT_EQ(formats.back(), "zorva");
    EXPECT_EQ(byName("run_command").at("title"), "Run command");
    EXPECT_EQ(byName("list_entities").at("description"),
              "2D/3D drafting entities (line, circle, arc, polyline, text, dimension, hatch, insert, "
              "solid\u2026) with geometry.");
}

TEST_F(McpServerTest, FailingToolsGiveErrorResults) {
    const std::pair<std::string, std::string> cases[] = {
        {R"("sun_position")", "Error: missing 'datetime'"},
        {R"("sun_position","arguments":{"datetime":"2025-06-21"})",
         "Error: datetime must be ISO 8601, e.g. 2025-06-21T14:30:00+03:00"},
        {R"("run_batch","arguments":{"stopOnError":true})", "Error: pass 'path' or 'jobs'"},
    };
    for (const auto& [params, text] : cases) {
        const json::value result =
            one(R"({"id":1,"method":"tools/call","params":{"name":)" + params + "}}\n").at("result");
        const json::value expected = json::object{
            {"content", json::array{json::object{{"type", "text"}, {"text", text}}}}, {"isError", true}};
        EXPECT_EQ(result, expected) << params;
    }
    // A tool whose engine is not built says so, and the server serves on.
    const json::value result = toolResult("takeoff", R"({"format":"csv"})");
    EXPECT_EQ(result.at("isError"), true);
    EXPECT_NE(json::value_to<std::string>(result.at("content").at(0).at("text")).find("not available"),
              std::string::npos);
    EXPECT_EQ(one(R"({"id":9,"method":"ping"})" "\n").at("id"), 9);
}

TEST_F(McpServerTest, LogLinesFollowTheLoggingLevel) {
    const std::string logged =
        R"({"jsonrpc":"2.0","method":"notifications/message","params":{"level":"info","logger":"zorva","data":"Command: LINE"}})" "\n";
    const std::pair<std::string, bool> cases[] = {
        {R"({"id":1,"method":"logging/setLevel","params":{"level":"DEBUG"}})", true},
        {R"({"id":1,"method":"logging/setLevel","params":{"level":"info"}})", true},
        {R"({"id":1,"method":"logging/setLevel","params":{"level":"warning"}})", false},
        {R"({"id":1,"method":"logging/setLevel","params":{"level":"Info"}})", true},
        {R"({"id":1,"method":"logging/setLevel"})", false},
    };
    for (const auto& [request, on] : cases) {
        one(request + "\n");
        out.str("");
        server.stream("Command: LINE");  // no tool call runs: never a progress notification
        EXPECT_EQ(out.str(), on ? logged : "") << request;
        EXPECT_EQ(server.wantsStream(), on || request.find("warning") != std::string::npos) << request;
    }
}

TEST_F(McpServerTest, ProgressIsNumberedPerCallThatCarriesAToken) {
    const std::string withToken =
        R"({"id":1,"method":"tools/call","params":{"name":"run_command","arguments":{"command":"NOSUCH\nNOSUCH"},"_meta":{"progressToken":"t"}}})" "\n";
    const std::string withoutToken =
        R"({"id":2,"method":"tools/call","params":{"name":"run_command","arguments":{"command":"NOSUCH"}}})" "\n";
    for (int round = 0; round < 2; ++round) {
        std::vector<json::value> lines = exchange(withToken);
        ASSERT_GE(lines.size(), 3u);
        const json::array log = lines.back().at("result").at("structuredContent").at("log").as_array();
        ASSERT_EQ(lines.size(), log.size() + 1);
        for (std::size_t i = 0; i < log.size(); ++i) {
            const json::value expected = json::object{
                {"jsonrpc", "2.0"},
                {"method", "notifications/progress"},
                {"params", json::object{{"progressToken", "t"}, {"progress", i + 1}, {"message", log[i]}}}};
            EXPECT_EQ(lines[i], expected) << i;
        }
        lines = exchange(withoutToken);
        EXPECT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines.back().at("id"), 2);
    }
}

TEST_F(McpServerTest, OutputIsAlwaysValidUtf8) {
    one(R"({"id":1,"method":"logging/setLevel","params":{"level":"info"}})" "\n");
    out.str("");
    server.stream("bad \xC3 byte, good \xC3\xA9, cut \xE2\x82");
    const json::value note = Json::parse(out.str());
    EXPECT_EQ(note.at("params").at("data"), "bad \xEF\xBF\xBD byte, good \xC3\xA9, cut \xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST_F(McpServerTest, LongLinesLineEndsAndTheLastLineWithoutOne) {
    // Lines cross the reader's 64 KiB chunks; one ends exactly at a chunk edge.
    for (std::size_t length : {std::size_t(200000), std::size_t(65535), std::size_t(65536)}) {
        std::string request = R"({"id":1,"method":"ping","params":{"pad":")";
        request += std::string(length - request.size() - 3, 'x') + "\"}}";
        ASSERT_EQ(request.size(), length);
        const std::vector<json::value> replies = exchange(request + "\r\n" + request + "\n" + R"({"id":2,"method":"ping"})");
        ASSERT_EQ(replies.size(), 3u) << length;
        EXPECT_EQ(replies[0].at("id"), 1);
        EXPECT_EQ(replies[1].at("id"), 1);
        EXPECT_EQ(replies[2].at("id"), 2);
    }
}

TEST_F(McpServerTest, AHugeLineIsSkippedAndServingGoesOn) {
    std::string input(kMcpMaxLineBytes + 10, ' ');
    input.front() = '{';
    input += "\n{\"id\":1,\"method\":\"ping\"}\n";
    const std::vector<json::value> replies = exchange(input);
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[0], errorReply(nullptr, -32700, "Parse error"));
    EXPECT_EQ(replies[1].at("id"), 1);
    EXPECT_NE(err.str().find("longer than"), std::string::npos);
}

TEST_F(McpServerTest, NumbersAreEchoedAsTheClientWroteThem) {
    // Ids that no 64-bit integer or double holds exactly, and forms a parse
    // would change (-0, 1.50, exponents).
    for (const std::string raw : {"-9223372036854775809", "12345678901234567890123", "1e400", "-0", "1.50", "2E3",
                                  "-1.5e-7", "18446744073709551615", "7"}) {
        EXPECT_EQ(exchange(R"({"jsonrpc":"2.0","id":)" + raw + R"(,"method":"ping"})" "\n").size(), 1u) << raw;
        EXPECT_EQ(out.str(), R"({"jsonrpc":"2.0","id":)" + raw + R"(,"result":{}})" "\n") << raw;
    }
    const std::pair<std::string, std::string> cases[] = {
        // Batch elements, error replies, and elements that are no object.
        {R"([{"id":1e400,"method":"ping"},{"id":-0,"method":5},7,{"id":12345678901234567890123,"method":"nope"}])",
         R"([{"jsonrpc":"2.0","id":1e400,"result":{}},)"
         R"({"jsonrpc":"2.0","id":-0,"error":{"code":-32600,"message":"Invalid Request"}},)"
         R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Invalid Request"}},)"
         R"({"jsonrpc":"2.0","id":12345678901234567890123,"error":{"code":-32601,"message":"Method not found: nope"}}])"},
        // The last of two ids counts, as in the parse; an escaped key is the
        // same key; an "id" deeper down is not the request's.
        {R"({"id":1,"id":1e400,"method":"ping"})", R"({"jsonrpc":"2.0","id":1e400,"result":{}})"},
        {R"( { "\u0069d" : 1E400 , "method":"ping"})", R"({"jsonrpc":"2.0","id":1E400,"result":{}})"},
        {R"({"params":{"id":1e300,"x":["id",{"id":2}]},"method":"ping","id":-0.0})",
         R"({"jsonrpc":"2.0","id":-0.0,"result":{}})"},
    };
    for (const auto& [request, reply] : cases) {
        exchange(request + "\n");
        EXPECT_EQ(out.str(), reply + "\n") << request;
    }
    // A numeric progress token comes back in every progress notification.
    const std::vector<json::value> lines = exchange(
        R"({"id":3,"method":"tools/call","params":{"name":"run_command","arguments":{"command":"TLINES"},)"
        R"("_meta":{"progressToken":12345678901234567890123}}})" "\n");
    ASSERT_GE(lines.size(), 4u);
    std::istringstream written(out.str());
    std::string line;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        std::getline(written, line);
        EXPECT_NE(line.find(R"("progressToken":12345678901234567890123,)"), std::string::npos) << line;
    }
}

// The text of a tool call's failure.
std::string mcpTestErrorText(const json::value& reply) {
    const json::value& result = reply.at("result");
    EXPECT_EQ(result.at("isError"), true) << reply;
    return json::value_to<std::string>(result.at("content").at(0).at("text"));
}

TEST_F(McpServerTest, RepliesAreHeldToTheLimitAndPointToThePagedTools) {
    ed.editDoc([](ZorvaDocument& d) {
        for (int i = 0; i < 60; ++i) d.add(Geometry(Vec2{double(i), 0}), std::nullopt, ColorRef::byLayer());
    });
    const std::string listTen =
        R"({"id":1,"method":"tools/call","params":{"name":"list_entities","arguments":{"limit":10}}})";
    exchange(listTen + "\n");
    const std::size_t listReply = out.str().size() - 1;
    server.maxReplyBytes = 2 * listReply + 200;  // two such replies fit in a batch, three do not
    const std::string limitText = std::to_string(server.maxReplyBytes) + " bytes";
    const std::string advice = "Error: the reply would be longer than the " + limitText +
                               " one reply may hold; read the drawing in parts with list_entities (type, layer, "
                               "limit) and list_elements (type, level)";

    // One reply: the whole document is too long, a page of it is not.
    json::value reply = one(R"({"id":1,"method":"tools/call","params":{"name":"get_document"}})" "\n");
    EXPECT_EQ(mcpTestErrorText(reply), advice);
    EXPECT_EQ(one(listTen + "\n").at("result").at("isError"), false);
    EXPECT_EQ(out.str().size() - 1, listReply);

    // A batch is one reply: the element that would make it too long gets the
    // error, the elements after it are still answered.
    const std::vector<json::value> lines = exchange("[" + listTen + "," + listTen + "," + listTen + "," +
                                                    R"({"id":2,"method":"ping"}])" "\n");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_LE(out.str().size() - 1, server.maxReplyBytes + 400);
    const json::array& replies = lines[0].as_array();
    ASSERT_EQ(replies.size(), 4u);
    EXPECT_EQ(replies[0].at("result").at("isError"), false);
    EXPECT_EQ(replies[1].at("result").at("isError"), false);
    EXPECT_EQ(mcpTestErrorText(replies[2]), advice + ", or send fewer requests in one batch");
    EXPECT_EQ(replies[3], (json::object{{"jsonrpc", "2.0"}, {"id", 2}, {"result", json::object{}}}));
    // A reply too long on its own says only that, in a batch too.
    const json::value alone =
        one(R"([{"id":1,"method":"tools/call","params":{"name":"get_document"}}])" "\n");
    EXPECT_EQ(mcpTestErrorText(alone.at(0)), advice);

    // Other methods answer with an error reply.
    server.maxReplyBytes = 1000;
    EXPECT_EQ(one(R"({"id":5,"method":"tools/list"})" "\n"),
              errorReply(5, -32603,
                         "the reply would be longer than the 1000 bytes one reply may hold; read the drawing in "
                         "parts with list_entities (type, layer, limit) and list_elements (type, level)"));
}

}  // namespace
}  // namespace zorva
