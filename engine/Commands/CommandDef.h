#pragma once
// Commands as rows: a CommandDef is one command (name, aliases, category,
// summary, modifies flag, body), and the CommandRegistry finds them by name
// or alias, counts their use and completes partly typed names.
//
// A body is a coroutine function taking the editor by reference:
//
//   Task<void> lineCommand(Editor& ed);
//   CommandDef("LINE", {"L"}, "Draw", "Draws lines.", true, lineCommand)
//
// Write bodies as free functions (never as capturing lambdas that are
// themselves coroutines; see Task.h).

#include "engine/Commands/Task.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace zorva {

class Editor;

using CommandBody = std::function<Task<void>(Editor&)>;

struct CommandDef {
    std::string name;  // upper case; the registry's key
    std::vector<std::string> aliases;  // upper case
    std::string category;
    std::string summary;
    bool modifies = false;  // the command may change the document: follow-up work and an undo step
    CommandBody run;

    CommandDef() = default;
    // Upper-cases the name and every alias; nothing else is normalised.
    CommandDef(std::string name, std::vector<std::string> aliases, std::string category, std::string summary,
               bool modifies, CommandBody run);
};

// The body of a command whose table row exists but whose work has not been
// built yet: it prints "<NAME> is not available yet." and changes nothing.
CommandBody notAvailableYet(std::string name);

class CommandRegistry final {
public:
    // The process-wide registry of the command-line tool and the engine session.
    static CommandRegistry& shared();

    CommandRegistry() = default;
    CommandRegistry(const CommandRegistry&) = delete;
    CommandRegistry& operator=(const CommandRegistry&) = delete;

    // Replaces a definition of the same name without notice; each alias then
    // maps to this definition's name, replacing an earlier mapping.
    void registerCommand(CommandDef def);
    void registerCommands(std::vector<CommandDef> defs);

    // The typed text upper-cased, with leading and trailing "_", ".", "-" and
    // "'" removed; a command name wins over an alias written the same way.
    const CommandDef* lookup(std::string_view typed) const;
    // The master command table, once per registry.
    void ensureBuiltins();
    bool hasRegisteredBuiltins() const { return registeredBuiltins_; }

    // All definitions by name, ascending.
    std::vector<const CommandDef*> sorted() const;
    // Names and aliases beginning with the typed text, most used first, then
    // (with midStringSearch and three or more characters) names containing it.
    std::vector<std::string> complete(std::string_view typed) const;

    const std::map<std::string, CommandDef>& commands() const { return commands_; }
    const std::map<std::string, std::string>& aliasMap() const { return aliasMap_; }

    std::map<std::string, std::int64_t> usage;  // starts per command name, this process only
    bool midStringSearch = true;

private:
    std::map<std::string, CommandDef> commands_;
    std::map<std::string, std::string> aliasMap_;
    bool registeredBuiltins_ = false;
};

// The key lookup() uses for a typed name.
std::string commandKey(std::string_view typed);

}  // namespace zorva
