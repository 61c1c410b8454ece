#pragma once
// Layer filters: named, saved conditions on layers kept inside the drawing.
//
// A property filter holds rules over layer properties ("name=A-* on=yes"); a
// group filter holds an explicit list of layer names; either can be inverted.
// Filters live in the document variable "LAYERFILTERS" as compact JSON with
// sorted keys. The desktop Layers panel saves its own filters as variables
// "LAYERFILTER:" + NAME holding the panel's filter text; those are read here
// and removed when a stored list no longer names them, never written.

#include "engine/Math/Hash.h"
#include "engine/Model/Layers.h"

#include <boost/json/fwd.hpp>

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zorva {

struct ZorvaDocument;

struct LayerFilter {
    enum class Kind { property, group };

    std::string name;  // looked up ignoring case
    Kind kind = Kind::property;
    // Property filters: rule key (any case) to rule value.
    std::map<std::string, std::string> rules;
    // Group filters: the member layer names.
    std::vector<std::string> layers;
    bool inverted = false;

    // `used` holds the lower-cased names of the layers that carry objects.
    bool matches(const Layer& layer, const std::set<std::string>& used) const;

    // Comma-separated tokens, "~" excluding; a token with "*", "?", "#" or "@"
    // must match the whole name, any other token matches as a substring.
    static bool matchesPattern(std::string_view pattern, std::string_view name);
    // "*" any run, "?" one character, "#" one digit, "@" one letter; caseless.
    static bool wildcard(std::string_view pattern, std::string_view text);
    // Comma-separated patterns knowing only "*" and "?"; caseless, whole text.
    static bool globAny(std::string_view patterns, std::string_view text);
    // Yes and no words ("1", "yes", "y", "on", "true" and their opposites).
    static std::optional<bool> flag(std::string_view text);

    friend bool operator==(const LayerFilter&, const LayerFilter&) = default;
};

std::string_view rawText(LayerFilter::Kind kind);

void hashAppend(Hasher& h, const LayerFilter& v);

// "name" is required; "kind", "rules", "layers" and "inverted" default when
// absent. All five keys are written.
boost::json::value toJson(const LayerFilter& v);
void fromJson(const boost::json::value& j, LayerFilter& v);

namespace LayerFilters {

inline constexpr std::string_view variable = "LAYERFILTERS";
inline constexpr std::string_view panelPrefix = "LAYERFILTER:";

// The stored filters, then the panel filters not already listed by name.
std::vector<LayerFilter> all(const ZorvaDocument& doc);
std::optional<LayerFilter> named(std::string_view name, const ZorvaDocument& doc);
// Replaces any filter of the same name (ignoring case); the filter goes last.
void upsert(const LayerFilter& filter, ZorvaDocument& doc);
// Makes `filters` the whole list: panel variables it no longer names are
// removed, and filters equal to their panel form are not stored twice.
void store(const std::vector<LayerFilter>& filters, ZorvaDocument& doc);
// The layers that pass, in layer-table order.
std::vector<Layer> layers(const LayerFilter& filter, const ZorvaDocument& doc);
// "name=A-* on=yes": keys lower-cased, later keys replace earlier ones,
// words without a key and a value are ignored.
std::map<std::string, std::string> parseRules(std::string_view text);
// The property filter a Layers-panel filter text stands for.
LayerFilter panelFilter(std::string_view name, std::string_view stored);

}  // namespace LayerFilters

}  // namespace zorva
