#pragma once
// Multiline text in columns. The drawing keeps a text's columns as one short
// spec in the prop "textColumns" ("2,5,0": count, gutter, height; height 0
// for static columns sharing the text, above 0 for dynamic columns of that
// height). DXF carries them as MTEXT column data, in extended data between
// named markers or as plain group codes. `Columns` stands between the two.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zorva {

struct TextGeom;

namespace MTextCodes {

struct Columns {
    enum class Kind { none = 0, staticColumns = 1, dynamicColumns = 2 };

    Kind kind = Kind::none;
    int count = 0;
    double width = 0;   // one column, drawing units
    double gutter = 0;  // between two columns
    double height = 0;
    bool autoHeight = false;  // single column heights are written only without it
    bool flowReversed = false;
    std::vector<double> heights;  // dynamic columns without auto height

    // count × width + (count − 1) × gutter, no gutter for one column or none.
    double totalWidth() const;

    friend bool operator==(const Columns&, const Columns&) = default;
};

// One (code, value) group of column data.
using ColumnGroup = std::pair<std::int64_t, std::string>;

// Column settings from an MTEXT's groups: the extended data between
// ACAD_MTEXT_COLUMN_INFO_BEGIN and _END (with ACAD_MTEXT_DEFINED_HEIGHT), or
// the entity's own codes 75, 76, 78, 79, 48, 49, 50, 46, or the embedded
// object of newer files (71, 72, 44, 45, 73, 74, 46 after "101"). Nothing
// unless the kind is static or dynamic.
std::optional<Columns> columns(const std::vector<ColumnGroup>& groups);
// The "textColumns" spec and the total width; nothing for kind none, a
// count below 1 or a width that is not positive.
std::optional<std::pair<std::string, double>> spec(const Columns& columns);
// Column settings for a text laid out by a spec; nothing when the spec does
// not read or the text has no width.
std::optional<Columns> columns(const std::string& spec, const TextGeom& text, double widthFactor);
// The column data as MTEXT group codes, and as ACAD extended data.
std::vector<ColumnGroup> columnGroups(const Columns& columns);
std::vector<ColumnGroup> columnXData(const Columns& columns);

}  // namespace MTextCodes
}  // namespace zorva
