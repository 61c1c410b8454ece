#include "cli/McpDocumentTools.h"

#include "cli/CommandLineHost.h"
#include "cli/Repl.h"
#include "engine/Commands/CommandDef.h"
#include "engine/Commands/Editor.h"
#include "engine/Commands/Task.h"
#include "engine/Host/JsonBridge.h"
#include "engine/IO/DocumentIO.h"
#include "engine/IO/ImportDispatch.h"
#include "engine/Math/TextCase.h"
#include "engine/Model/Document.h"
#include "engine/Model/Entity.h"

#include <boost/json.hpp>

#include <algorithm>
#include <set>

namespace zorva {
namespace McpDocumentTools {

namespace json = boost::json;

namespace {

// ---- arguments ----

// A member counts only when it is a JSON text.
std::optional<std::string> textArg(const json::object& args, std::string_view key) {
    const auto* v = args.if_contains(key);
    if (v && v->is_string()) return std::string(v->get_string());
    return std::nullopt;
}

// One object or a list of them.
json::array items(const json::value& v) {
    if (v.is_array()) return v.get_array();
    return json::array{v};
}

json::array idArray(const std::vector<std::int64_t>& ids) {
    json::array a;
    for (auto id : ids) a.emplace_back(id);
    return a;
}

// Clears the editor's log handler however the tool ends.
struct LogHandlerReset {
    Editor& ed;
    ~LogHandlerReset() { ed.onLog = nullptr; }
};

// ---- tools ----

json::value runCommand(const json::object& args, McpServer& server) {
    auto command = textArg(args, "command");
    if (!command) throw CliError("missing 'command'");
    Editor& ed = server.ed;
    LogHandlerReset reset{ed};
    if (server.wantsStream()) ed.onLog = [&server](const std::string& line) { server.stream(line); };

    // Every line-break character ends a line, so CR LF leaves an empty one.
    std::vector<std::string> lines{std::string()};
    for (char c : *command) {
        if (c == '\n' || c == '\r')
            lines.emplace_back();
        else
            lines.back() += c;
    }

    std::vector<std::string> collected;
    for (const std::string& line : lines) {
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        if (server.clientGone()) break;  // nobody is left to read the log
        for (auto& l : Executor::main().blockOn(ed.run(line))) collected.push_back(std::move(l));
        // Lines printed by work the command left running; counted by the
        // editor's print counter because the log itself drops old lines.
        std::uint64_t before = ed.printedLines();
        Executor::main().blockOn(Repl::drainBackground(ed));
        std::uint64_t added = std::min<std::uint64_t>(ed.printedLines() - before, ed.log.size());
        collected.insert(collected.end(), ed.log.end() - static_cast<std::ptrdiff_t>(added), ed.log.end());
    }

    std::int64_t limit = kDefaultMaxLines;
    if (auto n = ZorvaJSON::intValue(args.if_contains("maxLines"))) limit = std::max<std::int64_t>(*n, 1);
    json::object result;
    const auto total = static_cast<std::int64_t>(collected.size());
    if (total > limit) {
        json::array log;
        for (auto i = static_cast<std::size_t>(total - limit); i < collected.size(); ++i) log.emplace_back(collected[i]);
        result["log"] = std::move(log);
        result["truncated"] = total - limit;
        result["totalLines"] = total;
    } else {
        json::array log;
        for (const auto& l : collected) log.emplace_back(l);
        result["log"] = std::move(log);
    }
    return result;
}

json::value documentSummary(const json::object&, McpServer& server) {
    json::object s = ZorvaJSON::summary(server.ed.doc());
    if (server.path)
        s["file"] = *server.path;
    else
        s["file"] = nullptr;
    s["unsavedChanges"] = server.ed.isDirty;
    return s;
}

json::value document(const json::object&, McpServer& server) { return ZorvaJSON::documentJSON(server.ed.doc()); }

json::value listEntities(const json::object& args, McpServer& server) {
    json::array list = ZorvaJSON::entities(server.ed.doc(), textArg(args, "type"), textArg(args, "layer"));
    if (auto limit = ZorvaJSON::intValue(args.if_contains("limit"));
        limit && *limit >= 0 && static_cast<std::uint64_t>(*limit) < list.size())
        list.resize(static_cast<std::size_t>(*limit));
    json::object result;
    result["count"] = static_cast<std::int64_t>(list.size());
    result["entities"] = std::move(list);
    return result;
}

json::value listElements(const json::object& args, McpServer& server) {
    json::array list = ZorvaJSON::elements(server.ed.doc(), textArg(args, "type"),
                                           ZorvaJSON::intValue(args.if_contains("level")));
    json::object result;
    result["count"] = static_cast<std::int64_t>(list.size());
    result["elements"] = std::move(list);
    return result;
}

json::value addEntity(const json::object& args, McpServer& server) {
    const auto* entity = args.if_contains("entity");
    if (!entity) throw CliError("missing 'entity'");
    json::array list = items(*entity);
    std::vector<std::int64_t> ids;
    server.ed.transaction("Agent Add", [&](ZorvaDocument& doc) {
        for (const auto& item : list) ids.push_back(doc.add(ZorvaJSON::entity(item, doc)));
    });
    return json::object{{"ids", idArray(ids)}};
}

json::value addElement(const json::object& args, McpServer& server) {
    const auto* element = args.if_contains("element");
    if (!element) throw CliError("missing 'element'");
    json::array list = items(*element);
    std::vector<std::int64_t> ids;
    server.ed.transaction("Agent Add Element", [&](ZorvaDocument& doc) {
        // Each item sees the ones before it, so a door may name a wall of the same call.
        for (const auto& item : list) {
            ElementSpec spec = ZorvaJSON::element(item, doc);
            std::int64_t id = doc.addElement(spec.geometry, spec.level, spec.layer, spec.material, spec.name);
            if (!spec.props.empty())
                if (auto index = doc.elementIndex(id)) doc.elements.mut(*index).props = spec.props;
            ids.push_back(id);
        }
    });
    return json::object{{"ids", idArray(ids)}};
}

json::value updateEntity(const json::object& args, McpServer& server) {
    auto id = ZorvaJSON::intValue(args.if_contains("id"));
    const auto* change = args.if_contains("patch");
    if (!id || !change || !change->is_object()) throw CliError("needs 'id' and 'patch'");
    server.ed.transaction("Agent Update",
                          [&](ZorvaDocument& doc) { ZorvaJSON::patch(doc, *id, change->get_object()); });
    const ZorvaDocument& doc = server.ed.doc();
    if (auto e = doc.entity(*id)) return ZorvaJSON::object(*e);
    if (auto e = doc.element(*id)) return ZorvaJSON::object(*e);
    return nullptr;
}

json::value deleteObjects(const json::object& args, McpServer& server) {
    auto list = ZorvaJSON::ids(args.if_contains("ids"));
    std::set<std::int64_t> ids(list.begin(), list.end());
    if (ids.empty()) throw CliError("missing 'ids'");
    Editor& ed = server.ed;
    auto count = [&ed] { return static_cast<std::int64_t>(ed.doc().entities.size() + ed.doc().elements.size()); };
    std::int64_t before = count();
    ed.transaction("Agent Delete", [&](ZorvaDocument& doc) { doc.remove(ids); });
    std::set<std::int64_t> selection = ed.selection();
    bool selected = false;
    for (auto id : ids) selected = selection.erase(id) > 0 || selected;
    if (selected) ed.setSelection(std::move(selection));
    // Doors and windows removed with their host wall are counted too.
    return json::object{{"deleted", before - count()}};
}

json::value save(const json::object& args, McpServer& server) {
    std::optional<std::string> target;
    if (auto path = textArg(args, "path"))
        target = CLIHost::expand(*path);
    else
        target = server.path;
    if (!target) throw CliError("no path: pass 'path'");
    DocumentIO::write(server.ed.doc(), *target, std::string("zorva"), std::nullopt);
    server.path = target;
    server.ed.fileURL = target;
    server.ed.isDirty = false;
    return json::object{{"path", *target}};
}

json::value exportDocument(const json::object& args, McpServer& server) {
    auto path = textArg(args, "path");
    if (!path) throw CliError("missing 'path'");
    std::string target = CLIHost::expand(*path);
    DocumentIO::write(server.ed.doc(), target, textArg(args, "format"), ZorvaJSON::intValue(args.if_contains("level")));
    return json::object{{"path", target}};
}

json::value listCommands(const json::object& args, McpServer& server) {
    std::optional<std::string> filter;
    if (auto category = textArg(args, "category")) filter = TextCase::lower(*category);
    json::array commands;
    for (const CommandDef* def : server.ed.registry.sorted()) {
        if (filter && TextCase::lower(def->category) != *filter) continue;
        json::array aliases;
        for (const auto& a : def->aliases) aliases.emplace_back(a);
        commands.push_back(json::object{
            {"name", def->name}, {"aliases", std::move(aliases)}, {"category", def->category}, {"summary", def->summary}});
    }
    return json::object{{"commands", std::move(commands)}};
}

json::value undo(const json::object&, McpServer& server) {
    server.ed.undo();
    return json::object{{"ok", true}};
}

json::value importFile(const json::object& args, McpServer& server) {
    auto path = textArg(args, "path");
    if (!path) throw CliError("missing 'path'");
    std::string source = CLIHost::expand(*path);
    Vec2 offset = ZorvaJSON::point(args.if_contains("offset")).value_or(Vec2{0, 0});
    auto format = textArg(args, "format");
    std::optional<FileImport::ImportedFile> imported;
    server.ed.transaction("Agent Import", [&](ZorvaDocument& doc) {
        imported = FileImport::importFile(source, doc, format, offset);
    });
    if (!imported) throw CliError("import failed");
    json::array levels;
    for (const auto& name : imported->merge.addedLevels) levels.emplace_back(name);
    return json::object{{"summary", imported->summary},
                        {"entityIds", idArray(imported->merge.entityIDs)},
                        {"elementIds", idArray(imported->merge.elementIDs)},
                        {"addedLevels", std::move(levels)}};
}

}  // namespace

std::vector<McpToolRow> rows() {
    return {
        {"run_command", runCommand},
        {"get_document_summary", documentSummary},
        {"get_document", document},
        {"list_entities", listEntities},
        {"list_elements", listElements},
        {"add_entity", addEntity},
        {"add_element", addElement},
        {"update_entity", updateEntity},
        {"delete", deleteObjects},
        {"save", save},
        {"export", exportDocument},
        {"list_commands", listCommands},
        {"undo", undo},
        {"import_file", importFile},
    };
}

}  // namespace McpDocumentTools
}  // namespace zorva
