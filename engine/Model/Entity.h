#pragma once
// The drafting object of a drawing and its geometry.
//
// `Entity` holds what every drafting object shares (id, layer, colour, line
// type and weight overrides, free properties); `Geometry` says what kind of
// object it is and carries that kind's payload record. Both are plain values:
// copied, compared and hashed field by field.
//
// Payload storage: every kind is held inline in the variant except the solid,
// which sits behind an Indirect. A solid is large (mesh arrays, history,
// recipe) and recursive (its recipe holds geometries), and keeping it out of
// line keeps the variant the size of the largest annotation record, so a line
// entity copies without touching the heap. Use `as<T>()`, `mut<T>()` and
// `visit()`, which see a `SolidGeom` through the Indirect; `value` itself is
// for code that switches on the case index.
//
// Solid payloads need engine/Model/Solid.h; everything else here works with
// SolidGeom only declared.

#include "engine/Math/EnumTable.h"
#include "engine/Math/Hash.h"
#include "engine/Math/Indirect.h"
#include "engine/Math/Vector.h"
#include "engine/Model/AnnotationRecords.h"
#include "engine/Model/Color.h"
#include "engine/Model/CurveRecords.h"

#include <boost/json/fwd.hpp>

#include <concepts>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

namespace zorva {

struct SolidGeom;

namespace GeometryDetail {

template <class T>
struct Storage {
    using type = T;
};
template <>
struct Storage<SolidGeom> {
    using type = Indirect<SolidGeom>;
};

template <class T>
const T& unwrap(const T& v) {
    return v;
}
template <class T>
const T& unwrap(const Indirect<T>& v) {
    return *v;
}

}  // namespace GeometryDetail

struct Geometry {
    // Case order is the case index: JSON tags, hashing and `value.index()`.
    enum class Kind {
        point, line, circle, arc, ellipse, polyline, spline, text,
        dimension, hatch, insert, leader, image, table, solid,
    };

    // How payload T is held in `value`.
    template <class T>
    using Stored = typename GeometryDetail::Storage<T>::type;

    using Payload = std::variant<Vec2, LineGeom, CircleGeom, ArcGeom, EllipseGeom, PolylineGeom, SplineGeom, TextGeom,
                                 DimensionGeom, HatchGeom, InsertGeom, LeaderGeom, ImageGeom, TableGeom,
                                 Indirect<SolidGeom>>;

    template <class T>
    static constexpr bool isPayload =
        std::same_as<T, Vec2> || std::same_as<T, LineGeom> || std::same_as<T, CircleGeom> ||
        std::same_as<T, ArcGeom> || std::same_as<T, EllipseGeom> || std::same_as<T, PolylineGeom> ||
        std::same_as<T, SplineGeom> || std::same_as<T, TextGeom> || std::same_as<T, DimensionGeom> ||
        std::same_as<T, HatchGeom> || std::same_as<T, InsertGeom> || std::same_as<T, LeaderGeom> ||
        std::same_as<T, ImageGeom> || std::same_as<T, TableGeom> || std::same_as<T, SolidGeom>;

    Payload value;  // a point at (0, 0) until set

    Geometry() = default;
    // A geometry of the payload's kind: Geometry(LineGeom{a, b}), Geometry(Vec2{x, y}).
    template <class T>
        requires isPayload<std::remove_cvref_t<T>>
    Geometry(T&& payload)
        : value(std::in_place_type<Stored<std::remove_cvref_t<T>>>, std::forward<T>(payload)) {}

    Kind kind() const { return static_cast<Kind>(value.index()); }
    // The kind's tag: "point", "line", ... "solid".
    std::string typeName() const;

    // The payload when the geometry is of T's kind, else null.
    template <class T>
        requires isPayload<T>
    const T* as() const {
        const auto* stored = std::get_if<Stored<T>>(&value);
        if (!stored) return nullptr;
        return &GeometryDetail::unwrap(*stored);
    }
    // Writable payload; a solid shared with copies is copied first.
    template <class T>
        requires isPayload<T>
    T* mut() {
        auto* stored = std::get_if<Stored<T>>(&value);
        if (!stored) return nullptr;
        if constexpr (std::same_as<T, SolidGeom>)
            return &stored->mut();
        else
            return stored;
    }
    // Calls f with the payload (const T&) of the current kind.
    template <class F>
    decltype(auto) visit(F&& f) const {
        return std::visit([&f](const auto& stored) -> decltype(auto) { return f(GeometryDetail::unwrap(stored)); },
                          value);
    }

    // Same kind and equal payloads.
    friend bool operator==(const Geometry& l, const Geometry& r);
};

template <>
struct EnumTable<Geometry::Kind> {
    using K = Geometry::Kind;
    static constexpr std::pair<K, std::string_view> entries[] = {
        {K::point, "point"},         {K::line, "line"},         {K::circle, "circle"}, {K::arc, "arc"},
        {K::ellipse, "ellipse"},     {K::polyline, "polyline"}, {K::spline, "spline"}, {K::text, "text"},
        {K::dimension, "dimension"}, {K::hatch, "hatch"},       {K::insert, "insert"}, {K::leader, "leader"},
        {K::image, "image"},         {K::table, "table"},       {K::solid, "solid"},
    };
};

struct Entity {
    std::int64_t id = 0;  // unique among a document's entities and building elements
    std::string layer;
    ColorRef color;
    std::optional<std::string> linetype;  // absent: the layer's (ByLayer)
    std::optional<double> lineweight;     // millimetres; absent: the layer's (ByLayer)
    Geometry geometry;
    // Attributes without a field of their own (phases, tags, hosts, groups...);
    // each key's meaning belongs to the code that uses it.
    std::map<std::string, std::string> props;

    std::string typeName() const { return geometry.typeName(); }

    friend bool operator==(const Entity&, const Entity&) = default;
};

// The case index, then the payload's fields.
void hashAppend(Hasher& h, const Geometry& v);
void hashAppend(Hasher& h, const Entity& v);

// A geometry is one object: its tag under "type" and the payload's own keys
// beside it ({"type":"line","a":{...},"b":{...}}); a point keeps its Vec2 under
// "p". Reading an unknown tag fails with "Unknown geometry <tag>" at "type".
boost::json::value toJson(const Geometry& v);
void fromJson(const boost::json::value& j, Geometry& v);

// Keys are the field names; "linetype" and "lineweight" only when present,
// "props" always (every other key is required when reading).
boost::json::value toJson(const Entity& v);
void fromJson(const boost::json::value& j, Entity& v);

}  // namespace zorva
