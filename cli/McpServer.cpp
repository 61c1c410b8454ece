#include "cli/McpServer.h"

#include "cli/CliProgram.h"
#include "cli/McpCatalog.h"
#include "cli/McpDocumentTools.h"
#include "engine/Commands/Editor.h"
#include "engine/IO/TextDirection.h"
#include "engine/Math/Json.h"
#include "engine/Math/TextCase.h"


#include <boost/json.hpp>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <istream>
#include <map>
#include <ostream>
#include <streambuf>

#include <fcntl.h>
#include <unistd.h>

namespace zorva {
namespace json = boost::json;

namespace {

constexpr const char* kDefaultProtocol = "2025-06-18";
constexpr const char* kProtocols[] = {"2025-06-18", "2025-03-26", "2024-11-05"};
constexpr const char* kInstructions =
    "Edits an Velquara Zorva Tool (.zorva) CAD/BIM document. Units are millimetres (see get_document_summary). "
    "Use run_command for commands (list_commands), add_entity/add_element for precise JSON edits, and save to "
    "write the file.";

// Every malformed UTF-8 sequence becomes U+FFFD. JSON's structural characters
// are ASCII, so repairing a whole serialised line keeps it valid JSON.
std::string validUtf8(std::string_view text) {
    std::size_t at = 0;
    bool clean = true;
    while (at < text.size()) {
        const std::size_t start = at;
        const char32_t c = TextDirections::nextScalar(text, at);
        if (c == 0xFFFD && text.substr(start, at - start) != "\xEF\xBF\xBD") {
            clean = false;
            break;
        }
    }
    if (clean) return std::string(text);
    std::string out;
    out.reserve(text.size() + 16);
    at = 0;
    while (at < text.size()) {
        const char32_t c = TextDirections::nextScalar(text, at);
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Reads one line without its line end ("\n" or "\r\n"). A line longer than
// the limit is consumed to its end and reported as too long. False at the end
// of input with nothing read.
enum class LineRead { line, tooLong, end };
LineRead readLine(std::istream& in, std::string& line) {
    line.clear();
    char chunk[1 << 16];
    bool any = false, tooLong = false, ended = false;
    for (;;) {
        in.getline(chunk, sizeof chunk);
        const std::streamsize got = in.gcount();
        if (got > 0) any = true;
        const bool full = in.fail() && !in.eof() && got == std::streamsize(sizeof chunk) - 1;
        if (in.eof() || in.bad()) ended = true;
        // Without the line feed, which getline counts but does not store.
        const std::size_t stored = std::size_t(got) - (full || ended ? 0 : 1);
        if (!tooLong && line.size() + stored > kMcpMaxLineBytes) {
            tooLong = true;
            std::string().swap(line);
        }
        if (!tooLong) line.append(chunk, stored);
        if (!full) break;
        in.clear();
    }
    if (ended && !any) return LineRead::end;
    if (tooLong) return LineRead::tooLong;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return LineRead::line;
}

bool isBlank(std::string_view line) {
    return line.find_first_not_of(" \t") == std::string_view::npos;
}

// The plain rendering of a value where a text is needed: texts as they are,
// anything else as compact JSON.
std::string plainText(const json::value& v) {
    if (const json::string* s = v.if_string()) return std::string(*s);
    return Json::write(v);
}

json::value resultReply(const json::value& id, json::value result) {
    return json::object{{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}};
}

// A standard stream buffer over a file descriptor, for standard input when
// the process's own streams are served.
class FdInBuf : public std::streambuf {
public:
    explicit FdInBuf(int fd) : fd_(fd) {}

protected:
    int_type underflow() override {
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        ssize_t n;
        do n = ::read(fd_, buf_, sizeof buf_);
        while (n < 0 && errno == EINTR);
        if (n <= 0) return traits_type::eof();
        setg(buf_, buf_, buf_ + n);
        return traits_type::to_int_type(*gptr());
    }

private:
    int fd_;
    char buf_[1 << 16];
};

// Writes the whole text to a descriptor, one write where the pipe allows.
void writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // the reader is gone: nothing more can be said
        text.remove_prefix(std::size_t(n));
    }
}

}  // namespace

struct McpServer::Impl {
    std::map<std::string, McpToolHandler, std::less<>> handlers;
    std::optional<json::array> tools;
    std::optional<json::value> progressToken;
    std::function<void(std::string_view)> sink = [](std::string_view) {};
    std::ostream* err = &std::cerr;

    std::optional<json::value> dispatch(const json::value& id, const std::string& method, const json::object& params,
                                        McpServer& server);
    json::value toolCall(const json::value& id, const json::object& params, McpServer& server);
    static void loop(McpServer& server, std::istream& in);
};

McpServer::McpServer(Editor& editor, std::optional<std::string> path_)
    : ed(editor), path(std::move(path_)), impl_(std::make_unique<Impl>()) {
    std::vector<McpToolRow> rows = McpDocumentTools::rows();
    for (McpToolRow& row : McpAnalysisTools::rows()) rows.push_back(std::move(row));
    for (McpToolRow& row : rows) impl_->handlers.emplace(std::move(row.name), std::move(row.handler));
}

McpServer::~McpServer() = default;

bool McpServer::hasProgressToken() const { return impl_->progressToken.has_value(); }

const json::array& McpServer::tools() {
    if (!impl_->tools) impl_->tools = McpCatalog::publishedTools();
    return *impl_->tools;
}

void McpServer::stream(const std::string& line) {
    const std::string text = validUtf8(line);
    if (impl_->progressToken) {
        ++progressCount;
        write(json::object{{"jsonrpc", "2.0"},
                           {"method", "notifications/progress"},
                           {"params", json::object{{"progressToken", *impl_->progressToken},
                                                   {"progress", progressCount},
                                                   {"message", text}}}});
    }
    if (logLevel == "debug" || logLevel == "info") {
        write(json::object{{"jsonrpc", "2.0"},
                           {"method", "notifications/message"},
                           {"params", json::object{{"level", "info"}, {"logger", "zorva"}, {"data", text}}}});
    }
}

void McpServer::write(const json::value& value) {
    std::string line;
    try {
        line = validUtf8(Json::write(value));
    } catch (const std::exception&) {
        return;  // a value that cannot be written is dropped
    }
    line += '\n';
    impl_->sink(line);
}

json::value McpServer::error(const json::value* id, std::int64_t code, const std::string& message) {
    return json::object{{"jsonrpc", "2.0"},
                        {"id", id ? *id : json::value(nullptr)},
                        {"error", json::object{{"code", code}, {"message", message}}}};
}

json::value McpServer::schema(const json::object& properties, const std::vector<std::string>& required) {
    json::object s{{"type", "object"}, {"properties", properties}};
    if (!required.empty()) {
        json::array names;
        for (const std::string& n : required) names.emplace_back(n);
        s["required"] = std::move(names);
    }
    return s;
}

void McpServer::serve(std::istream& in, std::ostream& out, std::ostream& err) {
    impl_->sink = [&out](std::string_view line) {
        out.write(line.data(), std::streamsize(line.size()));
        out.flush();
    };
    impl_->err = &err;
    Impl::loop(*this, in);
}

void McpServer::Impl::loop(McpServer& server, std::istream& in) {
    std::string line;
    for (;;) {
        const LineRead read = readLine(in, line);
        if (read == LineRead::end) return;
        if (read == LineRead::tooLong) {
            *server.impl_->err << "zorva-cli: request line longer than " << (kMcpMaxLineBytes >> 20)
                               << " MiB skipped\n";
            server.write(error(nullptr, -32700, "Parse error"));
            continue;
        }
        if (isBlank(line)) continue;
        json::value message;
        try {
            message = Json::parse(line);
        } catch (const std::exception&) {
            message = nullptr;
        }
        if (!message.is_object() && !message.is_array()) {
            server.write(error(nullptr, -32700, "Parse error"));
            continue;
        }
        if (const json::array* batch = message.if_array()) {
            if (batch->empty()) {
                server.write(error(nullptr, -32600, "Invalid Request"));
                continue;
            }
            json::array replies;
            for (const json::value& element : *batch)
                if (std::optional<json::value> reply = server.handle(element)) replies.push_back(std::move(*reply));
            if (!replies.empty()) server.write(replies);
            continue;
        }
        if (std::optional<json::value> reply = server.handle(message)) server.write(*reply);
    }
}

std::optional<json::value> McpServer::handle(const json::value& message) {
    const json::object* object = message.if_object();
    const json::value* method = object ? object->if_contains("method") : nullptr;
    if (!object || object->empty() || !method || !method->is_string()) {
        if (object && (object->contains("result") || object->contains("error"))) return std::nullopt;
        return error(object ? object->if_contains("id") : nullptr, -32600, "Invalid Request");
    }
    const json::value* id = object->if_contains("id");
    if (!id) return std::nullopt;  // a notification: neither answered nor acted upon
    static const json::object noParams;
    const json::value* paramsValue = object->if_contains("params");
    const json::object& params = paramsValue && paramsValue->is_object() ? paramsValue->get_object() : noParams;
    try {
        return impl_->dispatch(*id, std::string(method->get_string()), params, *this);
    } catch (const std::exception& e) {
        // Only an internal fault gets here; the client still gets an answer.
        return error(id, -32603, e.what());
    }
}

std::optional<json::value> McpServer::Impl::dispatch(const json::value& id, const std::string& method,
                                                     const json::object& params, McpServer& server) {
    if (method == "initialize") {
        std::string version = kDefaultProtocol;
        if (const json::value* asked = params.if_contains("protocolVersion"); asked && asked->is_string())
            for (const char* known : kProtocols)
                if (asked->get_string() == known) version = known;
        json::object capabilities{{"tools", json::object{{"listChanged", false}}},
                                  {"logging", json::object{}},
                                  {"resources", json::object{{"listChanged", false}, {"subscribe", false}}},
                                  {"prompts", json::object{{"listChanged", false}}}};
        return resultReply(id, json::object{{"protocolVersion", version},
                                            {"capabilities", std::move(capabilities)},
                                            {"serverInfo", json::object{{"name", "zorva"},
                                                                        {"title", "Velquara Zorva Tool"},
                                                                        {"version", CliProgram::cliVersion}}},
                                            {"instructions", kInstructions}});
    }
    if (method == "ping") return resultReply(id, json::object{});
    if (method == "logging/setLevel") {
        server.logLevel.reset();
        if (const json::value* level = params.if_contains("level"); level && level->is_string())
            server.logLevel = TextCase::lower(std::string(level->get_string()));
        return resultReply(id, json::object{});
    }
    if (method == "tools/list") return resultReply(id, json::object{{"tools", server.tools()}});
    if (method == "tools/call") return toolCall(id, params, server);
    // Resources and prompts come from the agent toolkit; until it is part of
    // the engine there are none, and every name asked for is unknown.
    if (method == "resources/list") return resultReply(id, json::object{{"resources", json::array{}}});
    if (method == "resources/templates/list")
        return resultReply(id, json::object{{"resourceTemplates", json::array{}}});
    if (method == "resources/read") {
        const json::value* uri = params.if_contains("uri");
        if (!uri || !uri->is_string()) return error(&id, -32602, "missing uri");
        return error(&id, -32002, "unknown resource " + std::string(uri->get_string()));
    }
    if (method == "prompts/list") return resultReply(id, json::object{{"prompts", json::array{}}});
    if (method == "prompts/get") {
        const json::value* name = params.if_contains("name");
        if (!name || !name->is_string()) return error(&id, -32602, "missing name");
        return error(&id, -32602, "unknown prompt " + std::string(name->get_string()));
    }
    return error(&id, -32601, "Method not found: " + method);
}

json::value McpServer::Impl::toolCall(const json::value& id, const json::object& params, McpServer& server) {
    const json::value* name = params.if_contains("name");
    bool published = false;
    if (name && name->is_string())
        for (const json::value& def : server.tools())
            if (def.at("name") == *name) published = true;
    if (!published) return error(&id, -32602, "Unknown tool: " + (name ? plainText(*name) : std::string()));

    static const json::object noArguments;
    const json::value* argsValue = params.if_contains("arguments");
    const json::object& args = argsValue && argsValue->is_object() ? argsValue->get_object() : noArguments;

    progressToken.reset();
    if (const json::value* meta = params.if_contains("_meta"); meta && meta->is_object())
        if (const json::value* token = meta->get_object().if_contains("progressToken")) progressToken = *token;
    server.progressCount = 0;

    json::object result;
    try {
        json::value value = server.call(std::string(name->get_string()), args);
        std::string text = value.is_string() ? std::string(value.get_string())
                                             : Json::write(value, {.pretty = true, .sortKeys = true});
        result["content"] = json::array{json::object{{"type", "text"}, {"text", validUtf8(text)}}};
        result["isError"] = false;
        if (value.is_object()) result["structuredContent"] = std::move(value);
    } catch (const std::exception& e) {
        result["content"] = json::array{json::object{{"type", "text"}, {"text", "Error: " + validUtf8(e.what())}}};
        result["isError"] = true;
    }
    progressToken.reset();
    return resultReply(id, std::move(result));
}

json::value McpServer::call(const std::string& name, const json::object& args) {
    if (auto row = impl_->handlers.find(name); row != impl_->handlers.end()) return row->second(args, *this);
    return McpAnalysisTools::fallback(name, args, *this);
}

int McpServer::serveStdio(Editor& editor, std::optional<std::string> path) {
    // The protocol keeps a private copy of standard output; descriptor 1
    // then points at standard error, so prints of commands, libraries and
    // child processes cannot break a message line.
    std::fflush(stdout);
    std::cout.flush();
    // Close-on-exec: child processes must not inherit the protocol stream.
    const int protocolFd = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (protocolFd < 0) {
        std::cerr << "zorva-cli: cannot set up standard output for the agent server\n";
        return 1;
    }
    ::dup2(STDERR_FILENO, STDOUT_FILENO);
    // A client that closes its end must not end the server with SIGPIPE;
    // the failed write is simply dropped.
    std::signal(SIGPIPE, SIG_IGN);

    FdInBuf inBuf(STDIN_FILENO);
    std::istream in(&inBuf);
    {
        McpServer server(editor, std::move(path));
        server.impl_->sink = [protocolFd](std::string_view line) { writeAll(protocolFd, line); };
        server.impl_->err = &std::cerr;
        Impl::loop(server, in);
    }
    std::fflush(stdout);
    std::cout.flush();
    ::dup2(protocolFd, STDOUT_FILENO);
    ::close(protocolFd);
    return 0;
}

}  // namespace zorva
