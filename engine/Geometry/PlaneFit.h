#pragma once
// Planes in scanned points: a least-squares fit (the eigenvector of the
// smallest eigenvalue of the points' scatter matrix, by Jacobi rotations)
// and the detection of several planes by random sample consensus with a
// seeded generator, so the same points and seed give the same planes on
// every run and every build (these files are compiled without floating
// contraction).

#include "engine/Math/Vector.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace zorva {

struct FittedPlane {
    Vec3 normal;  // unit; points up, else towards +y, else towards +x
    double d = 0;  // normal·p + d = 0 on the plane
    Vec3 centroid;
    double rms = 0;  // of the fitted points' distances

    // Signed: positive on the side the normal points to.
    double distance(const Vec3& p) const { return normal.x * p.x + normal.y * p.y + normal.z * p.z + d; }
    bool isHorizontal() const;  // |normal.z| > 0.95
    bool isVertical() const;    // |normal.z| < 0.2

    friend bool operator==(const FittedPlane&, const FittedPlane&) = default;
};

namespace PlaneFit {

// Nothing for fewer than 3 points or a degenerate eigenvector.
std::optional<FittedPlane> fit(const std::vector<Vec3>& points);

struct Detected {
    FittedPlane plane;
    std::vector<std::int64_t> inliers;  // ascending indices into the points
    friend bool operator==(const Detected&, const Detected&) = default;
};

// Up to maxPlanes planes in the order found; no index is listed twice. A
// negative iteration count counts as 0.
std::vector<Detected> detect(const std::vector<Vec3>& points, double tolerance, std::int64_t minInliers,
                             std::int64_t maxPlanes, std::int64_t iterations, std::uint64_t seed);

}  // namespace PlaneFit
}  // namespace zorva
