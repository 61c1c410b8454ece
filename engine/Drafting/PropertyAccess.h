#pragma once
// Named, text-valued properties of drafting entities and building elements.
//
// Every object has an ordered list of rows, built afresh from its current
// value: a name in lower camel case, a getter giving the value as text and,
// unless the value is computed, a setter that parses, validates and writes a
// text. The property commands, schedules, object queries, tags and the host's
// property panel all read and write objects through this one vocabulary.
//
// Value texts: numbers through fmt with 4 decimals (areas and perimeters 2),
// angles in degrees (stored in radians), Booleans "true" and "false". A setter
// that refuses leaves its owner untouched, and nothing here throws or prints:
// a refused write is a false result, a missing property no result.
//
// The row builders below turn one field of an owner (an Entity, a
// BIMElement or a geometry payload) into rows; entityProps and elementProps
// list which rows each kind of object has.

#include "engine/Math/EnumTable.h"

#include <cmath>
#include <concepts>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorva {

struct Entity;
struct BIMElement;
struct ZorvaDocument;
struct Vec2;

namespace PropertyAccess {

template <class Owner>
struct P {
    std::string name;
    std::function<std::string(const Owner&)> get;
    // Empty for a read-only (computed) property. Returns false, with the
    // owner unchanged, when the text is refused.
    std::function<bool(Owner&, std::string_view)> set;
};

// ---- one object ----------------------------------------------------------------

// The value of the first row whose name matches ignoring case; failing that,
// the props entry under exactly that key; else nothing.
std::optional<std::string> getProperty(const Entity& entity, std::string_view name);
std::optional<std::string> getProperty(const BIMElement& element, std::string_view name);
// Writes through the matching row; "prop.<key>" with no such row stores the
// text under props key <key>. False when refused.
bool setProperty(Entity& entity, std::string_view name, std::string_view value);
bool setProperty(BIMElement& element, std::string_view name, std::string_view value);
std::vector<std::string> propertyNames(const Entity& entity);
std::vector<std::string> propertyNames(const BIMElement& element);
// True when no row has the name or the row has no setter.
bool isReadOnly(const Entity& entity, std::string_view name);
bool isReadOnly(const BIMElement& element, std::string_view name);

std::vector<P<Entity>> entityProps(const Entity& entity);
std::vector<P<BIMElement>> elementProps(const BIMElement& element);

// ---- the document --------------------------------------------------------------

// Writes a property of the object with the id, with the document's rules
// around it: phases must exist and run forwards, keynotes come from the
// keynote table when it has any, levels must exist, an opening type name
// applies that type, and a new layer name creates the layer. False, with the
// document unchanged, when the object is missing or the write refused.
bool set(std::string_view name, std::string_view value, std::int64_t id, ZorvaDocument& doc);

struct Entry {
    std::string name;
    std::string value;
    bool readOnly = false;

    friend bool operator==(const Entry&, const Entry&) = default;
};

// One entry per row of the object, in row order; empty for an unknown id.
std::vector<Entry> properties(std::int64_t id, const ZorvaDocument& doc);

// ---- parsing and formatting ----------------------------------------------------

// "1", "true", "yes", "y", "on" and "0", "false", "no", "n", "off" after
// lower-casing, not trimmed; anything else gives nothing.
std::optional<bool> parseBool(std::string_view text);
// A typed number (units, feet and inches) and failing that a calculator
// expression; nothing when neither reads. Not trimmed.
std::optional<double> readNumber(std::string_view text);
// fmt with 4 decimals, the form of every stored and shown number.
std::string number(double value, int decimals = 4);
std::string lowered(std::string_view text);
// Spaces and tabs removed from both ends.
std::string trimmed(std::string_view text);

// ---- row builders --------------------------------------------------------------
//
// Each takes the property name and a pointer to the field it shows.

namespace detail {
std::string pointCoordinate(const Vec2& p, bool y);
void setPointCoordinate(Vec2& p, bool y, double value);
std::string propValue(const std::map<std::string, std::string>& props, const std::string& key);
bool writeProp(std::map<std::string, std::string>& props, const std::string& key, std::string_view text,
               const std::function<bool(std::string_view)>& validate);
bool writePropNumber(std::map<std::string, std::string>& props, const std::string& key, std::string_view text);
// The first case whose text equals the typed one ignoring case, else the
// first whose lower-cased text begins with the lower-cased typed text.
std::optional<std::size_t> choose(const std::vector<std::string_view>& texts, std::string_view typed,
                                  bool prefixes);
}  // namespace detail

// A finite number, not below min when given.
template <class Owner>
P<Owner> d(std::string name, double Owner::*field, std::optional<double> min = std::nullopt) {
    return {std::move(name), [field](const Owner& o) { return number(o.*field); },
            [field, min](Owner& o, std::string_view text) {
                auto v = readNumber(text);
                if (!v || !std::isfinite(*v) || (min && *v < *min)) return false;
                o.*field = *v;
                return true;
            }};
}

// Shown in degrees, stored in radians.
template <class Owner>
P<Owner> angle(std::string name, double Owner::*field) {
    return {std::move(name), [field](const Owner& o) { return number(o.*field * 180 / 3.141592653589793); },
            [field](Owner& o, std::string_view text) {
                auto v = readNumber(text);
                if (!v) return false;
                o.*field = *v * 3.141592653589793 / 180;
                return true;
            }};
}

// Rounded half away from zero; refused below min, and when the rounded value
// is not finite or does not fit the field.
template <class Owner, std::integral I>
P<Owner> i(std::string name, I Owner::*field, std::int64_t min = std::numeric_limits<std::int64_t>::min()) {
    return {std::move(name), [field](const Owner& o) { return std::to_string(o.*field); },
            [field, min](Owner& o, std::string_view text) {
                auto v = readNumber(text);
                if (!v) return false;
                const double r = std::round(*v);
                // Both limits are exact powers of two, so the comparisons are exact.
                const double lo = static_cast<double>(std::numeric_limits<I>::min());
                const double hi = static_cast<double>(std::numeric_limits<I>::max()) + 1.0;
                if (!(r >= lo && r < hi)) return false;
                const auto n = static_cast<I>(r);
                if (static_cast<std::int64_t>(n) < min) return false;
                o.*field = n;
                return true;
            }};
}

template <class Owner>
P<Owner> b(std::string name, bool Owner::*field) {
    return {std::move(name), [field](const Owner& o) { return std::string(o.*field ? "true" : "false"); },
            [field](Owner& o, std::string_view text) {
                auto v = parseBool(text);
                if (!v) return false;
                o.*field = *v;
                return true;
            }};
}

template <class Owner>
P<Owner> s(std::string name, std::string Owner::*field) {
    return {std::move(name), [field](const Owner& o) { return o.*field; },
            [field](Owner& o, std::string_view text) {
                o.*field = std::string(text);
                return true;
            }};
}

// The empty text or "none" in any case clears the field.
template <class Owner>
P<Owner> optS(std::string name, std::optional<std::string> Owner::*field) {
    return {std::move(name), [field](const Owner& o) { return (o.*field).value_or(std::string()); },
            [field](Owner& o, std::string_view text) {
                if (text.empty() || lowered(text) == "none") o.*field = std::nullopt;
                else o.*field = std::string(text);
                return true;
            }};
}

namespace detail {
template <TabledEnum E>
std::vector<std::string_view> enumTexts() {
    std::vector<std::string_view> out;
    for (const auto& entry : EnumTable<E>::entries) out.push_back(entry.second);
    return out;
}
}  // namespace detail

// A choice among the enumeration's texts; an unambiguous start is enough
// ("sp" selects "spiral"), the first case in order wins ties.
template <class Owner, TabledEnum E>
P<Owner> e(std::string name, E Owner::*field) {
    return {std::move(name), [field](const Owner& o) { return std::string(enumName(o.*field)); },
            [field](Owner& o, std::string_view text) {
                auto index = detail::choose(detail::enumTexts<E>(), text, true);
                if (!index) return false;
                o.*field = EnumTable<E>::entries[*index].first;
                return true;
            }};
}

// A choice that must be typed in full (any letter case): text alignments.
template <class Owner, TabledEnum E>
P<Owner> exact(std::string name, E Owner::*field) {
    return {std::move(name), [field](const Owner& o) { return std::string(enumName(o.*field)); },
            [field](Owner& o, std::string_view text) {
                auto index = detail::choose(detail::enumTexts<E>(), text, false);
                if (!index) return false;
                o.*field = EnumTable<E>::entries[*index].first;
                return true;
            }};
}

// The horizontal and vertical text alignments.
template <class Owner, class HAlignment>
P<Owner> e2(std::string name, HAlignment Owner::*field) {
    return exact(std::move(name), field);
}
template <class Owner, class VAlignment>
P<Owner> e2v(std::string name, VAlignment Owner::*field) {
    return exact(std::move(name), field);
}

// Two rows, name + "X" and name + "Y", accepting any number.
template <class Owner>
std::vector<P<Owner>> v(const std::string& name, Vec2 Owner::*field) {
    std::vector<P<Owner>> rows;
    for (bool y : {false, true})
        rows.push_back({name + (y ? "Y" : "X"), [field, y](const Owner& o) { return detail::pointCoordinate(o.*field, y); },
                        [field, y](Owner& o, std::string_view text) {
                            auto value = readNumber(text);
                            if (!value) return false;
                            detail::setPointCoordinate(o.*field, y, *value);
                            return true;
                        }});
    return rows;
}

// A props entry as text: trimmed; empty or "none" removes the key.
template <class Owner>
P<Owner> prop(std::string name, std::string key, std::function<bool(std::string_view)> validate = {}) {
    return {std::move(name), [key](const Owner& o) { return detail::propValue(o.props, key); },
            [key, validate](Owner& o, std::string_view text) { return detail::writeProp(o.props, key, text, validate); }};
}

// A props entry holding a finite number, stored with 4 decimals.
template <class Owner>
P<Owner> propNum(std::string name, std::string key) {
    return {std::move(name), [key](const Owner& o) { return detail::propValue(o.props, key); },
            [key](Owner& o, std::string_view text) { return detail::writePropNumber(o.props, key, text); }};
}

// Rows of a geometry payload as rows of the object holding it. A payload of
// another kind reads as the empty text and refuses writes; an accepted write
// stores the changed payload back as the object's geometry.
template <class Payload, class Owner>
std::vector<P<Owner>> lift(const std::vector<P<Payload>>& rows, std::function<const Payload*(const Owner&)> extract,
                           std::function<void(Owner&, Payload)> embed) {
    std::vector<P<Owner>> out;
    out.reserve(rows.size());
    for (const P<Payload>& row : rows) {
        P<Owner> lifted;
        lifted.name = row.name;
        lifted.get = [get = row.get, extract](const Owner& o) {
            const Payload* payload = extract(o);
            return payload ? get(*payload) : std::string();
        };
        if (row.set)
            lifted.set = [set = row.set, extract, embed](Owner& o, std::string_view text) {
                const Payload* payload = extract(o);
                if (!payload) return false;
                Payload changed = *payload;
                if (!set(changed, text)) return false;
                embed(o, std::move(changed));
                return true;
            };
        out.push_back(std::move(lifted));
    }
    return out;
}

// A computed row: no setter.
template <class Owner>
P<Owner> readOnly(std::string name, std::function<std::string(const Owner&)> get) {
    return {std::move(name), std::move(get), {}};
}

// Moves the rows of `more` to the end of `rows`.
template <class Owner>
void append(std::vector<P<Owner>>& rows, std::vector<P<Owner>> more) {
    for (auto& row : more) rows.push_back(std::move(row));
}

}  // namespace PropertyAccess
}  // namespace zorva
