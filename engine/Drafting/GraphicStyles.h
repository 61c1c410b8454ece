#pragma once
// Graphic styles: settings that change how drafting objects are drawn and
// plotted without changing the objects. All of them live in text, in the
// document's variables (names are case-insensitive; keys are upper-cased):
//
//     LINESTYLE:<name>       "color=1;lw=0.35;lt=DASHED" (each entry optional)
//     LINESTYLENAME:<name>   the style's name as typed
//     LAYERLINESTYLE:<layer> the line style of that layer's objects
//     PENSET:<name>          "1=0.25;7=0.5,#FF0000": pen number to lineweight
//                            and optional plotted colour
//     PENSET / PENSETDISPLAY the active pen set; "1": also on screen
//     LWTABLE                "50=1;1:100=0.7": lineweight factor per scale
//     DRAFTFILTERS           JSON array of filter rules
//
// and in the entity prop "lineStyle" (a style name, or "ByLayer"). Malformed
// entries are skipped one by one. Pen sets and filter rules are parsed
// through process-wide caches keyed by the full text, guarded by one lock.

#include "engine/Model/Color.h"
#include "engine/Model/GraphicOverride.h"

#include <boost/json/fwd.hpp>

#include <map>
#include <mutex>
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

// The operators offered for filter rules, in display order.
const std::vector<std::string>& ops();

struct LineStyle {
    std::string name;
    std::optional<ColorRef> color;
    std::optional<double> lineweight;  // millimetres, never negative
    std::optional<std::string> linetype;

    // Reads "color=..;lw=..;lt=.." tolerantly.
    static LineStyle decode(std::string name, std::string_view encoded);
    // Only the entries that are set, in the order color, lw, lt.
    std::string encoded() const;

    friend bool operator==(const LineStyle&, const LineStyle&) = default;
};

struct Pen {
    double lineweight = 0;  // millimetres
    std::optional<RGBA> color;

    friend bool operator==(const Pen&, const Pen&) = default;
};
using PenSet = std::map<int, Pen>;  // pen number 1..255

struct FilterRule {
    std::string name;
    std::vector<std::string> types;  // geometry kind names; empty: every type
    std::string field;
    std::string op;
    std::string value;
    GraphicOverride override;
    bool enabled = true;

    friend bool operator==(const FilterRule&, const FilterRule&) = default;
};
// All seven keys are required when reading.
boost::json::value toJson(const FilterRule& v);
void fromJson(const boost::json::value& j, FilterRule& v);

struct LineweightStep {
    double scale = 1;  // view scale denominator: 50 for 1:50
    double factor = 1;

    friend bool operator==(const LineweightStep&, const LineweightStep&) = default;
};

// ---- line styles ----
std::optional<LineStyle> lineStyle(std::string_view name, const ZorvaDocument& doc);
void setLineStyle(const LineStyle& style, ZorvaDocument& doc);
// Also drops the layer assignments and object props naming it (any case).
void deleteLineStyle(std::string_view name, ZorvaDocument& doc);
// Upper-cased stored names, sorted.
std::vector<std::string> lineStyleNames(const ZorvaDocument& doc);
std::optional<std::string> layerLineStyle(std::string_view layer, const ZorvaDocument& doc);
void setLayerLineStyle(std::string_view layer, const std::optional<std::string>& style, ZorvaDocument& doc);

// ---- pen sets ----
std::optional<PenSet> penSet(std::string_view name, const ZorvaDocument& doc);
void setPenSet(std::string_view name, const PenSet& pens, ZorvaDocument& doc);
std::vector<std::string> penSetNames(const ZorvaDocument& doc);
PenSet parsePens(std::string_view text);
std::string encodePens(const PenSet& pens);
std::optional<PenSet> cachedPens(std::string_view name, const ZorvaDocument& doc);

// ---- lineweight table ----
// Sorted by ascending scale; equal scales keep their text order.
using LineweightTable = std::vector<LineweightStep>;
LineweightTable parseTable(std::string_view text);
LineweightTable lineweightTable(const ZorvaDocument& doc);
// The factor of the last row whose scale is at most `scale` (+1e-9), else
// the first row's; none for an empty table.
std::optional<double> lineweightFactor(const LineweightTable& table, double scale);

// ---- filter rules ----
std::vector<FilterRule> filters(const ZorvaDocument& doc);
// Any decoding error gives no rules.
std::vector<FilterRule> cachedFilters(std::string_view text);
void setFilters(const std::vector<FilterRule>& rules, ZorvaDocument& doc);

// The lock of both parse caches.
std::mutex& lock();

}  // namespace GraphicStyles
}  // namespace zorva
