#pragma once
// The agent server of `zorva-cli --mcp`: JSON-RPC 2.0, one message per line,
// requests on standard input, replies and notifications on standard output.
//
// One server lives for the whole run, on the program's single editor. It
// handles one message at a time: a tool call, or a whole batch, is answered
// before the next line is read. While it serves, standard output belongs to
// the protocol alone; stray prints and child processes go to standard error.
// Notifications are written as they happen, so each precedes the reply of
// the call that made it. Once the client's end of the output is gone,
// queued work (the rest of a batch, of a command text, unread lines) stops.
//
// Tools are rows of a dispatch table (name -> handler). The document tools and
// the analysis tools give their rows from their own files; any other name
// goes to the analysis tools' fallback (the agent toolkit).

#include <boost/json/fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zorva {

class Editor;
class McpServer;

// Longest request line read whole; a longer line is skipped to its end and
// answered with a parse error. Replies are held to the same length.
inline constexpr std::size_t kMcpMaxLineBytes = 64u << 20;

// Runs one tool call: takes the arguments object (an empty object when the
// request had none) and the server (its editor, `path`, `stream`), returns the
// result value (a text, an object or another JSON value). A failure is any
// std::exception; its what() reaches the agent as "Error: " + message in a
// result marked isError. Handlers run on the main thread, one at a time, and
// may drive editor tasks with Executor::main().blockOn.
using McpToolHandler = std::function<boost::json::value(const boost::json::object& args, McpServer& server)>;

struct McpToolRow {
    std::string name;
    McpToolHandler handler;
};

// The rows of the document tools (run_command, get_document_summary,
// get_document, list_entities, list_elements, add_entity, add_element,
// update_entity, delete, save, export, list_commands, undo, import_file).
// Implemented in cli/McpDocumentTools.cpp. A row's handler may read and
// change `server.path` (save) and call `server.stream` from the editor's
// onLog while run_command runs, when `server.wantsStream()`.
namespace McpDocumentTools {
std::vector<McpToolRow> rows();
}

// The rows of the analysis and batch tools (takeoff, cost_estimate,
// room_schedule, clash, check_model, sun_position, run_batch), and the
// fallback for every other name (the agent tools of the engine).
namespace McpAnalysisTools {
std::vector<McpToolRow> rows();
boost::json::value fallback(const std::string& name, const boost::json::object& args, McpServer& server);
}

class McpServer final {
public:
    // `path`: the native drawing that was opened (absent when none was); the
    // file `save` writes when it is given no path.
    McpServer(Editor& editor, std::optional<std::string> path);
    ~McpServer();
    McpServer(const McpServer&) = delete;
    McpServer& operator=(const McpServer&) = delete;

    Editor& ed;
    std::optional<std::string> path;
    // The logging level last set by the client, lower-cased; absent until set.
    std::optional<std::string> logLevel;
    // Progress notifications sent for the current tool call.
    std::int64_t progressCount = 0;

    // Whether the running tool call carried a progress token.
    bool hasProgressToken() const;
    // Whether log lines of a running command should reach `stream`: a progress
    // token for this call, or a logging level set by the client.
    bool wantsStream() const { return hasProgressToken() || logLevel.has_value(); }
    // Sends the progress and log notifications one log line asks for (the
    // line is made valid UTF-8 first).
    void stream(const std::string& line);

    // The published tool list, built on first use and then kept.
    const boost::json::array& tools();

    // Reads lines from `in` until it ends and writes replies to `out`, one
    // line each, flushed at once; `err` gets diagnostics. Never throws.
    // `out` and `err` stay the server's streams until the next serve. Serving
    // also ends when a write to `out` fails (the client is gone).
    void serve(std::istream& in, std::ostream& out, std::ostream& err);
    // The same on file descriptors: each line is written whole however the
    // reader paces it, and serving ends, dropping the work still queued, once
    // a write fails or the reader of `outFd` has closed its end.
    void serve(int inFd, int outFd, std::ostream& err);

    // Whether the client can no longer receive anything: a write failed, or
    // the reader of the output has gone. Queued work stops when it is.
    bool clientGone();

    // Longest reply line, in bytes: a tool result that would make a reply (a
    // whole batch's array included) longer is answered with an error that
    // points to the tools that read the drawing in parts.
    std::size_t maxReplyBytes = kMcpMaxLineBytes;

    // Handles one parsed message; returns the reply, or nothing when no reply
    // is due (notifications, replies sent by the client).
    std::optional<boost::json::value> handle(const boost::json::value& message);

    // Runs one tool by name (the dispatch table, then the fallback).
    boost::json::value call(const std::string& name, const boost::json::object& args);

    // Writes one value as one compact line to the current output; a value
    // that cannot be written is dropped. Invalid UTF-8 becomes U+FFFD.
    void write(const boost::json::value& value);

    // The error reply {jsonrpc, id (null when absent), error: {code, message}}.
    static boost::json::value error(const boost::json::value* id, std::int64_t code, const std::string& message);
    // {type: "object", properties}, plus `required` when the list is not empty.
    static boost::json::value schema(const boost::json::object& properties, const std::vector<std::string>& required);

    // Program start's entry point for --mcp on the process's own standard
    // streams: the protocol gets a private copy of standard output, and
    // descriptor 1 is pointed at standard error for the rest of the run so
    // that nothing else can corrupt the stream. Returns the exit status (0).
    static int serveStdio(Editor& editor, std::optional<std::string> path);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace zorva
