// Delimited text as rows of cells, comma- and semicolon-separated text in one
// pass (spreadsheets write semicolons in many locales). Runs of bytes without
// a meaning here are copied whole: every character with one is ASCII, so
// UTF-8 sequences pass through intact. A quote may open anywhere in a cell (a"bc"d is abcd);
// an unclosed quote runs to the end of the text.

#include "engine/Commands/ArchitectureCommands.h"

namespace zorva::ArchitectureCommands {

namespace {

bool csvBreaksRun(char c) { return c == '"' || c == ',' || c == ';' || c == '\n' || c == '\r'; }

}  // namespace

std::vector<std::vector<std::string>> parseCSV(std::string_view text) {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string cell;
    bool quoted = false;
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        if (quoted) {
            // Everything up to the next quote is the cell's; "" is one quote.
            const std::size_t q = text.find('"', i);
            if (q == std::string_view::npos) {
                cell.append(text.substr(i));
                break;
            }
            cell.append(text.substr(i, q - i));
            if (q + 1 < n && text[q + 1] == '"') {
                cell += '"';
                i = q + 2;
            } else {
                quoted = false;
                i = q + 1;
            }
            continue;
        }
        // A run of plain characters is appended at once.
        std::size_t end = i;
        while (end < n && !csvBreaksRun(text[end])) ++end;
        cell.append(text.substr(i, end - i));
        if (end == n) break;
        i = end + 1;
        switch (text[end]) {
            case '"': quoted = true; break;
            case ',':
            case ';': row.push_back(std::move(cell)); cell.clear(); break;
            case '\n': {
                row.push_back(std::move(cell));
                cell.clear();
                const std::size_t width = row.size();
                rows.push_back(std::move(row));
                row = {};
                row.reserve(width);  // rows are mostly alike
                break;
            }
            default: break;  // '\r'
        }
    }
    if (cell.empty() && row.empty()) return rows;
    row.push_back(std::move(cell));
    rows.push_back(std::move(row));
    return rows;
}

}  // namespace zorva::ArchitectureCommands
