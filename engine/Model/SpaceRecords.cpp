#include "engine/Model/SpaceRecords.h"

#include "engine/Math/JsonCoding.h"
#include "engine/Model/Solid.h"

#include <algorithm>
#include <cmath>

namespace zorva {

// ---- rooms -------------------------------------------------------------------

void hashAppend(Hasher& h, const SpaceGeom& v) {
    hashAppend(h, v.boundary);
    hashAppend(h, v.name);
    hashAppend(h, v.number);
    hashAppend(h, v.height);
}

boost::json::value toJson(const SpaceGeom& v) {
    Json::ObjectWriter w;
    w.set("boundary", v.boundary).set("name", v.name).set("number", v.number).set("height", v.height);
    return w.take();
}

void fromJson(const boost::json::value& j, SpaceGeom& out) {
    Json::ObjectReader r(j);
    SpaceGeom v;
    r.required("boundary", v.boundary);
    r.required("name", v.name);
    r.required("number", v.number);
    r.required("height", v.height);
    out = std::move(v);
}

// ---- curtain walls -----------------------------------------------------------

namespace {

// Interior grid lines over an extent (the wall's length or height). Explicit
// lines are kept only when they lie more than one mullion from both ends; the
// regular grid steps by the spacing and stops two mullions before the far end.
std::vector<double> gridPositions(double extent, const std::optional<std::vector<double>>& lines, double spacing,
                                  double mullion) {
    std::vector<double> result;
    if (lines) {
        for (double c : *lines)
            if (mullion < c && c < extent - mullion) result.push_back(c);
        std::sort(result.begin(), result.end());  // NaNs never pass the filter above
        return result;
    }
    const double limit = extent - 2 * mullion;
    if (!(spacing > 1e-9 && spacing < limit)) return result;
    for (double p = spacing; p < limit && result.size() < CurtainWallGeom::kMaxGridLines; p += spacing)
        result.push_back(p);
    return result;
}

}  // namespace

std::vector<double> CurtainWallGeom::uPositions() const { return gridPositions(length(), uLines, gridU, mullionSize); }

std::vector<double> CurtainWallGeom::vPositions() const { return gridPositions(height, vLines, gridV, mullionSize); }

void hashAppend(Hasher& h, const CurtainWallGeom& v) {
    hashAppend(h, v.start);
    hashAppend(h, v.end);
    hashAppend(h, v.height);
    hashAppend(h, v.baseOffset);
    hashAppend(h, v.gridU);
    hashAppend(h, v.gridV);
    hashAppend(h, v.mullionSize);
    hashAppend(h, v.uLines);
    hashAppend(h, v.vLines);
    hashAppend(h, v.panels);
    hashAppend(h, v.mullionProfile);
    hashAppend(h, v.borderProfile);
    hashAppend(h, v.mullionDepth);
}

boost::json::value toJson(const CurtainWallGeom& v) {
    Json::ObjectWriter w;
    w.set("start", v.start)
        .set("end", v.end)
        .set("height", v.height)
        .set("baseOffset", v.baseOffset)
        .set("gridU", v.gridU)
        .set("gridV", v.gridV)
        .set("mullionSize", v.mullionSize)
        .setOptional("uLines", v.uLines)
        .setOptional("vLines", v.vLines);
    if (!v.panels.empty()) w.set("panels", v.panels);
    w.setOptional("mullionProfile", v.mullionProfile)
        .setOptional("borderProfile", v.borderProfile)
        .setOptional("mullionDepth", v.mullionDepth);
    return w.take();
}

void fromJson(const boost::json::value& j, CurtainWallGeom& out) {
    Json::ObjectReader r(j);
    CurtainWallGeom v;
    r.required("start", v.start);
    r.required("end", v.end);
    r.orDefault("height", v.height, 3000.0);
    r.orDefault("baseOffset", v.baseOffset, 0.0);
    r.orDefault("gridU", v.gridU, 1200.0);
    r.orDefault("gridV", v.gridV, 1500.0);
    r.orDefault("mullionSize", v.mullionSize, 60.0);
    r.optional("uLines", v.uLines);
    r.optional("vLines", v.vLines);
    r.orDefault("panels", v.panels, std::map<std::string, std::string>{});
    r.optional("mullionProfile", v.mullionProfile);
    r.optional("borderProfile", v.borderProfile);
    r.optional("mullionDepth", v.mullionDepth);
    out = std::move(v);
}

// ---- components --------------------------------------------------------------

bool operator==(const ComponentGeom&, const ComponentGeom&) = default;

std::vector<Vec2> ComponentGeom::worldPath() const {
    std::vector<Vec2> result;
    if (!path) return result;
    const double c = std::cos(rotation), s = std::sin(rotation);
    result.reserve(path->size());
    for (Vec2 p : *path) result.push_back(position + Vec2(p.x * c - p.y * s, p.x * s + p.y * c));
    return result;
}

double ComponentGeom::pathHeight(std::int64_t vertex) const {
    if (!pathZ || vertex < 0 || vertex >= static_cast<std::int64_t>(pathZ->size())) return 0;
    return (*pathZ)[static_cast<std::size_t>(vertex)];
}

void hashAppend(Hasher& h, const ComponentGeom& v) {
    hashAppend(h, v.category);
    hashAppend(h, v.position);
    hashAppend(h, v.rotation);
    hashAppend(h, v.size);
    hashAppend(h, v.baseOffset);
    hashAppend(h, v.block);
    hashAppend(h, v.family);
    hashAppend(h, v.path);
    hashAppend(h, v.pathZ);
    hashAppend(h, v.mesh);
}

boost::json::value toJson(const ComponentGeom& v) {
    Json::ObjectWriter w;
    w.set("category", v.category)
        .set("position", v.position)
        .set("rotation", v.rotation)
        .set("size", v.size)
        .set("baseOffset", v.baseOffset)
        .setOptional("block", v.block)
        .setOptional("family", v.family)
        .setOptional("path", v.path)
        .setOptional("pathZ", v.pathZ)
        .setOptional("mesh", v.mesh);
    return w.take();
}

void fromJson(const boost::json::value& j, ComponentGeom& out) {
    Json::ObjectReader r(j);
    ComponentGeom v;
    r.required("category", v.category);
    r.required("position", v.position);
    r.required("rotation", v.rotation);
    r.required("size", v.size);
    r.required("baseOffset", v.baseOffset);
    r.optional("block", v.block);
    r.optional("family", v.family);
    r.optional("path", v.path);
    r.optional("pathZ", v.pathZ);
    r.optional("mesh", v.mesh);
    out = std::move(v);
}

}  // namespace zorva
