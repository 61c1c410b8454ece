#include "engine/Model/RoofRecords.h"

#include "engine/Math/JsonCoding.h"

#include <cmath>

namespace zorva {

// ---- RoofProfile -----------------------------------------------------------

void hashAppend(Hasher& h, const RoofProfile& v) {
    hashAppend(h, v.form);
    hashAppend(h, v.upperPitch);
    hashAppend(h, v.breakDistance);
}

boost::json::value toJson(const RoofProfile& v) {
    return Json::ObjectWriter()
        .set("form", v.form)
        .set("upperPitch", v.upperPitch)
        .set("breakDistance", v.breakDistance)
        .take();
}

void fromJson(const boost::json::value& j, RoofProfile& out) {
    Json::ObjectReader r(j);
    RoofProfile v;
    r.required("form", v.form);
    r.orDefault("upperPitch", v.upperPitch, 20.0);
    r.orDefault("breakDistance", v.breakDistance, 1200.0);
    out = v;
}

// ---- RoofExtrusion ---------------------------------------------------------

std::vector<Vec2> RoofExtrusion::footprint() const {
    if (profile.empty()) return {};
    double lo = profile.front().x;
    double hi = lo;
    for (const Vec2& p : profile) {
        lo = std::fmin(lo, p.x);
        hi = std::fmax(hi, p.x);
    }
    // Written as negated "greater than" so a NaN width or depth also gives no
    // rectangle.
    if (!(hi - lo > 1e-9) || !(depth > 0)) return {};
    const Vec2 d{std::cos(direction), std::sin(direction)};
    const Vec2 n = Vec2{-std::sin(direction), std::cos(direction)} * depth;
    return {origin + d * lo, origin + d * hi, origin + d * hi + n, origin + d * lo + n};
}

void hashAppend(Hasher& h, const RoofExtrusion& v) {
    hashAppend(h, v.origin);
    hashAppend(h, v.direction);
    hashAppend(h, v.profile);
    hashAppend(h, v.depth);
}

boost::json::value toJson(const RoofExtrusion& v) {
    return Json::ObjectWriter()
        .set("origin", v.origin)
        .set("direction", v.direction)
        .set("profile", v.profile)
        .set("depth", v.depth)
        .take();
}

void fromJson(const boost::json::value& j, RoofExtrusion& out) {
    Json::ObjectReader r(j);
    RoofExtrusion v;
    r.required("origin", v.origin);
    r.required("direction", v.direction);
    r.required("profile", v.profile);
    r.required("depth", v.depth);
    out = std::move(v);
}

// ---- RoofGeom --------------------------------------------------------------

void hashAppend(Hasher& h, const RoofGeom& v) {
    hashAppend(h, v.boundary);
    hashAppend(h, v.kind);
    hashAppend(h, v.pitch);
    hashAppend(h, v.thickness);
    hashAppend(h, v.overhang);
    hashAppend(h, v.baseOffset);
    hashAppend(h, v.eaveEdge);
    hashAppend(h, v.profile);
    hashAppend(h, v.extrusion);
    hashAppend(h, v.shapePoints);
}

boost::json::value toJson(const RoofGeom& v) {
    return Json::ObjectWriter()
        .set("boundary", v.boundary)
        .set("kind", v.kind)
        .set("pitch", v.pitch)
        .set("thickness", v.thickness)
        .set("overhang", v.overhang)
        .set("baseOffset", v.baseOffset)
        .set("eaveEdge", v.eaveEdge)
        .setOptional("profile", v.profile)
        .setOptional("extrusion", v.extrusion)
        .setOptional("shapePoints", v.shapePoints)
        .take();
}

void fromJson(const boost::json::value& j, RoofGeom& out) {
    Json::ObjectReader r(j);
    RoofGeom v;
    r.required("boundary", v.boundary);
    r.required("kind", v.kind);
    r.required("pitch", v.pitch);
    r.required("thickness", v.thickness);
    r.required("overhang", v.overhang);
    r.required("baseOffset", v.baseOffset);
    r.required("eaveEdge", v.eaveEdge);
    r.optional("profile", v.profile);
    r.optional("extrusion", v.extrusion);
    r.optional("shapePoints", v.shapePoints);
    out = std::move(v);
}

}  // namespace zorva
