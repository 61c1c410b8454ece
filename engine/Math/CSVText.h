#pragma once
// The one CSV writer of every report: rows of text cells in, text out. A cell
// holding a comma, a double quote, a line feed or a carriage return is quoted
// with inner quotes doubled; every other cell is written as it is (spaces,
// tabs and semicolons included). Rows end with CR LF, the last one too, so
// no rows at all give a lone CR LF.

#include <string>
#include <string_view>
#include <vector>

namespace zorva::CSVText {

std::string escape(std::string_view cell);
std::string make(const std::vector<std::vector<std::string>>& rows);

}  // namespace zorva::CSVText
