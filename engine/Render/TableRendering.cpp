#include "engine/Render/TableRendering.h"

#include "engine/Render/TableStyles.h"
#include "engine/Model/Document.h"
#include "engine/Render/DraftingRenderer.h"
#include "engine/Render/DrawListBuilder.h"

#include <algorithm>
#include <charconv>

namespace zorva::DraftRendering {

namespace {

std::string_view trimMergeBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// The colour of a style colour text; the stroke colour when it gives none.
RGBA styleColor(const std::optional<std::string>& text, RGBA fallback) {
    if (!text) return fallback;
    const auto ref = ColorRef::parse(*text);
    if (!ref) return fallback;
    if (const auto* rgb = std::get_if<ColorRef::Rgb>(&ref->value)) return RGBA{rgb->r / 255.0, rgb->g / 255.0, rgb->b / 255.0, 1};
    if (const auto* aci = std::get_if<ColorRef::Aci>(&ref->value); aci && aci->index != 0 && aci->index != 256)
        return aciColor(aci->index);
    return fallback;
}

bool overlaps(const Merge& a, const Merge& b) {
    return a.row < b.row + b.rowSpan && b.row < a.row + a.rowSpan && a.col < b.col + b.colSpan &&
           b.col < a.col + a.colSpan;
}

}  // namespace

bool Merge::contains(std::int64_t r, std::int64_t c) const {
    return row <= r && r < row + rowSpan && col <= c && c < col + colSpan;
}

std::string Merge::text() const {
    return std::to_string(row) + "," + std::to_string(col) + "," + std::to_string(rowSpan) + "," +
           std::to_string(colSpan);
}

std::vector<Merge> merges(const std::optional<std::string>& text) {
    std::vector<Merge> out;
    if (!text) return out;
    const std::string_view all = *text;
    for (std::size_t start = 0; start <= all.size();) {
        auto end = all.find(';', start);
        if (end == std::string_view::npos) end = all.size();
        const std::string_view entry = all.substr(start, end - start);
        std::vector<std::int64_t> numbers;
        for (std::size_t s = 0; s <= entry.size();) {
            auto e = entry.find(',', s);
            if (e == std::string_view::npos) e = entry.size();
            std::string_view piece = trimMergeBlanks(entry.substr(s, e - s));
            if (!piece.empty() && piece.front() == '+') piece.remove_prefix(1);
            std::int64_t value = 0;
            const auto [ptr, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
            if (!piece.empty() && ec == std::errc() && ptr == piece.data() + piece.size()) numbers.push_back(value);
            s = e + 1;
        }
        if (numbers.size() == 4) {
            const Merge m{numbers[0], numbers[1], numbers[2], numbers[3]};
            std::int64_t cells = 0;
            if (m.row >= 0 && m.col >= 0 && m.rowSpan > 0 && m.colSpan > 0 &&
                !__builtin_mul_overflow(m.rowSpan, m.colSpan, &cells) && cells > 1)
                out.push_back(m);
        }
        start = end + 1;
    }
    return out;
}

std::string mergeText(const std::vector<Merge>& list) {
    std::string out;
    for (std::size_t i = 0; i < list.size(); ++i) out += (i ? ";" : "") + list[i].text();
    return out;
}

std::optional<std::vector<Merge>> merged(std::vector<Merge> list, Merge m, std::int64_t rows, std::int64_t cols) {
    if (m.colSpan <= 0 || m.rowSpan <= 0 || m.row < 0 || m.col < 0 || m.row > rows - m.rowSpan ||
        m.col > cols - m.colSpan || (m.rowSpan < 2 && m.colSpan < 2))
        return std::nullopt;
    for (bool found = true; found && !list.empty();) {
        found = false;
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (!overlaps(list[i], m)) continue;
            const std::int64_t top = std::min(m.row, list[i].row), left = std::min(m.col, list[i].col);
            const std::int64_t bottom = std::max(m.row + m.rowSpan, list[i].row + list[i].rowSpan);
            const std::int64_t right = std::max(m.col + m.colSpan, list[i].col + list[i].colSpan);
            m = Merge{top, left, bottom - top, right - left};
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            found = true;
            break;
        }
    }
    list.push_back(m);
    return list;
}

std::optional<Merge> merge(std::int64_t row, std::int64_t col, const std::vector<Merge>& list) {
    for (const Merge& m : list)
        if (m.contains(row, col)) return m;
    return std::nullopt;
}

std::vector<DrawItem> tableItems(const TableGeom& table, const std::vector<Merge>& list, const ZorvaDocument& doc,
                                 const StrokeStyle& style, const TableStyle* tableStyle) {
    std::vector<DrawItem> out;
    const std::size_t columns = table.columnWidths.size();
    if (columns == 0) return out;
    std::vector<double> xs{0};
    for (double w : table.columnWidths) xs.push_back(xs.back() + w);
    const double width = xs.back();
    const std::size_t rows = table.cells.size();
    const double h = table.rowHeight;
    if (!(width > 0) || rows == 0 || !(h > 0)) return out;
    const double x0 = table.origin.x, y0 = table.origin.y;
    const double bottom = y0 - h * static_cast<double>(rows);
    const auto rowTop = [&](std::size_t j) { return y0 - h * static_cast<double>(j); };

    if (tableStyle) {
        for (std::size_t j = 0; j < rows; ++j) {
            const auto& fill = tableStyle->cell(tableStyle->roleOf(j)).fill;
            if (!fill) continue;
            out.push_back(DrawItem::fill({{{x0, rowTop(j)}, {x0 + width, rowTop(j)}, {x0 + width, rowTop(j + 1)},
                                           {x0, rowTop(j + 1)}}},
                                         styleColor(fill, style.color)));
        }
    }
    out.push_back(DrawItem::stroke({{x0, y0}, {x0 + width, y0}, {x0 + width, bottom}, {x0, bottom}}, true, style));

    for (std::size_t j = 1; j < rows; ++j) {
        const double y = rowTop(j);
        const auto hidden = [&](std::size_t k) {
            for (const Merge& m : list)
                if (m.row < static_cast<std::int64_t>(j) && static_cast<std::int64_t>(j) < m.row + m.rowSpan &&
                    m.col <= static_cast<std::int64_t>(k) && static_cast<std::int64_t>(k) < m.col + m.colSpan)
                    return true;
            return false;
        };
        for (std::size_t k = 0; k < columns;) {
            if (hidden(k)) {
                ++k;
                continue;
            }
            const std::size_t first = k;
            while (k < columns && !hidden(k)) ++k;
            out.push_back(DrawItem::stroke({{x0 + xs[first], y}, {k < columns ? x0 + xs[k] : x0 + width, y}}, false, style));
        }
    }
    for (std::size_t i = 1; i < columns; ++i) {
        const double x = x0 + xs[i];
        const auto hidden = [&](std::size_t j) {
            for (const Merge& m : list)
                if (m.col < static_cast<std::int64_t>(i) && static_cast<std::int64_t>(i) < m.col + m.colSpan &&
                    m.row <= static_cast<std::int64_t>(j) && static_cast<std::int64_t>(j) < m.row + m.rowSpan)
                    return true;
            return false;
        };
        for (std::size_t j = 0; j < rows;) {
            if (hidden(j)) {
                ++j;
                continue;
            }
            const std::size_t first = j;
            while (j < rows && !hidden(j)) ++j;
            out.push_back(DrawItem::stroke({{x, rowTop(first)}, {x, j < rows ? rowTop(j) : bottom}}, false, style));
        }
    }

    for (std::size_t j = 0; j < rows; ++j) {
        for (std::size_t k = 0; k < table.cells[j].size() && k < columns; ++k) {
            const std::string& content = table.cells[j][k];
            if (content.empty()) continue;
            std::int64_t rowSpan = 1, colSpan = 1;
            if (const auto m = merge(static_cast<std::int64_t>(j), static_cast<std::int64_t>(k), list)) {
                if (m->row != static_cast<std::int64_t>(j) || m->col != static_cast<std::int64_t>(k)) continue;
                rowSpan = m->rowSpan;
                colSpan = m->colSpan;
            }
            const double xL = xs[k];
            const double xR = xs[std::min<std::size_t>(columns, k + static_cast<std::size_t>(std::min<std::int64_t>(
                                                                         colSpan, static_cast<std::int64_t>(columns))))];
            const double y = -h * (static_cast<double>(j) + static_cast<double>(rowSpan) * 0.5);
            const double margin = std::min(table.textHeight * 0.5, (xR - xL) * 0.1);
            HAlign align = colSpan >= 2 ? HAlign::center : HAlign::left;
            double height = table.textHeight;
            RGBA color = style.color;
            if (tableStyle) {
                const auto& format = tableStyle->cell(tableStyle->roleOf(j));
                align = format.align;
                height = format.height * table.textHeight;
                color = styleColor(format.color, style.color);
            }
            const double x = align == HAlign::left ? xL + margin : align == HAlign::right ? xR - margin : (xL + xR) * 0.5;
            TextGeom text{{x0 + x, y0 + y}, height, 0, content};
            text.style = "Standard";
            text.halign = align;
            text.valign = VAlign::middle;
            text.width = 0;
            for (DrawItem& item : DrawListBuilder::textItems(text, doc, color)) out.push_back(std::move(item));
        }
    }
    return out;
}

void installTableRenderer() {
    renderers().table = [](const Entity& e, const ZorvaDocument& doc, const DrawOptions&, RGBA color,
                           double lineweight) -> std::optional<std::vector<DrawItem>> {
        const auto* table = e.geometry.as<TableGeom>();
        if (!table) return std::nullopt;
        std::optional<TableStyle> style;
        if (const auto it = e.props.find(std::string(TableStyle::prop)); it != e.props.end())
            style = TableStyle::named(it->second, doc);
        std::optional<std::string> mergeProp;
        if (const auto it = e.props.find(std::string(tableMergeProp)); it != e.props.end()) mergeProp = it->second;
        std::vector<Merge> list = merges(mergeProp);
        if (style && style->hasTitle && table->columnWidths.size() >= 2 &&
            std::none_of(list.begin(), list.end(), [](const Merge& m) { return m.row == 0; }))
            list.push_back(Merge{0, 0, 1, static_cast<std::int64_t>(table->columnWidths.size())});
        return tableItems(*table, list, doc, StrokeStyle{color, lineweight, {}}, style ? &*style : nullptr);
    };
}

}  // namespace zorva::DraftRendering
