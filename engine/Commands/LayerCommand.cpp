// LAYER: the command-line layer manager.
//
// One run loops on the option prompt until it gets no option. Every option
// reads the layer table afresh from the editor's document, changes a copy and
// assigns it back, so each option sees the work of the ones before it and the
// editor's observer runs on every change; the editor records the whole run as
// one undo step. Wrong answers print a line and return to the option prompt;
// only cancel ends the command early, keeping what was already assigned.

#include "engine/Commands/SettingsCommands.h"

#include "engine/Commands/Editor.h"
#include "engine/Commands/PromptHelpers.h"
#include "engine/Math/Format.h"
#include "engine/Math/TextCase.h"
#include "engine/Math/Utf8.h"
#include "engine/Model/Color.h"
#include "engine/Model/Document.h"

#include <set>
#include <string>
#include <vector>

namespace zorva::SettingsCommands {

namespace {

const std::vector<std::string>& optionKeywords() {
    static const std::vector<std::string> keywords{
        "?",  "Make",  "Set",   "New",          "Rename", "ON",   "OFF",    "Color",  "Ltype",
        "LWeight", "TRansparency", "Freeze", "Thaw", "LOck", "Unlock", "Delete", "Plot",
    };
    return keywords;
}

constexpr double kDefaultLineweight = 0.25;  // millimetres
constexpr double kMaxLineweight = 2.11;      // millimetres, the heaviest standard pen
constexpr double kMaxTransparency = 90;      // percent

// A name as messages show it; a pasted page is cut short.
std::string inQuotes(const std::string& text) { return "\"" + Utf8::clipped(text) + "\""; }

std::string trimmedCopy(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return std::string(s);
}

std::vector<std::string> nameList(const std::string& answer) {
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start <= answer.size()) {
        std::size_t end = answer.find(',', start);
        if (end == std::string::npos) end = answer.size();
        std::string name = trimmedCopy(std::string_view(answer).substr(start, end - start));
        if (!name.empty()) names.push_back(std::move(name));
        start = end + 1;
    }
    return names;
}

void printRefusedName(Editor& ed, const std::string& name) {
    ed.print("Invalid layer name " + inQuotes(name) + " (a layer name may not contain < > / \\ \" : ; ? * | = `).");
}

Layer newLayer(const std::string& name) {
    Layer layer;
    layer.name = name;
    layer.color = RGBA::white;
    layer.linetype = "Continuous";
    layer.lineweight = kDefaultLineweight;
    layer.visible = true;
    layer.frozen = false;
    layer.locked = false;
    layer.plot = true;
    layer.transparency = 0;
    return layer;
}

// Left-aligned in `width` characters; a longer text is not cut. Counts code
// points, so an accented name pads like a plain one.
std::string padded(const std::string& text, std::size_t width) {
    std::size_t count = 0;
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    return count >= width ? text : text + std::string(width - count, ' ');
}

void listLayers(Editor& ed) {
    const ZorvaDocument& doc = ed.doc();
    for (const Layer& l : doc.layers) {
        ed.print(std::string(l.name == doc.currentLayer ? "*" : " ") + " " + padded(l.name, 20) + " " +
                 (l.visible ? "on " : "off") + " " + (l.frozen ? "frozen" : "thawed") + " " +
                 (l.locked ? "locked" : "      ") + " color " + l.color.hex() + " " + l.linetype + " " +
                 fmt(l.lineweight, 2) + "mm");
    }
}

Task<void> makeLayers(Editor& ed, bool make) {
    std::string message = make ? "Enter name for new layer (becomes the current layer)" : "Enter name list for new layer(s)";
    std::optional<std::string> answer = co_await PromptHelpers::getWord(ed, message, std::nullopt, {});
    if (!answer) co_return;
    const std::vector<std::string> names = nameList(*answer);
    for (const std::string& name : names) {
        if (hasRefusedCharacter(name)) {
            printRefusedName(ed, name);
            continue;
        }
        if (ed.doc().layerIndex(name)) continue;
        ZorvaDocument doc = ed.doc();
        doc.layers.mut().push_back(newLayer(name));
        ed.setDoc(std::move(doc));
    }
    if (!make || names.empty()) co_return;
    const auto index = ed.doc().layerIndex(names.front());
    if (!index) co_return;
    ZorvaDocument doc = ed.doc();
    Layer& layer = doc.layers.mut()[*index];
    layer.frozen = false;
    layer.visible = true;
    doc.currentLayer = layer.name;
    ed.setDoc(std::move(doc));
}

Task<void> setCurrent(Editor& ed) {
    std::string message = "Enter layer name to make current";
    std::optional<std::string> current = ed.doc().currentLayer;
    std::optional<std::string> answer = co_await PromptHelpers::getWord(ed, message, current, {});
    if (!answer) co_return;
    const auto layer = ed.doc().layer(*answer);
    if (!layer) {
        ed.print("Cannot find layer " + inQuotes(*answer) + ".");
    } else if (layer->frozen) {
        ed.print("Cannot set a frozen layer current.");
    } else {
        ZorvaDocument doc = ed.doc();
        doc.currentLayer = layer->name;
        ed.setDoc(std::move(doc));
    }
}

Task<void> renameOne(Editor& ed) {
    std::string askOld = "Enter layer to rename";
    std::optional<std::string> oldName = co_await PromptHelpers::getWord(ed, askOld, std::nullopt, {});
    if (!oldName || !ed.doc().layerIndex(*oldName)) {
        ed.print("Layer not found.");
        co_return;
    }
    std::string askNew = "Enter new layer name";
    std::optional<std::string> newName = co_await PromptHelpers::getWord(ed, askNew, std::nullopt, {});
    if (!newName || newName->empty()) co_return;
    // The table may have changed while the prompt waited.
    const auto index = ed.doc().layerIndex(*oldName);
    if (!index) {
        ed.print("Layer not found.");
        co_return;
    }
    const std::string stored = (*ed.doc().layers)[*index].name;
    const auto clash = ed.doc().layerIndex(*newName);
    if (clash && *clash != *index) {
        ed.print("Layer " + inQuotes(*newName) + " already exists.");
    } else if (stored == "0") {
        ed.print("Layer 0 cannot be renamed.");
    } else if (hasRefusedCharacter(*newName)) {
        printRefusedName(ed, *newName);
    } else {
        ZorvaDocument doc = ed.doc();
        renameLayer(doc, stored, *newName);
        ed.setDoc(std::move(doc));
    }
}

Task<void> deleteLayers(Editor& ed) {
    std::string message = "Enter layer name(s) to delete";
    std::optional<std::string> answer = co_await PromptHelpers::getWord(ed, message, std::nullopt, {});
    if (!answer) co_return;
    const std::set<std::string> used = usedLayers(ed.doc());
    const std::vector<std::size_t> matches = matchLayers(ed.doc(), *answer);
    // Last to first, so a removal never shifts an index still to visit.
    for (auto it = matches.rbegin(); it != matches.rend(); ++it) {
        const std::string name = (*ed.doc().layers)[*it].name;
        if (name == "0" || name == ed.doc().currentLayer) {
            ed.print("Layer " + inQuotes(name) + " cannot be deleted (layer 0 or current).");
        } else if (used.contains(TextCase::lower(name))) {
            ed.print("Layer " + inQuotes(name) + " contains objects and was not deleted.");
        } else {
            ZorvaDocument doc = ed.doc();
            doc.layers.mut().erase(doc.layers.mut().begin() + std::ptrdiff_t(*it));
            ed.setDoc(std::move(doc));
            ed.print("Layer " + inQuotes(name) + " deleted.");
        }
    }
}

// Asks for the layers a property goes to (Enter: the current layer) and
// hands each match to `change`, one assignment per layer.
template <class Change>
Task<void> applyToLayers(Editor& ed, std::string message, Change change) {
    std::optional<std::string> current = ed.doc().currentLayer;
    std::optional<std::string> answer = co_await PromptHelpers::getWord(ed, message, current, {});
    const std::string patterns = answer.value_or(ed.doc().currentLayer);
    for (std::size_t index : matchLayers(ed.doc(), patterns)) {
        ZorvaDocument doc = ed.doc();
        change(doc.layers.mut()[index]);
        ed.setDoc(std::move(doc));
    }
}

Task<void> setColor(Editor& ed) {
    std::string message = "New color [1-255, #RRGGBB, r,g,b, name]";
    std::optional<std::string> answer = co_await PromptHelpers::getWord(ed, message, std::nullopt, {});
    std::optional<ColorRef> ref;
    if (answer) ref = ColorRef::parse(*answer);
    std::optional<RGBA> color;
    if (ref) {
        // Indices 0 and 256 stand for ByBlock and ByLayer, which a layer cannot take.
        if (const auto* aci = ref->asAci(); aci && aci->index >= 1 && aci->index <= 255) color = aciColor(aci->index);
        if (const auto* rgb = ref->asRgb()) color = RGBA(rgb->r / 255.0, rgb->g / 255.0, rgb->b / 255.0, 1);
    }
    if (!color) {
        ed.print("Invalid color.");
        co_return;
    }
    const RGBA chosen = *color;
    auto change = [chosen](Layer& l) { l.color = chosen; };
    co_await applyToLayers(ed, "Enter name list of layer(s) for color", change);
}

Task<void> setLinetype(Editor& ed) {
    std::string message = "Enter a loaded linetype name";
    std::optional<std::string> answer = co_await PromptHelpers::getWord(ed, message, std::string("Continuous"), {});
    std::optional<Linetype> linetype;
    if (answer) linetype = ed.doc().linetype(*answer);
    if (!linetype) {
        ed.print("Linetype not loaded.");
        co_return;
    }
    const std::string name = linetype->name;
    auto change = [name](Layer& l) { l.linetype = name; };
    co_await applyToLayers(ed, "Enter name list of layer(s) for linetype", change);
}

// A number in [0, maximum] from getReal; a keyword, no value or NaN prints `refusal`.
Task<std::optional<double>> boundedNumber(Editor& ed, std::string message, double defaultValue, double maximum,
                                          std::string refusal) {
    Editor::NumberAnswer answer = co_await PromptHelpers::getReal(ed, message, defaultValue, {});
    const std::optional<double> value = answer.value();
    if (!value || !(*value >= 0 && *value <= maximum)) {
        ed.print(refusal);
        co_return std::nullopt;
    }
    co_return value;
}

Task<void> setLineweight(Editor& ed) {
    std::optional<double> value = co_await boundedNumber(ed, "Enter lineweight (mm)", kDefaultLineweight,
                                                         kMaxLineweight, "Lineweight must be between 0 and 2.11 mm.");
    if (!value) co_return;
    const double weight = *value;
    auto change = [weight](Layer& l) { l.lineweight = weight; };
    co_await applyToLayers(ed, "Enter name list of layers(s) for lineweight", change);
}

Task<void> setTransparency(Editor& ed) {
    std::optional<double> value = co_await boundedNumber(ed, "Enter transparency value (0-90)", 0, kMaxTransparency,
                                                         "Transparency must be between 0 and 90.");
    if (!value) co_return;
    const double fraction = *value / 100;
    auto change = [fraction](Layer& l) { l.transparency = fraction; };
    co_await applyToLayers(ed, "Enter name list of layer(s) for transparency", change);
}

// ON, OFF, Freeze, Thaw, LOck, Unlock and Plot: a name list, then one switch
// per matching layer.
Task<void> switchLayers(Editor& ed, std::string option) {
    std::string message = "Enter name list of layer(s) to " + TextCase::lower(option);
    std::optional<std::string> answer = co_await PromptHelpers::getWord(ed, message, std::nullopt, {});
    if (!answer) co_return;
    const std::vector<std::size_t> matches = matchLayers(ed.doc(), *answer);
    if (matches.empty()) {
        ed.print("No matching layer.");
        co_return;
    }
    for (std::size_t index : matches) {
        ZorvaDocument doc = ed.doc();
        Layer& layer = doc.layers.mut()[index];
        const bool current = layer.name == doc.currentLayer;
        std::optional<std::string> note;
        if (option == "ON") {
            layer.visible = true;
        } else if (option == "OFF") {
            layer.visible = false;
            if (current) note = "Note: the current layer is turned off.";
        } else if (option == "Freeze") {
            if (current)
                note = "Cannot freeze the current layer.";
            else
                layer.frozen = true;
        } else if (option == "Thaw") {
            layer.frozen = false;
        } else if (option == "LOck") {
            layer.locked = true;
        } else if (option == "Unlock") {
            layer.locked = false;
        } else if (option == "Plot") {
            layer.plot = !layer.plot;
            note = "Layer " + inQuotes(layer.name) + " " + (layer.plot ? "will" : "will not") + " plot.";
        }
        ed.setDoc(std::move(doc));
        if (note) ed.print(*note);
    }
    pruneSelection(ed);
}

}  // namespace

Task<void> layerCommand(Editor& ed) {
    ed.perform(HostAction{HostAction::ShowPanel{"Layers"}});
    ed.print("Current layer: " + inQuotes(ed.doc().currentLayer));
    for (;;) {
        std::string message = "Enter an option";
        std::optional<std::string> option = co_await ed.getKeyword(message, optionKeywords(), std::nullopt);
        if (!option) co_return;
        const std::string& o = *option;
        if (o == "?") {
            listLayers(ed);
        } else if (o == "Make" || o == "New") {
            co_await makeLayers(ed, o == "Make");
        } else if (o == "Set") {
            co_await setCurrent(ed);
        } else if (o == "Rename") {
            co_await renameOne(ed);
        } else if (o == "Delete") {
            co_await deleteLayers(ed);
        } else if (o == "Color") {
            co_await setColor(ed);
        } else if (o == "Ltype") {
            co_await setLinetype(ed);
        } else if (o == "LWeight") {
            co_await setLineweight(ed);
        } else if (o == "TRansparency") {
            co_await setTransparency(ed);
        } else {
            co_await switchLayers(ed, o);
        }
    }
}

}  // namespace zorva::SettingsCommands
