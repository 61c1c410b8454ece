// Sampling of helices and conical spirals into polylines with heights.

#include "engine/Drafting/Helix.h"

#include "engine/Math/Format.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zorva::Helix {

std::pair<std::vector<Vec2>, std::vector<double>> points(Vec2 center, double baseRadius, double topRadius,
                                                         double turns, double height, double startAngle, bool ccw,
                                                         int segmentsPerTurn) {
    const double wanted = std::ceil(double(segmentsPerTurn) * turns);
    // NaN fails both tests and so falls to the minimum of 2 chords.
    const int n = wanted >= 3 ? int(std::min(wanted, maxSegments)) : 2;
    const double sweep = 2 * std::numbers::pi * turns * (ccw ? 1 : -1);
    std::pair<std::vector<Vec2>, std::vector<double>> out;
    out.first.reserve(std::size_t(n) + 1);
    out.second.reserve(std::size_t(n) + 1);
    for (int i = 0; i <= n; ++i) {
        const double t = double(i) / n;
        const double angle = startAngle + sweep * t;
        const double radius = baseRadius + (topRadius - baseRadius) * t;
        out.first.push_back({center.x + radius * std::cos(angle), center.y + radius * std::sin(angle)});
        out.second.push_back(height * t);
    }
    return out;
}

Entity entity(Vec2 center, double baseRadius, double topRadius, double turns, double height, double startAngle,
              bool ccw, const std::string& layer) {
    auto [plan, z] = points(center, baseRadius, topRadius, turns, height, startAngle, ccw, entitySegmentsPerTurn);
    Entity e;
    e.layer = layer;
    e.color = ColorRef::byLayer();
    e.geometry = Geometry(PolylineGeom::fromPoints(plan, false));
    std::string heights;
    for (std::size_t i = 0; i < z.size(); ++i) heights += (i ? "," : "") + fmt(z[i], 6);
    e.props[std::string(vertexZProp)] = std::move(heights);
    std::string params;
    for (double v : {center.x, center.y, baseRadius, topRadius, turns, height, startAngle}) params += fmt(v, 9) + ",";
    e.props[std::string(prop)] = params + (ccw ? "ccw" : "cw");
    return e;
}

double length(const std::vector<Vec2>& plan, const std::vector<double>& z) {
    if (plan.size() < 2 || plan.size() != z.size()) return 0;
    double total = 0;
    for (std::size_t i = 1; i < plan.size(); ++i) {
        const double d = std::hypot(plan[i].x - plan[i - 1].x, plan[i].y - plan[i - 1].y);
        total += std::hypot(z[i] - z[i - 1], d);
    }
    return total;
}

}  // namespace zorva::Helix
