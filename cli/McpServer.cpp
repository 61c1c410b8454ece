#include "cli/McpServer.h"

#include "cli/CliProgram.h"
#include "cli/McpCatalog.h"
#include "cli/McpDocumentTools.h"
#include "cli/McpRequestNumbers.h"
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
#include <poll.h>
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
// are ASCII, so repairing a whole serialised line keeps it valid JSON. Clean
// text (nearly always) is handed back without a copy.
std::string validUtf8(std::string text) {
    std::size_t at = 0;
    bool clean = true;
    while (at < text.size()) {
        const std::size_t start = at;
        const char32_t c = TextDirections::nextScalar(text, at);
        if (c == 0xFFFD && std::string_view(text).substr(start, at - start) != "\xEF\xBF\xBD") {
            clean = false;
            break;
        }
    }
    if (clean) return text;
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

// The result of a tool call that failed: a result, not a JSON-RPC error.
json::object failedToolResult(const std::string& message) {
    return json::object{{"content", json::array{json::object{{"type", "text"}, {"text", "Error: " + validUtf8(message)}}}},
                        {"isError", true}};
}

// The compact line of a value, without its line end. `raw` is the text the
// client wrote for the number at `rawAt` (a member of `value`), which the
// line carries in place of the parsed number's own form.
std::string mcpLineText(const json::value& value, const json::value* rawAt = nullptr,
                        const std::optional<std::string>& raw = std::nullopt) {
    if (!rawAt || !raw || !rawAt->is_number()) return validUtf8(Json::write(value));
    const std::string pieces[] = {*raw};
    const Json::Prewritten prewritten[] = {{rawAt, pieces}};
    return validUtf8(Json::write(value, {}, prewritten));
}

// A size for messages: whole mebibytes as such, anything else in bytes.
std::string mcpSizeText(std::size_t bytes) {
    if (bytes > 0 && bytes % (std::size_t(1) << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    return std::to_string(bytes) + " bytes";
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
// A descriptor left non-blocking by the parent is waited on when full rather
// than cut short mid-line. False when the reader is gone.
bool writeWholeLine(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n > 0) {
            text.remove_prefix(std::size_t(n));
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd ready{fd, POLLOUT, 0};
            ::poll(&ready, 1, -1);
        } else if (!(n < 0 && errno == EINTR)) {
            return false;
        }
    }
    return true;
}

// Whether the reader of a descriptor has closed its end: a pipe reports an
// error, a socket or terminal a hang-up. Asked without writing anything.
bool readerHasClosed(int fd) {
    pollfd state{fd, POLLOUT, 0};
    int n;
    do n = ::poll(&state, 1, 0);
    while (n < 0 && errno == EINTR);
    return n > 0 && (state.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0;
}

}  // namespace

struct McpServer::Impl {
    std::map<std::string, McpToolHandler, std::less<>> handlers;
    std::optional<json::array> tools;
    std::optional<json::value> progressToken;
    // The token as the client wrote it, when it is a number.
    std::optional<std::string> progressTokenText;
    // Writes one line, its line end included; false when it was not written.
    std::function<bool(std::string_view)> sink = [](std::string_view) { return true; };
    // Whether the output's reader has gone, asked without writing.
    std::function<bool()> readerGone = [] { return false; };
    bool writeFailed = false;
    std::ostream* err = &std::cerr;
    // The number texts of the message being handled, when its line had any.
    const McpRequestNumbers::Echoed* echoed = nullptr;
    // Bytes the reply being built may still take, and whether it is one of a
    // batch's (whose array is one line, held to the limit as a whole).
    std::size_t replyRoom = kMcpMaxLineBytes;
    bool inBatch = false;

    std::optional<json::value> dispatch(const json::value& id, const std::string& method, const json::object& params,
                                        McpServer& server);
    json::value toolCall(const json::value& id, const json::object& params, McpServer& server);
    std::string tooLargeMessage(const McpServer& server, std::size_t replyBytes) const;
    std::string replyLine(const json::value& message, json::value reply, const McpServer& server) const;
    void emit(std::string line);
    void serveBatch(McpServer& server, const json::array& batch, const std::vector<McpRequestNumbers::Echoed>& echoed);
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

bool McpServer::clientGone() { return impl_->writeFailed || impl_->readerGone(); }

const json::array& McpServer::tools() {
    if (!impl_->tools) impl_->tools = McpCatalog::publishedTools();
    return *impl_->tools;
}

void McpServer::stream(const std::string& line) {
    const std::string text = validUtf8(line);
    if (impl_->progressToken) {
        ++progressCount;
        json::value note = json::object{{"jsonrpc", "2.0"},
                                        {"method", "notifications/progress"},
                                        {"params", json::object{{"progressToken", *impl_->progressToken},
                                                                {"progress", progressCount},
                                                                {"message", text}}}};
        impl_->emit(mcpLineText(note, &note.at("params").at("progressToken"), impl_->progressTokenText));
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
        line = mcpLineText(value);
    } catch (const std::exception&) {
        return;  // a value that cannot be written is dropped
    }
    impl_->emit(std::move(line));
}

void McpServer::Impl::emit(std::string line) {
    if (writeFailed) return;  // the client is gone: nothing more reaches it
    line += '\n';
    if (!sink(line)) writeFailed = true;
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
        return !out.fail();
    };
    impl_->readerGone = [] { return false; };
    impl_->writeFailed = false;
    impl_->err = &err;
    Impl::loop(*this, in);
}

void McpServer::serve(int inFd, int outFd, std::ostream& err) {
    impl_->sink = [outFd](std::string_view line) { return writeWholeLine(outFd, line); };
    impl_->readerGone = [outFd] { return readerHasClosed(outFd); };
    impl_->writeFailed = false;
    impl_->err = &err;
    FdInBuf inBuf(inFd);
    std::istream in(&inBuf);
    Impl::loop(*this, in);
}

void McpServer::Impl::loop(McpServer& server, std::istream& in) {
    std::string line;
    for (;;) {
        // Lines still unread when the client has gone are work nobody awaits.
        if (server.clientGone()) {
            *server.impl_->err << "zorva-cli: the client has gone; the agent server stops\n";
            return;
        }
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
        std::vector<McpRequestNumbers::Echoed> echoed;
        if (McpRequestNumbers::needsScan(message)) echoed = McpRequestNumbers::scan(line);
        // A long request's text is not needed while it is served.
        if (line.capacity() > (std::size_t(1) << 20)) std::string().swap(line);

        Impl& self = *server.impl_;
        if (const json::array* batch = message.if_array()) {
            if (batch->empty())
                server.write(error(nullptr, -32600, "Invalid Request"));
            else
                self.serveBatch(server, *batch, echoed);
            continue;
        }
        self.inBatch = false;
        self.replyRoom = server.maxReplyBytes;
        self.echoed = echoed.empty() ? nullptr : &echoed.front();
        std::optional<json::value> reply = server.handle(message);
        std::string text = reply ? self.replyLine(message, std::move(*reply), server) : std::string();
        reply.reset();  // the reply's values go before its text is written
        self.echoed = nullptr;
        if (!text.empty()) self.emit(std::move(text));
    }
}

// Each element's reply is written to text as soon as it is made, so only one
// reply's values live at a time; the texts, held to the reply limit together,
// go out as one line once the last element is answered.
void McpServer::Impl::serveBatch(McpServer& server, const json::array& batch,
                                 const std::vector<McpRequestNumbers::Echoed>& echoed) {
    std::vector<std::string> replies;
    std::size_t used = 2;  // the brackets
    for (std::size_t i = 0; i < batch.size(); ++i) {
        if (server.clientGone()) return;  // the loop says so and stops
        const std::size_t separator = replies.empty() ? 0 : 1;
        inBatch = true;
        replyRoom = server.maxReplyBytes > used + separator ? server.maxReplyBytes - used - separator : 0;
        this->echoed = i < echoed.size() ? &echoed[i] : nullptr;
        std::optional<json::value> reply = server.handle(batch[i]);
        if (reply) {
            replies.push_back(replyLine(batch[i], std::move(*reply), server));
            used += separator + replies.back().size();
        }
        this->echoed = nullptr;
    }
    if (replies.empty()) return;
    std::string line;
    line.reserve(used + 1);
    line += '[';
    for (std::string& reply : replies) {
        if (line.size() > 1) line += ',';
        line += reply;
        std::string().swap(reply);
    }
    line += ']';
    emit(std::move(line));
}

// Why a reply of `replyBytes` (or more) is refused, and what to ask instead.
std::string McpServer::Impl::tooLargeMessage(const McpServer& server, std::size_t replyBytes) const {
    std::string message = "the reply would be longer than the " + mcpSizeText(server.maxReplyBytes) +
                          " one reply may hold; read the drawing in parts with list_entities (type, layer, limit) "
                          "and list_elements (type, level)";
    if (inBatch && replyBytes <= server.maxReplyBytes) message += ", or send fewer requests in one batch";
    return message;
}

// The text of one reply to `message`, the id as the client wrote it. A reply
// longer than the room left is replaced by an error that says so (for a tool
// call a failed tool result, like every other tool failure) where that is
// shorter; a batch answers every element, so short replies still go out.
std::string McpServer::Impl::replyLine(const json::value& message, json::value reply, const McpServer& server) const {
    const auto idOf = [](const json::value& r) { return r.as_object().if_contains("id"); };
    const std::optional<std::string> noRaw;
    const std::optional<std::string>& rawId = echoed ? echoed->id : noRaw;
    std::string text = mcpLineText(reply, idOf(reply), rawId);
    if (text.size() <= replyRoom) return text;
    const json::value id = *idOf(reply);
    reply = nullptr;
    const json::object* request = message.if_object();
    const json::value* method = request ? request->if_contains("method") : nullptr;
    const bool toolCall = method && method->is_string() && method->get_string() == "tools/call";
    const std::string why = tooLargeMessage(server, text.size());
    const json::value substitute =
        toolCall ? resultReply(id, failedToolResult(why)) : error(&id, -32603, why);
    std::string refusal = mcpLineText(substitute, idOf(substitute), rawId);
    return refusal.size() < text.size() ? refusal : text;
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
    progressTokenText.reset();
    if (const json::value* meta = params.if_contains("_meta"); meta && meta->is_object())
        if (const json::value* token = meta->get_object().if_contains("progressToken")) {
            progressToken = *token;
            if (echoed) progressTokenText = echoed->progressToken;
        }
    server.progressCount = 0;

    json::object result;
    try {
        json::value value = server.call(std::string(name->get_string()), args);
        std::string text = value.is_string() ? std::string(value.get_string())
                                             : Json::write(value, {.pretty = true, .sortKeys = true});
        if (text.size() > replyRoom) {
            // The reply holds at least this text: refuse before building it.
            result = failedToolResult(tooLargeMessage(server, text.size()));
        } else {
            result["content"] = json::array{json::object{{"type", "text"}, {"text", validUtf8(std::move(text))}}};
            result["isError"] = false;
            if (value.is_object()) result["structuredContent"] = std::move(value);
        }
    } catch (const std::exception& e) {
        result = failedToolResult(e.what());
    }
    progressToken.reset();
    progressTokenText.reset();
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
    // A client that closes its end must not end the server with SIGPIPE:
    // the failed write tells the server that the client is gone.
    std::signal(SIGPIPE, SIG_IGN);
    {
        McpServer server(editor, std::move(path));
        server.serve(STDIN_FILENO, protocolFd, std::cerr);
    }
    std::fflush(stdout);
    std::cout.flush();
    ::dup2(protocolFd, STDOUT_FILENO);
    ::close(protocolFd);
    return 0;
}

}  // namespace zorva
