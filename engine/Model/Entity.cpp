#include "engine/Model/Entity.h"

#include "engine/Math/JsonCoding.h"
#include "engine/Model/Solid.h"

#include <array>
#include <utility>

namespace zorva {

std::string Geometry::typeName() const { return std::string(enumName(kind())); }

bool operator==(const Geometry& l, const Geometry& r) { return l.value == r.value; }

void hashAppend(Hasher& h, const Geometry& v) { hashAppend(h, v.value); }

void hashAppend(Hasher& h, const Entity& v) {
    hashAppend(h, v.id);
    hashAppend(h, v.layer);
    hashAppend(h, v.color);
    hashAppend(h, v.linetype);
    hashAppend(h, v.lineweight);
    hashAppend(h, v.geometry);
    hashAppend(h, v.props);
}

// ---- geometry JSON ---------------------------------------------------------------

namespace {

boost::json::string_view tagOf(Geometry::Kind kind) {
    auto name = enumName(kind);
    return {name.data(), name.size()};
}

// Reads the payload of case I from the geometry object itself: the payload's
// keys share the object with "type", which the payload reader ignores.
template <std::size_t I>
Geometry::Payload readGeometryPayload(const boost::json::value& j) {
    using Stored = std::variant_alternative_t<I, Geometry::Payload>;
    if constexpr (I == static_cast<std::size_t>(Geometry::Kind::point)) {
        Vec2 p;
        Json::ObjectReader(j).required("p", p);
        return Geometry::Payload(std::in_place_index<I>, p);
    } else if constexpr (std::same_as<Stored, Indirect<SolidGeom>>) {
        SolidGeom solid;
        fromJson(j, solid);
        return Geometry::Payload(std::in_place_index<I>, std::move(solid));
    } else {
        Stored payload{};
        fromJson(j, payload);
        return Geometry::Payload(std::in_place_index<I>, std::move(payload));
    }
}

using PayloadReader = Geometry::Payload (*)(const boost::json::value&);

template <std::size_t... I>
constexpr auto makeReaders(std::index_sequence<I...>) {
    return std::array<PayloadReader, sizeof...(I)>{&readGeometryPayload<I>...};
}

constexpr auto kPayloadReaders = makeReaders(std::make_index_sequence<std::variant_size_v<Geometry::Payload>>{});

}  // namespace

boost::json::value toJson(const Geometry& v) {
    boost::json::object o(Json::storage());
    if (const Vec2* p = v.as<Vec2>()) {
        o.reserve(2);
        o.emplace("type", tagOf(v.kind()));
        o.emplace("p", toJson(*p));
        return o;
    }
    boost::json::value payload = v.visit([](const auto& record) { return toJson(record); });
    auto& fields = payload.as_object();
    // "type" leads; the payload's keys follow in the payload's own order.
    o.reserve(fields.size() + 1);
    o.emplace("type", tagOf(v.kind()));
    for (auto& field : fields) o.emplace(field.key(), std::move(field.value()));
    return o;
}

void fromJson(const boost::json::value& j, Geometry& v) {
    Json::ObjectReader r(j);
    std::string tag;
    r.required("type", tag);
    auto kind = parseEnum<Geometry::Kind>(tag);
    if (!kind) throw JsonError(JsonError::Kind::dataCorrupted, "Unknown geometry " + tag, "type");
    v.value = kPayloadReaders[static_cast<std::size_t>(*kind)](j);
}

// ---- entity JSON -----------------------------------------------------------------

boost::json::value toJson(const Entity& v) {
    Json::ObjectWriter w;
    w.object().reserve(7);
    w.set("id", v.id);
    w.set("layer", v.layer);
    w.set("color", v.color);
    w.setOptional("linetype", v.linetype);
    w.setOptional("lineweight", v.lineweight);
    w.set("geometry", v.geometry);
    w.set("props", v.props);
    return w.take();
}

void fromJson(const boost::json::value& j, Entity& v) {
    // Read into a fresh entity so a failed read leaves the target untouched.
    Json::ObjectReader r(j);
    Entity e;
    r.required("id", e.id);
    r.required("layer", e.layer);
    r.required("color", e.color);
    r.optional("linetype", e.linetype);
    r.optional("lineweight", e.lineweight);
    r.required("geometry", e.geometry);
    r.required("props", e.props);
    v = std::move(e);
}

}  // namespace zorva
