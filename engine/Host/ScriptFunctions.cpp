#include "engine/Host/ScriptFunctions.h"

#include "engine/Commands/Editor.h"
#include "engine/Host/JsonBridge.h"
#include "engine/Math/Json.h"
#include "engine/Math/TextCase.h"
#include "engine/Model/Document.h"
#include "engine/Model/Layers.h"
#include "engine/Model/Levels.h"

#include <boost/json.hpp>

#include <algorithm>
#include <cmath>
#include <map>

namespace zorva::ScriptFunctions {

namespace json = boost::json;

namespace {

// Bounds that keep a misbehaving command from holding a script call forever.
constexpr int kStopYieldLimit = 200;
constexpr int kBackgroundWaitLimit = 100;

// The i-th argument; JSON null counts as absent.
const json::value* arg(const json::array& args, std::size_t i) {
    if (i >= args.size() || args[i].is_null()) return nullptr;
    return &args[i];
}

std::string text(const json::array& args, std::size_t i) { return textOf(arg(args, i)).value_or(""); }

// Ids: a bool, null or absent names no object (-1).
std::int64_t idArg(const json::array& args, std::size_t i) {
    const json::value* v = arg(args, i);
    if (!v || v->is_bool()) return -1;
    return ZorvaJSON::intValue(v).value_or(-1);
}

json::object objectArg(const json::array& args, std::size_t i) {
    const json::value* v = arg(args, i);
    return v && v->is_object() ? v->get_object() : json::object();
}

json::array idArray(const std::vector<std::int64_t>& ids) {
    json::array out;
    for (std::int64_t id : ids) out.emplace_back(id);
    return out;
}

json::array idArray(const std::set<std::int64_t>& ids) { return idArray(std::vector<std::int64_t>(ids.begin(), ids.end())); }

// Scripts receive plain JSON: non-finite numbers travel as "inf", "-inf", "nan".
void textForNonFinite(json::value& v) {
    if (v.is_double()) {
        double d = v.get_double();
        if (std::isnan(d)) v = "nan";
        else if (std::isinf(d)) v = d > 0 ? "inf" : "-inf";
    } else if (v.is_array()) {
        for (auto& e : v.get_array()) textForNonFinite(e);
    } else if (v.is_object()) {
        for (auto& m : v.get_object()) textForNonFinite(m.value());
    }
}

template <class Row>
json::array encodedRows(const Row& rows) {
    json::array out;
    for (const auto& row : rows) {
        json::value j = toJson(row);
        textForNonFinite(j);
        out.push_back(std::move(j));
    }
    return out;
}

// One description, or each element of an array.
json::array descriptions(const json::value& value) {
    if (value.is_array()) return value.get_array();
    return json::array{value};
}

json::value idsResult(const json::value& input, const std::vector<std::int64_t>& ids) {
    if (input.is_array()) return idArray(ids);
    return ids.empty() ? json::value(nullptr) : json::value(ids.front());
}

ScriptError notAvailable(const std::string& name) {
    return ScriptError(kFailure, "zorva." + name + " is not available yet.");
}

// ---- the functions ----

using Sync = json::value (*)(Host&, const json::array&);

json::value fnDoc(Host& h, const json::array&) { return ZorvaJSON::documentJSON(h.editor->doc()); }
json::value fnSummary(Host& h, const json::array&) { return ZorvaJSON::summary(h.editor->doc()); }

json::value fnEntities(Host& h, const json::array& a) {
    json::object filter = objectArg(a, 0);
    std::optional<std::string> type, layer;
    if (auto* t = filter.if_contains("type"); t && t->is_string()) type = std::string(t->get_string());
    if (auto* l = filter.if_contains("layer"); l && l->is_string()) layer = std::string(l->get_string());
    return ZorvaJSON::entities(h.editor->doc(), type, layer);
}

json::value fnElements(Host& h, const json::array& a) {
    json::object filter = objectArg(a, 0);
    std::optional<std::string> type;
    std::optional<std::int64_t> level;
    if (auto* t = filter.if_contains("type"); t && t->is_string()) type = std::string(t->get_string());
    if (auto* l = filter.if_contains("level"); l && !l->is_null() && !l->is_bool()) level = ZorvaJSON::intValue(l);
    return ZorvaJSON::elements(h.editor->doc(), type, level);
}

json::value fnGet(Host& h, const json::array& a) {
    std::int64_t id = idArg(a, 0);
    const ZorvaDocument& doc = h.editor->doc();
    if (auto e = doc.entity(id)) return ZorvaJSON::object(*e);
    if (auto e = doc.element(id)) return ZorvaJSON::object(*e);
    return nullptr;
}

json::value fnAdd(Host& h, const json::array& a) {
    const json::value* v = arg(a, 0);
    return addEntities(*h.editor, v ? *v : json::value(nullptr), "Script Add");
}

json::value fnAddElement(Host& h, const json::array& a) {
    const json::value* v = arg(a, 0);
    return addElements(*h.editor, v ? *v : json::value(nullptr), "Script Add Element");
}

json::value fnUpdate(Host& h, const json::array& a) {
    std::int64_t id = idArg(a, 0);
    json::object change = objectArg(a, 1);
    h.editor->transaction("Script Update", [&](ZorvaDocument& doc) { ZorvaJSON::patch(doc, id, change); });
    return fnGet(h, a);
}

json::value fnRemove(Host& h, const json::array& a) {
    return removeObjects(*h.editor, ZorvaJSON::ids(arg(a, 0)), "Script Delete");
}

json::value fnSelect(Host& h, const json::array& a) {
    std::set<std::int64_t> kept;
    for (std::int64_t id : ZorvaJSON::ids(arg(a, 0)))
        if (h.editor->doc().contains(id)) kept.insert(id);
    h.editor->setSelection(kept);
    return idArray(kept);
}

json::value fnSelection(Host& h, const json::array&) { return idArray(h.editor->selection()); }

json::value fnSetVar(Host& h, const json::array& a) {
    std::string name = TextCase::upper(text(a, 0));
    std::string value = text(a, 1);
    h.editor->transaction("Set Variable", [&](ZorvaDocument& doc) { doc.setVariable(name, value); });
    return json::value(value);
}

json::value fnGetVar(Host& h, const json::array& a) {
    auto value = h.editor->doc().variable(TextCase::upper(text(a, 0)));
    return value ? json::value(*value) : json::value(nullptr);
}

json::value fnLayers(Host& h, const json::array&) { return encodedRows(*h.editor->doc().layers); }
json::value fnLevels(Host& h, const json::array&) { return encodedRows(*h.editor->doc().levels); }

json::value fnCommands(Host& h, const json::array&) { return commandList(*h.editor, nullptr); }

json::value fnRegisterCommand(Host& h, const json::array& a) {
    if (!h.registerCommand) throw notAvailable("registerCommand");
    ScriptCommand c;
    c.name = TextCase::upper(text(a, 0));
    if (c.name.empty()) throw ScriptError(kFailure, "registerCommand(name, function[, options]) needs a command name");
    c.function = text(a, 1);
    if (c.function.empty())
        throw ScriptError(kFailure, "registerCommand: pass a named global function (or its name) for " + c.name);
    json::object options = objectArg(a, 2);
    if (auto* al = options.if_contains("aliases"); al && al->is_array())
        for (const auto& e : al->get_array())
            if (auto t = textOf(&e)) c.aliases.push_back(TextCase::upper(*t));
    if (auto* s = options.if_contains("summary"); s && s->is_string()) c.summary = s->get_string();
    if (auto* s = options.if_contains("category"); s && s->is_string()) c.category = s->get_string();
    if (auto* m = options.if_contains("modifies"); m && m->is_bool()) c.modifies = m->get_bool();
    c.source = text(a, 3);
    if (auto path = textOf(arg(a, 4)); path && !path->empty()) c.scriptPath = *path;
    return json::value(h.registerCommand(c));
}

// The table: nullptr marks a function whose engine service is not built yet;
// the async ones ("run", "undo", "redo") are handled in call().
struct Row {
    const char* name;
    Sync fn;
};

const std::vector<Row>& table() {
    static const std::vector<Row> rows{
        {"run", nullptr},          {"doc", fnDoc},
        {"summary", fnSummary},    {"entities", fnEntities},
        {"elements", fnElements},  {"get", fnGet},
        {"add", fnAdd},            {"addElement", fnAddElement},
        {"update", fnUpdate},      {"remove", fnRemove},
        {"select", fnSelect},      {"selection", fnSelection},
        {"setVar", fnSetVar},      {"getVar", fnGetVar},
        {"layers", fnLayers},      {"levels", fnLevels},
        {"wall", nullptr},         {"door", nullptr},
        {"window", nullptr},       {"opening", nullptr},
        {"slab", nullptr},         {"room", nullptr},
        {"column", nullptr},       {"undo", nullptr},
        {"redo", nullptr},         {"commands", fnCommands},
        {"evaluateGraph", nullptr}, {"bakeGraph", nullptr},
        {"registerCommand", fnRegisterCommand},
    };
    return rows;
}

bool isLineBreak(char32_t c) {
    return c == U'\n' || c == U'\v' || c == U'\f' || c == U'\r' || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// The text split at every newline character; each one ends a piece.
std::vector<std::string> pieces(const std::string& text) {
    std::vector<std::string> out{std::string()};
    for (std::size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        std::size_t len = 1;
        char32_t cp = c;
        if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x85) {
            len = 2, cp = 0x85;
        } else if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                   (static_cast<unsigned char>(text[i + 2]) == 0xA8 || static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
            len = 3, cp = static_cast<unsigned char>(text[i + 2]) == 0xA8 ? 0x2028 : 0x2029;
        }
        if (isLineBreak(cp))
            out.emplace_back();
        else
            out.back().append(text, i, len);
        i += len;
    }
    return out;
}

// The log lines printed since `mark` (by the never-decreasing print counter,
// since the log itself drops old lines).
void appendSince(const Editor& editor, std::uint64_t mark, std::vector<std::string>& out) {
    std::uint64_t count = std::min<std::uint64_t>(editor.printedLines() - mark, editor.log.size());
    out.insert(out.end(), editor.log.end() - std::ptrdiff_t(count), editor.log.end());
}

}  // namespace

std::optional<std::string> textOf(const json::value* value) {
    if (!value) return std::nullopt;
    if (value->is_string()) return std::string(value->get_string());
    if (value->is_bool()) return std::string(value->get_bool() ? "1" : "0");
    if (value->is_number()) return Json::write(*value);
    return std::nullopt;
}

const std::vector<std::string>& names() {
    static const std::vector<std::string> out = [] {
        std::vector<std::string> n;
        for (const Row& r : table()) n.emplace_back(r.name);
        return n;
    }();
    return out;
}

Task<json::value> call(Host host, std::string name, json::array args) {
    const auto& rows = table();
    auto row = std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return name == r.name; });
    if (row == rows.end())
        throw ScriptError(kUnknownFunction, "zorva." + name + " is not a function of the zorva API");
    if (!host.editor) throw ScriptError(kFailure, "zorva." + name + " has no drawing to work on.");
    Editor& editor = *host.editor;
    if (name == "run") {
        std::vector<std::string> lines = co_await runLines(editor, text(args, 0));
        json::array out;
        for (auto& l : lines) out.emplace_back(l);
        co_return out;
    }
    if (name == "undo" || name == "redo") {
        co_await stopRunningCommand(editor);
        if (name == "undo") editor.undo();
        else editor.redo();
        co_return json::value(true);
    }
    if (!row->fn) throw notAvailable(name);
    try {
        co_return row->fn(host, args);
    } catch (const ScriptError&) {
        throw;
    } catch (const std::exception& e) {
        throw ScriptError(kFailure, e.what());
    }
}

json::array args(const json::value& params) {
    if (const json::object* o = params.if_object())
        if (auto* a = o->if_contains("args"); a && a->is_array()) return a->get_array();
    return {};
}

json::value need(const json::value& params, const std::string& key) {
    if (const json::object* o = params.if_object())
        if (auto* v = o->if_contains(key); v && !v->is_null()) return *v;
    throw ScriptError(kInvalidParams, "missing or invalid parameter '" + key + "'");
}

Task<json::value> scriptCall(Host host, json::value params) {
    std::optional<std::string> fn;
    if (const json::object* o = params.if_object()) fn = textOf(o->if_contains("fn"));
    if (!fn) throw ScriptError(kInvalidParams, "missing 'fn'");
    json::array list = args(params);
    co_return co_await call(std::move(host), std::move(*fn), std::move(list));
}

Task<void> stopRunningCommand(Editor& editor) {
    if (editor.isIdle()) co_return;
    if (editor.scriptDepth > 0) editor.scriptInterrupted = true;
    editor.cancelCommand();
    auto& ex = Executor::main();
    for (int i = 0; i < kStopYieldLimit && !editor.isIdle(); ++i) co_await ex.yield();
}

Task<std::vector<std::string>> runLines(Editor& editor, std::string text) {
    std::vector<std::string> out;
    for (std::string& piece : pieces(text)) {
        co_await stopRunningCommand(editor);
        // Editor::run submits the piece, answers prompts left without input
        // with Enter and cancels a command that outlives its wait.
        std::vector<std::string> printed = co_await editor.run(piece);
        out.insert(out.end(), printed.begin(), printed.end());
        for (int waits = 0; editor.backgroundTask && waits < kBackgroundWaitLimit; ++waits) {
            JoinHandle task = *editor.backgroundTask;
            std::uint64_t mark = editor.printedLines();
            co_await task;
            if (editor.backgroundTask && *editor.backgroundTask == task) editor.backgroundTask.reset();
            appendSince(editor, mark, out);
        }
    }
    co_return out;
}

json::value addEntities(Editor& editor, const json::value& value, const std::string& label) {
    std::vector<std::int64_t> ids;
    editor.transaction(label, [&](ZorvaDocument& doc) {
        ids.clear();
        // Each description sees the ones before it (their layers, their ids).
        for (const auto& item : descriptions(value)) ids.push_back(doc.add(ZorvaJSON::entity(item, doc)));
    });
    return idsResult(value, ids);
}

json::value addElements(Editor& editor, const json::value& value, const std::string& label) {
    std::vector<std::int64_t> ids;
    editor.transaction(label, [&](ZorvaDocument& doc) {
        ids.clear();
        for (const auto& item : descriptions(value)) {
            ElementSpec spec = ZorvaJSON::element(item, doc);
            std::int64_t id = doc.addElement(spec.geometry, spec.level, spec.layer, spec.material, spec.name);
            if (!spec.props.empty())
                if (auto index = doc.elementIndex(id)) doc.elements.mut(*index).props = spec.props;
            ids.push_back(id);
        }
    });
    return idsResult(value, ids);
}

std::int64_t removeObjects(Editor& editor, const std::vector<std::int64_t>& ids, const std::string& label) {
    auto count = [](const ZorvaDocument& d) { return std::int64_t(d.entities.size() + d.elements.size()); };
    std::int64_t before = count(editor.doc());
    std::set<std::int64_t> set(ids.begin(), ids.end());
    editor.transaction(label, [&](ZorvaDocument& doc) { doc.remove(set); });
    std::set<std::int64_t> kept;
    for (std::int64_t id : editor.selection())
        if (!set.count(id)) kept.insert(id);
    editor.setSelection(std::move(kept));
    return before - count(editor.doc());
}

json::array commandList(const Editor& editor, const std::string* category) {
    std::optional<std::string> wanted;
    if (category) wanted = TextCase::lower(*category);
    json::array out;
    for (const CommandDef* def : editor.registry.sorted()) {
        if (wanted && TextCase::lower(def->category) != *wanted) continue;
        json::array aliases;
        for (const auto& a : def->aliases) aliases.emplace_back(a);
        out.push_back(json::object{{"name", def->name},
                                   {"aliases", std::move(aliases)},
                                   {"category", def->category},
                                   {"summary", def->summary}});
    }
    return out;
}

}  // namespace zorva::ScriptFunctions
