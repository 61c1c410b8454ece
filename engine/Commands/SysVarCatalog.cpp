#include "engine/Commands/SysVarCatalog.h"

#include "engine/Commands/EditorServices.h"
#include "engine/Drafting/NumberInput.h"
#include "engine/Geometry/GeometryOps.h"
#include "engine/Math/Format.h"
#include "engine/Math/TextCase.h"
#include "engine/Model/Document.h"
#include "engine/Model/Styles.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <unordered_map>

namespace zorva::SysVarCatalog {

namespace {

// ---- text helpers -----------------------------------------------------------

// Horizontal white space: blanks, tabs and the other Unicode space
// separators, never line breaks.
std::string_view trimBlank(std::string_view s) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(s.data());
    auto begin = int32_t{0};
    auto end = static_cast<int32_t>(std::min<std::size_t>(s.size(), INT32_MAX));
    while (begin < end) {
        int32_t next = begin;
        UChar32 c = 0;
        U8_NEXT(bytes, next, end, c);
        if (c < 0 || !u_isblank(c)) break;
        begin = next;
    }
    while (end > begin) {
        int32_t previous = end;
        UChar32 c = 0;
        U8_PREV(bytes, begin, previous, c);
        if (c < 0 || !u_isblank(c)) break;
        end = previous;
    }
    return s.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin));
}

std::vector<std::string_view> split(std::string_view s, char separator, bool keepEmpty) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = s.find(separator, start);
        const std::string_view piece = s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start);
        if (keepEmpty || !piece.empty()) parts.push_back(piece);
        if (at == std::string_view::npos) break;
        start = at + 1;
    }
    return parts;
}

// Line breaks of the table text: LF, VT, FF, CR, NEL, LS and PS.
std::vector<std::string_view> tableLines(std::string_view text) {
    static constexpr std::string_view breaks[] = {"\n", "\v", "\f", "\r", "\u0085", "\u2028", "\u2029"};
    std::vector<std::string_view> lines;
    std::size_t start = 0, i = 0;
    while (i <= text.size()) {
        std::size_t length = 0;
        if (i < text.size())
            for (auto b : breaks)
                if (text.substr(i).starts_with(b)) length = b.size();
        if (i == text.size() || length > 0) {
            if (i > start) lines.push_back(text.substr(start, i - start));
            start = i + std::max<std::size_t>(length, 1);
            i = start;
            continue;
        }
        ++i;
    }
    return lines;
}

Kind kindOfLetter(std::string_view letter) {
    if (letter == "i") return Kind::integer;
    if (letter == "r") return Kind::real;
    if (letter == "p") return Kind::point;
    if (letter == "b") return Kind::flag;
    return Kind::string;
}

struct Tables {
    std::vector<Info> all;
    std::unordered_map<std::string, std::size_t> index;
};

const Tables& tables() {
    static const Tables built = [] {
        Tables t;
        for (std::string_view line : tableLines(tableText())) {
            const auto fields = split(trimBlank(line), '|', true);
            if (fields.size() != 6) continue;
            t.all.push_back(Info{
                .name = std::string(fields[0]),
                .kind = kindOfLetter(fields[1]),
                .defaultValue = std::string(fields[2]),
                .range = std::string(fields[3]),
                .readOnly = fields[4] == "1",
                .summary = std::string(fields[5]),
            });
        }
        for (std::size_t i = 0; i < t.all.size(); ++i) t.index.try_emplace(t.all[i].name, i);
        return t;
    }();
    return built;
}

// The on/off words of the settings commands, after lower-casing.
std::optional<bool> parseFlag(std::string_view text) {
    const std::string word = TextCase::lower(text);
    if (word == "1" || word == "on" || word == "yes" || word == "true") return true;
    if (word == "0" || word == "off" || word == "no" || word == "false") return false;
    return std::nullopt;
}

double boundValue(std::string_view text) {
    return InputParser::readDecimal(text).value_or(std::numeric_limits<double>::quiet_NaN());
}

std::string pointText(Vec2 p) { return fmt(p.x, 8) + "," + fmt(p.y, 8); }

// A 64-bit integer is exact up to 2^63; doubles at or beyond it do not fit.
bool fitsInt64(double v) { return v >= -9223372036854775808.0 && v < 9223372036854775808.0; }

}  // namespace

// ---- catalogue --------------------------------------------------------------

const std::vector<Info>& all() { return tables().all; }

const Info* info(std::string_view name) {
    const Tables& t = tables();
    auto it = t.index.find(TextCase::upper(name));
    return it == t.index.end() ? nullptr : &t.all[it->second];
}

std::optional<std::string> check(double number, std::string_view range) {
    const std::string_view r = trimBlank(range);
    if (r.empty()) return std::nullopt;
    if (r.starts_with(">=")) {
        const std::string_view bound = r.substr(2);
        if (boundValue(bound) <= number) return std::nullopt;
        return "value must be at least " + std::string(bound) + ".";
    }
    if (r.starts_with(">")) {
        const std::string_view bound = r.substr(1);
        if (boundValue(bound) < number) return std::nullopt;
        return "value must be greater than " + std::string(bound) + ".";
    }
    if (auto dots = r.find(".."); dots != std::string_view::npos) {
        const std::string_view lower = r.substr(0, dots), upper = r.substr(dots + 2);
        if (boundValue(lower) <= number && number <= boundValue(upper)) return std::nullopt;
        return "value must be between " + std::string(lower) + " and " + std::string(upper) + ".";
    }
    for (std::string_view piece : split(r, ',', false))
        if (auto allowed = InputParser::readDecimal(piece); allowed && *allowed == number) return std::nullopt;
    return "value must be one of " + std::string(r) + ".";
}

Validation validate(const Info& entry, std::string_view typed) {
    const std::string_view text = trimBlank(typed);
    auto refuse = [&](std::string_view why) { return Validation{.message = entry.name + std::string(why)}; };
    switch (entry.kind) {
    case Kind::string:
        return {.value = std::string(text)};
    case Kind::flag: {
        auto flag = parseFlag(text);
        if (!flag) return refuse(" requires 0 or 1.");
        return {.value = *flag ? "1" : "0"};
    }
    case Kind::point: {
        const auto pieces = split(text, ',', false);
        std::vector<std::optional<double>> numbers;
        for (std::size_t i = 0; i < pieces.size() && i < 2; ++i)
            numbers.push_back(InputParser::parseNumber(trimBlank(pieces[i])));
        // A coordinate that is not finite would be stored as "inf" or "NaN"
        // and poison every reader of the variable.
        auto bad = [](const std::optional<double>& v) { return !v || !std::isfinite(*v); };
        if (numbers.empty() || bad(numbers[0]) || (numbers.size() > 1 && bad(numbers[1])))
            return refuse(" requires a point x,y.");
        const double x = *numbers[0];
        const double y = numbers.size() > 1 ? *numbers[1] : x;
        return {.value = pointText({x, y})};
    }
    case Kind::integer:
    case Kind::real: {
        auto number = InputParser::parseNumber(text);
        if (!number || !std::isfinite(*number)) return refuse(" requires a number.");
        if (entry.kind == Kind::integer && *number != std::round(*number)) return refuse(" requires an integer.");
        if (auto why = check(*number, entry.range)) return refuse(": " + *why);
        if (entry.kind == Kind::real) return {.value = fmt(*number, 10)};
        if (!fitsInt64(*number)) return refuse(" requires an integer.");
        return {.value = std::to_string(static_cast<std::int64_t>(*number))};
    }
    }
    return refuse(" requires a number.");
}

// ---- computed read-only variables --------------------------------------------

namespace {

std::string julianDate() {
    using namespace std::chrono;
    const double seconds = duration<double>(system_clock::now().time_since_epoch()).count();
    return fmt(seconds / 86400 + 2440587.5, 8);
}

std::string localDateTime() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[32] = {};
    std::strftime(buffer, sizeof buffer, "%Y%m%d.%H%M%S", &local);
    return buffer;
}

std::string platformText() {
    utsname names{};
    if (uname(&names) != 0) return "";
    return std::string(names.sysname) + " " + names.release + " " + names.version;
}

std::string temporaryFolder() {
    std::error_code error;
    std::string path = std::filesystem::temp_directory_path(error).string();
    if (error) path = "/tmp";
    if (!path.ends_with('/')) path += '/';
    return path;
}

std::string uptimeMilliseconds() {
    timespec t{};
    if (clock_gettime(CLOCK_BOOTTIME, &t) != 0) return "0";
    return std::to_string(static_cast<std::int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000);
}

std::string localeLanguage() {
    const char* language = icu::Locale::getDefault().getLanguage();
    return language && *language ? language : "en";
}

std::string variableOr(const ZorvaDocument& doc, std::string_view name, std::string fallback) {
    return doc.variable(name).value_or(std::move(fallback));
}

std::string extentsCorner(const ZorvaDocument& doc, bool maximum) {
    BBox2 box;
    for (const Entity& e : doc.entities) {
        if (auto layer = doc.layer(e.layer); layer && (!layer->visible || layer->frozen)) continue;
        const BBox2 b = GeometryOps::bounds(e.geometry, &doc);
        if (b.min.x > b.max.x || b.max.y < b.min.y) continue;
        box.min = {std::min(box.min.x, b.min.x), std::min(box.min.y, b.min.y)};
        box.max = {std::max(box.max.x, b.max.x), std::max(box.max.y, b.max.y)};
    }
    if (box.isEmpty()) return "0,0";
    return pointText(maximum ? box.max : box.min);
}

bool isWorldFrame(const ZorvaDocument& doc) {
    const std::string origin = variableOr(doc, "UCSORG", "0,0");
    const double angle = InputParser::readDecimal(variableOr(doc, "UCSANG", "0")).value_or(0);
    return origin == "0,0" && angle == 0;
}

using Reader = std::function<std::string(const EditorView&)>;

const std::unordered_map<std::string, Reader>& computedReaders() {
    static const std::unordered_map<std::string, Reader> readers = [] {
        std::unordered_map<std::string, Reader> r;
        r["DATE"] = [](const EditorView&) { return julianDate(); };
        r["TDUPDATE"] = r["DATE"];
        r["TDCREATE"] = [](const EditorView& e) { return variableOr(*e.doc, "TDCREATE", julianDate()); };
        r["CDATE"] = [](const EditorView&) { return localDateTime(); };
        r["DWGNAME"] = [](const EditorView& e) {
            if (e.filePath) return std::filesystem::path(*e.filePath).filename().string();
            return variableOr(*e.doc, "DWGNAME", "Drawing1.zorva");
        };
        r["DWGPREFIX"] = [](const EditorView& e) {
            return e.filePath ? std::filesystem::path(*e.filePath).parent_path().string() + "/" : std::string();
        };
        r["DWGTITLED"] = [](const EditorView& e) { return std::string(e.filePath ? "1" : "0"); };
        r["DBMOD"] = [](const EditorView& e) { return std::string(e.isDirty ? "1" : "0"); };
        r["CMDACTIVE"] = [](const EditorView& e) { return std::string(e.activeCommand ? "1" : "0"); };
        r["CMDNAMES"] = [](const EditorView& e) { return e.activeCommand.value_or(""); };
        r["LASTPOINT"] = [](const EditorView& e) { return e.lastPoint ? pointText(*e.lastPoint) : "0,0"; };
        r["EXTMIN"] = [](const EditorView& e) { return extentsCorner(*e.doc, false); };
        r["EXTMAX"] = [](const EditorView& e) { return extentsCorner(*e.doc, true); };
        r["PLATFORM"] = [](const EditorView&) { return platformText(); };
        r["LOGINNAME"] = [](const EditorView&) { return loginName(); };
        r["TEMPPREFIX"] = [](const EditorView&) { return temporaryFolder(); };
        r["MILLISECS"] = [](const EditorView&) { return uptimeMilliseconds(); };
        r["LOCALE"] = [](const EditorView&) { return localeLanguage(); };
        r["DWGCODEPAGE"] = [](const EditorView&) { return std::string("UTF-8"); };
        r["UCSORG"] = [](const EditorView& e) { return variableOr(*e.doc, "UCSORG", "0,0"); };
        r["UCSNAME"] = [](const EditorView& e) { return variableOr(*e.doc, "UCSNAME", ""); };
        r["WORLDUCS"] = [](const EditorView& e) { return std::string(isWorldFrame(*e.doc) ? "1" : "0"); };
        r["UNDOCTL"] = [](const EditorView& e) { return std::string(e.hasUndoSteps ? "5" : "1"); };
        for (const char* name : {"PERIMETER", "LASTANGLE", "VIEWCTR", "VIEWSIZE", "BACKZ"})
            r[name] = [key = std::string(name)](const EditorView& e) { return variableOr(*e.doc, key, "0"); };
        return r;
    }();
    return readers;
}

}  // namespace

std::optional<std::string> computed(std::string_view name, const EditorView& editor) {
    const auto& readers = computedReaders();
    auto it = readers.find(TextCase::upper(name));
    if (it == readers.end() || !editor.doc) return std::nullopt;
    return it->second(editor);
}

std::optional<std::string> computed(std::string_view name, const Editor& editor) {
    return computed(name, EditorView{
                              .doc = &editor.doc(),
                              .filePath = editor.fileURL,
                              .isDirty = editor.isDirty,
                              .activeCommand = editor.activeCommand
                                                   ? std::optional<std::string>(editor.activeCommand->name)
                                                   : std::nullopt,
                              .lastPoint = editor.lastPoint(),
                              .hasUndoSteps = !editor.history.undoStack.empty(),
                          });
}

void installEditorServices() {
    editorServices().isSystemVariable = [](const std::string& name) { return info(name) != nullptr; };
}

namespace {
// Any program that links the catalogue lets the editor start variables by name.
[[maybe_unused]] const bool installed = (installEditorServices(), true);
}  // namespace

// ---- dimension-style variables ----------------------------------------------

namespace {

const std::unordered_map<std::string, double DimStyle::*>& dimNumbers() {
    static const std::unordered_map<std::string, double DimStyle::*> fields = {
        {"DIMASZ", &DimStyle::arrowSize},       {"DIMTXT", &DimStyle::textHeight},
        {"DIMEXO", &DimStyle::extensionOffset}, {"DIMEXE", &DimStyle::extensionExtend},
        {"DIMGAP", &DimStyle::textGap},         {"DIMLFAC", &DimStyle::linearScale},
        {"DIMSCALE", &DimStyle::scale},
    };
    return fields;
}

}  // namespace

const std::set<std::string>& dimStyleVars() {
    static const std::set<std::string> names = {"DIMASZ", "DIMTXT",  "DIMEXO",  "DIMEXE",   "DIMGAP",
                                                "DIMDEC", "DIMLFAC", "DIMPOST", "DIMSCALE", "DIMBLK"};
    return names;
}

std::optional<std::string> dimGet(std::string_view name, const DimStyle& style) {
    const std::string key(name);
    if (auto it = dimNumbers().find(key); it != dimNumbers().end()) return fmt(style.*(it->second), 8);
    if (key == "DIMDEC") return std::to_string(style.decimals);
    if (key == "DIMPOST") return style.suffix;
    if (key == "DIMBLK") return std::string(enumName(style.arrow));
    return std::nullopt;
}

bool dimSet(std::string_view name, std::string_view value, DimStyle& style) {
    const std::string key(name);
    if (auto it = dimNumbers().find(key); it != dimNumbers().end()) {
        style.*(it->second) = InputParser::readDecimal(value).value_or(0);
        return true;
    }
    if (key == "DIMDEC") {
        // Stored overrides reach here unchecked; keep the cast defined.
        const double whole = std::trunc(InputParser::readDecimal(value).value_or(0));
        style.decimals = whole <= -9223372036854775808.0 ? INT64_MIN
                         : whole >= 9223372036854775807.0 ? INT64_MAX
                                                          : static_cast<std::int64_t>(whole);
        return true;
    }
    if (key == "DIMPOST") {
        style.suffix = std::string(value);
        return true;
    }
    if (key == "DIMBLK") {
        for (const auto& [arrow, text] : EnumTable<ArrowKind>::entries) {
            if (TextCase::equalIgnoringCase(value, text)) {
                style.arrow = arrow;
                return true;
            }
        }
        if (TextCase::equalIgnoringCase(value, "archtick")) {
            style.arrow = ArrowKind::architecturalTick;
            return true;
        }
    }
    return false;
}

std::string loginName() {
    if (const passwd* user = getpwuid(geteuid()); user && user->pw_name) return user->pw_name;
    if (const char* name = std::getenv("LOGNAME")) return name;
    if (const char* name = std::getenv("USER")) return name;
    return "";
}

}  // namespace zorva::SysVarCatalog
