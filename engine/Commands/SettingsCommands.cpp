// The settings tables, the OSMODE mapping, the layer-list helpers and the
// command groups of the settings area.

#include "engine/Commands/SettingsCommands.h"

#include "engine/Commands/Editor.h"
#include "engine/Commands/PromptHelpers.h"
#include "engine/Drafting/LayerPatterns.h"
#include "engine/Math/Format.h"
#include "engine/Math/TextCase.h"
#include "engine/Math/TextScan.h"
#include "engine/Model/Document.h"
#include "engine/Model/Layouts.h"

#include <algorithm>

namespace zorva {

// ---- SystemVariables ------------------------------------------------------

namespace SystemVariables {

const std::vector<std::string>& known() {
    static const std::vector<std::string> names{
        "ORTHOMODE", "SNAPMODE",  "GRIDMODE",  "SNAPUNIT",  "GRIDUNIT",  "OSMODE",        "POLARMODE",
        "AUTOSNAP",  "POLARANG",  "DYNMODE",   "LWDISPLAY", "TEXTSIZE",  "FILLETRAD",     "CHAMFERA",
        "OFFSETDIST", "CLAYER",   "CECOLOR",   "CELTYPE",   "CELWEIGHT", "DIMSTYLE",      "TEXTSTYLE",
        "LTSCALE",   "WALLTHICKNESS", "WALLHEIGHT", "INSUNITS", "CLEVEL", "OTRACK",
    };
    return names;
}

const std::vector<std::string>& stored() {
    static const std::vector<std::string> names{
        "CANNOSCALE", "PICKSTYLE",       "SELECTSIMILARMODE", "INSBASE",           "CENTEREXE",
        "CHAMFERB",   "DIMSCALE",        "DIMDLI",            "LUPREC",            "PDMODE",
        "PDSIZE",     "MIRRTEXT",        "DELOBJ",            "HPNAME",            "HPSCALE",
        "HPANG",      "PLINEWID",        "TRIMMODE",          "DIMLAYER",          "TEXTLAYER",
        "CONSTRAINTINFER", "AUTOCONSTRAINDIST", "AUTOCONSTRAINANGLE", "CETRANSPARENCY", "TRANSPARENCYDISPLAY",
        "PLOTTRANSPARENCY",
    };
    return names;
}

const std::vector<OsmodeBit>& osmodeBits() {
    static const std::vector<OsmodeBit> bits{
        {SnapKind::endpoint, 1},        {SnapKind::midpoint, 2},     {SnapKind::center, 4},
        {SnapKind::node, 8},            {SnapKind::quadrant, 16},    {SnapKind::intersection, 32},
        {SnapKind::insertion, 64},      {SnapKind::perpendicular, 128}, {SnapKind::tangent, 256},
        {SnapKind::nearest, 512},       {SnapKind::extension, 4096}, {SnapKind::parallel, 8192},
    };
    return bits;
}

std::int64_t osmode(const DraftSettings& settings) {
    std::int64_t value = 0;
    for (const OsmodeBit& b : osmodeBits())
        if (settings.snapModes.contains(b.kind)) value += b.bit;
    if (settings.apparentIntersectionSnap) value += apparentIntersectionBit;
    if (!settings.objectSnap) value += objectSnapOffBit;
    return value;
}

void applyOsmode(std::int64_t value, DraftSettings& settings) {
    std::set<SnapKind> modes;
    for (const OsmodeBit& b : osmodeBits())
        if (value & b.bit) modes.insert(b.kind);
    if (settings.snapModes.contains(SnapKind::grid)) modes.insert(SnapKind::grid);
    settings.snapModes = std::move(modes);
    settings.apparentIntersectionSnap = (value & apparentIntersectionBit) != 0;
    settings.objectSnap = value != 0 && (value & objectSnapOffBit) == 0;
}

std::optional<bool> parseFlag(std::string_view text) {
    const std::string word = TextCase::lower(text);
    if (word == "1" || word == "on" || word == "yes" || word == "true") return true;
    if (word == "0" || word == "off" || word == "no" || word == "false") return false;
    return std::nullopt;
}

namespace {

void storeSetting(Editor& editor, double& field, const char* variable, double value) {
    field = value;
    ZorvaDocument doc = editor.doc();
    doc.setVariable(variable, fmt(value, 4));
    editor.setDoc(std::move(doc));
}

}  // namespace

void setTextSize(Editor& editor, double value) { storeSetting(editor, editor.settings.textHeight, "TEXTSIZE", value); }

void setFilletRadius(Editor& editor, double value) {
    storeSetting(editor, editor.settings.filletRadius, "FILLETRAD", value);
}

void setChamferDistance(Editor& editor, double value) {
    storeSetting(editor, editor.settings.chamferDistance, "CHAMFERA", value);
}

std::vector<std::string> osnapListing(const DraftSettings& settings) {
    std::vector<std::string> names;
    for (SnapKind kind : settings.snapModes) names.emplace_back(enumName(kind));
    if (settings.geometricCenterSnap) names.emplace_back("gcen");
    if (settings.apparentIntersectionSnap) names.emplace_back("appint");
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace SystemVariables

// ---- layer lists ----------------------------------------------------------

namespace SettingsCommands {

std::vector<std::size_t> matchLayers(const ZorvaDocument& doc, std::string_view patterns) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= patterns.size()) {
        std::size_t end = patterns.find(',', start);
        if (end == std::string_view::npos) end = patterns.size();
        std::string_view part = trimBlanks(patterns.substr(start, end - start));
        if (!part.empty()) parts.emplace_back(part);
        start = end + 1;
    }
    std::vector<std::size_t> out;
    if (parts.empty()) return out;
    const std::vector<Layer>& table = *doc.layers;
    for (std::size_t i = 0; i < table.size(); ++i)
        if (std::any_of(parts.begin(), parts.end(), [&](const std::string& p) { return glob(p, table[i].name); }))
            out.push_back(i);
    return out;
}

void renameLayer(ZorvaDocument& doc, std::string_view from, std::string_view to) {
    const auto index = doc.layerIndex(from);
    if (!index) return;
    const std::string old = (*doc.layers)[*index].name;
    const std::string renamed(to);
    doc.layers.mut()[*index].name = renamed;
    for (std::size_t i = 0; i < doc.entities.size(); ++i)
        if (doc.entities[i].layer == old) doc.entities.mut(i).layer = renamed;
    for (std::size_t i = 0; i < doc.elements.size(); ++i)
        if (doc.elements[i].layer == old) doc.elements.mut(i).layer = renamed;
    const bool blocksUseIt = std::any_of(doc.blocks->begin(), doc.blocks->end(), [&](const auto& entry) {
        return std::any_of(entry.second.entities.begin(), entry.second.entities.end(),
                           [&](const Entity& e) { return e.layer == old; });
    });
    if (blocksUseIt)
        for (auto& [name, block] : doc.blocks.mut())
            for (Entity& e : block.entities)
                if (e.layer == old) e.layer = renamed;
    if (doc.currentLayer == old) doc.currentLayer = renamed;
}

bool hasRefusedCharacter(std::string_view name) {
    return name.find_first_of("<>/\\\":;?*|=`") != std::string_view::npos;
}

void pruneSelection(Editor& editor) {
    const ZorvaDocument& doc = editor.doc();
    auto layerAllows = [&](const std::string& layerName) {
        const auto layer = doc.layer(layerName);
        return !layer || (layer->visible && !layer->frozen && !layer->locked);
    };
    std::set<std::int64_t> kept;
    for (std::int64_t id : editor.selection()) {
        if (auto i = doc.entityIndex(id)) {
            if (layerAllows(doc.entities[*i].layer)) kept.insert(id);
        } else if (auto k = doc.elementIndex(id)) {
            if (layerAllows(doc.elements[*k].layer)) kept.insert(id);
        }
    }
    editor.setSelection(std::move(kept));
}

// ---- the command groups ---------------------------------------------------

namespace {

CommandDef settingsRow(const char* name, std::vector<std::string> aliases, const char* summary, CommandBody body) {
    return CommandDef(name, std::move(aliases), "Settings", summary, true, std::move(body));
}

// One variable's own command: its value as the default, Enter keeps it.
Task<void> variableCommand(Editor& ed, std::string name) {
    std::string message = "Enter new value for " + name;
    std::optional<std::string> current = SystemVariables::get(name, ed);
    std::optional<std::string> answer = co_await PromptHelpers::getWord(ed, message, current, {});
    if (!answer) co_return;
    if (auto refusal = SystemVariables::set(name, *answer, ed)) throw CommandError::invalid(*refusal);
}

}  // namespace

std::vector<CommandDef> layers() {
    return {
        settingsRow("LAYER", {"LA", "-LAYER", "-LA"},
                    "Manages layers: make, set, new, rename, on/off, freeze/thaw, lock/unlock, color, linetype, "
                    "lineweight, delete.",
                    layerCommand),
        settingsRow("LAYISO", {}, "Isolates the layers of selected objects (turns the other layers off or locks them).",
                    layisoCommand),
        settingsRow("LAYUNISO", {}, "Restores the layers hidden or locked by LAYISO.", layunisoCommand),
        settingsRow("LAYOFF", {}, "Turns off the layer of each selected object.", layoffCommand),
        settingsRow("LAYFRZ", {}, "Freezes the layer of each selected object.", layfrzCommand),
        settingsRow("LAYLCK", {"LAYLOCK"}, "Locks the layer of each selected object.", laylckCommand),
        settingsRow("LAYULK", {"LAYUNLOCK"}, "Unlocks the layer of a selected object.", layulkCommand),
        settingsRow("LAYON", {}, "Turns on all layers.", layonCommand),
        settingsRow("LAYTHW", {}, "Thaws all layers.", laythwCommand),
        settingsRow("LAYMCUR", {}, "Makes the layer of a selected object current.", laymcurCommand),
        settingsRow("LAYDEL", {}, "Deletes a layer and all objects on it.", laydelCommand),
        settingsRow("COLOR", {"COL", "COLOUR"}, "Sets the color for new objects (CECOLOR).", colorCommand),
        settingsRow("LINETYPE", {"LT", "-LINETYPE", "LTYPE"}, "Lists, loads, creates and sets the current linetype.",
                    linetypeCommand),
        settingsRow("LWEIGHT", {"LW", "LINEWEIGHT"}, "Sets the current lineweight and lineweight display.",
                    lweightCommand),
        settingsRow("LTSCALE", {"LTS"}, "Sets the global linetype scale factor.", ltscaleCommand),
        settingsRow("UNITS", {"UN", "-UNITS"}, "Sets drawing units (mm, cm, m, in, ft) and optionally scales the drawing.",
                    unitsCommand),
    };
}

std::vector<CommandDef> housekeeping() {
    return {
        settingsRow("PURGE", {"PU", "-PURGE"},
                    "Removes unused blocks, layers, linetypes, text styles and dimension styles.", purgeCommand),
        settingsRow("RENAME", {"REN", "-RENAME"},
                    "Renames blocks, layers, linetypes, text styles, dimension styles, levels, views and wall types.",
                    renameCommand),
        settingsRow("AUDIT", {},
                    "Checks the drawing for errors (duplicate IDs, dangling openings, missing layers/blocks) and fixes "
                    "them.",
                    auditCommand),
    };
}

std::vector<CommandDef> variableCommands() {
    std::vector<CommandDef> out;
    auto add = [&](const std::string& name) {
        if (name == "LTSCALE" || name == "DIMSTYLE" || name == "TEXTSTYLE") return;
        CommandBody body = [name](Editor& ed) { return variableCommand(ed, name); };
        out.push_back(settingsRow(name.c_str(), {}, ("System variable " + name + ".").c_str(), body));
    };
    for (const std::string& name : SystemVariables::known()) add(name);
    for (const std::string& name : SystemVariables::stored()) add(name);
    return out;
}

}  // namespace SettingsCommands

}  // namespace zorva
