#pragma once
// Associative arrays of building elements: a rectangular grid of copies of
// some source objects (walls with their doors and windows, columns, slabs and
// any drafting entities chosen with them) that stays editable.
//
// Sources and copies form one object group: every member carries the group's
// name under the props key "group". The grid is kept in the drawing variable
// "BIMARRAY:" + name as text, "rows;columns;rowSpacing;columnSpacing;ids":
//
//     3;4;3000;4500.5;12,15
//
// A group without that variable is a plain group, not an array. Rebuilding
// deletes every member except the sources (and the openings in source walls)
// and places the copies again, so a copy never turns into a source; exploding
// forgets the grouping and the variable and moves nothing.
//
// None of these operations records an undo step or throws: they run inside a
// modifying command, whose one undo step covers them. Each stores its changes
// through Editor::setDoc, so the document observer runs. A refusal (absent,
// 0, false) leaves the document untouched.

#include "engine/Math/Hash.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorva {

class Editor;
struct ZorvaDocument;

struct BIMArrayParams {
    std::int64_t rows = 1;
    std::int64_t columns = 1;
    double rowSpacing = 0;     // drawing units along model y
    double columnSpacing = 0;  // drawing units along model x
    std::vector<std::int64_t> sources;  // in the order they were given

    std::int64_t count() const;  // rows x columns, saturating
    // The stored text: spacings at up to nine decimals, ids joined by ",".
    std::string text() const;
    // Five ";"-separated fields: two integers, two numbers, then ids of which
    // the unreadable ones are skipped. No range test. Nothing when the shape
    // or a number is wrong.
    static std::optional<BIMArrayParams> parse(std::string_view text);

    friend bool operator==(const BIMArrayParams&, const BIMArrayParams&) = default;
};

void hashAppend(Hasher& h, const BIMArrayParams& v);

namespace BIMArrays {

inline constexpr std::string_view variablePrefix = "BIMARRAY:";
// The largest grid, sources included.
inline constexpr std::int64_t mostCells = 10'000;

// The group of the object (entity first, then element) when that group has
// a BIMARRAY variable.
std::optional<std::string> bimArrayName(const ZorvaDocument& doc, std::int64_t id);
// The parsed BIMARRAY variable of the array; nothing when missing or unreadable.
std::optional<BIMArrayParams> bimArrayParams(const ZorvaDocument& doc, std::string_view name);
// Ids whose "group" is the name: entities in document order, then elements.
std::vector<std::int64_t> bimArrayMembers(const ZorvaDocument& doc, std::string_view name);

// Copies the sources into every cell but the first (rows and columns taken
// as at least 1), storing the document after each cell. The new ids, per
// cell elements then entities, copies of hosted openings included. Nothing
// is placed for a grid over mostCells or an offset that is not finite.
std::vector<std::int64_t> placeBIMArrayCopies(Editor& editor, const BIMArrayParams& params);

// A new array "*BA<n>" of the existing, selectable objects among the ids
// (each taken once), with the openings of source walls as members too.
// Refused without a source, with rows or columns below 1, with fewer than 2
// or more than mostCells cells, or with spacings that give offsets that are
// not finite numbers.
std::optional<std::string> createBIMArray(Editor& editor, const std::vector<std::int64_t>& ids, std::int64_t rows,
                                          std::int64_t columns, double rowSpacing, double columnSpacing);

// Places the copies again with the given values (absent: the stored ones;
// rows and columns raised to 1) from the sources that still exist. The
// member count afterwards; 0 when refused: no readable parameters, no source
// left, a grid over mostCells, or offsets that are not finite numbers.
std::int64_t updateBIMArray(Editor& editor, std::string_view name, std::optional<std::int64_t> rows,
                            std::optional<std::int64_t> columns, std::optional<double> rowSpacing,
                            std::optional<double> columnSpacing);

// Dissolves the group (names compared ignoring case; its GROUPDESC: and
// GROUPUNSEL: variables go too) and removes the BIMARRAY variable. False,
// changing nothing, when the name has no BIMARRAY variable.
bool explodeBIMArray(Editor& editor, std::string_view name);

}  // namespace BIMArrays
}  // namespace zorva
