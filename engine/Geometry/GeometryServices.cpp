#include "engine/Geometry/GeometryServices.h"

#include "engine/Model/Entity.h"
#include "engine/Model/Styles.h"

namespace zorva::GeometryServices {

GeometryHooks& hooks() {
    static GeometryHooks table;
    return table;
}

std::vector<Vec2> textBoxCorners(const TextGeom& text, const ZorvaDocument& doc) {
    if (const auto& hook = hooks().textBoxCorners) return hook(text, doc);
    return GeometryOps::textBoxCorners(text, 1);
}

DimensionPrimitives dimensionPrimitives(const DimensionGeom& dimension, const DimStyle& style) {
    if (const auto& hook = hooks().dimensionPrimitives) return hook(dimension, style);
    DimensionPrimitives plain;
    auto points = definitionPoints(dimension);
    if (!points.empty()) plain.lines.push_back(std::move(points));
    return plain;
}

std::optional<Vec2> constructionBasePoint(const Entity& entity) {
    if (const auto& hook = hooks().constructionBasePoint) return hook(entity);
    return std::nullopt;
}

BBox2 elementsPlanBounds(const ZorvaDocument& doc, const std::vector<const BIMElement*>& elements) {
    if (const auto& hook = hooks().elementsPlanBounds) return hook(doc, elements);
    return BBox2::empty;
}

const DimStyle& standardDimStyle() {
    static const DimStyle standard{"Standard", 2.5, 2.5, ArrowKind::closedFilled, 1, 1.25, 0.8, 0, "", "", 1, 1};
    return standard;
}

std::vector<Vec2> definitionPoints(const DimensionGeom& dimension) {
    const bool fourPoints = dimension.kind == DimKind::angular || dimension.kind == DimKind::arcLength;
    const std::size_t count = std::min<std::size_t>(dimension.points.size(), fourPoints ? 4 : 3);
    return {dimension.points.begin(), dimension.points.begin() + std::ptrdiff_t(count)};
}

}  // namespace zorva::GeometryServices
