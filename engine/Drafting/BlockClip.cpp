// Clip boundaries stored on block references in block coordinates.

#include "engine/Drafting/BlockClip.h"

#include "engine/Math/Format.h"
#include "engine/Math/TextScan.h"
#include "engine/Math/TextValues.h"
#include "engine/Model/Entity.h"

#include <cmath>

namespace zorva::BlockClip {

bool setBoundary(const std::optional<std::vector<Vec2>>& points, Entity& reference) {
    const auto* insert = reference.geometry.as<InsertGeom>();
    if (!insert) return false;
    if (!points || points->size() < 3) {
        reference.props.erase(std::string(prop));
        reference.props.erase(std::string(offProp));
        return true;
    }
    const Transform2D frame = insert->transform();
    if (!(std::fabs(frame.determinant()) > 1e-9)) return false;
    const Transform2D inverse = frame.inverted();
    std::string text;
    for (const Vec2& p : *points) {
        const Vec2 local = inverse.apply(p);
        if (!std::isfinite(local.x) || !std::isfinite(local.y)) return false;
        if (!text.empty()) text += ';';
        text += fmt(local.x, 9) + "," + fmt(local.y, 9);
    }
    reference.props[std::string(prop)] = std::move(text);
    return true;
}

std::optional<std::vector<Vec2>> boundary(const Entity& reference) {
    const auto* insert = reference.geometry.as<InsertGeom>();
    if (!insert) return std::nullopt;
    const auto it = reference.props.find(std::string(prop));
    if (it == reference.props.end()) return std::nullopt;
    const Transform2D frame = insert->transform();
    std::vector<Vec2> out;
    for (std::string_view vertex : splitText(it->second, ';')) {
        std::vector<double> numbers;
        for (std::string_view part : splitText(vertex, ','))
            if (auto v = TextValues::number(part)) numbers.push_back(*v);
        if (numbers.size() == 2) out.push_back(frame.apply({numbers[0], numbers[1]}));
    }
    if (out.size() < 3) return std::nullopt;
    return out;
}

bool active(const Entity& reference) {
    const auto& props = reference.props;
    if (!props.contains(std::string(prop))) return false;
    const auto off = props.find(std::string(offProp));
    return off == props.end() || off->second != "1";
}

}  // namespace zorva::BlockClip
