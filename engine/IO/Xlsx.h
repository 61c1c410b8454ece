#pragma once
// Office Open XML workbooks (.xlsx) as plain cell texts: the sheets in
// workbook order, each a list of rows of texts. Formatting, formulas and
// number formats are not kept; a formula cell reads as its cached value.

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace zorva::XLSX {

struct Sheet {
    std::string name;
    std::vector<std::vector<std::string>> rows;

    friend bool operator==(const Sheet&, const Sheet&) = default;
};

// Thrown by read for bytes that are no readable workbook.
class XlsxError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The sheets with their cell texts; rows and cells missing in the file come
// back empty up to the last one given. Cells beyond the format's limits
// (1,048,576 rows, 16,384 columns) are dropped.
std::vector<Sheet> read(std::span<const std::uint8_t> bytes);

// A workbook holding the sheets in order, every cell an inline text. Names
// are made unique, non-empty and at most 31 characters without []:*?/\ as
// the format asks; texts lose the control characters XML cannot hold and
// invalid UTF-8 becomes U+FFFD.
std::vector<std::uint8_t> write(const std::vector<Sheet>& sheets);

}  // namespace zorva::XLSX
