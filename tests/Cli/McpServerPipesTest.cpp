// The agent server on pipes, as zorva-cli --mcp runs it: a client that reads
// slowly, and a client that goes away while work is still queued.

#include "cli/McpServer.h"
#include "engine/Commands/CommandDef.h"
#include "engine/Commands/Editor.h"
#include "engine/Math/Json.h"
#include "engine/Model/Document.h"

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

namespace zorva {
namespace {

namespace json = boost::json;

// What TGONE does to the client before it prints its line.
std::function<void()> mcpPipesGoneHook;

Task<void> mcpPipesFourLines(Editor& ed) {
    for (const char* line : {"one", "two", "three", "four"}) ed.print(line);
    co_return;
}

Task<void> mcpPipesGoneLine(Editor& ed) {
    ed.print("gone");
    co_return;
}

class McpServerPipesTest : public ::testing::Test {
protected:
    McpServerPipesTest() {
        registry.registerCommand(CommandDef("TFOUR", {}, "Tools", "Four lines.", false, mcpPipesFourLines));
        registry.registerCommand(CommandDef("TGONE", {}, "Tools", "The client goes.", false, [](Editor& ed) {
            if (mcpPipesGoneHook) mcpPipesGoneHook();
            return mcpPipesGoneLine(ed);
        }));
        // A write to a pipe nobody reads must fail, not end the test program.
        previousSigpipe_ = std::signal(SIGPIPE, SIG_IGN);
    }
    ~McpServerPipesTest() override {
        std::signal(SIGPIPE, previousSigpipe_);
        mcpPipesGoneHook = nullptr;
    }

    // The reading end of a pipe that holds `input` and whose writer has
    // closed: the standard input of a client that has sent everything.
    static int inputPipe(const std::string& input) {
        int fds[2];
        EXPECT_EQ(::pipe(fds), 0);
        EXPECT_EQ(::write(fds[1], input.data(), input.size()), ssize_t(input.size()));
        ::close(fds[1]);
        return fds[0];
    }

    std::size_t linesRun(std::string_view line) const {
        return std::size_t(std::count(ed.log.begin(), ed.log.end(), line));
    }

    CommandRegistry registry;
    Editor ed{ZorvaDocument{}, registry};
    McpServer server{ed, std::nullopt};
    std::ostringstream err;

private:
    void (*previousSigpipe_)(int) = SIG_DFL;
};

std::string mcpPipesRunCommand(const std::string& id, const std::string& command, const std::string& token = {}) {
    std::string meta = token.empty() ? "" : R"(,"_meta":{"progressToken":)" + token + "}";
    return R"({"jsonrpc":"2.0","id":)" + id + R"(,"method":"tools/call","params":{"name":"run_command",)" +
           R"("arguments":{"command":")" + command + "\"}" + meta + "}}";
}

TEST_F(McpServerPipesTest, ProgressComesBeforeItsReplyHoweverSlowlyTheClientReads) {
    // Single calls and batches, with tokens of both kinds.
    std::map<std::string, std::string> tokenOfId;
    int nextId = 1;
    const auto call = [&](const std::string& token) {
        const std::string id = std::to_string(nextId++);
        tokenOfId[id] = token;
        return mcpPipesRunCommand(id, "TFOUR\\nTFOUR", token);
    };
    std::string input;
    for (int round = 0; round < 12; ++round) {
        const std::string n = std::to_string(round);
        input += call("\"s" + n + "\"") + "\n" + call("1" + n) + "\n";
        input += "[" + call("\"b" + n + "\"") + "," + call("2" + n) + R"(,{"jsonrpc":"2.0","id":0,"method":"ping"}])" "\n";
    }

    // The client reads a few bytes at a time through the smallest pipe, so
    // the server waits on nearly every write and lines cross many reads.
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    ::fcntl(out[1], F_SETPIPE_SZ, 4096);
    std::string received;
    std::thread client([&] {
        char chunk[7];
        for (ssize_t n; (n = ::read(out[0], chunk, sizeof chunk)) > 0;) {
            received.append(chunk, std::size_t(n));
            sched_yield();
        }
    });
    const int in = inputPipe(input);
    server.serve(in, out[1], err);
    ::close(out[1]);
    client.join();
    ::close(in);
    ::close(out[0]);

    std::map<std::string, std::int64_t> progressOf;  // by the token's text
    std::set<std::string> answered;
    const auto checkReply = [&](const json::value& reply) {
        const std::string id = Json::write(reply.at("id"));
        if (id == "0") return;  // the ping
        const std::string& token = tokenOfId.at(id);
        const std::size_t logLines = reply.at("result").at("structuredContent").at("log").as_array().size();
        EXPECT_GE(logLines, 8u);
        EXPECT_EQ(progressOf[token], std::int64_t(logLines)) << "request " << id;
        EXPECT_TRUE(answered.insert(token).second);
    };
    std::istringstream lines(received);
    for (std::string line; std::getline(lines, line);) {
        const json::value message = Json::parse(line);
        if (const json::array* batch = message.if_array()) {
            for (const json::value& reply : *batch) checkReply(reply);
        } else if (message.as_object().contains("method")) {
            ASSERT_EQ(message.at("method"), "notifications/progress");
            const std::string token = Json::write(message.at("params").at("progressToken"));
            EXPECT_FALSE(answered.count(token)) << "progress after the reply: " << line;
            EXPECT_EQ(message.at("params").at("progress"), ++progressOf[token]) << line;
        } else {
            checkReply(message);
        }
    }
    EXPECT_EQ(answered.size(), tokenOfId.size());
}

TEST_F(McpServerPipesTest, QueuedWorkStopsWhenTheClientGoesAway) {
    // TGONE closes the client's end of the output; the work queued behind it,
    // in the batch, in the same command text and on later lines, never runs.
    const std::string later = mcpPipesRunCommand("9", "TFOUR") + "\n";
    const std::string inputs[] = {
        "[" + mcpPipesRunCommand("1", "TGONE") + "," + mcpPipesRunCommand("2", "TFOUR") + "]\n" + later,
        mcpPipesRunCommand("1", "TGONE\\nTFOUR") + "\n" + later,
        mcpPipesRunCommand("1", "TGONE", "\"t\"") + "\n" + later,  // found by the failed progress write
    };
    for (const std::string& input : inputs) {
        ed.log.clear();
        err.str("");
        int out[2];
        ASSERT_EQ(::pipe(out), 0);
        mcpPipesGoneHook = [&] { ::close(out[0]); };
        const int in = inputPipe(input);
        server.serve(in, out[1], err);
        ::close(out[1]);
        ::close(in);
        EXPECT_EQ(linesRun("gone"), 1u) << input;
        EXPECT_EQ(linesRun("one"), 0u) << input;
        EXPECT_NE(err.str().find("the client has gone"), std::string::npos) << input;
    }

    // On streams, a failed write is what shows the client has gone.
    struct ClosingBuf : std::stringbuf {
        bool closed = false;
        std::streamsize xsputn(const char* s, std::streamsize n) override {
            return closed ? 0 : std::stringbuf::xsputn(s, n);
        }
        int_type overflow(int_type c) override { return closed ? traits_type::eof() : std::stringbuf::overflow(c); }
    } buffer;
    std::ostream out(&buffer);
    mcpPipesGoneHook = [&] { buffer.closed = true; };
    ed.log.clear();
    std::istringstream in(inputs[2] + inputs[0]);
    server.serve(in, out, err);
    EXPECT_EQ(linesRun("gone"), 1u);
    EXPECT_EQ(linesRun("one"), 0u);
}

}  // namespace
}  // namespace zorva
