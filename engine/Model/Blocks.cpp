#include "engine/Model/Blocks.h"

#include "engine/Math/JsonCoding.h"

namespace zorva {

void hashAppend(Hasher& h, const Block& v) {
    hashAppend(h, v.name);
    hashAppend(h, v.basePoint);
    hashAppend(h, v.entities);
    hashAppend(h, v.description);
}

boost::json::value toJson(const Block& v) {
    Json::ObjectWriter w;
    w.set("name", v.name).set("basePoint", v.basePoint).set("entities", v.entities).set("description", v.description);
    return w.take();
}

void fromJson(const boost::json::value& j, Block& v) {
    Json::ObjectReader r(j);
    r.required("name", v.name);
    r.required("basePoint", v.basePoint);
    r.required("entities", v.entities);
    r.required("description", v.description);
}

}  // namespace zorva
