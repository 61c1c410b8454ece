#include "engine/IO/TableDataLink.h"

#include "engine/Drafting/TableFormulas.h"
#include "engine/Math/AtomicWrite.h"
#include "engine/IO/Xlsx.h"
#include "engine/Math/Format.h"
#include "engine/Math/Utf8.h"
#include "engine/Model/Document.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <pwd.h>
#include <unistd.h>

namespace zorva::TableDataLink {

namespace {

std::string lowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool endsWithXlsx(std::string_view path) {
    const std::string lower = lowerAscii(path);
    return lower.size() >= 5 && lower.compare(lower.size() - 5, 5, ".xlsx") == 0;
}

void padRows(Rows& rows) {
    std::size_t longest = 0;
    for (const auto& row : rows) longest = std::max(longest, row.size());
    for (auto& row : rows) row.resize(longest);
}

std::optional<std::filesystem::path> homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home == '/') return std::filesystem::path(home);
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir && *entry->pw_dir == '/')
        return std::filesystem::path(entry->pw_dir);
    return std::nullopt;
}

std::optional<std::string> readBytes(const std::filesystem::path& file) {
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

std::vector<XLSX::Sheet> readWorkbook(const std::string& bytes) {
    return XLSX::read(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

bool sameSheetName(std::string_view a, std::string_view b) { return lowerAscii(a) == lowerAscii(b); }

std::optional<std::string> entityProp(const Entity& e, std::string_view key) {
    const auto it = e.props.find(std::string(key));
    if (it == e.props.end()) return std::nullopt;
    return it->second;
}

std::vector<double> columnWidths(const Rows& rows, double textHeight) {
    std::size_t columns = 0;
    for (const auto& row : rows) columns = std::max(columns, row.size());
    std::vector<double> widths(columns, 4 * textHeight);
    for (const auto& row : rows)
        for (std::size_t c = 0; c < row.size(); ++c) {
            const double characters = static_cast<double>(Utf8::codePoints(row[c]).size());
            widths[c] = std::max(widths[c], characters * textHeight * 0.75 + 2 * textHeight);
        }
    return widths;
}

}  // namespace

LinkError::LinkError(const std::filesystem::path& path) : std::runtime_error("Cannot read " + path.string() + ".") {}

std::pair<std::string, std::optional<std::string>> splitSheet(std::string_view link) {
    const auto mark = link.rfind('!');
    if (mark != std::string_view::npos && mark + 1 < link.size() && endsWithXlsx(link.substr(0, mark)))
        return {std::string(link.substr(0, mark)), std::string(link.substr(mark + 1))};
    return {std::string(link), std::nullopt};
}

std::filesystem::path url(std::string_view path, const std::optional<std::filesystem::path>& base) {
    std::string text(path);
    if (!text.empty() && text.front() == '~' && (text.size() == 1 || text[1] == '/')) {
        if (const auto home = homeFolder()) return *home / text.substr(text.size() > 1 ? 2 : 1);
    }
    const std::filesystem::path p(text);
    if (p.is_absolute()) return p;
    if (base) return (*base / p).lexically_normal();
    return p;
}

bool isSpreadsheet(std::string_view path) { return endsWithXlsx(path); }

Rows parseCSV(std::string_view input) {
    // The separator from the first non-empty line (any newline ends a line).
    std::u32string chars = Utf8::codePoints(input);
    const auto isNewline = [](char32_t c) {
        return c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == 0x85 || c == 0x2028 || c == 0x2029;
    };
    char32_t separator = ',';
    for (std::size_t start = 0; start < chars.size();) {
        std::size_t end = start;
        while (end < chars.size() && !isNewline(chars[end])) ++end;
        if (end > start) {
            std::size_t counts[3] = {0, 0, 0};
            for (std::size_t i = start; i < end; ++i) {
                if (chars[i] == ',') ++counts[0];
                else if (chars[i] == ';') ++counts[1];
                else if (chars[i] == '\t') ++counts[2];
            }
            const char32_t order[3] = {',', ';', '\t'};
            std::size_t best = 0;
            for (std::size_t k = 1; k < 3; ++k)
                if (counts[k] > counts[best]) best = k;
            separator = order[best];
            break;
        }
        start = end + 1;
    }
    // Carriage returns become line feeds; a byte-order mark at the start goes.
    std::u32string text;
    text.reserve(chars.size());
    for (std::size_t i = 0; i < chars.size(); ++i) {
        if (chars[i] == '\r') {
            text += U'\n';
            if (i + 1 < chars.size() && chars[i + 1] == '\n') ++i;
        } else {
            text += chars[i];
        }
    }
    if (!text.empty() && text.front() == 0xFEFF) text.erase(0, 1);

    Rows rows;
    std::vector<std::string> row;
    std::u32string field;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        if (quoted) {
            if (c == '"') {
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    field += U'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
        } else if (c == '"' && field.empty()) {
            quoted = true;
        } else if (c == separator) {
            row.push_back(Utf8::fromCodePoints(field));
            field.clear();
        } else if (c == '\n') {
            row.push_back(Utf8::fromCodePoints(field));
            field.clear();
            rows.push_back(std::move(row));
            row.clear();
        } else {
            field += c;
        }
    }
    if (!field.empty() || !row.empty()) {
        row.push_back(Utf8::fromCodePoints(field));
        rows.push_back(std::move(row));
    }
    padRows(rows);
    return rows;
}

Rows rows(const std::filesystem::path& file, const std::optional<std::string>& sheet) {
    const auto bytes = readBytes(file);
    if (!bytes) throw LinkError(file);
    if (!isSpreadsheet(file.string())) return parseCSV(*bytes);
    std::vector<XLSX::Sheet> sheets;
    try {
        sheets = readWorkbook(*bytes);
    } catch (const std::exception&) {
        throw LinkError(file);
    }
    if (sheets.empty()) throw LinkError(file);
    const XLSX::Sheet* chosen = &sheets.front();
    if (sheet) {
        for (const auto& s : sheets)
            if (sameSheetName(s.name, *sheet)) {
                chosen = &s;
                break;
            }
    }
    Rows out = chosen->rows;
    padRows(out);
    return out;
}

TableGeom table(const Rows& rows, Vec2 origin, double textHeight, std::optional<double> rowHeight) {
    TableGeom t;
    t.origin = origin;
    t.columnWidths = columnWidths(rows, textHeight);
    t.rowHeight = rowHeight.value_or(2.2 * textHeight);
    t.cells = rows;
    t.textHeight = textHeight;
    return t;
}

std::optional<double> modified(const std::filesystem::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) return std::nullopt;
    return static_cast<double>(info.st_mtim.tv_sec) + static_cast<double>(info.st_mtim.tv_nsec) / 1e9;
}

std::vector<std::int64_t> stale(const ZorvaDocument& doc, const std::optional<std::filesystem::path>& base) {
    std::vector<std::int64_t> out;
    for (const Entity& e : doc.entities) {
        const auto link = entityProp(e, prop);
        if (!link) continue;
        const auto time = modified(url(*link, base));
        if (!time) continue;
        double stored = 0;
        if (const auto text = entityProp(e, modifiedProp)) {
            char* end = nullptr;
            const double value = std::strtod(text->c_str(), &end);
            if (end && *end == '\0' && !text->empty() && std::isfinite(value)) stored = value;
        }
        if (stored + 0.001 < *time) out.push_back(e.id);
    }
    return out;
}

bool update(Entity& entity, const std::optional<std::filesystem::path>& base) {
    const auto* current = entity.geometry.as<TableGeom>();
    const auto link = entityProp(entity, prop);
    if (!current || !link) return false;
    const std::filesystem::path file = url(*link, base);
    Rows fresh = rows(file, entityProp(entity, sheetProp));
    TableGeom t = *current;
    std::size_t columns = 0;
    for (const auto& row : fresh) columns = std::max(columns, row.size());
    if (columns != t.columnWidths.size()) t.columnWidths = columnWidths(fresh, t.textHeight);
    const bool changed = fresh != t.cells;
    t.cells = std::move(fresh);
    entity.geometry = Geometry(std::move(t));
    if (const auto time = modified(file)) entity.props[std::string(modifiedProp)] = fmt(*time, 3);
    else entity.props.erase(std::string(modifiedProp));
    return changed;
}

void writeBack(const Entity& entity, const std::optional<std::filesystem::path>& base) {
    const auto* t = entity.geometry.as<TableGeom>();
    const auto link = entityProp(entity, prop);
    if (!t || !link) return;
    const std::filesystem::path file = url(*link, base);
    std::string bytes;
    if (isSpreadsheet(file.string())) {
        std::vector<XLSX::Sheet> sheets;
        std::error_code ec;
        if (std::filesystem::exists(file, ec)) {
            // An existing file that is no readable workbook is not replaced.
            const auto existing = readBytes(file);
            if (!existing) throw LinkError(file);
            try {
                sheets = readWorkbook(*existing);
            } catch (const std::exception&) {
                throw LinkError(file);
            }
        } else if (ec) {
            throw LinkError(file);
        }
        std::string name = entityProp(entity, sheetProp).value_or(sheets.empty() ? "Sheet1" : sheets.front().name);
        bool replaced = false;
        for (auto& s : sheets) {
            if (!sameSheetName(s.name, name)) continue;
            s.rows = t->cells;
            replaced = true;
            break;
        }
        if (!replaced) sheets.push_back({name, t->cells});
        const auto data = XLSX::write(sheets);
        bytes.assign(data.begin(), data.end());
    } else {
        bytes = TableFormulas::csv(*t);
    }
    try {
        AtomicWrite::writeFile(file, bytes);
    } catch (const std::exception&) {
        throw LinkError(file);
    }
}

}  // namespace zorva::TableDataLink
