// Layer states: capture, storage, lookup, restore and exchange of layer
// snapshots. The layer walk and merge are in LayerTools.cpp.

#include "engine/Drafting/LayerTools.h"
#include "engine/Math/JsonCoding.h"
#include "engine/Math/TextCase.h"
#include "engine/Model/Document.h"

#include <algorithm>
#include <cstdio>

namespace zorva {

// ---- dates -----------------------------------------------------------------
//
// Written in UTC to the whole second with the zone "Z"; read as an internet
// date-time (RFC 3339) without fractional seconds, whose zone may also be an
// offset such as +02:00.

namespace {

using Clock = std::chrono::system_clock;

std::string isoText(Clock::time_point t) {
    using namespace std::chrono;
    auto seconds = floor<std::chrono::seconds>(t);
    auto day = floor<days>(seconds);
    year_month_day ymd{day};
    hh_mm_ss<std::chrono::seconds> time{seconds - day};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    return text;
}

// The digits at text[at, at + count), or nothing when any is not a digit.
std::optional<int> digits(std::string_view text, std::size_t at, std::size_t count) {
    if (at + count > text.size()) return std::nullopt;
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

std::optional<Clock::time_point> parseIso(std::string_view text) {
    using namespace std::chrono;
    // 2026-03-01T09:30:00Z is 20 characters; with an offset 25.
    if (text.size() != 20 && text.size() != 25) return std::nullopt;
    auto y = digits(text, 0, 4), mo = digits(text, 5, 2), d = digits(text, 8, 2);
    auto h = digits(text, 11, 2), mi = digits(text, 14, 2), s = digits(text, 17, 2);
    if (!y || !mo || !d || !h || !mi || !s) return std::nullopt;
    if (text[4] != '-' || text[7] != '-' || (text[10] != 'T' && text[10] != 't') || text[13] != ':' ||
        text[16] != ':')
        return std::nullopt;
    year_month_day ymd{year{*y}, month{static_cast<unsigned>(*mo)}, day{static_cast<unsigned>(*d)}};
    if (!ymd.ok() || *h > 23 || *mi > 59 || *s > 59) return std::nullopt;
    int offsetMinutes = 0;
    if (text.size() == 20) {
        if (text[19] != 'Z' && text[19] != 'z') return std::nullopt;
    } else {
        auto oh = digits(text, 20, 2), om = digits(text, 23, 2);
        if ((text[19] != '+' && text[19] != '-') || text[22] != ':' || !oh || !om || *oh > 23 || *om > 59)
            return std::nullopt;
        offsetMinutes = (text[19] == '-' ? -1 : 1) * (*oh * 60 + *om);
    }
    sys_seconds local = sys_days{ymd} + hours{*h} + minutes{*mi} + seconds{*s};
    return Clock::time_point(local - minutes{offsetMinutes});
}

}  // namespace

// ---- records ---------------------------------------------------------------

LayerSetting::LayerSetting(const Layer& layer)
    : visible(layer.visible),
      frozen(layer.frozen),
      locked(layer.locked),
      plot(layer.plot),
      color(layer.color),
      linetype(layer.linetype),
      lineweight(layer.lineweight),
      transparency(layer.transparency) {}

std::optional<LayerSetting> LayerState::setting(std::string_view layerName) const {
    if (auto exact = layers.find(std::string(layerName)); exact != layers.end()) return exact->second;
    for (const auto& [key, value] : layers)
        if (TextCase::equalIgnoringCase(key, layerName)) return value;
    return std::nullopt;
}

void hashAppend(Hasher& h, const LayerSetting& v) {
    hashAppend(h, v.visible);
    hashAppend(h, v.frozen);
    hashAppend(h, v.locked);
    hashAppend(h, v.plot);
    hashAppend(h, v.color);
    hashAppend(h, v.linetype);
    hashAppend(h, v.lineweight);
    hashAppend(h, v.transparency);
}

void hashAppend(Hasher& h, const LayerState& v) {
    hashAppend(h, v.name);
    hashAppend(h, v.description);
    hashAppend(h, v.currentLayer);
    hashAppend(h, v.layers);
    hashAppend(h, v.date.has_value());
    if (v.date) hashAppend(h, static_cast<std::int64_t>(v.date->time_since_epoch().count()));
}

boost::json::value toJson(const LayerSetting& v) {
    Json::ObjectWriter w;
    w.set("visible", v.visible);
    w.set("frozen", v.frozen);
    w.set("locked", v.locked);
    w.set("plot", v.plot);
    w.set("color", v.color);
    w.set("linetype", v.linetype);
    w.set("lineweight", v.lineweight);
    w.set("transparency", v.transparency);
    return w.take();
}

void fromJson(const boost::json::value& j, LayerSetting& v) {
    Json::ObjectReader r(j);
    r.required("visible", v.visible);
    r.required("frozen", v.frozen);
    r.required("locked", v.locked);
    r.required("plot", v.plot);
    r.required("color", v.color);
    r.required("linetype", v.linetype);
    r.required("lineweight", v.lineweight);
    r.required("transparency", v.transparency);
}

boost::json::value toJson(const LayerState& v) {
    Json::ObjectWriter w;
    w.set("name", v.name);
    w.set("description", v.description);
    w.setOptional("currentLayer", v.currentLayer);
    w.set("layers", v.layers);
    if (v.date) w.set("date", isoText(*v.date));
    return w.take();
}

void fromJson(const boost::json::value& j, LayerState& v) {
    Json::ObjectReader r(j);
    r.orDefault("name", v.name, std::string());
    r.orDefault("description", v.description, std::string());
    r.optional("currentLayer", v.currentLayer);
    r.orDefault("layers", v.layers, std::map<std::string, LayerSetting>());
    std::optional<std::string> date;
    r.optional("date", date);
    v.date.reset();
    if (date) {
        v.date = parseIso(*date);
        if (!v.date)
            throw JsonError(JsonError::Kind::dataCorrupted,
                            "\"" + *date + "\" is not a date-time such as 2026-03-01T09:30:00Z", "date");
    }
}

namespace LayerStates {

namespace {

std::string key(std::string_view name) { return std::string(prefix) + TextCase::upper(name); }

// Stored text escapes the slash, as every structured document variable does.
std::string storedText(const LayerState& state) {
    return Json::write(toJson(state), {.pretty = false, .sortKeys = true, .escapeSlashes = true});
}

constexpr std::array<std::string_view, 9> rawTexts = {
    "onOff", "frozen", "locked", "plot", "color", "linetype", "lineweight", "transparency", "current",
};

}  // namespace

std::string_view rawText(Property p) { return rawTexts[static_cast<std::size_t>(p)]; }

std::optional<Property> property(std::string_view raw) {
    for (Property p : allProperties)
        if (rawText(p) == raw) return p;
    return std::nullopt;
}

LayerState decode(std::string_view text) {
    LayerState state;
    fromJson(Json::parse(text), state);
    return state;
}

std::vector<std::string> names(const ZorvaDocument& doc) {
    std::vector<std::string> result;
    for (const auto& [k, value] : *doc.variables)
        if (k.starts_with(prefix)) result.push_back(k.substr(prefix.size()));
    std::sort(result.begin(), result.end());
    return result;
}

std::optional<LayerState> named(const ZorvaDocument& doc, std::string_view name) {
    auto text = doc.variable(key(name));
    if (!text) return std::nullopt;
    LayerState state;
    try {
        state = decode(*text);
    } catch (const JsonError&) {
        return std::nullopt;
    }
    if (state.name.empty()) state.name = TextCase::upper(name);
    return state;
}

std::vector<LayerState> all(const ZorvaDocument& doc) {
    std::vector<LayerState> result;
    for (const auto& name : names(doc))
        if (auto state = named(doc, name)) result.push_back(std::move(*state));
    return result;
}

LayerState capture(const ZorvaDocument& doc, std::string_view name, std::string_view description) {
    LayerState state;
    state.name = std::string(name);
    state.description = std::string(description);
    state.currentLayer = doc.currentLayer;
    for (const Layer& layer : doc.layers) state.layers.insert_or_assign(layer.name, LayerSetting(layer));
    state.date = std::chrono::system_clock::now();
    return state;
}

void put(const LayerState& state, ZorvaDocument& doc) { doc.setVariable(key(state.name), storedText(state)); }

LayerState save(ZorvaDocument& doc, std::string_view name, std::string_view description) {
    LayerState state = capture(doc, name, description);
    put(state, doc);
    return state;
}

namespace {

Layer newLayer(const std::string& name) {
    Layer layer;
    layer.name = name;
    layer.color = RGBA(1, 1, 1, 1);
    layer.linetype = "Continuous";
    layer.lineweight = 0.25;
    layer.visible = true;
    layer.plot = true;
    return layer;
}

Layer applied(Layer layer, const LayerSetting& s, const std::set<Property>& chosen, const ZorvaDocument& doc) {
    auto has = [&](Property p) { return chosen.contains(p); };
    if (has(Property::onOff)) layer.visible = s.visible;
    if (has(Property::frozen)) layer.frozen = s.frozen;
    if (has(Property::locked)) layer.locked = s.locked;
    if (has(Property::plot)) layer.plot = s.plot;
    if (has(Property::color)) layer.color = s.color;
    // A line type the drawing does not define would draw as nothing sensible.
    if (has(Property::linetype) && doc.linetype(s.linetype)) layer.linetype = s.linetype;
    if (has(Property::lineweight)) layer.lineweight = s.lineweight;
    if (has(Property::transparency)) layer.transparency = s.transparency;
    return layer;
}

}  // namespace

int restore(const LayerState& state, ZorvaDocument& doc, const std::set<Property>& properties, bool createMissing,
            bool turnOffOthers) {
    int changes = 0;
    if (createMissing) {
        // std::map keys are already in ascending byte order.
        for (const auto& [name, setting] : state.layers) {
            if (doc.layer(name)) continue;
            doc.layers.mut().push_back(newLayer(name));
            ++changes;
        }
    }
    for (std::size_t i = 0; i < doc.layers.size(); ++i) {
        const Layer& layer = doc.layers[i];
        if (auto setting = state.setting(layer.name)) {
            Layer candidate = applied(layer, *setting, properties, doc);
            if (candidate != layer) {
                doc.layers.mut()[i] = std::move(candidate);
                ++changes;
            }
        } else if (turnOffOthers && layer.visible) {
            doc.layers.mut()[i].visible = false;
            ++changes;
        }
    }
    if (properties.contains(Property::current) && state.currentLayer) {
        auto target = doc.layer(*state.currentLayer);
        if (target && !target->frozen) doc.currentLayer = target->name;
    }
    return changes;
}

bool rename(ZorvaDocument& doc, std::string_view from, std::string_view to) {
    auto state = named(doc, from);
    if (!state) return false;
    doc.variables.mut().erase(key(from));
    state->name = std::string(to);
    put(*state, doc);
    return true;
}

bool remove(ZorvaDocument& doc, std::string_view name) { return doc.variables.mut().erase(key(name)) > 0; }

std::string exportText(const LayerState& state) {
    return Json::write(toJson(state), {.pretty = true, .sortKeys = true});
}

std::optional<LayerState> importState(std::string_view text) {
    try {
        LayerState state = decode(text);
        if (state.name.empty()) return std::nullopt;
        return state;
    } catch (const JsonError&) {
        return std::nullopt;
    }
}

}  // namespace LayerStates

}  // namespace zorva
