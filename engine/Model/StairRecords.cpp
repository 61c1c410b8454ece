#include "engine/Model/StairRecords.h"

#include "engine/Math/JsonCoding.h"

#include <algorithm>
#include <cmath>

namespace zorva {

// ---- stairs ------------------------------------------------------------------

double StairGeom::riserHeight() const {
    return totalRise / static_cast<double>(std::max<std::int64_t>(riserCount, 1));
}

double StairGeom::runLength() const {
    // Compared before subtracting so that the lowest stored count cannot overflow.
    if (riserCount <= 1) return 0;
    return static_cast<double>(riserCount - 1) * treadDepth;
}

double StairGeom::spiralInnerRadius() const {
    double radius = innerRadius ? *innerRadius : std::max(0.15 * width, 100.0);
    // The column must have some size for the treads to fan around; a NaN
    // radius from a file is treated like a zero one.
    return radius >= 0.001 ? radius : 0.001;
}

std::int64_t StairGeom::winderCount() const {
    if (!winders || *winders <= 0) return 0;
    switch (kind) {
        case StairKind::uShape: return std::clamp<std::int64_t>(*winders, 3, 10);
        case StairKind::lShape: return std::clamp<std::int64_t>(*winders, 2, 6);
        case StairKind::straight:
        case StairKind::spiral: return 0;
    }
    return 0;
}

void hashAppend(Hasher& h, const StairGeom& v) {
    hashAppend(h, v.start);
    hashAppend(h, v.direction);
    hashAppend(h, v.width);
    hashAppend(h, v.totalRise);
    hashAppend(h, v.riserCount);
    hashAppend(h, v.treadDepth);
    hashAppend(h, enumName(v.kind));
    hashAppend(h, v.landingDepth);
    hashAppend(h, v.landingAt);
    hashAppend(h, v.topLevel);
    hashAppend(h, v.winders);
    hashAppend(h, v.clockwise);
    hashAppend(h, v.innerRadius);
    hashAppend(h, v.sketchRisers);
}

boost::json::value toJson(const StairGeom& v) {
    Json::ObjectWriter w;
    w.set("start", v.start)
        .set("direction", v.direction)
        .set("width", v.width)
        .set("totalRise", v.totalRise)
        .set("riserCount", v.riserCount)
        .set("treadDepth", v.treadDepth)
        .set("kind", v.kind)
        .setOptional("landingDepth", v.landingDepth)
        .setOptional("landingAt", v.landingAt)
        .setOptional("topLevel", v.topLevel)
        .setOptional("winders", v.winders)
        .setOptional("clockwise", v.clockwise)
        .setOptional("innerRadius", v.innerRadius)
        .setOptional("sketchRisers", v.sketchRisers);
    return w.take();
}

void fromJson(const boost::json::value& j, StairGeom& out) {
    Json::ObjectReader r(j);
    StairGeom v;
    r.required("start", v.start);
    r.required("direction", v.direction);
    r.required("width", v.width);
    r.required("totalRise", v.totalRise);
    r.required("riserCount", v.riserCount);
    r.required("treadDepth", v.treadDepth);
    r.required("kind", v.kind);
    r.optional("landingDepth", v.landingDepth);
    r.optional("landingAt", v.landingAt);
    r.optional("topLevel", v.topLevel);
    r.optional("winders", v.winders);
    r.optional("clockwise", v.clockwise);
    r.optional("innerRadius", v.innerRadius);
    r.optional("sketchRisers", v.sketchRisers);
    out = std::move(v);
}

// ---- railings ----------------------------------------------------------------

bool RailingGeom::isTyped() const {
    return railProfile || infill || balusterSpacing || postSpacing || extensionLength || bottomRail;
}

bool RailingGeom::isSloped() const {
    if (!pathZ) return false;
    return std::any_of(pathZ->begin(), pathZ->end(), [](double z) { return std::fabs(z) > 1e-9; });
}

double RailingGeom::z(std::int64_t vertex) const {
    if (!pathZ || vertex < 0 || vertex >= static_cast<std::int64_t>(pathZ->size())) return 0;
    return (*pathZ)[static_cast<std::size_t>(vertex)];
}

double RailingGeom::z(Vec2 p) const {
    if (!pathZ || pathZ->size() != path.size() || path.size() < 2) return 0;
    const auto& heights = *pathZ;
    double best = kInfinity;
    double result = 0;
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        const Vec2 a = path[i];
        const Vec2 d = path[i + 1] - a;
        const double dd = d.dot(d);
        // 1e-18 is a squared length: segments shorter than 1e-9 count as a point.
        const double t = dd > 1e-18 ? std::clamp((p - a).dot(d) / dd, 0.0, 1.0) : 0.0;
        const double distance = (p - (a + d * t)).length();
        // Strictly smaller, so ties keep the earlier segment.
        if (distance < best) {
            best = distance;
            result = heights[i] + t * (heights[i + 1] - heights[i]);
        }
    }
    return result;
}

void hashAppend(Hasher& h, const RailingGeom& v) {
    hashAppend(h, v.path);
    hashAppend(h, v.height);
    hashAppend(h, v.baseOffset);
    hashAppend(h, v.railProfile);
    hashAppend(h, v.railSize);
    hashAppend(h, v.infill);
    hashAppend(h, v.balusterProfile);
    hashAppend(h, v.balusterSize);
    hashAppend(h, v.balusterSpacing);
    hashAppend(h, v.postSpacing);
    hashAppend(h, v.bottomRail);
    hashAppend(h, v.extensionLength);
    hashAppend(h, v.pathZ);
}

boost::json::value toJson(const RailingGeom& v) {
    Json::ObjectWriter w;
    w.set("path", v.path)
        .set("height", v.height)
        .set("baseOffset", v.baseOffset)
        .setOptional("railProfile", v.railProfile)
        .setOptional("railSize", v.railSize)
        .setOptional("infill", v.infill)
        .setOptional("balusterProfile", v.balusterProfile)
        .setOptional("balusterSize", v.balusterSize)
        .setOptional("balusterSpacing", v.balusterSpacing)
        .setOptional("postSpacing", v.postSpacing)
        .setOptional("bottomRail", v.bottomRail)
        .setOptional("extensionLength", v.extensionLength)
        .setOptional("pathZ", v.pathZ);
    return w.take();
}

void fromJson(const boost::json::value& j, RailingGeom& out) {
    Json::ObjectReader r(j);
    RailingGeom v;
    r.required("path", v.path);
    r.required("height", v.height);
    r.required("baseOffset", v.baseOffset);
    r.optional("railProfile", v.railProfile);
    r.optional("railSize", v.railSize);
    r.optional("infill", v.infill);
    r.optional("balusterProfile", v.balusterProfile);
    r.optional("balusterSize", v.balusterSize);
    r.optional("balusterSpacing", v.balusterSpacing);
    r.optional("postSpacing", v.postSpacing);
    r.optional("bottomRail", v.bottomRail);
    r.optional("extensionLength", v.extensionLength);
    r.optional("pathZ", v.pathZ);
    out = std::move(v);
}

}  // namespace zorva
