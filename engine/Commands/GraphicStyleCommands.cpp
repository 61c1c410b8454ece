// LINESTYLES, LWTABLE and PENSETS. Every change is made at the last step of
// a run on a copy of the editor's document, so a refused answer stores
// nothing.

#include "engine/Commands/GraphicStyleCommands.h"

#include "engine/Commands/Editor.h"
#include "engine/Drafting/NumberInput.h"
#include "engine/Commands/PickHelpers.h"
#include "engine/Commands/PromptHelpers.h"
#include "engine/Commands/SettingsCommands.h"
#include "engine/Drafting/GraphicStyles.h"
#include "engine/Math/Format.h"
#include "engine/Math/TextCase.h"
#include "engine/Math/Utf8.h"
#include "engine/Model/Document.h"
#include "engine/Render/VisibilityGraphics.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace zorva::GraphicStyleCommands {

namespace {

// Not empty, at most 255 characters, none of the twelve refused characters.
bool validStyleName(const std::string& name) {
    return !name.empty() && Utf8::codePoints(name).size() <= 255 && !SettingsCommands::hasRefusedCharacter(name);
}

std::string shownEncoding(const std::string& text, const char* empty) {
    if (text.empty()) return empty;
    std::string out;
    for (char c : text) {
        if (c == ';')
            out += ", ";
        else
            out += c;
    }
    return out;
}

bool isByLayer(const std::string& text) { return TextCase::lower(text) == "bylayer"; }

// ---- LINESTYLES ----

Task<void> editLineStyle(Editor& ed, bool creating) {
    std::string nameMessage = "Line style name";
    const std::optional<std::string> name = co_await PromptHelpers::getWord(ed, nameMessage, std::nullopt, {});
    if (!name || !validStyleName(*name)) throw CommandError::invalid("Invalid line style name.");
    const auto existing = GraphicStyles::lineStyle(*name, ed.doc());
    if (creating && existing) throw CommandError::invalid("Line style " + Utf8::clipped(*name) + " already exists.");
    if (!creating && !existing) throw CommandError::invalid("Line style " + Utf8::clipped(*name) + " not found.");
    GraphicStyles::LineStyle style = existing.value_or(GraphicStyles::LineStyle{*name, {}, {}, {}});

    std::string colorMessage = "Colour (ByLayer, index, #RRGGBB or name; . = unchanged)";
    const std::string colorDefault = style.color ? style.color->text() : "ByLayer";
    const std::string color =
        (co_await PromptHelpers::getWord(ed, colorMessage, colorDefault, {})).value_or(".");
    if (isByLayer(color)) {
        style.color.reset();
    } else if (color != ".") {
        const auto parsed = ColorRef::parse(color);
        if (!parsed) throw CommandError::invalid("Unknown colour " + Utf8::clipped(color) + ".");
        style.color = parsed;
    }

    std::string weightMessage = "Lineweight in mm (ByLayer)";
    const std::string weightDefault = style.lineweight ? fmt(*style.lineweight, 4) : "ByLayer";
    const std::string weight =
        (co_await PromptHelpers::getWord(ed, weightMessage, weightDefault, {})).value_or("ByLayer");
    if (isByLayer(weight)) {
        style.lineweight.reset();
    } else {
        const auto parsed = parseLineweight(weight);
        if (!parsed) throw CommandError::invalid("Invalid lineweight " + Utf8::clipped(weight) + ".");
        style.lineweight = parsed;
    }

    std::string patternMessage = "Line pattern (linetype name or ByLayer)";
    const std::string patternDefault = style.linetype.value_or("ByLayer");
    const std::string pattern =
        (co_await PromptHelpers::getWord(ed, patternMessage, patternDefault, {})).value_or("ByLayer");
    if (isByLayer(pattern)) {
        style.linetype.reset();
    } else {
        const auto linetype = ed.doc().linetype(pattern);
        if (!linetype) throw CommandError::invalid("Linetype " + Utf8::clipped(pattern) + " is not loaded.");
        style.linetype = linetype->name;
    }

    ZorvaDocument doc = ed.doc();
    GraphicStyles::setLineStyle(style, doc);
    ed.setDoc(std::move(doc));
    ed.print("Line style " + Utf8::clipped(style.name) + ": " + shownEncoding(style.encoded(), "all ByLayer"));
}

Task<void> lineStylesCommand(Editor& ed) {
    std::string message = "Enter an option";
    std::vector<std::string> keywords{"New", "Edit", "Delete", "List", "Apply", "LAyer"};
    const std::string option = (co_await ed.getKeyword(message, keywords, std::string("List"))).value_or("List");
    if (option == "New" || option == "Edit") {
        co_await editLineStyle(ed, option == "New");
    } else if (option == "Delete") {
        std::string deleteMessage = "Line style to delete";
        const std::optional<std::string> name = co_await PromptHelpers::getWord(ed, deleteMessage, std::nullopt, {});
        if (!name || !GraphicStyles::lineStyle(*name, ed.doc())) throw CommandError::invalid("Line style not found.");
        ZorvaDocument doc = ed.doc();
        GraphicStyles::deleteLineStyle(*name, doc);
        ed.setDoc(std::move(doc));
        ed.print("Line style " + Utf8::clipped(*name) + " deleted.");
    } else if (option == "List") {
        const std::vector<std::string> names = GraphicStyles::lineStyleNames(ed.doc());
        if (names.empty()) ed.print("No line styles.");
        for (const std::string& name : names) {
            const auto text = ed.doc().variable(std::string(GraphicStyles::lineStylePrefix) + name);
            if (!text) continue;
            const std::string shown =
                ed.doc().variable(std::string(GraphicStyles::lineStyleNamePrefix) + name).value_or(name);
            ed.print("  " + Utf8::clipped(shown) + ": " + shownEncoding(*text, "ByLayer"));
        }
    } else if (option == "Apply") {
        std::string styleMessage = "Line style (ByLayer to remove)";
        const std::optional<std::string> answer = co_await PromptHelpers::getWord(ed, styleMessage, std::nullopt, {});
        if (!answer) co_return;
        std::optional<std::string> value;
        if (!isByLayer(*answer)) {
            const auto style = GraphicStyles::lineStyle(*answer, ed.doc());
            if (!style) throw CommandError::invalid("Line style " + Utf8::clipped(*answer) + " not found.");
            value = style->name;
        }
        std::string selectMessage = "Select objects";
        const std::vector<std::int64_t> ids = co_await PickHelpers::getEntitySelection(ed, selectMessage);
        const std::string prop(GraphicStyles::lineStyleProp);
        for (std::int64_t id : ids) {
            const auto index = ed.doc().entityIndex(id);
            if (!index) continue;
            ZorvaDocument doc = ed.doc();
            Entity& e = doc.entities.mut(*index);
            if (value)
                e.props[prop] = *value;
            else
                e.props.erase(prop);
            ed.setDoc(std::move(doc));
        }
        ed.setSelection({});
        ed.print(std::to_string(ids.size()) + " object(s) set to line style " + Utf8::clipped(value.value_or("ByLayer")) +
                 ".");
    } else if (option == "LAyer") {
        std::string layerMessage = "Layer name";
        const std::optional<std::string> layerName = co_await PromptHelpers::getWord(ed, layerMessage, std::nullopt, {});
        const auto layer = layerName ? ed.doc().layer(*layerName) : std::nullopt;
        if (!layer) throw CommandError::invalid("Layer not found.");
        std::string styleMessage = "Line style for the layer (None)";
        const std::string current = GraphicStyles::layerLineStyle(layer->name, ed.doc()).value_or("None");
        const std::optional<std::string> answer = co_await PromptHelpers::getWord(ed, styleMessage, current, {});
        if (!answer) co_return;
        ZorvaDocument doc = ed.doc();
        if (TextCase::lower(*answer) == "none") {
            GraphicStyles::setLayerLineStyle(layer->name, std::nullopt, doc);
            ed.setDoc(std::move(doc));
            co_return;
        }
        const auto style = GraphicStyles::lineStyle(*answer, doc);
        if (!style) throw CommandError::invalid("Line style " + Utf8::clipped(*answer) + " not found.");
        GraphicStyles::setLayerLineStyle(layer->name, style->name, doc);
        ed.setDoc(std::move(doc));
        ed.print("Layer " + Utf8::clipped(layer->name) + " uses line style " + Utf8::clipped(style->name) + ".");
    }
}

// ---- LWTABLE ----

// The current view scale from CANNOSCALE (1 when missing or unreadable).
double currentViewScale(const ZorvaDocument& doc) {
    const auto stored = doc.variable("CANNOSCALE");
    if (!stored) return 1;
    std::string text = *stored;
    std::erase(text, ' ');
    std::size_t cut = text.find(':');
    if (cut == std::string::npos) cut = text.find('=');
    if (cut == std::string::npos) {
        const auto n = InputParser::readDecimal(text);
        return n && *n > 0 && std::isfinite(*n) ? *n : 1;
    }
    const auto a = InputParser::readDecimal(std::string_view(text).substr(0, cut));
    const auto b = InputParser::readDecimal(std::string_view(text).substr(cut + 1));
    if (!a || !b || !(*a > 0) || !(*b > 0)) return 1;
    const double scale = *b / *a;
    return std::isfinite(scale) ? scale : 1;
}

std::string writtenTable(const GraphicStyles::LineweightTable& table) {
    std::string out;
    for (const auto& [scale, factor] : table) out += (out.empty() ? "" : ";") + fmt(scale, 6) + "=" + fmt(factor, 6);
    return out;
}

Task<void> lwTableCommand(Editor& ed) {
    std::string message = "Enter an option";
    std::vector<std::string> keywords{"Set", "Clear", "List"};
    const std::string option = (co_await ed.getKeyword(message, keywords, std::string("List"))).value_or("List");
    if (option == "Set") {
        std::string rowsMessage = "Rows scale=factor separated by ; (e.g. 50=1;100=0.7)";
        const std::string current =
            ed.doc().variable(GraphicStyles::lineweightTableVariable).value_or("50=1;100=0.7;200=0.5");
        const std::optional<std::string> answer = co_await PromptHelpers::getWord(ed, rowsMessage, current, {});
        if (!answer) co_return;
        const GraphicStyles::LineweightTable table = GraphicStyles::parseTable(*answer);
        if (table.empty()) throw CommandError::invalid("No valid rows.");
        ZorvaDocument doc = ed.doc();
        doc.setVariable(GraphicStyles::lineweightTableVariable, writtenTable(table));
        ed.setDoc(std::move(doc));
    } else if (option == "Clear") {
        ZorvaDocument doc = ed.doc();
        doc.variables.mut().erase(std::string(GraphicStyles::lineweightTableVariable));
        ed.setDoc(std::move(doc));
    } else if (option == "List") {
        const GraphicStyles::LineweightTable table = GraphicStyles::lineweightTable(ed.doc());
        if (table.empty()) {
            ed.print("No lineweight table.");
            co_return;
        }
        for (const auto& [scale, factor] : table)
            ed.print("  1:" + fmt(scale, 4) + " \u2192 \u00d7" + fmt(factor, 3));
        const double scale = currentViewScale(ed.doc());
        ed.print("Current scale 1:" + fmt(scale, 4) + ": \u00d7" +
                 fmt(GraphicStyles::lineweightFactor(table, scale).value_or(1), 3));
    }
}

// ---- PENSETS ----

GraphicStyles::PenSet defaultPens() {
    return GraphicStyles::parsePens("1=0.18;2=0.25;3=0.35;4=0.5;5=0.7;6=1;7=0.25");
}

Task<void> penSetsCommand(Editor& ed) {
    std::string message = "Enter an option";
    std::vector<std::string> keywords{"New", "Pen", "Current", "Display", "Delete", "List"};
    const std::string option = (co_await ed.getKeyword(message, keywords, std::string("List"))).value_or("List");
    std::optional<std::string> name;
    if (option == "New" || option == "Pen" || option == "Delete") {
        std::string nameMessage = "Pen set name";
        name = co_await PromptHelpers::getWord(ed, nameMessage, std::nullopt, {});
    }
    if (option == "New") {
        if (!name || !validStyleName(*name)) throw CommandError::invalid("Invalid pen set name.");
        if (GraphicStyles::penSet(*name, ed.doc()))
            throw CommandError::invalid("Pen set " + Utf8::clipped(*name) + " already exists.");
        ZorvaDocument doc = ed.doc();
        GraphicStyles::setPenSet(*name, defaultPens(), doc);
        ed.setDoc(std::move(doc));
        ed.print("Pen set " + Utf8::clipped(*name) + " created.");
    } else if (option == "Pen") {
        const auto pens = name ? GraphicStyles::penSet(*name, ed.doc()) : std::nullopt;
        if (!pens) throw CommandError::invalid("Pen set not found.");
        std::string numberMessage = "Pen number (1-255)";
        const std::optional<std::int64_t> number = co_await ed.getInteger(numberMessage, std::nullopt);
        if (!number || *number < 1 || *number > 255) throw CommandError::invalid("Pen numbers are 1-255.");
        const int pen = static_cast<int>(*number);
        const auto found = pens->find(pen);
        const double weightDefault = found != pens->end() ? found->second.lineweight : 0.25;
        std::string weightMessage = "Lineweight (mm)";
        const double weight = co_await PromptHelpers::getPositive(ed, weightMessage, std::nullopt, weightDefault, true);
        std::string colorMessage = "Pen colour (. = object colour)";
        const std::string color = (co_await PromptHelpers::getWord(ed, colorMessage, std::string("."), {})).value_or(".");
        std::string entry = std::to_string(pen) + "=" + fmt(weight, 4);
        if (color != ".") {
            const auto parsed = ColorRef::parse(color);
            if (!parsed) throw CommandError::invalid("Unknown colour " + Utf8::clipped(color) + ".");
            entry += "," + parsed->text();
        }
        GraphicStyles::PenSet updated = *pens;
        updated[pen] = GraphicStyles::parsePens(entry).at(pen);
        ZorvaDocument doc = ed.doc();
        GraphicStyles::setPenSet(*name, updated, doc);
        ed.setDoc(std::move(doc));
    } else if (option == "Current") {
        std::string currentMessage = "Current pen set (None)";
        const std::string current = ed.doc().variable(GraphicStyles::currentPenSetVariable).value_or("None");
        const std::optional<std::string> answer = co_await PromptHelpers::getWord(ed, currentMessage, current, {});
        if (!answer) co_return;
        ZorvaDocument doc = ed.doc();
        if (TextCase::lower(*answer) == "none") {
            doc.variables.mut().erase(std::string(GraphicStyles::currentPenSetVariable));
        } else {
            if (!GraphicStyles::penSet(*answer, doc))
                throw CommandError::invalid("Pen set " + Utf8::clipped(*answer) + " not found.");
            doc.setVariable(GraphicStyles::currentPenSetVariable, *answer);
        }
        ed.setDoc(std::move(doc));
    } else if (option == "Display") {
        std::string displayMessage = "Show pen weights on screen?";
        const bool shown = ed.doc().variable(GraphicStyles::penSetDisplayVariable) == "1";
        const bool answer = co_await PromptHelpers::getYesNo(ed, displayMessage, shown);
        ZorvaDocument doc = ed.doc();
        doc.setVariable(GraphicStyles::penSetDisplayVariable, answer ? "1" : "0");
        ed.setDoc(std::move(doc));
    } else if (option == "Delete") {
        if (!name || !GraphicStyles::penSet(*name, ed.doc())) throw CommandError::invalid("Pen set not found.");
        ZorvaDocument doc = ed.doc();
        doc.variables.mut().erase(TextCase::upper(std::string(GraphicStyles::penSetPrefix) + *name));
        ed.setDoc(std::move(doc));
        if (const auto current = ed.doc().variable(GraphicStyles::currentPenSetVariable);
            current && TextCase::equalIgnoringCase(*current, *name)) {
            doc = ed.doc();
            doc.variables.mut().erase(std::string(GraphicStyles::currentPenSetVariable));
            ed.setDoc(std::move(doc));
        }
    } else if (option == "List") {
        const std::vector<std::string> names = GraphicStyles::penSetNames(ed.doc());
        if (names.empty()) ed.print("No pen sets.");
        const std::string current = TextCase::upper(ed.doc().variable(GraphicStyles::currentPenSetVariable).value_or(""));
        for (const std::string& setName : names) {
            std::string pens = GraphicStyles::encodePens(*GraphicStyles::penSet(setName, ed.doc()));
            std::replace(pens.begin(), pens.end(), ';', ' ');
            ed.print(std::string(current == setName ? "*" : " ") + " " + Utf8::clipped(setName) + ": " + pens);
        }
    }
}

// ---- GFILTERS ----

std::size_t findRule(const std::vector<GraphicStyles::FilterRule>& rules, const std::string& name) {
    for (std::size_t i = 0; i < rules.size(); ++i)
        if (TextCase::equalIgnoringCase(rules[i].name, name)) return i;
    throw CommandError::invalid("Filter " + Utf8::clipped(name) + " not found.");
}

void storeRules(Editor& ed, const std::vector<GraphicStyles::FilterRule>& rules) {
    ZorvaDocument doc = ed.doc();
    GraphicStyles::setFilters(rules, doc);
    ed.setDoc(std::move(doc));
    ed.print(std::to_string(rules.size()) + " graphic filter(s).");
}

Task<void> graphicFiltersCommand(Editor& ed) {
    std::string message = "Enter an option";
    std::vector<std::string> keywords{"Add", "Remove", "Enable", "Disable", "List"};
    const std::string option = (co_await ed.getKeyword(message, keywords, std::string("List"))).value_or("List");
    std::vector<GraphicStyles::FilterRule> rules = GraphicStyles::filters(ed.doc());
    if (option == "List") {
        if (rules.empty()) ed.print("No graphic filters.");
        for (const GraphicStyles::FilterRule& r : rules) {
            std::string types;
            for (const std::string& t : r.types) types += (types.empty() ? "" : ",") + t;
            ed.print(std::string(r.enabled ? " " : "-") + " " + Utf8::clipped(r.name) + ": " +
                     (types.empty() ? std::string("all") : types) + " where " + r.field + " " + r.op + " " +
                     Utf8::clipped(r.value));
        }
        co_return;
    }
    std::string nameMessage = "Filter name";
    const std::optional<std::string> name = co_await PromptHelpers::getWord(ed, nameMessage, std::nullopt, {});
    if (!name) co_return;
    if (option == "Remove") {
        rules.erase(rules.begin() + std::ptrdiff_t(findRule(rules, *name)));
        storeRules(ed, rules);
    } else if (option == "Enable" || option == "Disable") {
        rules[findRule(rules, *name)].enabled = option == "Enable";
        storeRules(ed, rules);
    } else if (option == "Add") {
        if (std::any_of(rules.begin(), rules.end(),
                        [&](const GraphicStyles::FilterRule& r) { return TextCase::equalIgnoringCase(r.name, *name); }))
            throw CommandError::invalid("Filter " + Utf8::clipped(*name) + " already exists.");
        std::string typesMessage = "Object types, comma separated (* = all)";
        const std::optional<std::string> types = co_await PromptHelpers::getWord(ed, typesMessage, std::string("*"), {});
        std::string fieldMessage = "Field (layer, type, color, linetype, lineweight or a property)";
        const std::optional<std::string> field = co_await PromptHelpers::getWord(ed, fieldMessage, std::string("layer"), {});
        std::string opList;
        for (const std::string& op : GraphicStyles::ops()) opList += (opList.empty() ? "" : " ") + op;
        std::string opMessage = "Operator (" + opList + ")";
        const std::string opAnswer = (co_await PromptHelpers::getWord(ed, opMessage, std::string("="), {})).value_or("=");
        const std::string op = TextCase::lower(opAnswer);
        if (std::find(GraphicStyles::ops().begin(), GraphicStyles::ops().end(), op) == GraphicStyles::ops().end())
            throw CommandError::invalid("Unknown operator " + Utf8::clipped(opAnswer) + ".");
        std::string valueMessage = "Value";
        const std::optional<std::string> value = co_await PromptHelpers::getWord(ed, valueMessage, std::nullopt, {});
        std::string overrideMessage = "Override (hide, halftone, color:red, lw:0.5; separated by ;)";
        const std::string overrideText =
            (co_await PromptHelpers::getWord(ed, overrideMessage, std::string("halftone"), {})).value_or("halftone");
        const auto override = VisibilityGraphics::parseOverride(overrideText);
        if (!override) throw CommandError::invalid("Invalid override " + Utf8::clipped(overrideText) + ".");
        GraphicStyles::FilterRule rule;
        rule.name = *name;
        if (types && *types != "*") {
            std::size_t start = 0;
            while (start <= types->size()) {
                std::size_t end = types->find(',', start);
                if (end == std::string::npos) end = types->size();
                std::string_view piece = std::string_view(*types).substr(start, end - start);
                start = end + 1;
                while (!piece.empty() && std::isspace(static_cast<unsigned char>(piece.front()))) piece.remove_prefix(1);
                while (!piece.empty() && std::isspace(static_cast<unsigned char>(piece.back()))) piece.remove_suffix(1);
                if (!piece.empty()) rule.types.push_back(TextCase::lower(piece));
            }
        }
        rule.field = field.value_or("layer");
        rule.op = op;
        rule.value = value.value_or("");
        rule.override = *override;
        rule.enabled = true;
        rules.push_back(std::move(rule));
        storeRules(ed, rules);
    }
}

CommandDef styleRow(const char* name, std::vector<std::string> aliases, const char* summary, CommandBody body) {
    return CommandDef(name, std::move(aliases), "Settings", summary, true, std::move(body));
}

}  // namespace

std::vector<CommandDef> graphicFilters() {
    return {styleRow("GFILTERS", {"GRAPHICFILTERS", "DRAFTFILTERS"},
                     "Rule-based graphic overrides for drafting objects: Add/Remove/Enable/Disable/List (field "
                     "layer/type/color/linetype/lineweight/property).",
                     graphicFiltersCommand)};
}

std::optional<double> parseLineweight(std::string_view text) {
    if (TextCase::lower(text) == "bylayer" || text == ".") return std::nullopt;
    const auto n = InputParser::readDecimal(text);
    if (!n || !(*n >= 0 && *n <= 5)) return std::nullopt;
    return n;
}

std::vector<CommandDef> lineStyles() {
    return {styleRow("LINESTYLES", {"LSTYLES", "-LINESTYLES"},
                     "Named line styles (weight, colour, pattern): New/Edit/Delete/List, Apply to objects, set a Layer's "
                     "line style.",
                     lineStylesCommand)};
}

std::vector<CommandDef> lwTable() {
    return {styleRow("LWTABLE", {"LWSCALETABLE"},
                     "Lineweight table by view scale: lineweights are multiplied by the factor of the current annotation "
                     "scale (Set/Clear/List).",
                     lwTableCommand)};
}

std::vector<CommandDef> penSets() {
    return {styleRow("PENSETS", {"PENSET", "PENTABLE"},
                     "Pen sets mapping pen numbers (colour indexes) to plotted weights and colours: "
                     "New/Pen/Current/Display/Delete/List.",
                     penSetsCommand)};
}

}  // namespace zorva::GraphicStyleCommands
