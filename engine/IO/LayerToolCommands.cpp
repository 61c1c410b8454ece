// The layer tool commands. The layer states, filters, translation, walk and
// merge themselves are services of engine/Drafting; these bodies are their
// dialogues and reports. Every change is made on a copy of the editor's
// document and assigned back.

#include "engine/IO/LayerToolCommands.h"

#include "engine/Commands/Editor.h"
#include "engine/Commands/ObjectSelection.h"
#include "engine/Commands/PromptHelpers.h"
#include "engine/Commands/SettingsCommands.h"
#include "engine/Drafting/LayerFilters.h"
#include "engine/Drafting/LayerTools.h"
#include "engine/Drafting/LayerTranslation.h"
#include "engine/Drafting/ViewportLayers.h"
#include "engine/Math/AtomicWrite.h"
#include "engine/IO/IOCommands.h"
#include "engine/IO/ImportDispatch.h"
#include "engine/Math/TextCase.h"
#include "engine/Math/Utf8.h"
#include "engine/Model/Document.h"
#include "engine/Model/Layouts.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace zorva::LayerToolCommands {

namespace fs = std::filesystem;

namespace {

std::vector<std::string> yesNo() { return {"Yes", "No"}; }

// ---- LAYERSTATE ----

Task<void> layerStateCommand(Editor& ed) {
    std::string message = "Enter an option";
    std::vector<std::string> keywords = layerStateOptions();
    const std::optional<std::string> answer = co_await ed.getKeyword(message, keywords, std::string("?"));
    co_await runLayerState(answer.value_or("?"), ed);
}

void listLayerStates(Editor& ed) {
    const std::vector<LayerState> states = LayerStates::all(ed.doc());
    if (states.empty()) {
        ed.print("No layer states.");
        return;
    }
    for (const LayerState& s : states) {
        std::string line = "  " + Utf8::clipped(s.name) + "  (" + std::to_string(s.layers.size()) +
                           " layers, current " + (s.currentLayer ? Utf8::clipped(*s.currentLayer) : "-") + ")";
        if (!s.description.empty()) line += " \u2014 " + Utf8::clipped(s.description);
        ed.print(std::move(line));
    }
}

std::set<LayerStates::Property> everyProperty() {
    return {LayerStates::allProperties.begin(), LayerStates::allProperties.end()};
}

Task<std::optional<std::string>> askName(Editor& ed, std::string message) {
    const std::optional<std::string> answer = co_await PromptHelpers::getWord(ed, std::move(message), std::nullopt, {});
    if (!answer || answer->empty()) co_return std::nullopt;
    co_return answer;
}

// ---- LAYTRANS ----

Task<void> laytransCommand(Editor& ed) {
    std::string message = "Enter mappings FROM=TO separated by ';' or @file";
    const std::optional<std::string> answer = co_await askName(ed, message);
    if (!answer) co_return;
    std::string text;
    if (answer->starts_with("@")) {
        text = readFile(std::string_view(*answer).substr(1));
    } else {
        text = *answer;
        std::replace(text.begin(), text.end(), ';', '\n');
    }
    const std::vector<LayerTranslator::Mapping> mappings = LayerTranslator::parseMappings(text);
    if (mappings.empty()) throw CommandError::invalid("No mappings.");
    std::string standardMessage = "Enter standards drawing (.zorva/.dxf) or Enter for none";
    const std::optional<std::string> standardPath =
        co_await PromptHelpers::getWord(ed, standardMessage, std::string(), {});
    std::vector<Layer> standard;
    if (standardPath && !standardPath->empty()) {
        const FileImport::ImportResult loaded =
            FileImport::load(absoluteFilePath(*standardPath), std::nullopt, ZorvaDocument());
        standard.assign(loaded.document.layers->begin(), loaded.document.layers->end());
    }
    std::string forceMessage = "Force object color, linetype and lineweight to ByLayer?";
    std::vector<std::string> keywords = yesNo();
    const std::optional<std::string> force = co_await ed.getKeyword(forceMessage, keywords, std::string("No"));
    ZorvaDocument doc = ed.doc();
    const LayerTranslator::Result result = LayerTranslator::translate(doc, mappings, standard, force == "Yes", true);
    ed.setDoc(std::move(doc));
    for (const auto& [source, target] : result.translated)
        ed.print("  " + Utf8::clipped(source) + " \u2192 " + Utf8::clipped(target));
    ed.print(std::to_string(result.translated.size()) + " layer(s) translated, " + std::to_string(result.moved) +
             " object(s) moved, " + std::to_string(result.purged.size()) + " layer(s) purged.");
}

// ---- LAYFILTER ----

Task<void> layfilterCommand(Editor& ed) {
    std::string message = "Enter an option";
    std::vector<std::string> keywords{"?", "New", "Group", "Invert", "Delete", "Select", "Current"};
    const std::optional<std::string> answer = co_await ed.getKeyword(message, keywords, std::string("?"));
    const std::string option = answer.value_or("?");
    if (option == "?") {
        const std::vector<LayerFilter> filters = LayerFilters::all(ed.doc());
        if (filters.empty()) ed.print("No layer filters.");
        for (const LayerFilter& f : filters) {
            std::string names;
            for (const Layer& l : LayerFilters::layers(f, ed.doc())) names += (names.empty() ? "" : ", ") + l.name;
            ed.print("  " + Utf8::clipped(f.name) + (f.inverted ? " (inverted)" : "") + " [" +
                     std::string(rawText(f.kind)) + "]: " + Utf8::clipped(names));
        }
    } else if (option == "New") {
        const std::optional<std::string> name = co_await askName(ed, "Enter filter name");
        if (!name) co_return;
        std::string rulesMessage = "Enter rules (e.g. name=A-* on=yes)";
        const std::optional<std::string> rules = co_await ed.getString(rulesMessage, std::string());
        if (!rules || rules->empty()) co_return;
        LayerFilter filter;
        filter.name = *name;
        filter.kind = LayerFilter::Kind::property;
        filter.rules = LayerFilters::parseRules(*rules);
        if (filter.rules.empty()) throw CommandError::invalid("No rules (use key=value).");
        ZorvaDocument doc = ed.doc();
        LayerFilters::upsert(filter, doc);
        const std::size_t count = LayerFilters::layers(filter, doc).size();
        ed.setDoc(std::move(doc));
        ed.print("Filter \"" + Utf8::clipped(*name) + "\": " + std::to_string(count) + " layer(s).");
    } else if (option == "Group") {
        const std::optional<std::string> name = co_await askName(ed, "Enter group filter name");
        if (!name) co_return;
        const std::optional<std::string> patterns = co_await askName(ed, "Enter layer names or patterns (comma separated)");
        if (!patterns) co_return;
        LayerFilter filter;
        filter.name = *name;
        filter.kind = LayerFilter::Kind::group;
        for (std::size_t i : SettingsCommands::matchLayers(ed.doc(), *patterns))
            filter.layers.push_back((*ed.doc().layers)[i].name);
        ZorvaDocument doc = ed.doc();
        LayerFilters::upsert(filter, doc);
        ed.setDoc(std::move(doc));
        ed.print("Group filter \"" + Utf8::clipped(*name) + "\": " + std::to_string(filter.layers.size()) +
                 " layer(s).");
    } else if (option == "Invert" || option == "Select") {
        const std::optional<std::string> name = co_await askName(ed, "Enter filter name");
        std::optional<LayerFilter> filter;
        if (name) filter = LayerFilters::named(*name, ed.doc());
        if (!filter) throw CommandError::invalid("Filter not found.");
        if (option == "Invert") {
            filter->inverted = !filter->inverted;
            ZorvaDocument doc = ed.doc();
            LayerFilters::upsert(*filter, doc);
            ed.setDoc(std::move(doc));
            co_return;
        }
        const ZorvaDocument& doc = ed.doc();
        std::vector<std::string> names;
        for (const Layer& l : LayerFilters::layers(*filter, doc)) names.push_back(l.name);
        std::set<std::int64_t> kept;
        for (std::int64_t id : LayerWalk::objects(names, doc)) {
            std::optional<std::string> layerName;
            if (auto i = doc.entityIndex(id))
                layerName = doc.entities[*i].layer;
            else if (auto k = doc.elementIndex(id))
                layerName = doc.elements[*k].layer;
            if (!layerName) continue;
            const auto layer = doc.layer(*layerName);
            if (!layer || (layer->visible && !layer->frozen && !layer->locked)) kept.insert(id);
        }
        const std::size_t count = kept.size();
        ed.setSelection(std::move(kept));
        ed.print(std::to_string(count) + " object(s) selected.");
    } else if (option == "Delete") {
        const std::optional<std::string> name = co_await askName(ed, "Enter filter name");
        if (!name) co_return;
        std::vector<LayerFilter> filters = LayerFilters::all(ed.doc());
        std::erase_if(filters, [&](const LayerFilter& f) { return TextCase::equalIgnoringCase(f.name, *name); });
        ZorvaDocument doc = ed.doc();
        LayerFilters::store(filters, doc);
        ed.setDoc(std::move(doc));
    } else if (option == "Current") {
        std::string currentMessage = "Enter filter name to show in the layer panel (Enter = none)";
        const std::optional<std::string> name = co_await PromptHelpers::getWord(ed, currentMessage, std::nullopt, {});
        ZorvaDocument doc = ed.doc();
        if (!name || name->empty()) {
            doc.variables.mut().erase("LAYERFILTER");
        } else {
            if (!LayerFilters::named(*name, doc)) throw CommandError::invalid("Filter not found.");
            doc.setVariable("LAYERFILTER", *name);
        }
        ed.setDoc(std::move(doc));
    }
}

// ---- LAYWALK ----

void showLayers(Editor& ed, const std::vector<Layer>& walkTable, const std::map<std::string, std::int64_t>& counts,
                const std::vector<std::string>& names) {
    ZorvaDocument doc = ed.doc();
    doc.layers.mut() = walkTable;
    ed.setDoc(LayerWalk::show(names, doc));
    std::string line = "Showing: ";
    for (std::size_t i = 0; i < names.size(); ++i) {
        const auto it = counts.find(TextCase::lower(names[i]));
        line += (i ? ", " : "") + Utf8::clipped(names[i]) + " (" + std::to_string(it == counts.end() ? 0 : it->second) + ")";
    }
    ed.print(std::move(line));
}

Task<void> laywalkCommand(Editor& ed) {
    const std::vector<Layer> walkTable(ed.doc().layers->begin(), ed.doc().layers->end());
    std::map<std::string, std::int64_t> counts;
    for (const LayerCount& c : LayerWalk::counts(ed.doc())) counts.try_emplace(TextCase::lower(c.layer), c.count);
    const std::int64_t n = static_cast<std::int64_t>(walkTable.size());
    std::int64_t position = -1;
    for (;;) {
        std::string message = "Enter layer name(s) or pattern to show, or [Next/Previous/Filter/Exit]";
        std::vector<std::string> keywords{"Next", "Previous", "Filter", "Exit"};
        const std::optional<std::string> answer = co_await PromptHelpers::getWord(ed, message, std::nullopt, keywords);
        if (!answer || answer->empty() || *answer == "Exit") break;
        if (*answer == "Next" || *answer == "Previous") {
            if (n == 0) continue;
            position = *answer == "Next" ? (position + 1) % n : (position - 1 + n) % n;
            showLayers(ed, walkTable, counts, {walkTable[std::size_t(position)].name});
        } else if (*answer == "Filter") {
            const std::optional<std::string> name = co_await askName(ed, "Enter filter name");
            std::optional<LayerFilter> filter;
            if (name) filter = LayerFilters::named(*name, ed.doc());
            if (!filter) throw CommandError::invalid("Filter not found.");
            std::vector<std::string> names;
            for (const Layer& l : LayerFilters::layers(*filter, ed.doc())) names.push_back(l.name);
            showLayers(ed, walkTable, counts, names);
        } else {
            ZorvaDocument walkDoc = ed.doc();
            walkDoc.layers.mut() = walkTable;
            std::vector<std::string> names;
            for (std::size_t i : SettingsCommands::matchLayers(walkDoc, *answer)) names.push_back(walkTable[i].name);
            if (names.empty())
                ed.print("No matching layer.");
            else
                showLayers(ed, walkTable, counts, names);
        }
    }
    std::string restoreMessage = "Restore layers on exit?";
    std::vector<std::string> keywords = yesNo();
    const std::optional<std::string> restore = co_await ed.getKeyword(restoreMessage, keywords, std::string("Yes"));
    if (restore.value_or("Yes") == "Yes") {
        ZorvaDocument doc = ed.doc();
        doc.layers.mut() = walkTable;
        ed.setDoc(std::move(doc));
    }
}

// ---- LAYMRG, LAYCUR, LAYERP ----

Task<void> laymrgCommand(Editor& ed) {
    std::string message = "Enter layer names or patterns to merge (or select objects with #ids)";
    const std::optional<std::string> answer = co_await askName(ed, message);
    if (!answer) co_return;
    std::vector<std::string> sources;
    const ZorvaDocument& current = ed.doc();
    if (answer->starts_with("#")) {
        std::size_t start = 0;
        while (start <= answer->size()) {
            std::size_t end = answer->find(',', start);
            if (end == std::string::npos) end = answer->size();
            std::string_view piece = std::string_view(*answer).substr(start, end - start);
            start = end + 1;
            while (!piece.empty() && (piece.front() == '#' || piece.front() == ' ')) piece.remove_prefix(1);
            while (!piece.empty() && (piece.back() == '#' || piece.back() == ' ')) piece.remove_suffix(1);
            if (!piece.empty() && piece.front() == '+') piece.remove_prefix(1);
            std::int64_t id = 0;
            const auto [ptr, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), id);
            if (piece.empty() || ec != std::errc() || ptr != piece.data() + piece.size()) continue;
            if (auto i = current.entityIndex(id))
                sources.push_back(current.entities[*i].layer);
            else if (auto k = current.elementIndex(id))
                sources.push_back(current.elements[*k].layer);
        }
    } else {
        for (std::size_t i : SettingsCommands::matchLayers(current, *answer)) sources.push_back((*current.layers)[i].name);
    }
    if (sources.empty()) throw CommandError::invalid("No matching layers.");
    const std::optional<std::string> target = co_await askName(ed, "Enter target layer name");
    if (!target) co_return;
    std::set<std::string> mergeSet;
    for (const std::string& s : sources) mergeSet.insert(TextCase::lower(s));
    mergeSet.erase(TextCase::lower(*target));
    ZorvaDocument doc = ed.doc();
    const std::int64_t moved = LayerMerge::merge(sources, *target, doc);
    ed.setDoc(std::move(doc));
    ed.print(std::to_string(mergeSet.size()) + " layer(s) merged into \"" + Utf8::clipped(*target) + "\" (" +
             std::to_string(moved) + " object(s)).");
}

Task<void> laycurCommand(Editor& ed) {
    std::string message = "Select objects to be changed to the current layer";
    const std::vector<std::int64_t> ids = co_await ObjectSelection::getSelection(ed, message);
    ZorvaDocument doc = ed.doc();
    const std::string current = doc.currentLayer;
    std::int64_t count = 0;
    for (std::int64_t id : ids) {
        if (auto i = doc.entityIndex(id)) {
            if (doc.entities[*i].layer != current) doc.entities.mut(*i).layer = current, ++count;
        } else if (auto k = doc.elementIndex(id)) {
            if (doc.elements[*k].layer != current) doc.elements.mut(*k).layer = current, ++count;
        }
    }
    ed.setDoc(std::move(doc));
    ed.setSelection({});
    ed.print(std::to_string(count) + " object(s) changed to layer \"" + Utf8::clipped(current) + "\".");
}

Task<void> layerpCommand(Editor& ed) {
    if (ed.layerPrevious.empty()) {
        ed.print("*No previous layer states*");
        co_return;
    }
    const Editor::LayerState snapshot = std::move(ed.layerPrevious.back());
    ed.layerPrevious.pop_back();
    ZorvaDocument doc = ed.doc();
    std::vector<Layer> table = snapshot.layers;
    std::set<std::string> inSnapshot;
    for (const Layer& l : snapshot.layers) inSnapshot.insert(TextCase::lower(l.name));
    const std::set<std::string> used = SettingsCommands::usedLayers(doc);
    for (const Layer& l : doc.layers) {
        const std::string lower = TextCase::lower(l.name);
        if (!inSnapshot.contains(lower) && used.contains(lower)) table.push_back(l);
    }
    doc.layers.mut() = std::move(table);
    if (doc.layer(snapshot.current)) doc.currentLayer = snapshot.current;
    ed.setDoc(std::move(doc));
    ed.print("Restored previous layer states.");
}

// ---- VPLAYER ----

Task<std::vector<int>> askViewports(Editor& ed, const Layout& layout) {
    std::string message = "Enter viewport number(s) (1,2\u2026) or All";
    std::vector<std::string> keywords{"All"};
    const std::optional<std::string> answer = co_await PromptHelpers::getWord(ed, message, std::string("All"), keywords);
    std::vector<int> chosen;
    const int count = static_cast<int>(layout.viewports.size());
    if (!answer || *answer == "All") {
        for (int i = 0; i < count; ++i) chosen.push_back(i);
    } else {
        std::size_t start = 0;
        while (start <= answer->size()) {
            std::size_t end = answer->find(',', start);
            if (end == std::string::npos) end = answer->size();
            std::string_view piece = std::string_view(*answer).substr(start, end - start);
            start = end + 1;
            while (!piece.empty() && std::isspace(static_cast<unsigned char>(piece.front()))) piece.remove_prefix(1);
            while (!piece.empty() && std::isspace(static_cast<unsigned char>(piece.back()))) piece.remove_suffix(1);
            if (!piece.empty() && piece.front() == '+') piece.remove_prefix(1);
            std::int64_t n = 0;
            const auto [ptr, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), n);
            if (piece.empty() || ec != std::errc() || ptr != piece.data() + piece.size()) continue;
            if (n >= 1 && n <= count) chosen.push_back(static_cast<int>(n - 1));
        }
    }
    if (chosen.empty()) throw CommandError::invalid("No such viewport.");
    co_return chosen;
}

Task<void> vplayerCommand(Editor& ed) {
    std::string message = "Enter an option";
    std::vector<std::string> keywords{"?", "Freeze", "Thaw", "Reset"};
    const std::optional<std::string> answer = co_await ed.getKeyword(message, keywords, std::string("?"));
    const std::string option = answer.value_or("?");
    if (ed.doc().layouts->empty()) throw CommandError::invalid("The drawing has no layouts.");
    std::string layoutMessage = "Enter layout name";
    const std::string firstName = ed.doc().layouts->front().name;
    const std::optional<std::string> layoutName = co_await PromptHelpers::getWord(ed, layoutMessage, firstName, {});
    const auto& layouts = *ed.doc().layouts;
    const auto it = std::find_if(layouts.begin(), layouts.end(), [&](const Layout& l) {
        return TextCase::equalIgnoringCase(l.name, layoutName.value_or(firstName));
    });
    if (it == layouts.end()) throw CommandError::invalid("Layout not found.");
    const Layout layout = *it;
    if (option == "?") {
        for (std::size_t i = 0; i < layout.viewports.size(); ++i) {
            const std::set<std::string> frozen = ViewportLayers::frozen(ed.doc(), layout.name, static_cast<int>(i));
            std::string names;
            for (const std::string& n : frozen) names += (names.empty() ? "" : ", ") + n;
            std::string line = "  Viewport " + std::to_string(i + 1);
            if (!layout.viewports[i].title.empty()) line += " " + layout.viewports[i].title;
            ed.print(line + ": " + (names.empty() ? std::string("no frozen layers") : Utf8::clipped(names)));
        }
    } else if (option == "Freeze" || option == "Thaw") {
        std::string patternMessage = "Enter layer name(s) or pattern";
        const std::optional<std::string> patterns = co_await PromptHelpers::getWord(ed, patternMessage, std::nullopt, {});
        const std::vector<int> viewports = co_await askViewports(ed, layout);
        ZorvaDocument doc = ed.doc();
        const int count = ViewportLayers::set(doc, patterns.value_or(""), option == "Freeze", layout.name, viewports);
        ed.setDoc(std::move(doc));
        ed.print(std::to_string(count) + " viewport layer setting(s) changed.");
    } else if (option == "Reset") {
        const std::vector<int> viewports = co_await askViewports(ed, layout);
        ZorvaDocument doc = ed.doc();
        ViewportLayers::reset(doc, layout.name, viewports);
        ed.setDoc(std::move(doc));
        ed.print("Viewport layers reset.");
    }
}

CommandDef toolRow(const char* name, std::vector<std::string> aliases, const char* summary, CommandBody body) {
    return CommandDef(name, std::move(aliases), "Settings", summary, true, std::move(body));
}

}  // namespace

const std::vector<std::string>& layerStateOptions() {
    static const std::vector<std::string> options{"?", "Save", "Restore", "Delete", "Import", "Export", "Rename"};
    return options;
}

std::string exportFileName(std::string_view stateName) {
    std::string name(stateName);
    for (char& c : name)
        if (c == '/' || c == '\\') c = '_';
    if (!name.empty() && name.front() == '.') name.front() = '_';
    return name;
}

Task<void> runLayerState(std::string option, Editor& ed) {
    if (option == "?") {
        listLayerStates(ed);
    } else if (option == "Save") {
        const std::optional<std::string> name = co_await askName(ed, "Enter new layer state name");
        if (!name) co_return;
        std::string descriptionMessage = "Enter description";
        const std::optional<std::string> description = co_await ed.getString(descriptionMessage, std::string());
        ZorvaDocument doc = ed.doc();
        LayerStates::put(LayerStates::capture(doc, *name, description.value_or("")), doc);
        const std::size_t count = doc.layers->size();
        ed.setDoc(std::move(doc));
        ed.print("Layer state \"" + Utf8::clipped(*name) + "\" saved (" + std::to_string(count) + " layers).");
    } else if (option == "Restore") {
        const std::optional<std::string> name = co_await askName(ed, "Enter layer state name to restore");
        std::optional<LayerState> state;
        if (name) state = LayerStates::named(ed.doc(), *name);
        if (!state) throw CommandError::invalid("Layer state not found.");
        std::string offMessage = "Turn off layers not found in the layer state?";
        std::vector<std::string> keywords = yesNo();
        const std::optional<std::string> off = co_await ed.getKeyword(offMessage, keywords, std::string("No"));
        ZorvaDocument doc = ed.doc();
        const int changed = LayerStates::restore(*state, doc, everyProperty(), false, off == "Yes");
        ed.setDoc(std::move(doc));
        ed.print("Layer state \"" + Utf8::clipped(state->name) + "\" restored (" + std::to_string(changed) +
                 " layer(s) changed).");
    } else if (option == "Delete") {
        const std::optional<std::string> name = co_await askName(ed, "Enter layer state name to delete");
        if (!name) co_return;
        ZorvaDocument doc = ed.doc();
        if (!LayerStates::remove(doc, *name)) throw CommandError::invalid("Layer state not found.");
        ed.setDoc(std::move(doc));
    } else if (option == "Rename") {
        const std::optional<std::string> from = co_await askName(ed, "Enter layer state name");
        if (!from) co_return;
        const std::optional<std::string> to = co_await askName(ed, "Enter new name");
        if (!to) co_return;
        ZorvaDocument doc = ed.doc();
        if (!LayerStates::rename(doc, *from, *to)) throw CommandError::invalid("Layer state not found.");
        ed.setDoc(std::move(doc));
    } else if (option == "Export") {
        const std::optional<std::string> name = co_await askName(ed, "Enter layer state name to export");
        std::optional<LayerState> state;
        if (name) state = LayerStates::named(ed.doc(), *name);
        if (!state) throw CommandError::invalid("Layer state not found.");
        std::string fileMessage = "Enter file name";
        const std::string proposed = "~/" + exportFileName(state->name) + ".las.json";
        const std::optional<std::string> path = co_await PromptHelpers::getWord(ed, fileMessage, proposed, {});
        const std::string written = writeFile(path.value_or(proposed), LayerStates::exportText(*state));
        ed.print("Exported to " + written + ".");
    } else if (option == "Import") {
        const std::optional<std::string> path = co_await askName(ed, "Enter file name (.las.json, .zorva or .dxf)");
        if (!path) co_return;
        const fs::path file = absoluteFilePath(*path);
        const std::string extension = TextCase::lower(file.extension().string());
        std::optional<LayerState> state;
        if (extension == ".zorva" || extension == ".dxf") {
            const FileImport::ImportResult loaded = FileImport::load(file, std::nullopt, ZorvaDocument());
            state = LayerStates::capture(loaded.document, file.stem().string(), "");
        } else {
            state = LayerStates::importState(readFile(*path));
            if (!state) throw CommandError::invalid("Not a layer state file.");
        }
        ZorvaDocument doc = ed.doc();
        LayerStates::put(*state, doc);
        ed.setDoc(std::move(doc));
        std::string restoreMessage = "Restore it now (creating missing layers)?";
        std::vector<std::string> keywords = yesNo();
        const std::optional<std::string> now = co_await ed.getKeyword(restoreMessage, keywords, std::string("No"));
        if (now == "Yes") {
            ZorvaDocument restored = ed.doc();
            LayerStates::restore(*state, restored, everyProperty(), true, false);
            ed.setDoc(std::move(restored));
        }
        ed.print("Layer state \"" + Utf8::clipped(state->name) + "\" imported.");
    }
}

std::vector<CommandDef> all() {
    return {
        toolRow("LAYERSTATE", {"LAS", "-LAYERSTATE", "LMAN"},
                "Saves, restores, deletes, imports and exports named layer states (on/off, freeze, lock, plot, color, "
                "linetype, lineweight).",
                layerStateCommand),
        toolRow("LAYFILTER", {"-LAYFILTER"},
                "Named layer filters: New property filter (name=A-* on=yes color=1 used=no\u2026), Group filter, Invert, "
                "Delete, List, Select, Current.",
                layfilterCommand),
        toolRow("LAYTRANS", {"-LAYTRANS"},
                "Layer translator: maps layers to standard layers (mappings FROM=TO with wildcards, or a mapping file; "
                "standards from a drawing).",
                laytransCommand),
        toolRow("LAYWALK", {}, "Walks through layers showing only the chosen ones (name, pattern, Next/Previous, Filter), "
                               "then restores them.",
                laywalkCommand),
        toolRow("LAYMRG", {"-LAYMRG", "LAYMERGE"},
                "Merges layers into a target layer (objects move, the source layers are deleted).", laymrgCommand),
        toolRow("LAYCUR", {}, "Changes the layer of selected objects to the current layer.", laycurCommand),
        toolRow("LAYERP", {"LAYP"},
                "Undoes the last change to layer settings (on/off, freeze, lock, color, current layer\u2026) without "
                "undoing drawing edits.",
                layerpCommand),
        toolRow("VPLAYER", {"VPFREEZE"},
                "Freezes/thaws layers in individual sheet viewports: Freeze, Thaw, Reset, List (layout and viewport "
                "numbers or All).",
                vplayerCommand),
    };
}

}  // namespace zorva::LayerToolCommands
