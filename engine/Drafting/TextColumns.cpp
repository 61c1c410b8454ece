// Text columns between the "textColumns" spec and DXF column data.

#include "engine/Drafting/TextColumns.h"

#include "engine/Math/TextValues.h"
#include "engine/Render/TextCodes.h"
#include "engine/Model/AnnotationRecords.h"
#include "engine/Render/TextCodes.h"
#include "engine/Render/TextRendering.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace zorva::MTextCodes {

namespace {

std::string_view columnTrim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

std::optional<double> columnNumber(std::string_view s) {
    s = columnTrim(s);
    if (s.empty()) return std::nullopt;
    return TextValues::number(s);
}

std::optional<long long> columnInteger(std::string_view s) {
    s = columnTrim(s);
    if (s.empty()) return std::nullopt;
    return TextValues::integer(s);
}

// An integer cut from a number, with a range a count can hold.
int columnCount(double v) {
    if (!std::isfinite(v)) return 1;
    return static_cast<int>(std::clamp(std::trunc(v), 1.0, 1e9));
}

}  // namespace

double Columns::totalWidth() const { return count * width + (count > 1 ? (count - 1) * gutter : 0); }

std::optional<Columns> columns(const std::vector<ColumnGroup>& groups) {
    std::map<std::int64_t, double> table;
    std::vector<double> heights;
    const auto begin = std::find_if(groups.begin(), groups.end(), [](const ColumnGroup& g) {
        return g.first == 1000 && columnTrim(g.second) == "ACAD_MTEXT_COLUMN_INFO_BEGIN";
    });
    if (begin != groups.end()) {
        for (auto it = begin + 1; it != groups.end();) {
            if (it->first == 1000 && it->second.starts_with("ACAD_MTEXT_COLUMN_INFO_END")) break;
            const auto key = it->first == 1070 ? columnInteger(it->second) : std::nullopt;
            if (!key || it + 1 == groups.end()) {
                ++it;
                continue;
            }
            const auto value = columnNumber((it + 1)->second);
            if (value) table[*key] = *value;
            else table.erase(*key);
            const auto count = *key == 50 ? columnInteger((it + 1)->second) : std::nullopt;
            it += 2;
            if (count)
                for (long long k = 0; k < *count && it != groups.end() && it->first == 1040; ++k, ++it)
                    heights.push_back(columnNumber(it->second).value_or(0));
        }
        const auto defined = std::find_if(groups.begin(), groups.end(), [](const ColumnGroup& g) {
            return g.first == 1000 && g.second.starts_with("ACAD_MTEXT_DEFINED_HEIGHT_BEGIN");
        });
        if (defined != groups.end() && groups.end() - defined > 2 && (defined + 1)->second == "46") {
            if (const auto v = columnNumber((defined + 2)->second)) table[46] = *v;
            else table.erase(46);
        }
    } else {
        // Files of 2018 and later keep the columns in the MTEXT's embedded
        // object (after "101 Embedded Object") under codes of their own:
        // 71 kind, 72 count, 44 width, 45 gutter, 73 auto height, 74 flow
        // reversed, 46 each column height. Read there, they fill what the
        // entity's own codes leave open.
        bool embedded = false;
        std::map<std::int64_t, double> fromEmbedded;
        std::vector<double> embeddedHeights;
        for (const auto& [code, value] : groups) {
            if (code >= 1000) break;
            if (code == 101) {
                embedded = true;
                continue;
            }
            const auto v = columnNumber(value);
            if (!v) continue;
            if (embedded) {
                static const std::map<std::int64_t, std::int64_t> kEmbeddedCodes = {
                    {71, 75}, {72, 76}, {44, 48}, {45, 49}, {73, 79}, {74, 78}};
                if (auto it = kEmbeddedCodes.find(code); it != kEmbeddedCodes.end()) fromEmbedded[it->second] = *v;
                else if (code == 46) embeddedHeights.push_back(*v);
            } else if (code == 50) {
                if (table.contains(75)) heights.push_back(*v);
            } else if (code == 75 || code == 76 || code == 78 || code == 79 || code == 48 || code == 49 || code == 46) {
                table[code] = *v;
            }
        }
        if (!table.contains(75) && fromEmbedded.contains(75)) {
            table.insert(fromEmbedded.begin(), fromEmbedded.end());
            if (heights.empty()) heights = std::move(embeddedHeights);
        }
    }
    const auto kindIt = table.find(75);
    if (kindIt == table.end() || !std::isfinite(kindIt->second)) return std::nullopt;
    const double kind = std::trunc(kindIt->second);
    if (kind != 1 && kind != 2) return std::nullopt;
    Columns c;
    c.kind = kind == 1 ? Columns::Kind::staticColumns : Columns::Kind::dynamicColumns;
    c.count = columnCount(table.contains(76) ? table[76] : heights.empty() ? 1.0 : double(heights.size()));
    c.width = table.contains(48) ? table[48] : 0;
    c.gutter = table.contains(49) ? table[49] : 0;
    c.height = table.contains(46) ? table[46] : heights.empty() ? 0 : *std::max_element(heights.begin(), heights.end());
    c.autoHeight = table.contains(79) && table[79] != 0;
    c.flowReversed = table.contains(78) && table[78] != 0;
    c.heights = std::move(heights);
    return c;
}

std::optional<std::pair<std::string, double>> spec(const Columns& c) {
    if (c.kind == Columns::Kind::none || c.count <= 0 || !(c.width > 0)) return std::nullopt;
    const double height = c.kind == Columns::Kind::dynamicColumns ? c.height : 0;
    return std::pair{std::to_string(c.count) + "," + num(c.gutter) + "," + num(height),
                     c.count * c.width + (c.count - 1) * c.gutter};
}

std::optional<Columns> columns(const std::string& specText, const TextGeom& text, double widthFactor) {
    const auto parsed = DraftRendering::columnSpec(specText);
    if (!parsed || !(text.width > 0)) return std::nullopt;
    TextGeom sized = text;
    sized.height = text.height > 0 ? text.height : 2.5;
    const auto layout = DraftRendering::columnLayout(sized, specText, widthFactor);
    if (!layout) return std::nullopt;
    Columns c;
    int lastColumn = 0, lastRow = 0;
    for (const auto& line : layout->lines) {
        lastColumn = std::max(lastColumn, line.column);
        lastRow = std::max(lastRow, line.row);
    }
    if (parsed->height > 0) {
        c.kind = Columns::Kind::dynamicColumns;
        c.count = std::max(1, lastColumn + 1);
        c.height = parsed->height;
    } else {
        c.kind = Columns::Kind::staticColumns;
        c.count = parsed->count;
        c.height = lastRow * 1.5 * sized.height + sized.height;
    }
    c.width = layout->columnWidth;
    c.gutter = layout->gutter;
    return c;
}

std::vector<ColumnGroup> columnGroups(const Columns& c) {
    std::vector<ColumnGroup> out = {
        {75, std::to_string(static_cast<int>(c.kind))}, {79, c.autoHeight ? "1" : "0"}, {76, std::to_string(c.count)},
        {78, c.flowReversed ? "1" : "0"}, {48, num(c.width)}, {49, num(c.gutter)},
    };
    if (c.kind == Columns::Kind::dynamicColumns && !c.autoHeight)
        for (double h : c.heights) out.push_back({50, num(h)});
    out.push_back({46, num(c.height)});
    return out;
}

std::vector<ColumnGroup> columnXData(const Columns& c) {
    std::vector<ColumnGroup> out = {
        {1001, "ACAD"},
        {1000, "ACAD_MTEXT_COLUMN_INFO_BEGIN"},
        {1070, "75"}, {1070, std::to_string(static_cast<int>(c.kind))},
        {1070, "79"}, {1070, c.autoHeight ? "1" : "0"},
        {1070, "76"}, {1070, std::to_string(c.count)},
        {1070, "78"}, {1070, c.flowReversed ? "1" : "0"},
        {1070, "48"}, {1040, num(c.width)},
        {1070, "49"}, {1040, num(c.gutter)},
    };
    if (c.kind == Columns::Kind::dynamicColumns && !c.autoHeight && !c.heights.empty()) {
        out.push_back({1070, "50"});
        out.push_back({1070, std::to_string(c.heights.size())});
        for (double h : c.heights) out.push_back({1040, num(h)});
    }
    out.push_back({1000, "ACAD_MTEXT_COLUMN_INFO_END"});
    out.push_back({1000, "ACAD_MTEXT_DEFINED_HEIGHT_BEGIN"});
    out.push_back({1070, "46"});
    out.push_back({1040, num(c.height)});
    out.push_back({1000, "ACAD_MTEXT_DEFINED_HEIGHT_END"});
    return out;
}

}  // namespace zorva::MTextCodes
