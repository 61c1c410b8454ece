#include "engine/Drafting/TableFormulas.h"

#include "engine/Math/TextScan.h"

#include "engine/Drafting/NumberInput.h"
#include "engine/Math/Format.h"
#include "engine/Model/Document.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

namespace zorva::TableFormulas {

namespace {

std::string_view trimCellBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}


// A cell's text as a number: blanks trimmed, thousands commas dropped.
std::optional<double> cellNumber(std::string_view text) {
    std::string plain;
    for (char c : trimCellBlanks(text))
        if (c != ',') plain += c;
    return InputParser::readDecimal(plain);
}

// One formula over one table, read left to right; every rule gives nothing
// on failure.
struct FormulaReader {
    std::string text;
    const std::vector<std::vector<std::string>>& cells;
    std::size_t pos = 0;
    int nesting = 0;

    bool at(char c) const { return pos < text.size() && text[pos] == c; }

    std::optional<double> cellValue(int row, int col) const {
        if (row < 0 || static_cast<std::size_t>(row) >= cells.size()) return std::nullopt;
        const auto& r = cells[static_cast<std::size_t>(row)];
        if (col < 0 || static_cast<std::size_t>(col) >= r.size()) return std::nullopt;
        return cellNumber(r[static_cast<std::size_t>(col)]);
    }

    std::string wordAt(std::size_t from) const {
        std::size_t end = from;
        while (end < text.size() && (isAsciiLetter(text[end]) || isAsciiDigit(text[end]))) ++end;
        return text.substr(from, end - from);
    }

    std::optional<double> expression() {
        auto value = term();
        while (value && (at('+') || at('-'))) {
            const char op = text[pos++];
            const auto rhs = term();
            if (!rhs) return std::nullopt;
            value = op == '+' ? *value + *rhs : *value - *rhs;
        }
        return value;
    }

    std::optional<double> term() {
        auto value = power();
        while (value && (at('*') || at('/'))) {
            const char op = text[pos++];
            const auto rhs = power();
            if (!rhs) return std::nullopt;
            value = op == '*' ? *value * *rhs : *value / *rhs;
        }
        return value;
    }

    std::optional<double> power() {
        if (++nesting > maxNesting) return std::nullopt;
        auto value = unary();
        if (value && at('^')) {
            ++pos;
            const auto exponent = power();
            value = exponent ? std::optional(std::pow(*value, *exponent)) : std::nullopt;
        }
        --nesting;
        return value;
    }

    std::optional<double> unary() {
        if (++nesting > maxNesting) return std::nullopt;
        std::optional<double> value;
        if (at('-')) {
            ++pos;
            value = unary();
            if (value) value = -*value;
        } else if (at('+')) {
            ++pos;
            value = unary();
        } else {
            value = atom();
        }
        --nesting;
        return value;
    }

    std::optional<double> atom() {
        if (pos >= text.size()) return std::nullopt;
        const char c = text[pos];
        if (c == '(') {
            ++pos;
            const auto value = expression();
            if (!value || !at(')')) return std::nullopt;
            ++pos;
            return value;
        }
        if (isAsciiDigit(c) || c == '.') {
            std::size_t end = pos;
            while (end < text.size() && (isAsciiDigit(text[end]) || text[end] == '.')) ++end;
            const std::string run = text.substr(pos, end - pos);
            pos = end;
            double value = 0;
            const auto [ptr, ec] = std::from_chars(run.data(), run.data() + run.size(), value);
            if (ec != std::errc() || ptr != run.data() + run.size()) return std::nullopt;
            return value;
        }
        if (isAsciiLetter(c)) {
            const std::string name = wordAt(pos);
            pos += name.size();
            if (at('(')) return call(name);
            if (name == "PI") return std::numbers::pi;
            const auto cell = cellIndex(name);
            if (!cell) return std::nullopt;
            return cellValue(cell->first, cell->second).value_or(0);
        }
        return std::nullopt;
    }

    // The values of "(" items ")"; a range adds its numeric cells row by row.
    std::optional<std::vector<double>> arguments() {
        ++pos;  // "("
        std::vector<double> values;
        if (at(')')) {
            ++pos;
            return values;
        }
        for (;;) {
            const std::string first = wordAt(pos);
            const auto corner = cellIndex(first);
            if (corner && pos + first.size() < text.size() && text[pos + first.size()] == ':') {
                pos += first.size() + 1;
                const std::string second = wordAt(pos);
                const auto other = cellIndex(second);
                if (!other) return std::nullopt;
                pos += second.size();
                const auto [r0, r1] = std::minmax(corner->first, other->first);
                const auto [c0, c1] = std::minmax(corner->second, other->second);
                for (int r = r0; r <= r1 && static_cast<std::size_t>(r) < cells.size(); ++r)
                    for (int col = c0; col <= c1; ++col)
                        if (const auto v = cellValue(r, col)) values.push_back(*v);
            } else {
                const auto value = expression();
                if (!value) return std::nullopt;
                values.push_back(*value);
            }
            if (at(',') || at(';')) {
                ++pos;
                continue;
            }
            if (at(')')) {
                ++pos;
                return values;
            }
            return std::nullopt;
        }
    }

    std::optional<double> call(const std::string& name) {
        if (++nesting > maxNesting) return std::nullopt;
        const auto values = arguments();
        --nesting;
        if (!values) return std::nullopt;
        const std::vector<double>& v = *values;
        double sum = 0;
        for (double x : v) sum += x;
        if (name == "SUM") return sum;
        if (name == "AVERAGE") return v.empty() ? 0 : sum / static_cast<double>(v.size());
        if (name == "MIN") return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
        if (name == "MAX") return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
        if (name == "COUNT") return static_cast<double>(v.size());
        if (v.empty()) return std::nullopt;
        if (name == "ABS") return std::fabs(v[0]);
        if (name == "SQRT") return std::sqrt(v[0]);
        if (name == "ROUND") {
            const double scale = std::pow(10.0, v.size() > 1 ? v[1] : 0.0);
            const double s = v[0] * scale;
            constexpr double kJustUnderHalf = 0.49999999999999994;
            return std::trunc(s >= 0 ? s + kJustUnderHalf : s - kJustUnderHalf) / scale;
        }
        return std::nullopt;
    }
};

}  // namespace

std::map<std::string, std::string> formulas(const Entity& entity) {
    std::map<std::string, std::string> out;
    const auto it = entity.props.find(std::string(propKey));
    if (it == entity.props.end()) return out;
    const std::string_view text = it->second;
    for (std::size_t start = 0; start <= text.size();) {
        auto end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        if (const auto eq = line.find('='); eq != std::string_view::npos) {
            std::string name(line.substr(0, eq));
            for (char& c : name)
                if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            out[name] = std::string(line.substr(eq + 1));
        }
        start = end + 1;
    }
    return out;
}

void setFormulas(Entity& entity, const std::map<std::string, std::string>& cellFormulas) {
    if (cellFormulas.empty()) {
        entity.props.erase(std::string(propKey));
        return;
    }
    std::string text;
    for (const auto& [name, formula] : cellFormulas) {  // a std::map iterates in plain text order
        if (!text.empty()) text += '\n';
        text += name + "=" + formula;
    }
    entity.props[std::string(propKey)] = text;
}

std::optional<std::pair<int, int>> cellIndex(std::string_view name) {
    name = trimCellBlanks(name);
    std::size_t letters = 0;
    int column = 0;
    while (letters < name.size() && isAsciiLetter(name[letters])) {
        const char upper = static_cast<char>(name[letters] & ~0x20);
        column = column * 26 + (upper - 'A' + 1);
        ++letters;
    }
    if (letters < 1 || letters > 3) return std::nullopt;
    std::string_view rowText = name.substr(letters);
    if (!rowText.empty() && rowText.front() == '+') rowText.remove_prefix(1);
    long long row = 0;
    const auto [ptr, ec] = std::from_chars(rowText.data(), rowText.data() + rowText.size(), row);
    if (rowText.empty() || ec != std::errc() || ptr != rowText.data() + rowText.size()) return std::nullopt;
    if (row < 1 || row > 1'000'000'000) return std::nullopt;
    return std::pair{static_cast<int>(row - 1), column - 1};
}

std::string cellName(int row, int col) {
    std::string letters;
    for (long long n = static_cast<long long>(col) + 1; n > 0; n = (n - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
    return letters + std::to_string(static_cast<long long>(row) + 1);
}

std::optional<double> evaluate(std::string_view formula, const std::vector<std::vector<std::string>>& cells) {
    formula = trimCellBlanks(formula);
    if (!formula.empty() && formula.front() == '=') formula.remove_prefix(1);
    std::string text;
    for (char c : formula) {
        if (c == ' ') continue;
        text += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    FormulaReader reader{std::move(text), cells};
    const auto value = reader.expression();
    if (!value || reader.pos != reader.text.size() || !std::isfinite(*value)) return std::nullopt;
    return value;
}

bool updateAll(ZorvaDocument& doc) {
    bool changed = false;
    for (std::size_t i = 0; i < doc.entities.size(); ++i) {
        const Entity& entity = doc.entities[i];
        const auto* table = entity.geometry.as<TableGeom>();
        if (!table || !entity.props.count(std::string(propKey))) continue;
        const auto cellFormulas = formulas(entity);
        std::vector<std::vector<std::string>> cells = table->cells;
        const std::size_t columns = table->columnWidths.size();
        const std::size_t passes = std::clamp<std::size_t>(cellFormulas.size(), 1, 20);
        for (std::size_t pass = 0; pass < passes; ++pass) {
            bool passChanged = false;
            for (const auto& [name, formula] : cellFormulas) {
                const auto cell = cellIndex(name);
                if (!cell) continue;
                const auto [row, col] = *cell;
                if (static_cast<std::size_t>(row) >= cells.size() || static_cast<std::size_t>(col) >= columns)
                    continue;
                auto& cellRow = cells[static_cast<std::size_t>(row)];
                if (cellRow.size() <= static_cast<std::size_t>(col)) cellRow.resize(static_cast<std::size_t>(col) + 1);
                const auto value = evaluate(formula, cells);
                std::string result = value ? fmt(*value, 6) : std::string(errorText);
                auto& target = cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
                if (target != result) {
                    target = std::move(result);
                    passChanged = true;
                }
            }
            if (!passChanged) break;
        }
        if (cells == table->cells) continue;
        TableGeom edited = *table;
        edited.cells = std::move(cells);
        doc.entities.mut(i).geometry = Geometry(std::move(edited));
        changed = true;
    }
    return changed;
}

std::string csv(const TableGeom& table) {
    std::string out;
    for (const auto& row : table.cells) {
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (c > 0) out += ',';
            const std::string& cell = row[c];
            if (cell.find_first_of(",\"\n") == std::string::npos) {
                out += cell;
                continue;
            }
            out += '"';
            for (char ch : cell) {
                if (ch == '"') out += '"';
                out += ch;
            }
            out += '"';
        }
        out += '\n';
    }
    return out;
}

}  // namespace zorva::TableFormulas
