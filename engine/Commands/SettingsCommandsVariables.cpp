// Reading and writing system variables by name.
//
// The variables of `SystemVariables::known()` live in the editor's drafting
// settings or in fields of the document; everything else goes through the
// system-variable catalogue and the document variables.

#include "engine/Commands/SettingsCommands.h"

#include "engine/Commands/Editor.h"
#include "engine/Commands/SysVarCatalog.h"
#include "engine/Math/Format.h"
#include "engine/Math/TextCase.h"
#include "engine/Math/Utf8.h"
#include "engine/Model/Document.h"

#include <charconv>
#include <cmath>

namespace zorva::SystemVariables {

namespace {

std::string flagText(bool on) { return on ? "1" : "0"; }

// A finite number written out whole (blanks around it allowed).
std::optional<double> number(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The on/off variables kept in the drafting settings (read back by get).
bool* flagField(const std::string& name, DraftSettings& s) {
    if (name == "ORTHOMODE") return &s.ortho;
    if (name == "SNAPMODE") return &s.gridSnap;
    if (name == "GRIDMODE") return &s.showGrid;
    if (name == "POLARMODE" || name == "AUTOSNAP") return &s.polarTracking;
    if (name == "OTRACK") return &s.objectSnapTracking;
    if (name == "DYNMODE") return &s.dynamicInput;
    if (name == "LWDISPLAY") return &s.lineweightDisplay;
    return nullptr;
}

// The distances and the polar angle kept in the drafting settings.
double* lengthField(const std::string& name, DraftSettings& s) {
    if (name == "SNAPUNIT" || name == "GRIDUNIT") return &s.gridSpacing;
    if (name == "POLARANG") return &s.polarIncrement;
    if (name == "OFFSETDIST") return &s.offsetDistance;
    if (name == "WALLTHICKNESS") return &s.wallThickness;
    if (name == "WALLHEIGHT") return &s.wallHeight;
    return nullptr;
}

}  // namespace

std::optional<std::string> get(std::string_view typedName, const Editor& editor) {
    const std::string name = TextCase::upper(typedName);
    const DraftSettings& s = editor.settings;
    const ZorvaDocument& doc = editor.doc();
    if (name == "ORTHOMODE") return flagText(s.ortho);
    if (name == "SNAPMODE") return flagText(s.gridSnap);
    if (name == "GRIDMODE") return flagText(s.showGrid);
    if (name == "POLARMODE" || name == "AUTOSNAP") return flagText(s.polarTracking);
    if (name == "OTRACK") return flagText(s.objectSnapTracking);
    if (name == "DYNMODE") return flagText(s.dynamicInput);
    if (name == "LWDISPLAY") return flagText(s.lineweightDisplay);
    if (name == "SNAPSTYL") return flagText(s.isometric);
    if (name == "SNAPUNIT" || name == "GRIDUNIT") return fmt(s.gridSpacing, 4);
    if (name == "POLARANG") return fmt(s.polarIncrement, 4);
    if (name == "TEXTSIZE") return fmt(s.textHeight, 4);
    if (name == "FILLETRAD") return fmt(s.filletRadius, 4);
    if (name == "CHAMFERA") return fmt(s.chamferDistance, 4);
    if (name == "OFFSETDIST") return fmt(s.offsetDistance, 4);
    if (name == "WALLTHICKNESS") return fmt(s.wallThickness, 4);
    if (name == "WALLHEIGHT") return fmt(s.wallHeight, 4);
    if (name == "OSMODE") return std::to_string(osmode(s));
    if (name == "SNAPISOPAIR") return std::to_string(s.isoPlane);
    if (name == "CLAYER") return doc.currentLayer;
    if (name == "CLEVEL") {
        for (const Level& l : doc.levels)
            if (l.id == doc.currentLevel) return l.name;
        return std::nullopt;
    }
    if (name == "DIMSTYLE") return doc.currentDimStyle;
    if (name == "TEXTSTYLE") return doc.variable(name).value_or("Standard");
    if (name == "CECOLOR" || name == "CELTYPE" || name == "CELWEIGHT") return doc.variable(name).value_or("ByLayer");
    if (name == "LTSCALE") return doc.variable(name).value_or("1");
    if (name == "INSUNITS") return std::string(enumName(doc.units));
    if (auto v = SysVarCatalog::computed(name, editor)) return v;
    if (SysVarCatalog::dimStyleVars().contains(name))
        if (auto v = SysVarCatalog::dimGet(name, doc.dimStyle())) return v;
    if (auto v = doc.variable(name)) return v;
    if (const auto* entry = SysVarCatalog::info(name); entry && !entry->defaultValue.empty()) return entry->defaultValue;
    return std::nullopt;
}

std::optional<std::string> set(std::string_view typedName, std::string_view value, Editor& editor) {
    const std::string name = TextCase::upper(typedName);
    const std::optional<double> n = number(value);
    if (name == "TEXTSIZE") {
        if (!n || !(*n > 0)) return "Requires a positive number.";
        setTextSize(editor, *n);
        return std::nullopt;
    }
    if (name == "FILLETRAD" || name == "CHAMFERA") {
        if (!n || !(*n >= 0)) return "Requires a non-negative number.";
        if (name == "FILLETRAD")
            setFilletRadius(editor, *n);
        else
            setChamferDistance(editor, *n);
        return std::nullopt;
    }
    if (name == "OSMODE") {
        if (!n || *n != std::floor(*n) || *n < 0 || *n > double(osmodeMaximum))
            return "Requires an integer between 0 and 32767.";
        applyOsmode(static_cast<std::int64_t>(*n), editor.settings);
        return std::nullopt;
    }
    if (bool* field = flagField(name, editor.settings)) {
        const auto flag = parseFlag(value);
        if (!flag) return "Requires 0 or 1.";
        *field = *flag;
        return std::nullopt;
    }
    if (double* field = lengthField(name, editor.settings)) {
        if (!n || !(*n > 0)) return "Requires a positive number.";
        *field = *n;
        return std::nullopt;
    }
    if (name == "CLAYER") {
        const auto layer = editor.doc().layer(value);
        if (!layer) return "Cannot find layer \"" + Utf8::clipped(value) + "\".";
        if (layer->frozen) return "Cannot make a frozen layer current.";
        ZorvaDocument doc = editor.doc();
        doc.currentLayer = layer->name;
        editor.setDoc(std::move(doc));
        return std::nullopt;
    }
    // The rest: checked against the catalogue and kept as a document variable.
    const SysVarCatalog::Info* entry = SysVarCatalog::info(name);
    if (!entry) return "Unknown variable " + name + ".";
    if (entry->readOnly) return name + " is read-only.";
    const SysVarCatalog::Validation checked = SysVarCatalog::validate(*entry, value);
    if (!checked.value) return checked.message.value_or("Invalid value for " + name + ".");
    ZorvaDocument doc = editor.doc();
    doc.setVariable(name, *checked.value);
    editor.setDoc(std::move(doc));
    return std::nullopt;
}

}  // namespace zorva::SystemVariables
