#pragma once
// Block property tables: named rows of dynamic parameter values for one
// block, kept in the variable "BTABLE:<block>" (the document upper-cases
// the key, so block names differing only in case share a table), one row a
// line: "<row name>|<values text of DynamicBlocks>". Applying a row points a
// reference at the matching variant and records the row in "dynConfig".

#include "engine/Drafting/DynamicBlocks.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zorva {

struct ZorvaDocument;

namespace BlockTables {

struct Row {
    std::string name;
    DynamicBlocks::Values values;

    friend bool operator==(const Row&, const Row&) = default;
};

inline constexpr std::string_view configProp = "dynConfig";

std::string key(std::string_view block);
// The rows of a table text: lines cut at their first "|", kept only with a
// name and a values text. Never throws.
std::vector<Row> decode(std::string_view text);
std::vector<Row> rows(std::string_view block, const ZorvaDocument& doc);
// An empty list removes the variable.
void setRows(std::string_view block, const std::vector<Row>& rows, ZorvaDocument& doc);
// Applies the first row of the reference's own table (its dynBase block, else
// its block) whose name matches ignoring case; true when the variant was
// applied and dynConfig set.
bool apply(std::string_view row, std::size_t index, ZorvaDocument& doc);

}  // namespace BlockTables
}  // namespace zorva
