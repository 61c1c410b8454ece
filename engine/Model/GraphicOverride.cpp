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

GraphicOverride GraphicOverride::merged(const GraphicOverride& over) const {
    GraphicOverride out = *this;
    if (over.hidden) out.hidden = over.hidden;
    if (over.color) out.color = over.color;
    if (over.lineweight) out.lineweight = over.lineweight;
    if (over.halftone) out.halftone = over.halftone;
    return out;
}

void hashAppend(Hasher& h, const ViewFilterRule& v) {
    hashAppend(h, v.name);
    hashAppend(h, v.categories);
    hashAppend(h, v.field);
    hashAppend(h, v.op);
    hashAppend(h, v.value);
    hashAppend(h, v.override);
    hashAppend(h, v.enabled);
}

boost::json::value toJson(const ViewFilterRule& v) {
    Json::ObjectWriter w;
    w.set("name", v.name)
        .set("categories", v.categories)
        .set("field", v.field)
        .set("op", v.op)
        .set("value", v.value)
        .set("override", v.override)
        .set("enabled", v.enabled);
    return w.take();
}

void fromJson(const boost::json::value& j, ViewFilterRule& v) {
    Json::ObjectReader r(j);
    r.required("name", v.name);
    r.required("categories", v.categories);
    r.required("field", v.field);
    r.required("op", v.op);
    r.required("value", v.value);
    r.required("override", v.override);
    r.required("enabled", v.enabled);
}

}  // namespace zorva
