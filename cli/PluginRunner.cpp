#include "cli/PluginRunner.h"

#include "engine/Commands/CommandDef.h"
#include "engine/Commands/Editor.h"
#include "engine/Host/JSRuntime.h"
#include "engine/Math/Json.h"
#include "engine/Math/PathSupport.h"
#include "engine/Math/TextCase.h"

#include <boost/json.hpp>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>

namespace zorva::CLIPlugins {

namespace fs = std::filesystem;
namespace json = boost::json;

namespace {

// Scripts and manifests are small; a bigger file is refused unread.
constexpr std::uintmax_t kMostScriptBytes = 16u << 20;

std::optional<std::string> readText(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    if (auto size = fs::file_size(path, ec); ec || size > kMostScriptBytes) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Whether `inner` lies strictly inside `outer`; both are resolved paths.
bool liesInside(const fs::path& inner, const fs::path& outer) {
    auto [o, i] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
    return o == outer.end() && i != inner.end();
}

// The path with every symbolic link resolved, when it exists.
std::optional<fs::path> resolvedPath(const fs::path& path) {
    std::error_code ec;
    fs::path real = fs::canonical(path, ec);
    if (ec) return std::nullopt;
    return real;
}

bool validCommandName(const std::string& name) {
    if (name.empty()) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        auto u = static_cast<unsigned char>(c);
        return u >= 0x80 || std::isalnum(u) || c == '_' || c == '-';
    });
}

// ---- manifest reading: a key of the wrong type refuses the whole manifest ----

struct Invalid : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string text(const json::object& o, const char* key, std::string fallback) {
    const json::value* v = o.if_contains(key);
    if (!v) return fallback;
    if (!v->is_string()) throw Invalid("'" + std::string(key) + "' must be a string");
    return std::string(v->get_string());
}

std::vector<std::string> texts(const json::object& o, const char* key, std::vector<std::string> fallback) {
    const json::value* v = o.if_contains(key);
    if (!v) return fallback;
    if (!v->is_array()) throw Invalid("'" + std::string(key) + "' must be a list of strings");
    std::vector<std::string> out;
    for (const auto& e : v->get_array()) {
        if (!e.is_string()) throw Invalid("'" + std::string(key) + "' must be a list of strings");
        out.emplace_back(e.get_string());
    }
    return out;
}

PluginCommand command(const json::value& v) {
    if (!v.is_object()) throw Invalid("each command must be an object");
    const json::object& o = v.get_object();
    PluginCommand c;
    if (!o.contains("name")) throw Invalid("a command has no 'name'");
    c.name = TextCase::upper(text(o, "name", ""));
    for (auto& a : texts(o, "aliases", {})) c.aliases.push_back(TextCase::upper(a));
    c.summary = text(o, "summary", "");
    c.function = text(o, "function", TextCase::lower(c.name));
    c.category = text(o, "category", "Plugins");
    if (const json::value* m = o.if_contains("modifies")) {
        if (!m->is_bool()) throw Invalid("'modifies' must be true or false");
        c.modifies = m->get_bool();
    }
    return c;
}

// The plugins loaded by install(), and one runtime per plugin whose code has
// run; process-wide, main thread only.
struct State {
    std::vector<LoadedPlugin> plugins;
    std::map<std::string, std::shared_ptr<JSRuntime>> runtimes;  // by plugin id, entry script evaluated
    std::vector<std::shared_ptr<JSRuntime>> scriptRuntimes;      // one per --js file
};

State& state() {
    static State s;
    return s;
}

const LoadedPlugin* findPlugin(const std::string& id) {
    for (const LoadedPlugin& p : state().plugins)
        if (p.manifest.id == id) return &p;
    return nullptr;
}

Task<void> pluginWork(Editor* editor, std::string pluginID, std::string function) {
    const LoadedPlugin* plugin = findPlugin(pluginID);
    if (!plugin) throw CommandError::invalid("The plugin is not loaded.");
    std::shared_ptr<JSRuntime> runtime;
    if (auto it = state().runtimes.find(pluginID); it != state().runtimes.end()) {
        runtime = it->second;
    } else {
        fs::path entry = plugin->directory / plugin->manifest.main;
        runtime = std::make_shared<JSRuntime>(entry.string());
        co_await runtime->evaluate(editor, plugin->source, plugin->manifest.main);
        state().runtimes[pluginID] = runtime;
    }
    co_await runtime->callGlobal(editor, function);
}

Task<void> pluginBody(Editor& editor, std::string pluginID, std::string command, std::string function,
                      bool modifies) {
    const LoadedPlugin* plugin = findPlugin(pluginID);
    if (!plugin) throw CommandError::invalid("The plugin is not loaded.");
    if (!plugin->enabled)
        throw CommandError::invalid("The plugin " + plugin->manifest.name + " is disabled (PLUGINS Enable).");
    Editor* ed = &editor;
    auto work = [ed, pluginID, function]() { return pluginWork(ed, pluginID, function); };
    JSRuntime::runAfterCommand(editor, std::move(work), std::move(command), plugin->manifest.name, modifies);
    co_return;
}

CommandDef definition(const LoadedPlugin& plugin, const PluginCommand& c) {
    std::string summary = c.summary.empty() ? plugin.manifest.name + " plugin command." : c.summary;
    CommandBody body = [id = plugin.manifest.id, name = c.name, function = c.function, modifies = c.modifies](Editor& ed) {
        return pluginBody(ed, id, name, function, modifies);
    };
    return CommandDef(c.name, c.aliases, c.category, summary, c.modifies, std::move(body));
}

}  // namespace

PluginManifest parseManifest(const std::string& bytes) {
    PluginManifest m;
    try {
        json::value v = Json::parse(bytes);
        if (!v.is_object()) throw Invalid("not a JSON object");
        const json::object& o = v.get_object();
        m.name = text(o, "name", "");
        m.id = text(o, "id", m.name);
        m.version = text(o, "version", "1.0");
        m.description = text(o, "description", "");
        m.author = text(o, "author", "");
        m.main = text(o, "main", "main.js");
        m.permissions = texts(o, "permissions", {"document"});
        if (const json::value* cs = o.if_contains("commands")) {
            if (!cs->is_array()) throw Invalid("'commands' must be a list");
            for (const auto& c : cs->get_array()) m.commands.push_back(command(c));
        }
    } catch (const std::exception& e) {
        throw std::runtime_error("invalid plugin.json (" + std::string(e.what()) + ")");
    }
    if (m.id.empty() || m.name.empty()) throw std::runtime_error("plugin.json needs an id and a name");
    for (const PluginCommand& c : m.commands) {
        if (!validCommandName(c.name)) throw std::runtime_error("invalid command name '" + c.name + "'");
        if (c.function.empty()) throw std::runtime_error("command " + c.name + " has no function");
    }
    return m;
}

std::optional<fs::path> defaultFolder() {
    auto folder = PathSupport::applicationDataFolder();
    if (!folder) return std::nullopt;
    return *folder / "Plugins";
}

std::vector<LoadedPlugin> scan(const std::vector<fs::path>& folders, std::vector<std::string>& problems) {
    std::vector<LoadedPlugin> out;
    for (const fs::path& folder : folders) {
        // The ids the user switched off in this folder.
        std::set<std::string> disabled;
        if (auto stateText = readText(folder / "plugins-state.json")) {
            try {
                json::value v = Json::parse(*stateText);
                if (const json::object* o = v.if_object())
                    if (const json::value* d = o->if_contains("disabled"); d && d->is_array())
                        if (std::all_of(d->get_array().begin(), d->get_array().end(),
                                        [](const json::value& e) { return e.is_string(); }))
                            for (const auto& e : d->get_array()) disabled.insert(std::string(e.get_string()));
            } catch (const std::exception&) {
            }
        }
        // Plugin code is read only from inside the folder, judged on resolved
        // paths: a plugin's folder or its entry script may be a symbolic link
        // only to a place inside.
        const std::optional<fs::path> realFolder = resolvedPath(folder);
        if (!realFolder) continue;
        std::vector<fs::path> entries;
        std::error_code ec;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(it->path());
        std::stable_sort(entries.begin(), entries.end(),
                         [](const fs::path& a, const fs::path& b) { return a.filename() < b.filename(); });
        for (const fs::path& entry : entries) {
            auto manifestText = readText(entry / "plugin.json");
            if (!manifestText) continue;  // not a plugin
            std::string folderName = entry.filename().string();
            PluginManifest manifest;
            try {
                manifest = parseManifest(*manifestText);
            } catch (const std::exception& e) {
                problems.push_back(folderName + ": " + e.what());
                continue;
            }
            if (std::any_of(out.begin(), out.end(), [&](const LoadedPlugin& p) { return p.manifest.id == manifest.id; })) {
                problems.push_back(folderName + ": duplicate plugin id " + manifest.id);
                continue;
            }
            const std::optional<fs::path> realEntry = resolvedPath(entry);
            if (!realEntry || !liesInside(*realEntry, *realFolder)) {
                problems.push_back(folderName + ": the plugin's folder lies outside " + folder.string());
                continue;
            }
            // The entry script stays inside the plugin's own folder.
            fs::path main = fs::path(manifest.main).lexically_normal();
            std::optional<fs::path> script;
            if (!main.is_absolute() && !main.empty() && *main.begin() != "..") script = resolvedPath(entry / main);
            if (script && !liesInside(*script, *realEntry)) {
                problems.push_back(manifest.name + ": entry file " + manifest.main + " lies outside the plugin's folder");
                continue;
            }
            // Read where it was checked to be.
            std::optional<std::string> source = script ? readText(*script) : std::nullopt;
            if (!source) {
                problems.push_back(manifest.name + ": entry file " + manifest.main + " not found");
                continue;
            }
            bool enabled = !disabled.count(manifest.id);
            out.push_back({std::move(manifest), entry, std::move(*source), enabled});
        }
    }
    return out;
}

std::vector<std::string> registerCommands(const std::vector<LoadedPlugin>& plugins, CommandRegistry& registry,
                                          std::vector<std::string>& problems) {
    auto& owners = JSRuntime::commandOwners();
    auto ownedByPlugin = [&](const CommandDef* found) { return found && owners.count(found->name); };
    std::vector<std::string> registered;
    for (const LoadedPlugin& plugin : plugins) {
        if (!plugin.enabled) continue;
        for (const PluginCommand& c : plugin.manifest.commands) {
            const CommandDef* found = registry.lookup(c.name);
            if (found && !ownedByPlugin(found)) {
                problems.push_back("Command " + c.name + " is already defined; the plugin command was not registered.");
                continue;
            }
            PluginCommand kept = c;
            kept.aliases.clear();
            for (const std::string& alias : c.aliases) {
                const CommandDef* a = registry.lookup(alias);
                if (!a || ownedByPlugin(a)) kept.aliases.push_back(alias);
            }
            registry.registerCommand(definition(plugin, kept));
            // The first enabled plugin declaring the name owns it.
            for (const LoadedPlugin& p : plugins) {
                if (!p.enabled) continue;
                if (std::any_of(p.manifest.commands.begin(), p.manifest.commands.end(),
                                [&](const PluginCommand& pc) { return pc.name == c.name; })) {
                    owners[c.name] = p.manifest.id;
                    break;
                }
            }
            registered.push_back(c.name);
        }
    }
    return registered;
}

void install(const std::optional<std::string>& extra, const CliStreams& io) {
    std::vector<fs::path> folders;
    if (auto d = defaultFolder()) folders.push_back(*d);
    if (extra) {
        fs::path e = fs::path(*extra).lexically_normal();
        if (std::find(folders.begin(), folders.end(), e) == folders.end()) folders.insert(folders.begin(), e);
    }
    std::vector<std::string> problems;
    State& s = state();
    s.plugins = scan(folders, problems);
    s.runtimes.clear();
    CommandRegistry& registry = CommandRegistry::shared();
    registry.ensureBuiltins();
    registerCommands(s.plugins, registry, problems);
    for (const std::string& p : problems) io.eprint(p);
}

Task<void> runScriptFile(std::string path, Editor& editor) {
    auto source = readText(path);
    if (!source) throw std::runtime_error("The file cannot be read.");
    auto runtime = std::make_shared<JSRuntime>(path);
    // Commands the script registers call into this runtime later on.
    state().scriptRuntimes.push_back(runtime);
    co_await runtime->evaluate(&editor, std::move(*source), fs::path(path).filename().string());
}

}  // namespace zorva::CLIPlugins
