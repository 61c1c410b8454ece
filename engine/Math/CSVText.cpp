#include "engine/Math/CSVText.h"

namespace zorva::CSVText {

std::string escape(std::string_view cell) {
    if (cell.find_first_of(",\"\n\r") == std::string_view::npos) return std::string(cell);
    std::string quoted = "\"";
    for (char c : cell) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

std::string make(const std::vector<std::vector<std::string>>& rows) {
    std::string text;
    for (const auto& row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (i > 0) text += ',';
            text += escape(row[i]);
        }
        text += "\r\n";
    }
    if (rows.empty()) text = "\r\n";
    return text;
}

}  // namespace zorva::CSVText
