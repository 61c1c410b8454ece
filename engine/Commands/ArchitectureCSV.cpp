// Delimited text as rows of cells, comma- and semicolon-separated text in one
// pass (spreadsheets write semicolons in many locales). Bytes are read one at
// a time: every character with a meaning here is ASCII, so UTF-8 sequences
// pass through whole. A quote may open anywhere in a cell (a"bc"d is abcd);
// an unclosed quote runs to the end of the text.

#include "engine/Commands/ArchitectureCommands.h"

namespace zorva::ArchitectureCommands {

std::vector<std::vector<std::string>> parseCSV(std::string_view text) {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string cell;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c != '"') cell += c;
            else if (i + 1 < text.size() && text[i + 1] == '"') cell += '"', ++i;
            else quoted = false;
            continue;
        }
        switch (c) {
            case '"': quoted = true; break;
            case ',':
            case ';': row.push_back(std::move(cell)); cell.clear(); break;
            case '\n':
                row.push_back(std::move(cell));
                cell.clear();
                rows.push_back(std::move(row));
                row.clear();
                break;
            case '\r': break;
            default: cell += c;
        }
    }
    if (cell.empty() && row.empty()) return rows;
    row.push_back(std::move(cell));
    rows.push_back(std::move(row));
    return rows;
}

}  // namespace zorva::ArchitectureCommands
