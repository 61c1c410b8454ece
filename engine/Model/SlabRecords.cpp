#include "engine/Model/SlabRecords.h"

#include "engine/Math/JsonCoding.h"

#include <cmath>

namespace zorva {

// ---- SlabEdge --------------------------------------------------------------

void hashAppend(Hasher& h, const SlabEdge& v) {
    hashAppend(h, v.edge);
    hashAppend(h, v.kind);
    hashAppend(h, v.width);
    hashAppend(h, v.height);
    hashAppend(h, v.material);
}

boost::json::value toJson(const SlabEdge& v) {
    return Json::ObjectWriter()
        .set("edge", v.edge)
        .set("kind", v.kind)
        .set("width", v.width)
        .set("height", v.height)
        .setOptional("material", v.material)
        .take();
}

void fromJson(const boost::json::value& j, SlabEdge& out) {
    Json::ObjectReader r(j);
    SlabEdge v;
    r.required("edge", v.edge);
    r.required("kind", v.kind);
    r.required("width", v.width);
    r.required("height", v.height);
    r.optional("material", v.material);
    out = std::move(v);
}

// ---- SlabGeom --------------------------------------------------------------

bool SlabGeom::isSloped() const { return std::fabs(slope) > 1e-9; }

double SlabGeom::topHeight(Vec2 p) const {
    if (!isSloped()) return topOffset;
    const Vec2 o = slopeOrigin ? *slopeOrigin : boundary.empty() ? Vec2{} : boundary.front();
    const double along = (p.x - o.x) * std::cos(slopeDirection) + (p.y - o.y) * std::sin(slopeDirection);
    return topOffset + along * std::tan(rad(slope));
}

void hashAppend(Hasher& h, const SlabGeom& v) {
    hashAppend(h, v.boundary);
    hashAppend(h, v.holes);
    hashAppend(h, v.thickness);
    hashAppend(h, v.topOffset);
    hashAppend(h, v.slope);
    hashAppend(h, v.slopeDirection);
    hashAppend(h, v.slopeOrigin);
    hashAppend(h, v.edges);
}

boost::json::value toJson(const SlabGeom& v) {
    Json::ObjectWriter w;
    w.set("boundary", v.boundary).set("holes", v.holes).set("thickness", v.thickness).set("topOffset", v.topOffset);
    // A flat slab drops its slope direction and origin: they read back as 0
    // and absent.
    if (v.isSloped()) w.set("slope", v.slope).set("slopeDirection", v.slopeDirection).setOptional("slopeOrigin", v.slopeOrigin);
    if (v.edges && !v.edges->empty()) w.set("edges", *v.edges);
    return w.take();
}

void fromJson(const boost::json::value& j, SlabGeom& out) {
    Json::ObjectReader r(j);
    SlabGeom v;
    r.required("boundary", v.boundary);
    r.ifPresent("holes", v.holes);
    r.orDefault("thickness", v.thickness, 200.0);
    r.orDefault("topOffset", v.topOffset, 0.0);
    r.orDefault("slope", v.slope, 0.0);
    r.orDefault("slopeDirection", v.slopeDirection, 0.0);
    r.optional("slopeOrigin", v.slopeOrigin);
    r.optional("edges", v.edges);
    out = std::move(v);
}

// ---- ColumnGeom ------------------------------------------------------------

void hashAppend(Hasher& h, const ColumnGeom& v) {
    hashAppend(h, v.position);
    hashAppend(h, v.width);
    hashAppend(h, v.depth);
    hashAppend(h, v.height);
    hashAppend(h, v.rotation);
    hashAppend(h, v.round);
    hashAppend(h, v.baseOffset);
    hashAppend(h, v.profile);
}

boost::json::value toJson(const ColumnGeom& v) {
    return Json::ObjectWriter()
        .set("position", v.position)
        .set("width", v.width)
        .set("depth", v.depth)
        .set("height", v.height)
        .set("rotation", v.rotation)
        .set("round", v.round)
        .set("baseOffset", v.baseOffset)
        .setOptional("profile", v.profile)
        .take();
}

void fromJson(const boost::json::value& j, ColumnGeom& out) {
    Json::ObjectReader r(j);
    ColumnGeom v;
    r.required("position", v.position);
    r.required("width", v.width);
    r.required("depth", v.depth);
    r.required("height", v.height);
    r.required("rotation", v.rotation);
    r.required("round", v.round);
    r.required("baseOffset", v.baseOffset);
    r.optional("profile", v.profile);
    out = std::move(v);
}

// ---- BeamGeom --------------------------------------------------------------

bool BeamGeom::isSloped() const { return endTopOffset && std::fabs(*endTopOffset - topOffset) > 1e-9; }

void hashAppend(Hasher& h, const BeamGeom& v) {
    hashAppend(h, v.start);
    hashAppend(h, v.end);
    hashAppend(h, v.width);
    hashAppend(h, v.depth);
    hashAppend(h, v.topOffset);
    hashAppend(h, v.profile);
    hashAppend(h, v.endTopOffset);
}

boost::json::value toJson(const BeamGeom& v) {
    return Json::ObjectWriter()
        .set("start", v.start)
        .set("end", v.end)
        .set("width", v.width)
        .set("depth", v.depth)
        .set("topOffset", v.topOffset)
        .setOptional("profile", v.profile)
        .setOptional("endTopOffset", v.endTopOffset)
        .take();
}

void fromJson(const boost::json::value& j, BeamGeom& out) {
    Json::ObjectReader r(j);
    BeamGeom v;
    r.required("start", v.start);
    r.required("end", v.end);
    r.required("width", v.width);
    r.required("depth", v.depth);
    r.required("topOffset", v.topOffset);
    r.optional("profile", v.profile);
    r.optional("endTopOffset", v.endTopOffset);
    out = std::move(v);
}

}  // namespace zorva
