#include "engine/Model/AnnotationRecords.h"

#include "engine/Math/JsonCoding.h"
#include "engine/Math/TextCase.h"

namespace zorva {

// ---- derived members ---------------------------------------------------------

bool HatchGeom::isSolid() const { return TextCase::equalIgnoringCase(pattern, "SOLID"); }

std::string TableGeom::cellKey(int row, int column) { return std::to_string(row) + "," + std::to_string(column); }

Transform2D InsertGeom::transform() const {
    return Transform2D::translation(position) * Transform2D::rotation(rotation, Vec2::zero) *
           Transform2D::scale(scale.x, scale.y, Vec2::zero);
}

// ---- hashing -----------------------------------------------------------------

void hashAppend(Hasher& h, const TextGeom& v) {
    hashAppend(h, v.position);
    hashAppend(h, v.height);
    hashAppend(h, v.rotation);
    hashAppend(h, v.content);
    hashAppend(h, v.style);
    hashAppend(h, v.halign);
    hashAppend(h, v.valign);
    hashAppend(h, v.width);
}

void hashAppend(Hasher& h, const DimensionGeom& v) {
    hashAppend(h, v.kind);
    hashAppend(h, v.points);
    hashAppend(h, v.rotation);
    hashAppend(h, v.textOverride);
    hashAppend(h, v.style);
}

void hashAppend(Hasher& h, const HatchGeom& v) {
    hashAppend(h, v.loops);
    hashAppend(h, v.pattern);
    hashAppend(h, v.scale);
    hashAppend(h, v.angle);
    hashAppend(h, v.fill);
}

void hashAppend(Hasher& h, const LeaderGeom& v) {
    hashAppend(h, v.points);
    hashAppend(h, v.text);
    hashAppend(h, v.textHeight);
}

void hashAppend(Hasher& h, const TableGeom& v) {
    hashAppend(h, v.origin);
    hashAppend(h, v.columnWidths);
    hashAppend(h, v.rowHeight);
    hashAppend(h, v.cells);
    hashAppend(h, v.textHeight);
    hashAppend(h, v.fills);
}

void hashAppend(Hasher& h, const InsertGeom& v) {
    hashAppend(h, v.block);
    hashAppend(h, v.position);
    hashAppend(h, v.scale);
    hashAppend(h, v.rotation);
    hashAppend(h, v.attributes);
}

void hashAppend(Hasher& h, const ImageGeom& v) {
    hashAppend(h, v.path);
    hashAppend(h, v.origin);
    hashAppend(h, v.size);
    hashAppend(h, v.rotation);
}

// ---- JSON --------------------------------------------------------------------

boost::json::value toJson(const TextGeom& v) {
    return Json::ObjectWriter()
        .set("position", v.position)
        .set("height", v.height)
        .set("rotation", v.rotation)
        .set("content", v.content)
        .set("style", v.style)
        .set("halign", v.halign)
        .set("valign", v.valign)
        .set("width", v.width)
        .take();
}

void fromJson(const boost::json::value& j, TextGeom& v) {
    Json::ObjectReader r(j);
    r.required("position", v.position);
    r.required("height", v.height);
    r.required("rotation", v.rotation);
    r.required("content", v.content);
    r.required("style", v.style);
    r.required("halign", v.halign);
    r.required("valign", v.valign);
    r.required("width", v.width);
}

boost::json::value toJson(const DimensionGeom& v) {
    return Json::ObjectWriter()
        .set("kind", v.kind)
        .set("points", v.points)
        .setOptional("rotation", v.rotation)
        .setOptional("textOverride", v.textOverride)
        .set("style", v.style)
        .take();
}

void fromJson(const boost::json::value& j, DimensionGeom& v) {
    Json::ObjectReader r(j);
    r.required("kind", v.kind);
    r.required("points", v.points);
    r.optional("rotation", v.rotation);
    r.optional("textOverride", v.textOverride);
    r.required("style", v.style);
}

boost::json::value toJson(const HatchGeom& v) {
    return Json::ObjectWriter()
        .set("loops", v.loops)
        .set("pattern", v.pattern)
        .set("scale", v.scale)
        .set("angle", v.angle)
        .setOptional("fill", v.fill)
        .take();
}

void fromJson(const boost::json::value& j, HatchGeom& v) {
    Json::ObjectReader r(j);
    r.required("loops", v.loops);
    r.required("pattern", v.pattern);
    r.required("scale", v.scale);
    r.required("angle", v.angle);
    r.optional("fill", v.fill);
}

boost::json::value toJson(const LeaderGeom& v) {
    return Json::ObjectWriter().set("points", v.points).set("text", v.text).set("textHeight", v.textHeight).take();
}

void fromJson(const boost::json::value& j, LeaderGeom& v) {
    Json::ObjectReader r(j);
    r.required("points", v.points);
    r.required("text", v.text);
    r.required("textHeight", v.textHeight);
}

boost::json::value toJson(const TableGeom& v) {
    return Json::ObjectWriter()
        .set("origin", v.origin)
        .set("columnWidths", v.columnWidths)
        .set("rowHeight", v.rowHeight)
        .set("cells", v.cells)
        .set("textHeight", v.textHeight)
        .setOptional("fills", v.fills)
        .take();
}

void fromJson(const boost::json::value& j, TableGeom& v) {
    Json::ObjectReader r(j);
    r.required("origin", v.origin);
    r.required("columnWidths", v.columnWidths);
    r.required("rowHeight", v.rowHeight);
    r.required("cells", v.cells);
    r.required("textHeight", v.textHeight);
    r.optional("fills", v.fills);
}

boost::json::value toJson(const InsertGeom& v) {
    return Json::ObjectWriter()
        .set("block", v.block)
        .set("position", v.position)
        .set("scale", v.scale)
        .set("rotation", v.rotation)
        .set("attributes", v.attributes)
        .take();
}

void fromJson(const boost::json::value& j, InsertGeom& v) {
    Json::ObjectReader r(j);
    r.required("block", v.block);
    r.required("position", v.position);
    r.required("scale", v.scale);
    r.required("rotation", v.rotation);
    r.required("attributes", v.attributes);
}

boost::json::value toJson(const ImageGeom& v) {
    return Json::ObjectWriter()
        .set("path", v.path)
        .set("origin", v.origin)
        .set("size", v.size)
        .set("rotation", v.rotation)
        .take();
}

void fromJson(const boost::json::value& j, ImageGeom& v) {
    Json::ObjectReader r(j);
    r.required("path", v.path);
    r.required("origin", v.origin);
    r.required("size", v.size);
    r.required("rotation", v.rotation);
}

}  // namespace zorva
