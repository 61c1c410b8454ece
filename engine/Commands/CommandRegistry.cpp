#include "engine/Commands/BuiltinCommands.h"
#include "engine/Commands/CommandDef.h"
#include "engine/Commands/Editor.h"
#include "engine/Math/TextCase.h"

#include <algorithm>
#include <set>
#include <tuple>

namespace zorva {

namespace {

Task<void> reportNotAvailable(Editor& ed, std::string name) {
    ed.print(name + " is not available yet.");
    co_return;
}

}  // namespace

CommandBody notAvailableYet(std::string name) {
    return [name = TextCase::upper(name)](Editor& ed) { return reportNotAvailable(ed, name); };
}

CommandDef::CommandDef(std::string name_, std::vector<std::string> aliases_, std::string category_,
                       std::string summary_, bool modifies_, CommandBody run_)
    : name(TextCase::upper(name_)),
      category(std::move(category_)),
      summary(std::move(summary_)),
      modifies(modifies_),
      run(std::move(run_)) {
    aliases.reserve(aliases_.size());
    for (const auto& a : aliases_) aliases.push_back(TextCase::upper(a));
}

std::string commandKey(std::string_view typed) {
    std::string key = TextCase::upper(typed);
    auto trimmed = [](char c) { return c == '_' || c == '.' || c == '-' || c == '\''; };
    std::size_t b = 0, e = key.size();
    while (b < e && trimmed(key[b])) ++b;
    while (e > b && trimmed(key[e - 1])) --e;
    return key.substr(b, e - b);
}

CommandRegistry& CommandRegistry::shared() {
    static CommandRegistry registry;  // thread-safe first use
    return registry;
}

void CommandRegistry::registerCommand(CommandDef def) {
    std::string name = def.name;
    for (const auto& alias : def.aliases) aliasMap_[alias] = name;
    commands_.insert_or_assign(name, std::move(def));
}

void CommandRegistry::registerCommands(std::vector<CommandDef> defs) {
    for (auto& d : defs) registerCommand(std::move(d));
}

const CommandDef* CommandRegistry::lookup(std::string_view typed) const {
    std::string key = commandKey(typed);
    if (auto it = commands_.find(key); it != commands_.end()) return &it->second;
    if (auto a = aliasMap_.find(key); a != aliasMap_.end())
        if (auto it = commands_.find(a->second); it != commands_.end()) return &it->second;
    return nullptr;
}

void CommandRegistry::ensureBuiltins() {
    if (registeredBuiltins_) return;
    registeredBuiltins_ = true;
    BuiltinCommands::registerAll(*this);
}

std::vector<const CommandDef*> CommandRegistry::sorted() const {
    std::vector<const CommandDef*> out;
    out.reserve(commands_.size());
    for (const auto& [name, def] : commands_) out.push_back(&def);  // the map is in name order already
    return out;
}

std::vector<std::string> CommandRegistry::complete(std::string_view typed) const {
    std::string key = TextCase::upper(typed);
    if (key.empty()) return {};
    auto useOf = [&](const std::string& candidate) -> std::int64_t {
        std::string name = candidate;
        if (!commands_.count(candidate))
            if (auto a = aliasMap_.find(candidate); a != aliasMap_.end()) name = a->second;
        auto u = usage.find(name);
        return u == usage.end() ? 0 : u->second;
    };
    std::set<std::string> prefixed;
    for (const auto& [name, def] : commands_)
        if (name.starts_with(key)) prefixed.insert(name);
    for (const auto& [alias, name] : aliasMap_)
        if (alias.starts_with(key)) prefixed.insert(alias);
    std::vector<std::string> out(prefixed.begin(), prefixed.end());
    std::stable_sort(out.begin(), out.end(), [&](const std::string& a, const std::string& b) {
        bool aliasA = !commands_.count(a), aliasB = !commands_.count(b);
        return std::make_tuple(-useOf(a), aliasA, a.size(), std::string_view(a)) <
               std::make_tuple(-useOf(b), aliasB, b.size(), std::string_view(b));
    });
    std::size_t characters = 0;
    for (unsigned char c : key) characters += (c & 0xC0) != 0x80;
    if (midStringSearch && characters > 2) {
        std::vector<std::string> mid;
        for (const auto& [name, def] : commands_)
            if (!name.starts_with(key) && name.find(key) != std::string::npos) mid.push_back(name);
        std::stable_sort(mid.begin(), mid.end(), [&](const std::string& a, const std::string& b) {
            return std::make_tuple(-useOf(a), a.size(), std::string_view(a)) <
                   std::make_tuple(-useOf(b), b.size(), std::string_view(b));
        });
        out.insert(out.end(), mid.begin(), mid.end());
    }
    return out;
}

}  // namespace zorva
