#include "engine/Geometry/GeometryOps.h"

#include <cmath>

namespace zorva::GeometryOps {

BulgeArc bulgeArc(Vec2 a, Vec2 b, double bulge) {
    const double sweep = 4 * std::atan(bulge);
    const double half = std::fabs(sweep) / 2;
    const Vec2 chord = b - a;
    const double chordLength = chord.length();
    const double radius = chordLength / (2 * std::sin(half));
    const Vec2 normal = chordLength <= 1e-9 ? Vec2::zero : Vec2(-chord.y, chord.x) / chordLength;
    const double sign = bulge > 0 ? 1.0 : (bulge < 0 ? -1.0 : 0.0);
    const Vec2 center = (a + b) * 0.5 + normal * (sign * std::cos(half) * radius);
    return {center, radius, std::atan2(a.y - center.y, a.x - center.x), sweep};
}

}  // namespace zorva::GeometryOps
