#pragma once
// JavaScript in zorva-cli: the files named with --js, and the plugins of the
// user's plugin folders, each a folder holding a manifest "plugin.json" and
// an entry script (by default "main.js"):
//
//   {"id": "acme.hello", "name": "Hello", "main": "main.js",
//    "commands": [{"name": "HELLO", "function": "hello", "summary": "Says hello."}]}
//
// Plugin code is only ever read from the user's own plugin folder or a folder
// named on the command line, and runs only when one of its commands runs.
// Scripts reach the drawing through the `zorva` object (engine/Host/JSRuntime.h).

#include "cli/CliStreams.h"
#include "engine/Commands/Task.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zorva {

class CommandRegistry;
class Editor;

namespace CLIPlugins {

// One command a plugin declares.
struct PluginCommand {
    std::string name;  // upper case
    std::vector<std::string> aliases;  // upper case
    std::string summary;
    std::string function;
    std::string category = "Plugins";
    bool modifies = true;
    friend bool operator==(const PluginCommand&, const PluginCommand&) = default;
};

struct PluginManifest {
    std::string id;
    std::string name;
    std::string version = "1.0";
    std::string description;
    std::string author;
    std::string main = "main.js";
    std::vector<PluginCommand> commands;
    std::vector<std::string> permissions{"document"};
    friend bool operator==(const PluginManifest&, const PluginManifest&) = default;
};

struct LoadedPlugin {
    PluginManifest manifest;
    std::filesystem::path directory;
    std::string source;  // the entry script
    bool enabled = true;
};

// Reads a manifest; throws std::runtime_error with the message users see
// ("invalid plugin.json (...)", "plugin.json needs an id and a name",
// "invalid command name 'X'", "command X has no function").
PluginManifest parseManifest(const std::string& text);

// "<data folder>/Velquara Zorva Tool/Plugins", the data folder being
// XDG_DATA_HOME (when absolute) or else ~/.local/share. Nothing when there is
// no home folder: plugins are never taken from a shared temporary folder.
std::optional<std::filesystem::path> defaultFolder();

// The plugins of the folders, in folder order and, within a folder, by folder
// name; `problems` gets one line per manifest that was refused.
std::vector<LoadedPlugin> scan(const std::vector<std::filesystem::path>& folders, std::vector<std::string>& problems);

// Registers the enabled plugins' commands; a name a command of the registry
// already has (other than one a plugin registered) is refused with a problem
// line. Gives the names registered.
std::vector<std::string> registerCommands(const std::vector<LoadedPlugin>& plugins, CommandRegistry& registry,
                                          std::vector<std::string>& problems);

// Program start: the extra folder first, then the default folder; loads the
// plugins into the shared registry and prints every problem to standard error.
void install(const std::optional<std::string>& extra, const CliStreams& io);

// Runs one JavaScript file with `zorva` bound to the editor. Throws with the
// message users see: the file cannot be read, or the script failed
// ("line 3: ReferenceError: ..."). Commands the file registers stay for the
// rest of the run.
Task<void> runScriptFile(std::string path, Editor& editor);

}  // namespace CLIPlugins
}  // namespace zorva
