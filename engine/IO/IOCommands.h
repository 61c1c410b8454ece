#pragma once
// The import and export command group, and the one rule by which its
// commands turn a typed file name into a file location.

#include "engine/Commands/CommandDef.h"
#include "engine/Commands/Task.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zorva {

class Editor;

namespace IOCommands {

// The group's rows; the signature commands close the list.
std::vector<CommandDef> all();

// A typed path as a file location: spaces and both kinds of quotes trimmed
// from the ends, a leading "~" expanded to the home folder; an absolute path
// is kept, a relative one is taken from the drawing's folder (the working
// folder for a drawing never saved).
std::filesystem::path resolve(const Editor& editor, std::string_view typed);

// A leading "~" ("~" alone or "~/...") as the user's home folder; any other
// text as it stands.
std::string expandHome(std::string_view typed);

// Asks for a file name (no default); Enter or a blank answer fails with
// "A file name is required.".
Task<std::filesystem::path> path(Editor& editor, std::string message);

}  // namespace IOCommands
}  // namespace zorva
