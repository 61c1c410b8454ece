#pragma once
// Layer housekeeping: named snapshots of the layer table (layer states), the
// objects each layer carries (layer walk), and folding layers into one
// (layer merge).
//
// Layer states live in the drawing, one variable "LAYERSTATE:" + upper-cased
// name per state holding compact JSON, so they travel with the file and take
// part in undo like any other document edit. Every function works on a
// document value; the caller decides whether a changed document is kept.

#include "engine/Math/Hash.h"
#include "engine/Model/Color.h"
#include "engine/Model/Layers.h"

#include <boost/json/fwd.hpp>

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zorva {

class ZorvaDocument;

// One layer's display properties inside a state; the layer's name and
// description are not part of it.
struct LayerSetting {
    bool visible = false;
    bool frozen = false;
    bool locked = false;
    bool plot = false;
    RGBA color;
    std::string linetype;
    double lineweight = 0;
    double transparency = 0;  // as the layer table stores it

    LayerSetting() = default;
    explicit LayerSetting(const Layer& layer);

    friend bool operator==(const LayerSetting&, const LayerSetting&) = default;
};

struct LayerState {
    std::string name;  // as the user gave it
    std::string description;
    std::optional<std::string> currentLayer;
    // Keyed by the layer name exactly as the layer table spelled it at capture.
    std::map<std::string, LayerSetting> layers;
    std::optional<std::chrono::system_clock::time_point> date;

    // The entry stored under exactly this name, else one whose key equals it
    // ignoring case, else nothing.
    std::optional<LayerSetting> setting(std::string_view layerName) const;

    friend bool operator==(const LayerState&, const LayerState&) = default;
};

void hashAppend(Hasher& h, const LayerSetting& v);
void hashAppend(Hasher& h, const LayerState& v);

// Every setting member is required; at the state's level every member is
// optional. Dates are ISO 8601 in UTC to the whole second ("2026-03-01T09:30:00Z").
boost::json::value toJson(const LayerSetting& v);
void fromJson(const boost::json::value& j, LayerSetting& v);
boost::json::value toJson(const LayerState& v);
void fromJson(const boost::json::value& j, LayerState& v);

namespace LayerStates {

inline constexpr std::string_view prefix = "LAYERSTATE:";

// A property that restore may take from a state.
enum class Property { onOff, frozen, locked, plot, color, linetype, lineweight, transparency, current };

inline constexpr std::array<Property, 9> allProperties = {
    Property::onOff, Property::frozen,     Property::locked,       Property::plot,    Property::color,
    Property::linetype, Property::lineweight, Property::transparency, Property::current,
};

std::string_view rawText(Property p);
// Exact and case-sensitive: "onOff" is a property, "onoff" is not.
std::optional<Property> property(std::string_view raw);

// The stored state names (upper-cased, as the keys hold them), ascending.
std::vector<std::string> names(const ZorvaDocument& doc);
// Nothing when absent or unreadable; a stored state without a name takes the
// upper-cased name it was looked up by.
std::optional<LayerState> named(const ZorvaDocument& doc, std::string_view name);
// The states that decode, in the order of names().
std::vector<LayerState> all(const ZorvaDocument& doc);

// A snapshot of every layer and the current layer, dated now.
LayerState capture(const ZorvaDocument& doc, std::string_view name, std::string_view description);
// Stores under "LAYERSTATE:" + the upper-cased name, replacing any state there.
void put(const LayerState& state, ZorvaDocument& doc);
LayerState save(ZorvaDocument& doc, std::string_view name, std::string_view description);

// Applies the chosen properties to every layer the state names; returns the
// number of layer changes (a created layer counts once for being created and
// once more when its stored settings differ from a new layer's).
int restore(const LayerState& state, ZorvaDocument& doc, const std::set<Property>& properties,
            bool createMissing = false, bool turnOffOthers = false);

// False, with nothing changed, when there is no state under `from`; a state
// already stored under `to` is replaced.
bool rename(ZorvaDocument& doc, std::string_view from, std::string_view to);
bool remove(ZorvaDocument& doc, std::string_view name);

// The state as pretty-printed JSON with sorted keys, the layer-state file text.
std::string exportText(const LayerState& state);
// The state in an exported (or stored) text; nothing when the text does not
// decode or names no state. Stores nothing.
std::optional<LayerState> importState(std::string_view text);
// The same reading, throwing a JsonError whose message says what is wrong and
// where, for callers that show the reason to the user.
LayerState decode(std::string_view text);

}  // namespace LayerStates

struct LayerCount {
    std::string layer;  // as the layer table spells it
    std::int64_t count = 0;

    friend bool operator==(const LayerCount&, const LayerCount&) = default;
};

// Layer names given to these functions match layer and object layer names
// ignoring case; no wildcard is read here.
namespace LayerWalk {

// Ids of the model-space entities on these layers in drawing order, then of
// the building elements; block definitions and layouts are not searched.
std::vector<std::int64_t> objects(const std::vector<std::string>& layers, const ZorvaDocument& doc);
// One count per layer of the table, in table order, over model space,
// elements, block definitions (once each, however often inserted) and layouts.
std::vector<LayerCount> counts(const ZorvaDocument& doc);
// A copy with exactly the named layers on (and thawed) and every other layer off.
ZorvaDocument show(const std::vector<std::string>& layers, const ZorvaDocument& doc);

}  // namespace LayerWalk

namespace LayerMerge {

// Moves every object on the source layers to the target (created when
// missing) and deletes the source layers, except a layer named "0". Returns
// the number of objects moved; 0, with nothing changed, when every source is
// the target.
std::int64_t merge(const std::vector<std::string>& sources, std::string_view target, ZorvaDocument& doc);

}  // namespace LayerMerge

}  // namespace zorva
