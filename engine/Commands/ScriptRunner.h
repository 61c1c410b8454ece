#pragma once
// Running scripts: texts of command lines that drive the editor exactly as
// typing would. A line with no command running starts a command, the
// following lines answer its prompts, and a blank line answers Enter. The
// runner feeds a line only when the running command waits at a prompt; a
// line naming a command, at a prompt that cannot take it, first finishes the
// running command. Escape (Editor::cancel) interrupts the run and keeps the
// lines left in `pendingScript` for a later resume.
//
// A script run from inside a command body cannot wait on that command: start
// it with Editor::startAfterCommand.

#include "engine/Commands/Editor.h"

#include <string>
#include <vector>

namespace zorva {

namespace CommandHelpers {

// The script's lines trimmed, without comment lines ("//...", and ";..."
// except a lone ";", which answers Enter). With keepBlank the empty lines
// inside stay (they answer Enter) and only trailing ones are dropped.
std::vector<std::string> scriptLines(const std::string& text, bool keepBlank);

}  // namespace CommandHelpers

namespace ScriptRunner {

// Feeds the lines one by one, waiting for the running command before each;
// returns when they are done (the last command finished) or the run was
// interrupted.
Task<void> runScriptLines(Editor& editor, std::vector<std::string> lines);

// scriptLines with blank lines kept, then runScriptLines.
Task<void> runScript(Editor& editor, std::string text);

}  // namespace ScriptRunner
}  // namespace zorva
