#include "engine/Model/WallRecords.h"

#include "engine/Math/JsonCoding.h"
#include "engine/Math/TextCase.h"

#include <cmath>

namespace zorva {

// ---- WallSweep -------------------------------------------------------------

std::vector<Vec2> WallSweep::outline() const {
    // std::max would pass a NaN size through; the floor must win over NaN too.
    const double d = depth > 1e-6 ? depth : 1e-6;
    const double h = height > 1e-6 ? height : 1e-6;
    const std::string name = TextCase::lower(profile);
    if (name == "cornice")
        return {{0, 0}, {0.3 * d, 0}, {0.3 * d, 0.35 * h}, {0.75 * d, 0.55 * h}, {d, 0.8 * h}, {d, h}, {0, h}};
    if (name == "skirting" || name == "baseboard") return {{0, 0}, {d, 0}, {d, 0.8 * h}, {0.5 * d, h}, {0, h}};
    if (name == "cove") {
        // Quarter ellipse centred on (d, h) from (d, 0) towards (0, h), in
        // steps of π/16.
        std::vector<Vec2> points{{0, 0}, {d, 0}};
        for (int k = 1; k <= 7; ++k) {
            const double t = k * kPi / 16;
            points.push_back({d - d * std::sin(t), h - h * std::cos(t)});
        }
        points.push_back({0, h});
        return points;
    }
    return {{0, 0}, {d, 0}, {d, h}, {0, h}};
}

void hashAppend(Hasher& h, const WallSweep& v) {
    hashAppend(h, v.profile);
    hashAppend(h, v.depth);
    hashAppend(h, v.height);
    hashAppend(h, v.elevation);
    hashAppend(h, v.side);
    hashAppend(h, v.material);
    hashAppend(h, v.reveal);
}

boost::json::value toJson(const WallSweep& v) {
    return Json::ObjectWriter()
        .set("profile", v.profile)
        .set("depth", v.depth)
        .set("height", v.height)
        .set("elevation", v.elevation)
        .set("side", v.side)
        .setOptional("material", v.material)
        .setOptional("reveal", v.reveal)
        .take();
}

void fromJson(const boost::json::value& j, WallSweep& out) {
    Json::ObjectReader r(j);
    WallSweep v;
    r.required("profile", v.profile);
    r.required("depth", v.depth);
    r.required("height", v.height);
    r.required("elevation", v.elevation);
    r.required("side", v.side);
    r.optional("material", v.material);
    r.optional("reveal", v.reveal);
    out = std::move(v);
}

// ---- WallGeom --------------------------------------------------------------

Vec2 WallGeom::direction() const {
    const double l = length();
    return l < 1e-9 ? Vec2{} : (end - start) / l;
}

double WallGeom::centerOffset() const {
    switch (justification) {
        case WallJustification::center: return 0;
        case WallJustification::left: return -thickness / 2;
        case WallJustification::right: return thickness / 2;
    }
    return 0;
}

// The offset runs along the chord's normal, also for an arched wall.
Vec2 WallGeom::centerStart() const { return start + direction().perp() * centerOffset(); }
Vec2 WallGeom::centerEnd() const { return end + direction().perp() * centerOffset(); }

bool WallGeom::isSlantedOrTapered() const {
    if (slant && std::fabs(*slant) > 1e-9) return true;
    return topThickness && std::fabs(*topThickness - thickness) > 1e-9;
}

void hashAppend(Hasher& h, const WallGeom& v) {
    hashAppend(h, v.start);
    hashAppend(h, v.end);
    hashAppend(h, v.thickness);
    hashAppend(h, v.height);
    hashAppend(h, v.baseOffset);
    hashAppend(h, v.justification);
    hashAppend(h, v.bulge);
    hashAppend(h, v.wallType);
    hashAppend(h, v.sweeps);
    hashAppend(h, v.topLevel);
    hashAppend(h, v.topOffset);
    hashAppend(h, v.profile);
    hashAppend(h, v.slant);
    hashAppend(h, v.topThickness);
}

boost::json::value toJson(const WallGeom& v) {
    Json::ObjectWriter w;
    w.set("start", v.start)
        .set("end", v.end)
        .set("thickness", v.thickness)
        .set("height", v.height)
        .set("baseOffset", v.baseOffset)
        .set("justification", v.justification)
        .set("bulge", v.bulge)
        .setOptional("wallType", v.wallType);
    if (!v.sweeps.empty()) w.set("sweeps", v.sweeps);
    // The top offset means nothing without its level, so it travels only with
    // it; an unconnected wall reads back with offset 0.
    if (v.topLevel) w.set("topLevel", *v.topLevel).set("topOffset", v.topOffset);
    w.setOptional("profile", v.profile).setOptional("slant", v.slant).setOptional("topThickness", v.topThickness);
    return w.take();
}

void fromJson(const boost::json::value& j, WallGeom& out) {
    Json::ObjectReader r(j);
    WallGeom v;
    r.required("start", v.start);
    r.required("end", v.end);
    r.orDefault("thickness", v.thickness, 200.0);
    r.orDefault("height", v.height, 3000.0);
    r.orDefault("baseOffset", v.baseOffset, 0.0);
    r.orDefault("justification", v.justification, WallJustification::center);
    r.orDefault("bulge", v.bulge, 0.0);
    r.optional("wallType", v.wallType);
    r.ifPresent("sweeps", v.sweeps);
    r.optional("topLevel", v.topLevel);
    r.orDefault("topOffset", v.topOffset, 0.0);
    r.optional("profile", v.profile);
    r.optional("slant", v.slant);
    r.optional("topThickness", v.topThickness);
    out = std::move(v);
}

}  // namespace zorva
