#pragma once
// The `zorva` function table that scripts see: one function per name, each
// taking a list of JSON arguments and giving one JSON result. The table knows
// nothing of any script language; a host (the JavaScriptCore binding of
// zorva-cli, the engine session's "script.call" request) turns its calls into
// call() and its results back into its own values.
//
// Every function acts on the host's editor on the main thread. Edits made
// outside commands are one undo step each (Editor::transaction); "run" leaves
// the steps to the commands it runs.

#include "engine/Commands/Task.h"

#include <boost/json/fwd.hpp>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace zorva {

class Editor;

// A failure of a script function; `code` is the JSON-RPC code the engine
// session answers with: -32602 invalid parameters, -32601 unknown function,
// -32000 any other failure.
class ScriptError : public std::runtime_error {
public:
    ScriptError(int code, const std::string& message) : std::runtime_error(message), code(code) {}
    int code;
};

namespace ScriptFunctions {

inline constexpr int kInvalidParams = -32602;
inline constexpr int kUnknownFunction = -32601;
inline constexpr int kFailure = -32000;

// A command that runs a script function: what "registerCommand" declares.
struct ScriptCommand {
    std::string name;  // upper case
    std::vector<std::string> aliases;  // upper case
    std::string summary;
    std::string function;  // the script function the command calls
    std::string category = "Scripts";
    bool modifies = true;
    // The declaring script's text and file path ("console.js" when none).
    std::string source;
    std::string scriptPath = "console.js";
};

// What the table needs of its host.
struct Host {
    Editor* editor = nullptr;
    // Registers a script command and gives its name; fails with the refusal.
    // Empty: the host cannot run script commands, and "registerCommand" says
    // it is not available.
    std::function<std::string(const ScriptCommand&)> registerCommand;
};

// The function names, in table order.
const std::vector<std::string>& names();

// Runs one function of the table. A failure is a ScriptError; failures of the
// services below it arrive as -32000 with their own message.
Task<boost::json::value> call(Host host, std::string name, boost::json::array args);

// A "script.call" request: {"fn": name, "args": [...]}.
Task<boost::json::value> scriptCall(Host host, boost::json::value params);

// The positional arguments of request params ("args" when it is an array).
boost::json::array args(const boost::json::value& params);
// The member `key` of request params; -32602 when missing or null.
boost::json::value need(const boost::json::value& params, const std::string& key);

// ---- the session edits behind the table ----

// Runs command lines one after another (every newline character ends one,
// empty pieces included), answering leftover prompts with Enter and waiting
// for work the commands leave running; gives every line they printed.
Task<std::vector<std::string>> runLines(Editor& editor, std::string text);
// Cancels a running command (and marks a running command script as
// interrupted), then gives it a bounded number of turns to end.
Task<void> stopRunningCommand(Editor& editor);

// One description or an array of them, added as one undo step; the new id,
// or the array of new ids when `value` is an array.
boost::json::value addEntities(Editor& editor, const boost::json::value& value, const std::string& label);
boost::json::value addElements(Editor& editor, const boost::json::value& value, const std::string& label);
// Removes objects (and the openings of removed walls); gives the count removed.
std::int64_t removeObjects(Editor& editor, const std::vector<std::int64_t>& ids, const std::string& label);
// The registry's commands by name, {"name", "aliases", "category", "summary"};
// only those of `category` (letter case ignored) when one is given.
boost::json::array commandList(const Editor& editor, const std::string* category);

// The text rule of script arguments: a text as it is, a number as its JSON
// text, a bool as "1" or "0"; anything else gives nothing.
std::optional<std::string> textOf(const boost::json::value* value);

}  // namespace ScriptFunctions
}  // namespace zorva
