#pragma once
// Tables drawn with merged cells and table styles: row bands, the frame, the
// grid with the lines inside merged ranges left out, and the cell texts
// placed by span and alignment. Merges are kept in the "tableMerge" prop as
// "row,col,rowSpan,colSpan" entries joined by ";" (0,0,1,4;2,1,2,2).

#include "engine/Render/DrawList.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorva {

struct TableGeom;
struct TableStyle;
struct ZorvaDocument;

namespace DraftRendering {

struct Merge {
    std::int64_t row = 0;
    std::int64_t col = 0;
    std::int64_t rowSpan = 1;
    std::int64_t colSpan = 1;

    bool contains(std::int64_t r, std::int64_t c) const;
    std::string text() const;

    friend bool operator==(const Merge&, const Merge&) = default;
};

std::vector<Merge> merges(const std::optional<std::string>& text);
std::string mergeText(const std::vector<Merge>& list);
// The list with the merge added and every merge it overlaps absorbed; none
// when the merge does not fit a table of that size or covers one cell.
std::optional<std::vector<Merge>> merged(std::vector<Merge> list, Merge adding, std::int64_t rows, std::int64_t cols);
std::optional<Merge> merge(std::int64_t row, std::int64_t col, const std::vector<Merge>& list);

std::vector<DrawItem> tableItems(const TableGeom& table, const std::vector<Merge>& list, const ZorvaDocument& doc,
                                 const StrokeStyle& style, const TableStyle* tableStyle);

// Connects the table renderer to the drafting renderer's table slot.
void installTableRenderer();

}  // namespace DraftRendering
}  // namespace zorva
