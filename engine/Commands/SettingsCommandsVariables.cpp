// Reading and writing system variables by name.
//
// The variables of `SystemVariables::known()` live in the editor's drafting
// settings or in fields of the document; everything else goes through the
// system-variable catalogue and the document variables.

#include "engine/Commands/SettingsCommands.h"

#include "engine/Commands/Editor.h"
#include "engine/Commands/InputParser.h"
#include "engine/Commands/SessionTrust.h"
#include "engine/Commands/SysVarCatalog.h"
#include "engine/Geometry/Snap.h"
#include "engine/Math/Format.h"
#include "engine/Math/TextCase.h"
#include "engine/Math/Utf8.h"
#include "engine/Model/Color.h"
#include "engine/Model/Document.h"
#include "engine/Render/DraftingRenderer.h"

#include <charconv>
#include <algorithm>
#include <cmath>

namespace zorva::SystemVariables {

namespace {

std::string flagText(bool on) { return on ? "1" : "0"; }

// A whole number written out as one: optional sign and digits only.
std::optional<std::int64_t> wholeNumber(std::string_view text) {
    std::int64_t value = 0;
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

void storeVariable(Editor& editor, const std::string& name, std::string value) {
    ZorvaDocument doc = editor.doc();
    doc.setVariable(name, std::move(value));
    editor.setDoc(std::move(doc));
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
    const SysVarCatalog::Info* entry = SysVarCatalog::info(name);
    if (entry && entry->readOnly)
        if (auto v = SysVarCatalog::computed(name, editor)) return v;
    if (SysVarCatalog::dimStyleVars().contains(name) && !doc.dimStyles->empty())
        if (auto v = SysVarCatalog::dimGet(name, doc.dimStyle())) return v;
    if (auto v = doc.variable(name)) return v;
    if (entry) return entry->defaultValue;
    return std::nullopt;
}

std::optional<std::string> set(std::string_view typedName, std::string_view value, Editor& editor) {
    const std::string name = TextCase::upper(typedName);
    // Typed lengths read with the drawing's unit; a result that is no finite
    // number (an overflowing expression) counts as no number at all.
    std::optional<double> n = InputParser::parseNumber(value, editor.doc().units);
    if (n && !std::isfinite(*n)) n.reset();
    DraftSettings& s = editor.settings;

    if (bool* field = flagField(name, s)) {
        const auto flag = parseFlag(value);
        if (!flag) return "Requires 0 or 1.";
        *field = *flag;
        if (name == "OTRACK" && !*flag) Snap::tracker().clear();
        return std::nullopt;
    }
    if (double* field = lengthField(name, s)) {
        if (!n || !(*n > 0)) return "Requires a positive number.";
        *field = *n;
        return std::nullopt;
    }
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
        const auto whole = wholePart(n, 0, double(osmodeMaximum));
        if (!whole) return "Requires an integer between 0 and 32767.";
        applyOsmode(*whole, s);
        return std::nullopt;
    }
    if (name == "CLAYER") {
        const auto layer = editor.doc().layer(value);
        if (!layer) return "Layer " + Utf8::clipped(value) + " not found.";
        if (layer->frozen) return "Cannot make a frozen layer current.";
        ZorvaDocument doc = editor.doc();
        doc.currentLayer = layer->name;
        editor.setDoc(std::move(doc));
        return std::nullopt;
    }
    if (name == "CLEVEL") {
        const ZorvaDocument& current = editor.doc();
        std::optional<std::int64_t> id;
        for (const Level& l : current.levels)
            if (TextCase::equalIgnoringCase(l.name, value)) {
                id = l.id;
                break;
            }
        if (!id)
            if (const auto number = wholeNumber(value); number && current.level(*number)) id = number;
        if (!id) return "Level " + Utf8::clipped(value) + " not found.";
        ZorvaDocument doc = current;
        doc.currentLevel = *id;
        editor.setDoc(std::move(doc));
        return std::nullopt;
    }
    if (name == "DIMSTYLE") {
        const ZorvaDocument& current = editor.doc();
        const auto it = std::find_if(current.dimStyles->begin(), current.dimStyles->end(),
                                     [&](const DimStyle& d) { return TextCase::equalIgnoringCase(d.name, value); });
        if (it == current.dimStyles->end()) return "Dimension style " + Utf8::clipped(value) + " not found.";
        ZorvaDocument doc = current;
        doc.currentDimStyle = it->name;
        editor.setDoc(std::move(doc));
        return std::nullopt;
    }
    if (name == "TEXTSTYLE") {
        const ZorvaDocument& current = editor.doc();
        const auto it = std::find_if(current.textStyles->begin(), current.textStyles->end(),
                                     [&](const TextStyle& t) { return TextCase::equalIgnoringCase(t.name, value); });
        if (it == current.textStyles->end()) return "Text style " + Utf8::clipped(value) + " not found.";
        storeVariable(editor, "TEXTSTYLE", it->name);
        return std::nullopt;
    }
    if (name == "CECOLOR") {
        const auto color = ColorRef::parse(value);
        if (!color) return "Invalid color.";
        storeVariable(editor, "CECOLOR", color->text());
        return std::nullopt;
    }
    if (name == "CELTYPE") {
        const std::string lower = TextCase::lower(value);
        const auto linetype = editor.doc().linetype(value);
        if (lower != "bylayer" && lower != "byblock" && !linetype)
            return "Linetype " + Utf8::clipped(value) + " not loaded.";
        storeVariable(editor, "CELTYPE", linetype ? linetype->name : "ByLayer");
        return std::nullopt;
    }
    if (name == "CELWEIGHT") {
        if (TextCase::lower(value) == "bylayer") {
            if (editor.doc().variable("CELWEIGHT")) {
                ZorvaDocument doc = editor.doc();
                doc.variables.mut().erase("CELWEIGHT");
                editor.setDoc(std::move(doc));
            }
            return std::nullopt;
        }
        if (!n || !(*n >= 0)) return "Requires a non-negative number.";
        storeVariable(editor, "CELWEIGHT", fmt(*n, 4));
        return std::nullopt;
    }
    if (name == "LTSCALE") {
        if (!n || !(*n > 0)) return "Requires a positive number.";
        storeVariable(editor, "LTSCALE", fmt(*n, 4));
        return std::nullopt;
    }
    if (name == "CANNOSCALE") {
        if (!DraftRendering::scaleFactor(value)) return "Requires a scale such as 1:100.";
        std::string compact;
        for (char c : value)
            if (c != ' ') compact += c;
        storeVariable(editor, "CANNOSCALE", compact);
        return std::nullopt;
    }
    if (name == "PICKSTYLE") {
        const auto whole = wholePart(n, 0, 3);
        if (!whole) return "Requires 0-3.";
        storeVariable(editor, "PICKSTYLE", std::to_string(*whole));
        return std::nullopt;
    }
    if (name == "SELECTSIMILARMODE") {
        const auto whole = wholePart(n, 0, 255);
        if (!whole) return "Requires an integer between 0 and 255.";
        storeVariable(editor, "SELECTSIMILARMODE", std::to_string(*whole));
        return std::nullopt;
    }
    if (name == "INSBASE") {
        // The parser's shared context carries the unit; set it for this one
        // reading and put back what the editor had there.
        const ParseContext saved = InputParser::context;
        InputParser::context.units = editor.doc().units;
        const std::optional<Vec3> p = InputParser::parsePoint3(value, std::nullopt);
        InputParser::context = saved;
        if (!p || !std::isfinite(p->x) || !std::isfinite(p->y)) return "Requires a point x,y.";
        storeVariable(editor, "INSBASE", fmt(p->x, 8) + "," + fmt(p->y, 8));
        return std::nullopt;
    }
    if (name == "CENTEREXE") {
        if (!n || !(*n >= 0)) return "Requires a non-negative number.";
        storeVariable(editor, "CENTEREXE", fmt(*n, 8));
        return std::nullopt;
    }
    if (name == "SNAPSTYL") {
        if (!n || (*n != 0 && *n != 1)) return "Requires 0 (rectangular) or 1 (isometric).";
        s.isometric = *n == 1;
        return std::nullopt;
    }
    if (name == "SNAPISOPAIR") {
        if (!n || (*n != 0 && *n != 1 && *n != 2)) return "Requires 0 (left), 1 (top) or 2 (right).";
        s.isoPlane = static_cast<std::int64_t>(*n);
        return std::nullopt;
    }
    if (name == "UCSORG" || name == "UCSANG" || name == "UCSPREV") return name + " is read-only; use the UCS command.";
    if (name == "INSUNITS") {
        const auto units = parseUnits(value);
        if (!units) return "Unknown units.";
        ZorvaDocument doc = editor.doc();
        doc.units = *units;
        editor.setDoc(std::move(doc));
        return std::nullopt;
    }

    // Everything else: a name the catalogue does not list is kept exactly as
    // typed; a listed one is checked against its kind and range.
    const SysVarCatalog::Info* entry = SysVarCatalog::info(name);
    if (!entry) {
        storeVariable(editor, name, std::string(value));
        // A converter path typed here is the user's own choice: the DWG
        // commands and the dispatch may run it (see SessionTrust).
        if (name == "DWGCONVERTER") SessionTrust::choose(name, value);
        return std::nullopt;
    }
    if (entry->readOnly) return name + " is read-only.";
    const SysVarCatalog::Validation checked = SysVarCatalog::validate(*entry, value);
    if (!checked.value) return checked.message.value_or("Invalid value for " + name + ".");
    ZorvaDocument doc = editor.doc();
    if (SysVarCatalog::dimStyleVars().contains(name) && !doc.dimStyles->empty()) {
        auto& styles = doc.dimStyles.mut();
        auto it = std::find_if(styles.begin(), styles.end(),
                               [&](const DimStyle& d) { return d.name == doc.currentDimStyle; });
        if (it == styles.end()) it = styles.begin();
        if (!SysVarCatalog::dimSet(name, *checked.value, *it)) return "Invalid value for " + name + ".";
        if (name != "DIMSCALE") {
            editor.setDoc(std::move(doc));
            return std::nullopt;
        }
    }
    doc.setVariable(name, *checked.value);
    editor.setDoc(std::move(doc));
    return std::nullopt;
}

std::optional<Units> parseUnits(std::string_view typed) {
    const std::string word = TextCase::lower(typed);
    static const std::pair<const char*, Units> abbreviations[] = {
        {"mm", Units::millimeters}, {"cm", Units::centimeters}, {"m", Units::meters},
        {"in", Units::inches},      {"ft", Units::feet},
    };
    for (const auto& [abbreviation, units] : abbreviations)
        if (word == abbreviation) return units;
    if (word.empty()) return std::nullopt;
    for (const auto& [units, raw] : EnumTable<Units>::entries)
        if (raw.starts_with(word)) return units;
    return std::nullopt;
}

std::optional<std::int64_t> wholePart(std::optional<double> number, double low, double high) {
    if (!number || !std::isfinite(*number)) return std::nullopt;
    const double whole = std::trunc(*number);
    if (whole < low || whole > high) return std::nullopt;
    return static_cast<std::int64_t>(whole);
}

}  // namespace zorva::SystemVariables
