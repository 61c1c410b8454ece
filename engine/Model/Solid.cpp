#include "engine/Model/Solid.h"

#include "engine/Math/JsonCoding.h"

namespace zorva {

// ---- hashing ---------------------------------------------------------------------

void hashAppend(Hasher& h, const SolidSource& v) {
    hashAppend(h, v.kind);
    hashAppend(h, v.profiles);
    hashAppend(h, v.path);
    hashAppend(h, v.elevation);
    hashAppend(h, v.heights);
    hashAppend(h, v.twist);
    hashAppend(h, v.endScale);
    hashAppend(h, v.inputs);
    hashAppend(h, v.params);
    hashAppend(h, v.expression);
}

void hashAppend(Hasher& h, const SolidGeom& v) {
    hashAppend(h, v.kind);
    hashAppend(h, v.origin);
    hashAppend(h, v.size);
    hashAppend(h, v.profile);
    hashAppend(h, v.height);
    hashAppend(h, v.rotation);
    hashAppend(h, v.meshVertices);
    hashAppend(h, v.meshTriangles);
    hashAppend(h, v.history);
    hashAppend(h, v.source);
}

// ---- JSON ------------------------------------------------------------------------

boost::json::value toJson(const SolidSource& v) {
    Json::ObjectWriter w;
    w.set("kind", v.kind);
    w.set("profiles", v.profiles);
    w.setOptional("path", v.path);
    w.set("elevation", v.elevation);
    w.set("heights", v.heights);
    w.set("twist", v.twist);
    w.set("endScale", v.endScale);
    w.set("inputs", v.inputs);
    w.setOptional("params", v.params);
    w.setOptional("expression", v.expression);
    return w.take();
}

void fromJson(const boost::json::value& j, SolidSource& v) {
    // Read into a fresh record so a failed read leaves the target untouched.
    Json::ObjectReader r(j);
    SolidSource s;
    r.required("kind", s.kind);
    r.required("profiles", s.profiles);
    r.optional("path", s.path);
    r.required("elevation", s.elevation);
    r.required("heights", s.heights);
    r.required("twist", s.twist);
    r.required("endScale", s.endScale);
    r.required("inputs", s.inputs);
    r.optional("params", s.params);
    r.optional("expression", s.expression);
    v = std::move(s);
}

boost::json::value toJson(const SolidGeom& v) {
    Json::ObjectWriter w;
    w.set("kind", v.kind);
    w.set("origin", v.origin);
    w.set("size", v.size);
    w.set("profile", v.profile);
    w.set("height", v.height);
    w.set("rotation", v.rotation);
    w.set("meshVertices", v.meshVertices);
    w.set("meshTriangles", v.meshTriangles);
    w.setOptional("history", v.history);
    w.setOptional("source", v.source);
    return w.take();
}

void fromJson(const boost::json::value& j, SolidGeom& v) {
    Json::ObjectReader r(j);
    SolidGeom s;
    r.required("kind", s.kind);
    r.required("origin", s.origin);
    r.required("size", s.size);
    r.required("profile", s.profile);
    r.required("height", s.height);
    r.required("rotation", s.rotation);
    r.required("meshVertices", s.meshVertices);
    r.required("meshTriangles", s.meshTriangles);
    r.optional("history", s.history);
    r.optional("source", s.source);
    v = std::move(s);
}

}  // namespace zorva
