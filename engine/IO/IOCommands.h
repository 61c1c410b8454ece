#pragma once
// The import and export command group, and the one rule by which its
// commands turn a typed file name into a file location.

#include "engine/Commands/CommandDef.h"
#include "engine/Commands/Task.h"

#include <filesystem>
#include <functional>
#include <optional>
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

// Asks for a file name (no default); Enter or a blank answer fails with
// "A file name is required.".
Task<std::filesystem::path> path(Editor& editor, std::string message);

// Runs `body` (which writes `target`) and prints "Wrote <label> <path>.";
// any error of the body becomes "Cannot write <path>: <reason>".
void write(Editor& editor, const std::filesystem::path& target, const std::string& label,
           const std::function<void()>& body);

// Imports the whole file into the open drawing: loaded with the drawing as
// the reference, merged into a copy with fresh ids at the unit scale between
// the two, installed in one assignment; the new objects become the
// selection, the summary and any added levels are printed and the host is
// asked to zoom to the extents. A command error of the loader passes on as
// it is, any other becomes "Cannot import <name>: <reason>"; the drawing is
// then unchanged.
void runImport(Editor& editor, const std::filesystem::path& file, const std::optional<std::string>& format);

}  // namespace IOCommands
}  // namespace zorva
