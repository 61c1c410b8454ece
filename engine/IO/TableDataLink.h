#pragma once
// Tables linked to a data file: a CSV text file or one sheet of an .xlsx
// workbook. The link lives in the table's props:
//     dataLink          the path as the user gave it (absolute, relative to
//                       the drawing's folder, or "~/...")
//     dataLinkSheet     the workbook sheet; absent for CSV or the first sheet
//     dataLinkModified  the file's modification time when last read, seconds
//                       since 1970 UTC, up to 3 decimals
// A table is built from the file, refreshed when the file changed, and
// written back after edits. Every file failure is a LinkError "Cannot read
// <path>." and leaves table and file as they were.

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zorva {

struct Entity;
struct TableGeom;
struct Vec2;
struct ZorvaDocument;

namespace TableDataLink {

inline constexpr std::string_view prop = "dataLink";
inline constexpr std::string_view sheetProp = "dataLinkSheet";
inline constexpr std::string_view modifiedProp = "dataLinkModified";

class LinkError : public std::runtime_error {
public:
    explicit LinkError(const std::filesystem::path& path);
};

using Rows = std::vector<std::vector<std::string>>;

// "book.xlsx!Costs" is ("book.xlsx", "Costs"); any other text is itself with no sheet.
std::pair<std::string, std::optional<std::string>> splitSheet(std::string_view link);
// "~" is the home folder; a relative path is taken in `base` (the drawing's
// folder), or the working folder without one.
std::filesystem::path url(std::string_view path, const std::optional<std::filesystem::path>& base);
bool isSpreadsheet(std::string_view path);

// Rows of CSV text, all as long as the longest. The separator is the one of
// ",", ";" and tab found most often in the first non-empty line.
Rows parseCSV(std::string_view text);
// The rows of the file (a workbook sheet by name, any case; the first sheet
// otherwise), all as long as the longest.
Rows rows(const std::filesystem::path& file, const std::optional<std::string>& sheet);
// A table of the rows with columns wide enough for their texts; row height
// 2.2 text heights unless given.
TableGeom table(const Rows& rows, Vec2 origin, double textHeight, std::optional<double> rowHeight = std::nullopt);
// Seconds since 1970 UTC; nothing when the file's attributes cannot be read.
std::optional<double> modified(const std::filesystem::path& file);

// Ids of the linked tables whose file is newer than when it was last read.
std::vector<std::int64_t> stale(const ZorvaDocument& doc, const std::optional<std::filesystem::path>& base);
// Reads the linked file into the table again; true when the cells changed.
bool update(Entity& entity, const std::optional<std::filesystem::path>& base);
// Writes the table's cells into the linked file, atomically. A missing
// workbook is created; one that exists but cannot be read is refused.
void writeBack(const Entity& entity, const std::optional<std::filesystem::path>& base);

}  // namespace TableDataLink
}  // namespace zorva
