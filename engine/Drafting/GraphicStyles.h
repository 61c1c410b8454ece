#pragma once
// Graphic styles kept in document variables: named line styles (and the
// line style of a layer), pen sets and the lineweight table by view scale.
// Their text forms, parsing and the operations that read, write, list and
// delete them. Names are case-insensitive: every key is stored upper-cased.

#include "engine/Model/Color.h"
#include "engine/Render/VisibilityGraphics.h"

#include <boost/json/fwd.hpp>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zorva {

struct ZorvaDocument;

namespace GraphicStyles {

inline constexpr std::string_view lineStyleProp = "lineStyle";
inline constexpr std::string_view lineStylePrefix = "LINESTYLE:";
inline constexpr std::string_view lineStyleNamePrefix = "LINESTYLENAME:";
inline constexpr std::string_view layerLineStylePrefix = "LAYERLINESTYLE:";
inline constexpr std::string_view penSetPrefix = "PENSET:";
inline constexpr std::string_view currentPenSetVariable = "PENSET";
inline constexpr std::string_view penSetDisplayVariable = "PENSETDISPLAY";
inline constexpr std::string_view lineweightTableVariable = "LWTABLE";
inline constexpr std::string_view filtersVariable = "DRAFTFILTERS";

struct LineStyle {
    std::string name;
    std::optional<ColorRef> color;     // none: the object's own or its layer's
    std::optional<double> lineweight;  // millimetres, never negative
    std::optional<std::string> linetype;

    // "color=...;lw=...;lt=..." with the present values only; "" for none.
    std::string encoded() const;
    // Reads an encoded text; unreadable values are left out.
    static LineStyle decode(std::string name, std::string_view encoded);

    friend bool operator==(const LineStyle&, const LineStyle&) = default;
};

std::optional<LineStyle> lineStyle(std::string_view name, const ZorvaDocument& doc);
void setLineStyle(const LineStyle& style, ZorvaDocument& doc);
// Removes the style, the layer assignments and the object props naming it
// (any letter case).
void deleteLineStyle(std::string_view name, ZorvaDocument& doc);
// The stored names (upper-cased, as the keys hold them), ascending.
std::vector<std::string> lineStyleNames(const ZorvaDocument& doc);
std::optional<std::string> layerLineStyle(std::string_view layer, const ZorvaDocument& doc);
void setLayerLineStyle(std::string_view layer, const std::optional<std::string>& style, ZorvaDocument& doc);

struct Pen {
    double lineweight = 0;       // millimetres
    std::optional<RGBA> color;   // none: the object keeps its colour
    friend bool operator==(const Pen&, const Pen&) = default;
};
using PenSet = std::map<int, Pen>;  // pen number 1 to 255

PenSet parsePens(std::string_view text);
std::string encodePens(const PenSet& pens);
std::optional<PenSet> penSet(std::string_view name, const ZorvaDocument& doc);
void setPenSet(std::string_view name, const PenSet& pens, ZorvaDocument& doc);
std::vector<std::string> penSetNames(const ZorvaDocument& doc);

// (scale, factor) pairs, ascending by scale; equal scales keep text order.
using LineweightTable = std::vector<std::pair<double, double>>;
LineweightTable parseTable(std::string_view text);
LineweightTable lineweightTable(const ZorvaDocument& doc);
// The factor of the last row whose scale is at most `scale` (+1e-9), else
// the first row's; none for an empty table.
std::optional<double> lineweightFactor(const LineweightTable& table, double scale);

// One graphic filter: objects of `types` (lower-case kind names; empty for
// all) whose `field` meets `op` `value` get `override`.
struct FilterRule {
    std::string name;
    std::vector<std::string> types;
    std::string field;
    std::string op;
    std::string value;
    GraphicOverride override;
    bool enabled = true;

    friend bool operator==(const FilterRule&, const FilterRule&) = default;
};

// "=", "!=", "contains", "!contains", "begins", "ends", "<", "<=", ">", ">=".
const std::vector<std::string>& ops();
// The rules of a DRAFTFILTERS text; any decoding error gives none.
std::vector<FilterRule> parseFilters(std::string_view text);
std::vector<FilterRule> filters(const ZorvaDocument& doc);
// Compact JSON with sorted keys; an empty list removes the variable.
void setFilters(const std::vector<FilterRule>& rules, ZorvaDocument& doc);

// Every key is required on reading.
boost::json::value toJson(const FilterRule& v);
void fromJson(const boost::json::value& j, FilterRule& v);

}  // namespace GraphicStyles
}  // namespace zorva
