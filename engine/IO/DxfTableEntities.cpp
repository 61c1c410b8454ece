// ACAD_TABLE entities to tables of cell texts: origin, column widths, one
// (mean) row height and the texts row by row. Merged cells, cell styles,
// borders and per-row heights are not carried over.

#include "engine/IO/DxfReaderState.h"
#include "engine/IO/DxfText.h"

namespace zorva::DXFReader {

namespace {

constexpr std::size_t kMaxTableRows = 10'000;
constexpr std::size_t kMaxTableColumns = 1'000;

}  // namespace

std::optional<Geometry> Reader::acadTable(const DXFRecord& record) {
    const DXFPair* x = record.first(10);
    if (!x) return std::nullopt;
    TableGeom t;
    t.origin = {dxfReal(x->value()).value_or(0.0), record.d(20).value_or(0.0)};
    std::vector<double> rowHeights;
    for (std::string_view v : record.all(141)) rowHeights.push_back(dxfReal(v).value_or(0.0));
    for (std::string_view v : record.all(142)) t.columnWidths.push_back(dxfReal(v).value_or(0.0));
    const std::size_t rows = rowHeights.size(), columns = t.columnWidths.size();
    if (rows == 0 || columns == 0 || rows > kMaxTableRows || columns > kMaxTableColumns) return std::nullopt;
    spend(rows * columns);

    bool inCell = false;
    std::optional<std::string> current;
    std::vector<std::string> texts;
    std::optional<double> textHeight;
    for (const DXFPair& p : record.pairs) {
        switch (p.code) {
        case 171:  // a new cell
            if (inCell) texts.push_back(current.value_or(""));
            current.reset();
            inCell = true;
            break;
        case 1:
            if (inCell) current = current.value_or("") + std::string(p.value());
            break;
        case 2:
        case 3:
            if (inCell && current) *current += p.value();
            break;
        case 302:
            if (inCell && !current) current = std::string(p.value());
            break;
        case 140:
            if (inCell && !textHeight)
                if (const auto h = dxfReal(p.value()); h && *h > 0) textHeight = h;
            break;
        default: break;
        }
    }
    if (inCell) texts.push_back(current.value_or(""));

    t.cells.assign(rows, std::vector<std::string>(columns));
    for (std::size_t r = 0; r < rows; ++r)
        for (std::size_t c = 0; c < columns; ++c)
            if (const std::size_t k = r * columns + c; k < texts.size()) t.cells[r][c] = decodeSpecial(stripMText(texts[k]));
    double sum = 0;
    for (double h : rowHeights) sum += h;
    t.rowHeight = sum / static_cast<double>(rows);
    t.textHeight = textHeight ? *textHeight : std::max(0.36 * t.rowHeight, 0.001);
    return t;
}

}  // namespace zorva::DXFReader
