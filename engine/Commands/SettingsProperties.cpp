// The current-property commands COLOR, LWEIGHT and LTSCALE, and UNITS with
// the rescale of a drawing to a new unit.
//
// COLOR and LWEIGHT store through SystemVariables::set, so their values are
// checked and written exactly as SETVAR writes them.

#include "engine/Commands/SettingsCommands.h"

#include "engine/Commands/Editor.h"
#include "engine/Commands/InputParser.h"
#include "engine/Commands/LayerToolFiles.h"
#include "engine/Commands/ObjectEdits.h"
#include "engine/Commands/PromptHelpers.h"
#include "engine/Drafting/LineTypeFiles.h"
#include "engine/Math/Format.h"
#include "engine/Math/TextCase.h"
#include "engine/Math/Utf8.h"
#include "engine/Model/BIMElement.h"
#include "engine/Model/Document.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <type_traits>

namespace zorva::SettingsCommands {

Task<void> colorCommand(Editor& ed) {
    std::string message = "Enter default object color [ByLayer/ByBlock/1-255/#RRGGBB]";
    const std::string current = ed.doc().variable("CECOLOR").value_or("ByLayer");
    const std::optional<std::string> answer = co_await PromptHelpers::getWord(ed, message, current, {});
    if (auto refusal = SystemVariables::set("CECOLOR", answer.value_or(current), ed))
        throw CommandError::invalid(*refusal);
}

Task<void> lweightCommand(Editor& ed) {
    const std::string current = ed.doc().variable("CELWEIGHT").value_or("ByLayer");
    ed.print("Current lineweight: " + current + ", display " + (ed.settings.lineweightDisplay ? "on" : "off"));
    std::string message = "Enter default lineweight in mm [ByLayer/Display]";
    std::vector<std::string> keywords{"ByLayer", "Display"};
    const std::optional<std::string> answer = co_await PromptHelpers::getWord(ed, message, current, keywords);
    const std::string value = answer.value_or(current);
    if (value == "Display") {
        ed.settings.lineweightDisplay = !ed.settings.lineweightDisplay;
        ed.print(std::string("Lineweight display ") + (ed.settings.lineweightDisplay ? "on" : "off") + ".");
        co_return;
    }
    if (auto refusal = SystemVariables::set("CELWEIGHT", value, ed)) throw CommandError::invalid(*refusal);
}

Task<void> ltscaleCommand(Editor& ed) {
    double current = 1;
    if (const auto stored = ed.doc().variable("LTSCALE"))
        if (const auto n = InputParser::readDecimal(*stored); n && std::isfinite(*n)) current = *n;
    std::string message = "Enter new linetype scale factor";
    const Editor::NumberAnswer answer = co_await PromptHelpers::getReal(ed, message, current, {});
    const auto value = answer.value();
    if (!value || !std::isfinite(*value) || !(*value > 0)) throw CommandError::invalid("Requires a positive number.");
    ZorvaDocument doc = ed.doc();
    doc.setVariable("LTSCALE", fmt(*value, 4));
    ed.setDoc(std::move(doc));
    ed.print("Regenerating model.");
}

// ---- LINETYPE ----

namespace {

void listLinetypes(Editor& ed) {
    const ZorvaDocument& doc = ed.doc();
    const std::optional<std::string> current = doc.variable("CELTYPE");
    for (const Linetype& l : doc.linetypes) {
        std::string line = std::string(current == l.name ? "*" : " ") + " " + l.name + ": " + l.description;
        if (doc.variables->contains(LinFile::complexVariable(l.name))) line += " (complex)";
        ed.print(std::move(line));
    }
}

Task<std::string> loadPattern(Editor& ed, std::string message) {
    const std::optional<std::string> answer = co_await PromptHelpers::getWord(ed, std::move(message), std::string("*"), {});
    co_return answer && !answer->empty() ? *answer : std::string("*");
}

void loadStandard(Editor& ed, const std::string& pattern) {
    std::size_t count = 0;
    for (const Linetype& builtIn : Linetype::standard()) {
        if (!glob(pattern, builtIn.name) || ed.doc().linetype(builtIn.name)) continue;
        ZorvaDocument doc = ed.doc();
        doc.linetypes.mut().push_back(builtIn);
        ed.setDoc(std::move(doc));
        ++count;
    }
    std::vector<LinFile::Definition> matching;
    for (const LinFile::Definition& d : LinFile::standard())
        if (glob(pattern, d.name)) matching.push_back(d);
    ZorvaDocument doc = ed.doc();
    count += LinFile::load(matching, doc, false).size();
    ed.setDoc(std::move(doc));
    ed.print(std::to_string(count) + " linetype(s) loaded.");
}

void exportLinetypes(Editor& ed, const std::string& path) {
    const ZorvaDocument& doc = ed.doc();
    std::vector<LinFile::Definition> definitions;
    for (const Linetype& l : doc.linetypes) {
        if (l.pattern.empty()) continue;
        if (auto d = LinFile::definition(l.name, doc)) definitions.push_back(std::move(*d));
    }
    const std::string written = LayerToolCommands::writeFile(path, LinFile::write(definitions));
    ed.print(std::to_string(definitions.size()) + " linetype(s) written to " + written + ".");
}

// The numbers of a typed dash pattern; pieces that are no number are skipped.
std::vector<double> dashPattern(const std::string& text) {
    std::vector<double> out;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        std::string_view piece = std::string_view(text).substr(start, end - start);
        start = end + 1;
        while (!piece.empty() && (piece.front() == ' ' || piece.front() == '\t')) piece.remove_prefix(1);
        while (!piece.empty() && (piece.back() == ' ' || piece.back() == '\t')) piece.remove_suffix(1);
        if (piece.empty()) continue;
        if (const auto n = InputParser::readDecimal(piece); n && std::isfinite(*n)) out.push_back(*n);
    }
    return out;
}

}  // namespace

Task<void> linetypeCommand(Editor& ed) {
    for (;;) {
        std::string message = "Enter an option";
        std::vector<std::string> keywords{"?", "Load", "File", "Create", "Set", "Export"};
        const std::optional<std::string> option = co_await ed.getKeyword(message, keywords, std::nullopt);
        if (!option || std::find(keywords.begin(), keywords.end(), *option) == keywords.end()) co_return;
        if (*option == "?") {
            listLinetypes(ed);
        } else if (*option == "Load") {
            const std::string pattern = co_await loadPattern(ed, "Enter linetype(s) to load (* = all standard)");
            loadStandard(ed, pattern);
        } else if (*option == "File") {
            std::string fileMessage = "Enter .lin file name";
            const std::optional<std::string> path = co_await PromptHelpers::getWord(ed, fileMessage, std::nullopt, {});
            if (!path || path->empty()) continue;
            const std::vector<LinFile::Definition> definitions = LinFile::parse(LayerToolCommands::readFile(*path));
            if (definitions.empty()) throw CommandError::invalid("No linetype definitions in " + Utf8::clipped(*path) + ".");
            const std::string pattern = co_await loadPattern(ed, "Enter linetype(s) to load (* = all)");
            std::vector<LinFile::Definition> matching;
            for (const LinFile::Definition& d : definitions)
                if (glob(pattern, d.name)) matching.push_back(d);
            ZorvaDocument doc = ed.doc();
            const std::vector<std::string> loaded = LinFile::load(matching, doc, true);
            ed.setDoc(std::move(doc));
            std::string names;
            for (const std::string& n : loaded) names += (names.empty() ? "" : ", ") + n;
            ed.print(std::to_string(loaded.size()) + " linetype(s) loaded: " + Utf8::clipped(names));
        } else if (*option == "Create") {
            std::string nameMessage = "Enter name of linetype to create";
            const std::optional<std::string> name = co_await PromptHelpers::getWord(ed, nameMessage, std::nullopt, {});
            if (!name || name->empty()) continue;
            if (ed.doc().linetype(*name)) {
                ed.print("Linetype " + Utf8::clipped(*name) + " already exists.");
                continue;
            }
            std::string patternMessage = "Enter pattern (dash,-gap,0=dot\u2026) e.g. 12,-6";
            const std::optional<std::string> typed = co_await PromptHelpers::getWord(ed, patternMessage, std::nullopt, {});
            if (!typed) continue;
            const std::vector<double> pattern = dashPattern(*typed);
            if (pattern.empty()) {
                ed.print("Invalid pattern.");
                continue;
            }
            ZorvaDocument doc = ed.doc();
            doc.linetypes.mut().push_back(Linetype{*name, *typed, pattern});
            ed.setDoc(std::move(doc));
        } else if (*option == "Set") {
            std::string setMessage = "Specify linetype name or [ByLayer/ByBlock]";
            const std::string current = ed.doc().variable("CELTYPE").value_or("ByLayer");
            const std::optional<std::string> name = co_await PromptHelpers::getWord(ed, setMessage, current, {});
            if (auto refusal = SystemVariables::set("CELTYPE", name.value_or(current), ed)) ed.print(*refusal);
        } else if (*option == "Export") {
            std::string fileMessage = "Enter .lin file name to write";
            const std::optional<std::string> path = co_await PromptHelpers::getWord(ed, fileMessage, std::nullopt, {});
            if (!path || path->empty()) continue;
            exportLinetypes(ed, *path);
        }
    }
}

// ---- UNITS ----

namespace {

const std::vector<std::string>& unitKeywords() {
    static const std::vector<std::string> words{"Millimeters", "Centimeters", "MEters", "Inches", "Feet"};
    return words;
}

// LUPREC as a decimal integer (sign and digits only), else nothing.
std::optional<std::int64_t> storedPrecision(const std::string& text) {
    std::string_view digits = text;
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

// Every object to the new unit, on one copy of the document: the plan
// geometry about the origin, then the element sizes the transform leaves,
// the levels and the drafting sizes.
void rescaleDrawing(Editor& ed, double k) {
    ZorvaDocument doc = ed.doc();
    ObjectEdits::transformObjects(doc, doc.allIDs(), Transform2D::scale(k, k, Vec2{0, 0}), false);
    for (std::size_t i = 0; i < doc.elements.size(); ++i)
        doc.elements.mut(i).geometry = scaleSizes(doc.elements[i].geometry, k);
    for (Level& level : doc.levels.mut()) {
        level.elevation *= k;
        level.height *= k;
    }
    ed.setDoc(std::move(doc));
    DraftSettings& s = ed.settings;
    s.gridSpacing *= k;
    s.textHeight *= k;
    s.wallThickness *= k;
    s.wallHeight *= k;
    s.offsetDistance *= k;
}

}  // namespace

Task<void> unitsCommand(Editor& ed) {
    const Units before = ed.doc().units;
    std::string defaultWord;
    for (const std::string& word : unitKeywords())
        if (TextCase::lower(word) == enumName(before)) defaultWord = word;
    std::string message = "Enter drawing units";
    std::vector<std::string> keywords = unitKeywords();
    const std::optional<std::string> chosen = co_await ed.getKeyword(message, keywords, defaultWord);
    const Units units = parseEnum<Units>(TextCase::lower(chosen.value_or(defaultWord))).value_or(before);

    const std::optional<std::int64_t> precision = storedPrecision(ed.doc().variable("LUPREC").value_or("2"));
    std::string precisionMessage = "Enter number of decimal places (LUPREC)";
    const std::optional<std::int64_t> decimals = co_await ed.getInteger(precisionMessage, precision);
    if (decimals && *decimals >= 0 && *decimals <= 8) {
        ZorvaDocument doc = ed.doc();
        doc.setVariable("LUPREC", std::to_string(*decimals));
        ed.setDoc(std::move(doc));
    }

    const bool hasObjects = !ed.doc().entities.empty() || !ed.doc().elements.empty();
    if (units != ed.doc().units && hasObjects) {
        std::string question = "Scale existing objects to the new units?";
        const bool scale = co_await PromptHelpers::getYesNo(ed, question, false);
        if (scale) rescaleDrawing(ed, mm(ed.doc().units) / mm(units));
    }
    ZorvaDocument doc = ed.doc();
    doc.units = units;
    ed.setDoc(std::move(doc));
    ed.print("Units: " + std::string(enumName(units)));
}

BIMGeometry scaleSizes(const BIMGeometry& geometry, double k) {
    BIMGeometry out = geometry;
    std::visit(
        [k](auto& g) {
            using G = std::decay_t<decltype(g)>;
            if constexpr (std::is_same_v<G, WallGeom>) {
                g.thickness *= k, g.height *= k, g.baseOffset *= k;
            } else if constexpr (std::is_same_v<G, SlabGeom>) {
                g.thickness *= k, g.topOffset *= k;
            } else if constexpr (std::is_same_v<G, ColumnGeom>) {
                g.width *= k, g.depth *= k, g.height *= k, g.baseOffset *= k;
            } else if constexpr (std::is_same_v<G, BeamGeom>) {
                g.width *= k, g.depth *= k, g.topOffset *= k;
            } else if constexpr (std::is_same_v<G, OpeningGeom>) {
                g.offset *= k, g.width *= k, g.height *= k, g.sill *= k, g.frameWidth *= k;
            } else if constexpr (std::is_same_v<G, RoofGeom>) {
                g.thickness *= k, g.overhang *= k, g.baseOffset *= k;
            } else if constexpr (std::is_same_v<G, StairGeom>) {
                g.width *= k, g.totalRise *= k, g.treadDepth *= k;
            } else if constexpr (std::is_same_v<G, RailingGeom>) {
                g.height *= k, g.baseOffset *= k;
            } else if constexpr (std::is_same_v<G, SpaceGeom>) {
                g.height *= k;
            } else if constexpr (std::is_same_v<G, CurtainWallGeom>) {
                g.height *= k, g.baseOffset *= k, g.gridU *= k, g.gridV *= k, g.mullionSize *= k;
            } else if constexpr (std::is_same_v<G, ComponentGeom>) {
                g.size = Vec3{g.size.x * k, g.size.y * k, g.size.z * k};
                g.baseOffset *= k;
            }
        },
        out.value);
    return out;
}

}  // namespace zorva::SettingsCommands
