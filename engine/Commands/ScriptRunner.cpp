#include "engine/Commands/ScriptRunner.h"

#include "engine/Commands/EditorServices.h"
#include "engine/Commands/InputParser.h"
#include "engine/Math/TextScan.h"

namespace zorva {

namespace {

// An empty line, two double quotes or a lone ";" answers Enter.
bool isEnterLine(const std::string& line) { return line.empty() || line == "\"\"" || line == ";"; }

constexpr int kPromptSleeps = 40'000;  // 1 ms each: about 40 s for a command to reach its first prompt

// Whether the line, typed at the pending prompt, is rather a new command: it
// does not answer the prompt, the prompt takes no free text, and it names a
// command or an alias.
bool startsCommand(const Editor& editor, const std::string& line) {
    const auto tokens = Editor::tokenize(line);
    std::string token = tokens.empty() ? std::string() : tokens.front();
    if (!token.empty() && token.front() == kLiteralMark) token.erase(0, 1);
    const InputRequest& request = *editor.request;
    if (!std::holds_alternative<InputParser::ParseFailure>(editor.parse(token, request))) return false;
    if (token.empty() || token == ";") return false;
    if (request.accepts(InputRequest::Kind::point) && InputParser::pointModifier(token)) return false;
    if (request.accepts(InputRequest::Kind::string)) return false;
    return editor.registry.lookup(token) || editorServices().aliasExpansion(token, editor.doc());
}

// Leaves an interrupted run: the lines from `next` on wait for a resume.
void keepRest(Editor& editor, const std::vector<std::string>& lines, std::size_t next) {
    editor.pendingScript = std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(next), lines.end());
    editor.print("Script interrupted: " + std::to_string(lines.size() - next) +
                 " line(s) left. Type RESUME to continue.");
}

Task<void> feedLines(Editor& editor, std::vector<std::string> lines) {
    auto& executor = Executor::main();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (editor.scriptInterrupted) {
            keepRest(editor, lines, i);
            break;
        }
        const std::string line(trimBlanks(lines[i]));
        if (!editor.isIdle()) {
            co_await editor.waitForInputOrIdle();
            for (int n = 0; n < kPromptSleeps && !editor.isIdle() && !editor.request && !editor.scriptInterrupted; ++n)
                co_await executor.sleep(1);
        }
        if (editor.scriptInterrupted) {
            keepRest(editor, lines, i);
            break;
        }
        if (isEnterLine(line)) {
            if (!editor.isIdle()) {
                editor.feed(CommandInput::enter());
                co_await executor.yield();
            }
            continue;
        }
        if (!editor.isIdle() && editor.request && startsCommand(editor, line)) co_await editor.waitIdle();
        editor.submit(line);
    }
    co_await editor.waitIdle();
}

}  // namespace

std::vector<std::string> CommandHelpers::scriptLines(const std::string& text, bool keepBlank) {
    std::string normalised;
    normalised.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            normalised += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            normalised += text[i];
        }
    }
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const auto end = normalised.find('\n', start);
        std::string line(trimBlanks(normalised.substr(start, end == std::string::npos ? std::string::npos : end - start)));
        const bool comment = line.starts_with("//") || (line.starts_with(";") && line != ";");
        if (!comment && (keepBlank || !line.empty())) lines.push_back(std::move(line));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

Task<void> ScriptRunner::runScriptLines(Editor& editor, std::vector<std::string> lines) {
    if (editor.scriptDepth++ == 0) editor.scriptInterrupted = false;
    try {
        co_await feedLines(editor, lines);
    } catch (...) {
        --editor.scriptDepth;
        throw;
    }
    --editor.scriptDepth;
}

Task<void> ScriptRunner::runScript(Editor& editor, std::string text) {
    Task<void> run = runScriptLines(editor, CommandHelpers::scriptLines(text, true));
    co_await std::move(run);
}

}  // namespace zorva
