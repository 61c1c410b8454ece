#include "engine/Model/BIMElement.h"

#include "engine/Math/JsonCoding.h"

#include <array>
#include <string_view>

namespace zorva {

namespace {

// Tags by case, in case order; an opening's tag comes from its kind instead.
constexpr std::array<std::string_view, std::variant_size_v<BIMGeometry::Value>> kCaseTags = {
    "wall",  "slab",    "column", "beam",        "opening",   "roof",
    "stair", "railing", "space",  "curtainWall", "component", "grid",
};

template <class Payload>
BIMGeometry readElementPayload(const boost::json::value& j) {
    Payload payload{};
    fromJson(j, payload);
    return BIMGeometry(std::move(payload));
}

struct TagReader {
    std::string_view tag;
    BIMGeometry (*read)(const boost::json::value&);
};

// Every tag a reader accepts. The three opening tags all read an OpeningGeom,
// whose own "kind" (or, failing that, this "type") decides which it is.
constexpr TagReader kTagReaders[] = {
    {"wall", readElementPayload<WallGeom>},
    {"slab", readElementPayload<SlabGeom>},
    {"column", readElementPayload<ColumnGeom>},
    {"beam", readElementPayload<BeamGeom>},
    {"door", readElementPayload<OpeningGeom>},
    {"window", readElementPayload<OpeningGeom>},
    {"opening", readElementPayload<OpeningGeom>},
    {"roof", readElementPayload<RoofGeom>},
    {"stair", readElementPayload<StairGeom>},
    {"railing", readElementPayload<RailingGeom>},
    {"space", readElementPayload<SpaceGeom>},
    {"curtainWall", readElementPayload<CurtainWallGeom>},
    {"component", readElementPayload<ComponentGeom>},
    {"grid", readElementPayload<GridLineGeom>},
};

}  // namespace

std::string BIMGeometry::typeName() const {
    if (const auto* opening = std::get_if<OpeningGeom>(&value)) return std::string(enumName(opening->kind));
    return std::string(kCaseTags[value.index()]);
}

void hashAppend(Hasher& h, const BIMGeometry& v) { hashAppend(h, v.value); }

void hashAppend(Hasher& h, const BIMElement& v) {
    hashAppend(h, v.id);
    hashAppend(h, v.level);
    hashAppend(h, v.name);
    hashAppend(h, v.layer);
    hashAppend(h, v.material);
    hashAppend(h, v.geometry);
    hashAppend(h, v.props);
}

boost::json::value toJson(const BIMGeometry& v) {
    Json::ObjectWriter w;
    w.set("type", v.typeName());
    boost::json::value payload = std::visit([](const auto& p) { return toJson(p); }, v.value);
    auto& fields = payload.as_object();
    w.object().reserve(fields.size() + 1);
    for (auto& field : fields) w.object().emplace(field.key(), std::move(field.value()));
    return w.take();
}

void fromJson(const boost::json::value& j, BIMGeometry& v) {
    Json::ObjectReader r(j);
    const auto tag = r.required<std::string>("type");
    for (const auto& reader : kTagReaders) {
        if (reader.tag == tag) {
            v = reader.read(j);
            return;
        }
    }
    throw JsonError(JsonError::Kind::dataCorrupted, "Unknown element " + tag, "type");
}

boost::json::value toJson(const BIMElement& v) {
    Json::ObjectWriter w;
    w.set("id", v.id)
        .set("level", v.level)
        .set("name", v.name)
        .set("layer", v.layer)
        .setOptional("material", v.material)
        .set("geometry", v.geometry)
        .set("props", v.props);
    return w.take();
}

void fromJson(const boost::json::value& j, BIMElement& out) {
    Json::ObjectReader r(j);
    BIMElement v;
    r.required("id", v.id);
    r.required("level", v.level);
    r.required("name", v.name);
    r.required("layer", v.layer);
    r.optional("material", v.material);
    r.required("geometry", v.geometry);
    r.required("props", v.props);
    out = std::move(v);
}

}  // namespace zorva
