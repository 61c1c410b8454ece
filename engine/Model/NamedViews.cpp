#include "engine/Model/NamedViews.h"

#include "engine/Math/JsonCoding.h"

namespace zorva {

void hashAppend(Hasher& h, const Camera& v) {
    hashAppend(h, v.eye);
    hashAppend(h, v.target);
    hashAppend(h, v.fov);
    hashAppend(h, v.orthographic);
}

void hashAppend(Hasher& h, const NamedView& v) {
    hashAppend(h, v.name);
    hashAppend(h, v.center);
    hashAppend(h, v.height);
    hashAppend(h, v.camera);
}

boost::json::value toJson(const Camera& v) {
    Json::ObjectWriter w;
    w.set("eye", v.eye).set("target", v.target).set("fov", v.fov).set("orthographic", v.orthographic);
    return w.take();
}

void fromJson(const boost::json::value& j, Camera& v) {
    Json::ObjectReader r(j);
    r.required("eye", v.eye);
    r.required("target", v.target);
    r.required("fov", v.fov);
    r.required("orthographic", v.orthographic);
}

boost::json::value toJson(const NamedView& v) {
    Json::ObjectWriter w;
    w.set("name", v.name).set("center", v.center).set("height", v.height).setOptional("camera", v.camera);
    return w.take();
}

void fromJson(const boost::json::value& j, NamedView& v) {
    Json::ObjectReader r(j);
    r.required("name", v.name);
    r.required("center", v.center);
    r.required("height", v.height);
    r.optional("camera", v.camera);
}

}  // namespace zorva
