// SETVAR and the drawing-aid commands: ORTHO, OSNAP, GRIDDISPLAY, SNAP,
// DSETTINGS and LIMITS.
//
// The drawing aids live in the editor's drafting settings and change in
// place; only LIMITS and what SETVAR stores reach the document. A refused
// value ends the command with its message before anything changes.

#include "engine/Commands/SettingsCommands.h"

#include "engine/Commands/Editor.h"
#include "engine/Commands/InputParser.h"
#include "engine/Commands/PromptHelpers.h"
#include "engine/Commands/SysVarCatalog.h"
#include "engine/Math/Format.h"
#include "engine/Math/TextCase.h"
#include "engine/Math/Utf8.h"
#include "engine/Math/Vector.h"
#include "engine/Model/Document.h"

#include <algorithm>
#include <cmath>
#include <cctype>
#include <set>

namespace zorva::SettingsCommands {

namespace {

std::vector<std::string> onOffWords() { return {"ON", "OFF"}; }

const char* onOff(bool on) { return on ? "on" : "off"; }

std::string joinedSnapList(const DraftSettings& s) {
    std::string out;
    for (const std::string& name : SystemVariables::osnapListing(s)) {
        if (!out.empty()) out += ",";
        out += name;
    }
    return out;
}

std::string trimmedSnapWord(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return std::string(s);
}

// The snap kind of an OSNAP word (upper case): its first three letters, else
// the whole word as a kind's name.
std::optional<SnapKind> snapWordKind(const std::string& word) {
    static const std::pair<const char*, SnapKind> abbreviations[] = {
        {"END", SnapKind::endpoint},      {"MID", SnapKind::midpoint},   {"CEN", SnapKind::center},
        {"NOD", SnapKind::node},          {"QUA", SnapKind::quadrant},   {"INT", SnapKind::intersection},
        {"EXT", SnapKind::extension},     {"INS", SnapKind::insertion},  {"PER", SnapKind::perpendicular},
        {"TAN", SnapKind::tangent},       {"NEA", SnapKind::nearest},    {"PAR", SnapKind::parallel},
        {"GRI", SnapKind::grid},
    };
    const std::string head = word.substr(0, 3);
    for (const auto& [abbreviation, kind] : abbreviations)
        if (head == abbreviation) return kind;
    return parseEnum<SnapKind>(TextCase::lower(word));
}

// Shown value of a listed variable: long values are cut to 57 characters
// and "..." (counted in code points, so no character is split).
std::string listedValue(const std::string& value) {
    const std::u32string points = Utf8::codePoints(value);
    if (points.size() <= 60) return value;
    return Utf8::fromCodePoints(std::u32string_view(points).substr(0, 57)) + "...";
}

Task<void> setvarList(Editor& ed) {
    std::string message = "Enter variable(s) to list";
    const std::optional<std::string> answer = co_await PromptHelpers::getWord(ed, message, std::string("*"), {});
    const std::string pattern = answer.value_or("*");
    std::set<std::string> names;
    for (const SysVarCatalog::Info& entry : SysVarCatalog::all()) names.insert(entry.name);
    for (const std::string& name : SystemVariables::known()) names.insert(name);
    for (const auto& [name, value] : *ed.doc().variables) names.insert(name);
    for (const std::string& name : names) {
        if (name.starts_with("LAYISO") || !glob(pattern, name)) continue;
        std::string line = name + " = " + listedValue(SystemVariables::get(name, ed).value_or(""));
        if (const auto* entry = SysVarCatalog::info(name); entry && entry->readOnly) line += "  (read only)";
        ed.print(std::move(line));
    }
}

Task<void> setvarCommand(Editor& ed) {
    std::string first = "Enter variable name or [?]";
    const std::optional<std::string> name = co_await PromptHelpers::getWord(ed, first, std::nullopt, {});
    if (!name || name->empty()) co_return;
    if (*name == "?") {
        co_await setvarList(ed);
        co_return;
    }
    const std::string upper = TextCase::upper(*name);
    std::string message = "Enter new value for " + upper;
    const std::optional<std::string> current = SystemVariables::get(*name, ed);
    const std::optional<std::string> value = co_await PromptHelpers::getWord(ed, message, current, {});
    if (!value) co_return;
    if (auto refusal = SystemVariables::set(*name, *value, ed)) throw CommandError::invalid(*refusal);
    ed.print(upper + " = " + SystemVariables::get(*name, ed).value_or(*value));
}

Task<void> orthoCommand(Editor& ed) {
    std::string message = "Enter mode";
    const std::string toggled = ed.settings.ortho ? "OFF" : "ON";
    std::vector<std::string> keywords{"ON", "OFF"};
    const std::optional<std::string> answer = co_await ed.getKeyword(message, keywords, toggled);
    ed.settings.ortho = answer == "ON";
    ed.print(std::string("<Ortho ") + onOff(ed.settings.ortho) + ">");
}

Task<void> osnapCommand(Editor& ed) {
    std::string message = "Enter list of object snap modes [?/ON/OFF]";
    const std::string current = joinedSnapList(ed.settings);
    const std::optional<std::string> answer = co_await PromptHelpers::getWord(ed, message, current, {});
    const std::string word = TextCase::upper(answer.value_or(current));
    DraftSettings& s = ed.settings;
    if (word == "?") {
        ed.print(std::string("Running snaps (") + onOff(s.objectSnap) + "): " + joinedSnapList(s) +
                 "  OSMODE = " + std::to_string(SystemVariables::osmode(s)));
        co_return;
    }
    if (word == "ON") {
        s.objectSnap = true;
    } else if (word == "OFF" || word == "NON" || word == "NONE") {
        s.objectSnap = false;
    } else {
        std::set<SnapKind> kinds;
        bool geometricCenter = false;
        bool apparent = false;
        std::size_t start = 0;
        while (start <= word.size()) {
            std::size_t end = word.find(',', start);
            if (end == std::string::npos) end = word.size();
            const std::string piece = trimmedSnapWord(std::string_view(word).substr(start, end - start));
            start = end + 1;
            if (piece.empty()) continue;
            if (piece.starts_with("GCE") || piece == "GEOMETRICCENTER") {
                geometricCenter = true;
            } else if (piece.starts_with("APP")) {
                apparent = true;
            } else if (const auto kind = snapWordKind(piece)) {
                kinds.insert(*kind);
            } else {
                throw CommandError::invalid("Unknown snap mode " + Utf8::clipped(piece) + ".");
            }
        }
        s.objectSnap = geometricCenter || apparent || !kinds.empty();
        s.snapModes = std::move(kinds);
        s.geometricCenterSnap = geometricCenter;
        s.apparentIntersectionSnap = apparent;
    }
    ed.print("OSMODE = " + std::to_string(SystemVariables::osmode(s)));
}

// The spacing answer of GRIDDISPLAY and SNAP: a positive number, else nothing.
std::optional<double> positiveSpacing(Editor& ed, const std::string& answer) {
    const auto n = InputParser::parseNumber(answer, ed.doc().units);
    if (!n || !std::isfinite(*n) || !(*n > 0)) return std::nullopt;
    return n;
}

Task<void> gridDisplayCommand(Editor& ed) {
    std::string message = "Specify grid spacing or [ON/OFF]";
    const std::string current = fmt(ed.settings.gridSpacing, 4);
    const std::optional<std::string> answer = co_await PromptHelpers::getWord(ed, message, current, onOffWords());
    const std::string word = answer.value_or(current);
    if (word == "ON" || word == "OFF") {
        ed.settings.showGrid = word == "ON";
        co_return;
    }
    const auto spacing = positiveSpacing(ed, word);
    if (!spacing) throw CommandError::invalid("Requires a positive spacing, ON or OFF.");
    ed.settings.gridSpacing = *spacing;
    ed.settings.showGrid = true;
}

Task<void> snapCommand(Editor& ed) {
    std::string message = "Specify snap spacing or [ON/OFF]";
    const std::string toggled = ed.settings.gridSnap ? "OFF" : "ON";
    const std::optional<std::string> answer = co_await PromptHelpers::getWord(ed, message, toggled, onOffWords());
    const std::string word = answer.value_or(toggled);
    if (word == "ON" || word == "OFF") {
        ed.settings.gridSnap = word == "ON";
    } else {
        const auto spacing = positiveSpacing(ed, word);
        if (!spacing) throw CommandError::invalid("Requires a positive spacing, ON or OFF.");
        ed.settings.gridSpacing = *spacing;
        ed.settings.gridSnap = true;
    }
    ed.print(std::string("<Snap ") + onOff(ed.settings.gridSnap) + ">, spacing " + fmt(ed.settings.gridSpacing, 4));
}

Task<void> dsettingsCommand(Editor& ed) {
    ed.perform(HostAction{HostAction::ShowPanel{"Drafting Settings"}});
    const DraftSettings& s = ed.settings;
    ed.print(std::string("Snap ") + onOff(s.gridSnap) + " / Grid " + onOff(s.showGrid) + " spacing " +
             fmt(s.gridSpacing, 4) + "; Ortho " + onOff(s.ortho) + "; Polar " + onOff(s.polarTracking) + " every " +
             fmt(s.polarIncrement, 4) + "°; OSNAP " + onOff(s.objectSnap) + " (OSMODE " +
             std::to_string(SystemVariables::osmode(s)) + ")");
    co_return;
}

Task<void> limitsCommand(Editor& ed) {
    InputRequest first;
    first.message = "Specify lower left corner";
    first.kinds = {InputRequest::Kind::point, InputRequest::Kind::keyword};
    first.keywords = {"ON", "OFF"};
    first.allowEmpty = true;
    const CommandInput answer = co_await ed.ask(std::move(first));
    if (answer.is(CommandInput::Case::cancel)) throw CommandError::cancelled();
    if (const std::string* keyword = answer.asKeyword()) {
        ZorvaDocument doc = ed.doc();
        doc.setVariable("LIMCHECK", *keyword == "ON" ? "1" : "0");
        ed.setDoc(std::move(doc));
        co_return;
    }
    const Vec2* corner = answer.asPoint();
    if (!corner) co_return;
    const Vec2 a = *corner;
    std::string message = "Specify upper right corner";
    const Editor::PointAnswer second = co_await ed.getPoint(message, a, {}, nullptr);
    const auto b = second.point();
    if (!b) throw CommandError::cancelled();
    const BBox2 box(std::vector<Vec2>{a, *b});
    ZorvaDocument doc = ed.doc();
    doc.setVariable("LIMMIN", fmt(box.min.x, 4) + "," + fmt(box.min.y, 4));
    doc.setVariable("LIMMAX", fmt(box.max.x, 4) + "," + fmt(box.max.y, 4));
    ed.setDoc(std::move(doc));
}

CommandDef draftingRow(const char* name, std::vector<std::string> aliases, const char* summary, bool modifies,
                       CommandBody body) {
    return CommandDef(name, std::move(aliases), "Settings", summary, modifies, std::move(body));
}

}  // namespace

std::vector<CommandDef> drafting() {
    return {
        draftingRow("SETVAR", {"SET"}, "Lists or changes system variables.", true, setvarCommand),
        draftingRow("ORTHO", {}, "Constrains cursor movement to horizontal/vertical (F8).", true, orthoCommand),
        draftingRow("OSNAP", {"OS", "-OSNAP", "DDOSNAP"},
                    "Sets running object snap modes (END,MID,CEN,NOD,QUA,INT,EXT,INS,PER,TAN,NEA,PAR,APP,GCEN, "
                    "ON/OFF).",
                    true, osnapCommand),
        draftingRow("GRIDDISPLAY", {"DGRID", "F7"}, "Shows/hides the drawing grid or sets its spacing.", true,
                    gridDisplayCommand),
        draftingRow("SNAP", {"SN"}, "Turns grid snap on/off or sets the snap spacing (F9).", true, snapCommand),
        draftingRow("DSETTINGS", {"DS", "SE", "DDRMODES"},
                    "Opens the drafting settings (snap, grid, polar, object snap).", false, dsettingsCommand),
        draftingRow("LIMITS", {}, "Sets the drawing limits (LIMMIN/LIMMAX).", true, limitsCommand),
    };
}

}  // namespace zorva::SettingsCommands
