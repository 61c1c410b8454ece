#pragma once
// Where the label of an area goes: the pole of inaccessibility of its
// outline, the inside point farthest from the edges and from obstacles
// (columns, fixtures) inside it, found by subdividing square cells; and the
// text height that fits a label into the free circle found. Polygons are
// point lists without a repeated closing point. Pure; never throws.

#include "engine/Math/Vector.h"

#include <optional>
#include <vector>

namespace zorva::LabelPlacement {

struct Pole {
    Vec2 point;
    double radius = 0;  // of the largest free circle about the point; 0 when none
    friend bool operator==(const Pole&, const Pole&) = default;
};

// The search takes at most 20,000 cells. Precision: min(width, height) / 200
// of the outline's box when not given (never below 1e-9).
Pole pole(const std::vector<Vec2>& outline, const std::vector<std::vector<Vec2>>& obstacles = {},
          std::optional<double> precision = std::nullopt);
// Distance to the closed outline, positive inside; minus infinity for fewer
// than two points.
double signedDistance(Vec2 p, const std::vector<Vec2>& polygon);
// The signed distance, lowered by every obstacle of three or more points
// (negative inside one).
double clearance(Vec2 p, const std::vector<Vec2>& outline, const std::vector<std::vector<Vec2>>& obstacles);
// The height that fits lines of these character counts into a circle of the
// radius, within [minHeight, maxHeight] (minHeight wins).
double fittedTextHeight(const std::vector<int>& lines, double lineSpacing, double radius, double maxHeight,
                        double minHeight);

}  // namespace zorva::LabelPlacement
