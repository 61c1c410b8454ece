// Feeding command lines: submit, the token queue and its markers, resuming a
// parked prompt, and the drivers that run a line without a user.

#include "engine/Commands/Editor.h"

#include "engine/Commands/EditorServices.h"
#include "engine/Math/TextCase.h"
#include "engine/Math/Vector.h"

#include <cmath>

namespace zorva {

namespace {

// Each wait of a driver gives way at most this often before it gives up.
constexpr int kYieldLimit = 10'000;

// The length of the UTF-8 sequence of a Unicode space separator (or tab)
// ending at `end` / starting at `begin`, 0 when there is none.
bool isSpaceCodePoint(char32_t c) {
    return c == 0x09 || c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

std::size_t spaceAt(const std::string& s, std::size_t i) {
    auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    if (i >= s.size()) return 0;
    if (b(i) < 0x80) return isSpaceCodePoint(b(i)) ? 1 : 0;
    if ((b(i) & 0xE0) == 0xC0 && i + 1 < s.size() && (b(i + 1) & 0xC0) == 0x80)
        return isSpaceCodePoint(char32_t((b(i) & 0x1F) << 6 | (b(i + 1) & 0x3F))) ? 2 : 0;
    if ((b(i) & 0xF0) == 0xE0 && i + 2 < s.size() && (b(i + 1) & 0xC0) == 0x80 && (b(i + 2) & 0xC0) == 0x80)
        return isSpaceCodePoint(char32_t((b(i) & 0x0F) << 12 | (b(i + 1) & 0x3F) << 6 | (b(i + 2) & 0x3F))) ? 3 : 0;
    return 0;
}

std::string stripLiteral(std::string token) {
    if (!token.empty() && token.front() == kLiteralMark) token.erase(0, 1);
    return token;
}

}  // namespace

std::string Editor::trimLine(const std::string& line) {
    std::size_t b = 0;
    while (std::size_t n = spaceAt(line, b)) b += n;
    std::size_t e = line.size();
    while (e > b) {
        // Space separators are one to three bytes long.
        std::size_t n = 0;
        for (std::size_t len = 1; len <= 3 && len <= e - b && !n; ++len)
            if (spaceAt(line, e - len) == len) n = len;
        if (!n) break;
        e -= n;
    }
    return line.substr(b, e - b);
}

std::vector<std::string> Editor::tokenize(const std::string& line) {
    std::vector<std::string> tokens;
    std::string current;
    bool quoted = false, inQuotes = false, afterSpace = false;
    auto emitCurrent = [&] {
        if (quoted)
            tokens.push_back(current.empty() ? std::string() : kLiteralMark + current);
        else if (!current.empty())
            tokens.push_back(current);
    };
    for (char c : line) {
        if (c == '"') {
            inQuotes = !inQuotes;
            quoted = true;
            afterSpace = false;
        } else if (c == ' ' && !inQuotes) {
            if (quoted || !current.empty())
                emitCurrent();
            else if (afterSpace)
                tokens.emplace_back();
            current.clear();
            quoted = false;
            afterSpace = true;
        } else {
            current += c;
            afterSpace = false;
        }
    }
    emitCurrent();
    if (tokens.empty()) tokens.emplace_back();
    return tokens;
}

void Editor::submit(std::string line) {
    auto& services = editorServices();
    if (recorder) services.recordLine(*recorder, line);
    if (actionRecorder) services.recordLine(*actionRecorder, line);
    recordHistory(line, !isIdle());

    struct InSubmit {
        bool& flag;
        explicit InSubmit(bool& f) : flag(f) { flag = true; }
        ~InSubmit() { flag = false; }
    } guard(inSubmit);

    std::string trimmed = trimLine(line);
    if (isIdle()) {
        if (trimmed.empty()) {
            if (lastCommand) start(*lastCommand);
            return;
        }
        auto tokens = tokenize(trimmed);
        queuedInputs.insert(queuedInputs.end(), std::make_move_iterator(tokens.begin() + 1),
                            std::make_move_iterator(tokens.end()));
        start(stripLiteral(tokens.front()));
        return;
    }
    if (trimmed.empty()) {
        feed(CommandInput::enter());
        return;
    }
    using Kind = InputRequest::Kind;
    bool stringOnly = request && request->acceptsOnly(Kind::string);
    if (trimmed.front() == '\'' && !stringOnly) {
        auto tokens = tokenize(trimmed.substr(1));
        std::string name = stripLiteral(tokens.front());
        std::vector<std::string> inputs(std::make_move_iterator(tokens.begin() + 1),
                                        std::make_move_iterator(tokens.end()));
        if (runTransparent(name, std::move(inputs))) return;
    }
    if (request && (stringOnly || (request->accepts(Kind::string) && !request->accepts(Kind::point)))) {
        feed(CommandInput::text(trimmed));
        return;
    }
    auto tokens = tokenize(trimmed);
    queuedInputs.insert(queuedInputs.end(), std::make_move_iterator(tokens.begin() + 1),
                        std::make_move_iterator(tokens.end()));
    feedToken(std::move(tokens.front()));
}

void Editor::feedToken(std::string token) {
    if (!request) return;
    token = stripLiteral(std::move(token));
    if (token == ";") {
        feed(CommandInput::enter());
        return;
    }
    auto& services = editorServices();
    if (request->accepts(InputRequest::Kind::point)) {
        if (auto modifier = services.pointModifier(token)) {
            bool isKeyword = std::any_of(request->keywords.begin(), request->keywords.end(),
                                         [&](const std::string& k) { return TextCase::equalIgnoringCase(k, token); });
            if (!isKeyword) {
                feed(CommandInput::keyword(kPointModifierMark + *modifier));
                return;
            }
        }
        if (auto code = services.snapOverride(token, request->keywords)) {
            feed(CommandInput::keyword(kPointModifierMark + std::string("SNAP:") + *code));
            return;
        }
    }
    ParseResult result = parse(token, *request);
    if (auto* failure = std::get_if<InputParser::ParseFailure>(&result)) {
        print(failure->message);
        print(promptText());
        return;
    }
    feed(std::get<CommandInput>(std::move(result)));
}

void Editor::feed(CommandInput answer) {
    if (!continuation) return;
    auto& services = editorServices();
    if (!inSubmit && (recorder || actionRecorder)) {
        UcsFrameValue ucs = services.ucsFrame(doc_);
        double a = normAngle(ucs.angle);
        bool world = std::abs(ucs.origin.x) <= 1e-12 && std::abs(ucs.origin.y) <= 1e-12 &&
                     (a < 1e-12 || kTwoPi - a < 1e-12);
        if (recorder) services.recordAnswer(*recorder, answer, world);
        if (actionRecorder) services.recordAnswer(*actionRecorder, answer, world);
    }
    Continuation<CommandInput> parked = std::move(continuation);
    continuation = {};
    if (const Vec2* p = answer.asPoint()) {
        storedLastPoint = *p;
        services.forgetSnapTracking();
    }
    parked.resume(std::move(answer));
}

Task<void> Editor::drive() {
    auto& ex = Executor::main();
    for (int i = 0; i < kYieldLimit && !isIdle(); ++i) {
        co_await ex.yield();
        if (continuation && (queuedInputs.empty() || pausedForUser)) feed(CommandInput::enter());
    }
    if (isIdle()) co_return;
    cancelCommand();
    // The cancelled body still has to unwind; its output belongs to this run.
    for (int i = 0; i < kYieldLimit && !isIdle(); ++i) {
        co_await ex.yield();
        if (continuation) feed(CommandInput::cancel());
    }
}

Task<std::vector<std::string>> Editor::run(std::string line) {
    std::uint64_t first = printed_;
    submit(std::move(line));
    co_await drive();
    std::uint64_t count = std::min<std::uint64_t>(printed_ - first, log.size());
    co_return std::vector<std::string>(log.end() - std::ptrdiff_t(count), log.end());
}

Task<void> Editor::waitIdle() { co_await drive(); }

Task<void> Editor::waitForInputOrIdle() {
    auto& ex = Executor::main();
    for (int i = 0; i < kYieldLimit && !isIdle() && (!continuation || !queuedInputs.empty() || transparentCommand);
         ++i)
        co_await ex.yield();
}

void Editor::cancelCommand() {
    queuedInputs.clear();
    if (continuation)
        feed(CommandInput::cancel());
    else if (!isIdle() && commandTask)
        commandTask->cancel();
}

void Editor::cancel() {
    if (scriptDepth > 0) scriptInterrupted = true;
    cancelCommand();
}

void Editor::runMacro(std::string macro) {
    if (!isIdle() && macro.starts_with("^C")) cancelCommand();
    auto tokens = editorServices().macroTokens(macro);
    auto it = std::find_if(tokens.begin(), tokens.end(),
                           [](const std::string& t) { return !t.empty() && t != std::string(1, kPauseMark); });
    if (it == tokens.end()) return;
    std::string name = *it;
    queuedInputs.assign(std::make_move_iterator(it + 1), std::make_move_iterator(tokens.end()));
    if (name.starts_with('_')) name.erase(0, 1);
    start(std::move(name));
}

}  // namespace zorva
