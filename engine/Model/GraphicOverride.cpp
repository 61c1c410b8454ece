#include "engine/Model/GraphicOverride.h"

#include "engine/Math/JsonCoding.h"

namespace zorva {

void hashAppend(Hasher& h, const GraphicOverride& v) {
    hashAppend(h, v.hidden);
    hashAppend(h, v.color);
    hashAppend(h, v.lineweight);
    hashAppend(h, v.halftone);
}

boost::json::value toJson(const GraphicOverride& v) {
    Json::ObjectWriter w;
    w.setOptional("hidden", v.hidden)
        .setOptional("color", v.color)
        .setOptional("lineweight", v.lineweight)
        .setOptional("halftone", v.halftone);
    return w.take();
}

void fromJson(const boost::json::value& j, GraphicOverride& v) {
    Json::ObjectReader r(j);
    r.optional("hidden", v.hidden);
    r.optional("color", v.color);
    r.optional("lineweight", v.lineweight);
    r.optional("halftone", v.halftone);
}

}  // namespace zorva
