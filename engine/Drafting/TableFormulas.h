#pragma once
// Formula cells of tables: "=SUM(B1:B3)*2" kept beside the table in its
// "formulas" prop (one "A3==SUM(A1:A2)" line per cell, sorted by cell name)
// and written into the cell as a number after every edit, or "#ERR" when it
// cannot be computed. Also the CSV form of a table's cells.
//
// Grammar (spaces removed, letters upper-cased first):
//     expression = term (("+" | "-") term)*
//     term       = power (("*" | "/") power)*
//     power      = unary ("^" power)?      2^3^2 is 2^9; -2^2 is 4
//     unary      = "-" unary | "+" unary | atom
//     atom       = "(" expression ")" | number | PI | cell | name "(" items ")"
// Numbers have no exponent. Functions: SUM AVERAGE MIN MAX COUNT ABS SQRT ROUND.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zorva {

struct Entity;
struct TableGeom;
struct ZorvaDocument;

namespace TableFormulas {

inline constexpr std::string_view propKey = "formulas";
inline constexpr std::string_view errorText = "#ERR";
// Parentheses, signs and "^" nest at most this deep; deeper text fails.
inline constexpr int maxNesting = 200;

// Upper-cased cell name to formula, from the entity's "formulas" prop.
std::map<std::string, std::string> formulas(const Entity& entity);
// Writes the prop; an empty map removes it.
void setFormulas(Entity& entity, const std::map<std::string, std::string>& formulas);

// "AA10" is row 9, column 26 (both from 0); one to three letters, a row from 1.
std::optional<std::pair<int, int>> cellIndex(std::string_view name);
std::string cellName(int row, int col);

std::optional<double> evaluate(std::string_view formula, const std::vector<std::vector<std::string>>& cells);

// Recomputes the formula cells of the document's tables; true when any changed.
bool updateAll(ZorvaDocument& doc);

// One line per row, cells joined by ","; cells holding ",", '"' or a line
// break are quoted with inner quotes doubled; the text ends with "\n".
std::string csv(const TableGeom& table);

}  // namespace TableFormulas
}  // namespace zorva
