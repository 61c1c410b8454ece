#pragma once
// Table styles: how the title, header and data rows of a table look (text
// height factor, alignment, colour, fill). Stored as
//     TABLESTYLE:<NAME>      "title=1;header=1;title.height=1.4;title.align=center;..."
//     TABLESTYLENAME:<NAME>  the name as typed
// and named by a table entity's "tablestyle" prop. "Standard" exists in every
// document without being stored.

#include "engine/Model/AnnotationRecords.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorva {

struct ZorvaDocument;

struct TableStyle {
    struct Cell {
        double height = 1;  // factor on the table's text height
        HAlign align = HAlign::left;
        std::optional<std::string> color;
        std::optional<std::string> fill;

        friend bool operator==(const Cell&, const Cell&) = default;
    };
    enum class Role { title, header, data };

    std::string name = "Standard";
    Cell title{1.4, HAlign::center, std::nullopt, std::nullopt};
    Cell header{1.1, HAlign::center, std::nullopt, std::nullopt};
    Cell data{1.0, HAlign::left, std::nullopt, std::nullopt};
    bool hasTitle = true;
    bool hasHeader = true;

    static inline constexpr std::string_view prop = "tablestyle";
    static const TableStyle& standard();
    static std::string key(std::string_view name);
    // Nothing when the text holds no key at all.
    static std::optional<TableStyle> parse(std::string name, std::string_view text);
    static std::optional<TableStyle> named(std::string_view name, const ZorvaDocument& doc);
    static std::vector<std::string> names(const ZorvaDocument& doc);
    void save(ZorvaDocument& doc) const;
    std::string text() const;
    const Cell& cell(Role role) const;
    // The role of row j: title, header or data.
    Role roleOf(std::size_t row) const;

    friend bool operator==(const TableStyle&, const TableStyle&) = default;
};

}  // namespace zorva
