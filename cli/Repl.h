#pragma once
// The two text-driven modes of zorva-cli: a command script (--script) and the
// read-eval-print loop on standard input. Both give one command line at a time
// to the editor and wait for the work it left running before the next line,
// so a command never reads input across lines. Neither prints the command
// log itself: program start has the editor print each log line as it is
// added. Only the loop's banner, prompt and file lines are printed here.

#include "cli/CliStreams.h"
#include "engine/Commands/Task.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorva {

class Editor;

namespace Repl {

inline constexpr std::string_view kPrompt = "Command: ";
std::string banner();

// The command lines of a script text: split at every line-break character
// taken singly (so CR LF leaves an empty piece), trimmed of spaces and tabs;
// empty pieces and pieces beginning with ';' dropped.
std::vector<std::string> scriptLines(std::string_view text);

// Runs every line of the script file, failing lines included; a UTF-8
// byte-order mark at its start is skipped. False, after "Cannot read script
// <path>" on `err`, when the file cannot be read, or after "Cannot read script
// <path>: not UTF-8 at byte <offset from 0>" when it is not UTF-8; then no
// line has run.
Task<bool> runScript(Editor& editor, std::string path, CliStreams io);

// Reads lines until end of input, ":quit", ":q", "QUIT" or "EXIT" (any case).
// `inputLocation` is the drawing named on the command line: the fall-back
// target of ":save" when it is a native drawing. False when the write of a
// file line failed, so that the program can end with a failure status.
Task<bool> runLoop(Editor& editor, std::optional<std::string> inputLocation, CliStreams io);

// ":save [path]" and ":export <path>" (the line already trimmed): writes a copy
// of the document and reports on `out`; never changes the editor's file or
// its unsaved-changes flag. False when the write failed ("Error: ...");
// "Needs a path." tried nothing and is no failure.
bool fileLine(Editor& editor, std::string_view line, const std::optional<std::string>& inputLocation,
              const CliStreams& io);

// Returns once the work a command left running has ended: the editor's
// background task (following replacements up to 100 times, after which the
// newest is left running) and the tasks queued to start after the command.
Task<void> drainBackground(Editor& editor);

}  // namespace Repl
}  // namespace zorva
