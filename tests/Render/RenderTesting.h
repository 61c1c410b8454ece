#pragma once
// Builders shared by the drawing tests: dimensions and texts with the
// "Standard" style and the usual text height.

#include "engine/Model/AnnotationRecords.h"

#include <optional>
#include <string>
#include <vector>

namespace zorva::RenderTesting {

inline DimensionGeom dim(DimKind kind, std::vector<Vec2> points, std::optional<double> rotation = std::nullopt) {
    DimensionGeom d;
    d.kind = kind;
    d.points = std::move(points);
    d.rotation = rotation;
    d.style = "Standard";
    return d;
}

inline TextGeom text(std::string content, double height = 2.5, double width = 0) {
    TextGeom t;
    t.content = std::move(content);
    t.height = height;
    t.width = width;
    return t;
}

}  // namespace zorva::RenderTesting
