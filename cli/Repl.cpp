#include "cli/Repl.h"

#include "cli/CliProgram.h"
#include "cli/CommandLineHost.h"
#include "engine/Commands/Editor.h"
#include "engine/IO/DocumentIO.h"
#include "engine/Math/TextCase.h"
#include "engine/Math/Utf8.h"

#include <fstream>
#include <iostream>
#include <iterator>

namespace zorva::Repl {

namespace {

// A background task that keeps replacing itself is followed this many times.
constexpr int kBackgroundWaitLimit = 100;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Length of the line-break character at `i` (LF, VT, FF, CR, NEL, LS, PS), or 0.
std::size_t lineBreakAt(std::string_view s, std::size_t i) {
    char c = s[i];
    if (c == '\n' || c == '\v' || c == '\f' || c == '\r') return 1;
    if (s.substr(i, 2) == "\xC2\x85") return 2;
    if (s.substr(i, 3) == "\xE2\x80\xA8" || s.substr(i, 3) == "\xE2\x80\xA9") return 3;
    return 0;
}

// Length of the space character at `i` (tab or a Unicode space separator), or 0.
std::size_t spaceAt(std::string_view s, std::size_t i) {
    if (s[i] == ' ' || s[i] == '\t') return 1;
    static constexpr std::string_view wide[] = {
        "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82", "\xE2\x80\x83",
        "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89",
        "\xE2\x80\x8A", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80",
    };
    for (std::string_view w : wide)
        if (s.substr(i, w.size()) == w) return w.size();
    return 0;
}

std::string_view trimmed(std::string_view s) {
    for (std::size_t n; !s.empty() && (n = spaceAt(s, 0)) > 0;) s.remove_prefix(n);
    // A lead byte never appears inside another character, so a match found
    // by stepping back 1 to 3 bytes is a whole character.
    for (bool again = true; again && !s.empty();) {
        again = false;
        for (std::size_t len = 1; len <= 3 && len <= s.size(); ++len)
            if (spaceAt(s, s.size() - len) == len) {
                s.remove_suffix(len);
                again = true;
                break;
            }
    }
    return s;
}

}  // namespace

std::string banner() {
    return "Velquara Zorva Tool " + std::string(CliProgram::cliVersion) + " \u2014 type HELP for commands, :quit to exit.";
}

std::vector<std::string> scriptLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    auto take = [&](std::size_t end) {
        std::string_view piece = trimmed(text.substr(start, end - start));
        if (!piece.empty() && !piece.starts_with(';')) lines.emplace_back(piece);
    };
    for (std::size_t i = 0; i < text.size();) {
        if (std::size_t n = lineBreakAt(text, i)) {
            take(i);
            i += n;
            start = i;
        } else {
            ++i;
        }
    }
    take(text.size());
    return lines;
}

Task<bool> runScript(Editor& editor, std::string path, CliStreams io) {
    std::string location = CLIHost::expand(path);
    std::ifstream file(location, std::ios::binary);
    std::string text;
    bool readable = bool(file);
    if (readable) {
        text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        readable = !file.bad();
    }
    if (!readable) {
        io.eprint("Cannot read script " + location);
        co_return false;
    }
    if (const auto bad = Utf8::firstInvalid(text)) {
        io.eprint("Cannot read script " + location + ": not UTF-8 at byte " + std::to_string(*bad));
        co_return false;
    }
    // Editors on some systems begin UTF-8 files with a byte-order mark; it is
    // no part of the first command.
    std::string_view body = text;
    if (body.starts_with(kByteOrderMark)) body.remove_prefix(kByteOrderMark.size());
    for (std::string& line : scriptLines(body)) {
        co_await editor.run(std::move(line));
        co_await drainBackground(editor);
    }
    co_return true;
}

Task<bool> runLoop(Editor& editor, std::optional<std::string> inputLocation, CliStreams io) {
    if (io.interactive) io.print(banner());
    bool filesWritten = true;
    std::string line;
    for (;;) {
        if (io.interactive) io.out << kPrompt << std::flush;
        if (!std::getline(io.in, line)) break;
        if (line.ends_with('\r')) line.pop_back();  // a CR LF terminator
        std::string_view word = trimmed(line);
        if (word == ":quit" || word == ":q") break;
        std::string upper = TextCase::upper(word);
        if (upper == "QUIT" || upper == "EXIT") break;
        if (word.starts_with(":save") || word.starts_with(":export")) {
            filesWritten = fileLine(editor, word, inputLocation, io) && filesWritten;
            continue;
        }
        co_await editor.run(line);
        co_await drainBackground(editor);
    }
    co_return filesWritten;
}

bool fileLine(Editor& editor, std::string_view line, const std::optional<std::string>& inputLocation,
              const CliStreams& io) {
    std::size_t space = line.find(' ');
    std::string_view word = line.substr(0, space);
    bool save = word == ":save";
    std::optional<std::string> target;
    if (space != std::string_view::npos)
        target = CLIHost::expand(line.substr(space + 1));
    else if (save && editor.fileURL)
        target = editor.fileURL;
    else if (save && inputLocation && CLIHost::namesNativeDrawing(*inputLocation))
        // An imported drawing falls through to "Needs a path.": its input file
        // is in another format and must not be overwritten with a native drawing.
        target = inputLocation;
    if (!target) {
        io.print("Needs a path.");
        return true;  // nothing was tried, so nothing failed
    }
    try {
        std::optional<std::string> format;
        if (save) format = "zorva";
        DocumentIO::write(editor.doc(), *target, format);
    } catch (const std::exception& e) {
        io.print(std::string("Error: ") + e.what());
        return false;
    }
    io.print("Wrote " + *target);
    return true;
}

Task<void> drainBackground(Editor& editor) {
    for (int waits = 0; editor.backgroundTask;) {
        JoinHandle task = *editor.backgroundTask;
        co_await task;
        if (editor.backgroundTask && *editor.backgroundTask == task) editor.backgroundTask.reset();
        if (editor.backgroundTask && ++waits >= kBackgroundWaitLimit) co_return;
    }
    co_await editor.waitBackground();
}

}  // namespace zorva::Repl
