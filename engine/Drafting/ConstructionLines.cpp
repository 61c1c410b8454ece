#include "engine/Drafting/ConstructionLines.h"

#include "engine/Geometry/GeometryOps.h"

#include <cmath>

namespace zorva::ConstructionLines {

namespace {

// Shorter directions and lines have no usable unit vector.
constexpr double kMinLength = 1e-9;
// How far an edit may move a far end before the end counts as cut off.
constexpr double kFarEndTolerance = 0.001;

std::optional<Kind> taggedKind(const Entity& entity) {
    auto it = entity.props.find(std::string(prop));
    if (it == entity.props.end()) return std::nullopt;
    return parseEnum<Kind>(it->second);
}

bool survives(Vec2 end, const std::vector<Vec2>& farEnds) {
    for (Vec2 far : farEnds)
        if (end.isClose(far, kFarEndTolerance)) return true;
    return false;
}

}  // namespace

std::optional<Made> make(Kind kind, Vec2 base, Vec2 direction) {
    double length = direction.length();
    if (!(length >= kMinLength)) return std::nullopt;
    Vec2 u = direction / length;
    Vec2 b = base + reach * u;
    Vec2 a = kind == Kind::ray ? base : base - reach * u;
    return Made{Geometry(LineGeom{a, b}), {{std::string(prop), std::string(enumName(kind))}}};
}

std::optional<Info> info(const Entity& entity) {
    auto kind = taggedKind(entity);
    const auto* line = entity.geometry.as<LineGeom>();
    if (!kind || !line) return std::nullopt;
    Vec2 along = line->b - line->a;
    double length = along.length();
    if (!(length >= kMinLength)) return std::nullopt;
    Vec2 base = *kind == Kind::xline ? (line->a + line->b) / 2 : line->a;
    return Info{*kind, base, along / length};
}

std::vector<Vec2> farEnds(const Entity& entity) {
    auto kind = taggedKind(entity);
    const auto* line = entity.geometry.as<LineGeom>();
    if (!kind || !line) return {};
    if (*kind == Kind::xline) return {line->a, line->b};
    return {line->b};
}

Reclassified reclassify(const Geometry& geometry, const std::vector<Vec2>& farEndsBefore) {
    const auto* line = geometry.as<LineGeom>();
    if (!line || farEndsBefore.empty()) return {geometry, std::nullopt};
    bool startSurvives = survives(line->a, farEndsBefore);
    bool endSurvives = survives(line->b, farEndsBefore);
    if (endSurvives) return {geometry, startSurvives ? Kind::xline : Kind::ray};
    if (startSurvives) return {Geometry(LineGeom{line->b, line->a}), Kind::ray};
    return {geometry, std::nullopt};
}

BBox2 extentsBounds(const Entity& entity, const ZorvaDocument* doc) {
    if (auto line = info(entity)) return BBox2(line->base, line->base);
    return GeometryOps::bounds(entity.geometry, doc);
}

}  // namespace zorva::ConstructionLines
