#include "engine/Drafting/Workplanes.h"

#include "engine/Math/Format.h"
#include "engine/Math/TextCase.h"
#include "engine/Model/Document.h"

#include <cmath>
#include <numbers>
#include <set>

namespace zorva {

namespace {

double reduced(double angle) {
    double a = std::fmod(angle, kTwoPi);
    if (a < 0) a += kTwoPi;
    return a;
}

// Counter-clockwise rotation by theta radians.
Vec2 rotated(Vec2 v, double theta) {
    const double c = std::cos(theta), s = std::sin(theta);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

double radians(double degrees) { return degrees * std::numbers::pi / 180; }

}  // namespace

// ---- Reference planes ----

namespace ReferencePlanes {

std::vector<ReferencePlane> all(const ZorvaDocument& doc) {
    std::vector<ReferencePlane> out;
    for (const Entity& e : doc.entities) {
        const auto tag = e.props.find(std::string(prop));
        if (tag == e.props.end()) continue;
        if (const LineGeom* line = e.geometry.as<LineGeom>()) out.push_back({tag->second, e.id, line->a, line->b});
    }
    return out;
}

std::optional<ReferencePlane> find(std::string_view name, const ZorvaDocument& doc) {
    for (ReferencePlane& plane : all(doc))
        if (TextCase::equalIgnoringCase(plane.name, name)) return std::move(plane);
    return std::nullopt;
}

std::string nextName(const ZorvaDocument& doc) {
    std::set<std::string> taken;
    for (const ReferencePlane& plane : all(doc)) taken.insert(TextCase::folded(plane.name));
    // n planes take at most n numbers, so this ends by n + 1.
    for (std::size_t i = 1;; ++i) {
        std::string name = "Ref Plane " + std::to_string(i);
        if (!taken.count(TextCase::folded(name))) return name;
    }
}

std::optional<Entity> make(std::string name, Vec2 a, Vec2 b) {
    if (std::hypot(b.x - a.x, b.y - a.y) <= 1e-9) return std::nullopt;
    Entity e;
    e.id = 0;
    e.layer = std::string(layer);
    e.color = ColorRef::byLayer();
    e.geometry = Geometry(LineGeom{a, b});
    e.props[std::string(prop)] = std::move(name);
    return e;
}

void ensureLayer(ZorvaDocument& doc) {
    if (doc.layer(layer)) return;
    Layer row;
    row.name = std::string(layer);
    row.color = RGBA(0.35, 0.8, 0.45, 1.0);
    row.linetype = doc.linetype("DASHED") ? "DASHED" : "Continuous";
    row.lineweight = 0.25;
    row.visible = true;
    row.frozen = row.locked = row.plot = false;
    row.transparency = 0;
    doc.layers.mut().push_back(std::move(row));
}

std::optional<UCSFrame> frame(std::string_view name, const ZorvaDocument& doc) {
    auto plane = find(name, doc);
    if (!plane) return std::nullopt;
    return UCSFrame{plane->a, std::atan2(plane->b.y - plane->a.y, plane->b.x - plane->a.x)};
}

}  // namespace ReferencePlanes

// ---- Shared coordinates ----

namespace SharedCoordinateOps {

void apply(const SharedCoordinates& shared, ZorvaDocument& doc) {
    doc.setVariable("PBPOINT", fmt(shared.basePoint.x, 8) + "," + fmt(shared.basePoint.y, 8));
    doc.setVariable("EASTING0", fmt(shared.easting, 8));
    doc.setVariable("NORTHING0", fmt(shared.northing, 8));
    doc.setVariable("PBELEVATION", fmt(shared.elevation, 8));
    doc.info.northAngle = shared.northAngle;
}

bool isIdentity(const SharedCoordinates& shared) {
    return std::abs(shared.basePoint.x) <= 1e-12 && std::abs(shared.basePoint.y) <= 1e-12 &&
           std::abs(shared.easting) < 1e-12 && std::abs(shared.northing) < 1e-12 &&
           reduced(radians(shared.northAngle)) < 1e-12;
}

Vec2 toShared(const SharedCoordinates& shared, Vec2 drawing) {
    return Vec2{shared.easting, shared.northing} + rotated(drawing - shared.basePoint, -radians(shared.northAngle));
}

Vec2 fromShared(const SharedCoordinates& shared, Vec2 survey) {
    return shared.basePoint + rotated(survey - Vec2{shared.easting, shared.northing}, radians(shared.northAngle));
}

Vec2 surveyPoint(const SharedCoordinates& shared) { return fromShared(shared, {0, 0}); }

Vec2 trueNorth(const SharedCoordinates& shared) {
    const double a = radians(shared.northAngle) + std::numbers::pi / 2;
    return {std::cos(a), std::sin(a)};
}

double bearing(const SharedCoordinates& shared, Vec2 direction) {
    const Vec2 north = trueNorth(shared);
    const double degrees = reduced(std::atan2(north.y, north.x) - std::atan2(direction.y, direction.x)) * 180 /
                           std::numbers::pi;
    // A direction a hair counter-clockwise of north would read 359.99999...
    return degrees >= 359.999999999 ? 0 : degrees;
}

double viewRotation(const ZorvaDocument& doc) {
    const std::string orientation = TextCase::lower(doc.variable("PLANORIENT").value_or("Project"));
    return orientation.starts_with('t') ? -radians(doc.info.northAngle) : 0;
}

}  // namespace SharedCoordinateOps

}  // namespace zorva
