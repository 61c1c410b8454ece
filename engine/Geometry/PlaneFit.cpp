#include "engine/Geometry/PlaneFit.h"

#include <cmath>

namespace zorva {

bool FittedPlane::isHorizontal() const { return std::abs(normal.z) > 0.95; }
bool FittedPlane::isVertical() const { return std::abs(normal.z) < 0.2; }

namespace PlaneFit {

namespace {

double planeDot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Vec3 planeOriented(Vec3 n) {
    bool flip = false;
    if (n.z < -1e-9)
        flip = true;
    else if (std::abs(n.z) <= 1e-9)
        flip = std::abs(n.y) > 1e-9 ? n.y < 0 : n.x < 0;
    return flip ? Vec3(-n.x, -n.y, -n.z) : n;
}

// The 64-bit linear congruential generator of the detection: 31-bit draws.
struct PlaneDraws {
    std::uint64_t state;
    std::uint64_t next() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return state >> 33;
    }
};

}  // namespace

std::optional<FittedPlane> fit(const std::vector<Vec3>& points) {
    const std::size_t n = points.size();
    if (n < 3) return std::nullopt;
    Vec3 sum;
    for (const Vec3& p : points) sum = sum + p;
    const double inv = 1.0 / static_cast<double>(n);
    const Vec3 c(sum.x * inv, sum.y * inv, sum.z * inv);

    double S[3][3] = {};
    for (const Vec3& p : points) {
        const double q[3] = {p.x - c.x, p.y - c.y, p.z - c.z};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) S[i][j] += q[i] * q[j];
    }
    double V[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int rotation = 0; rotation < 50; ++rotation) {
        int p = 0, q = 1;
        if (std::abs(S[0][2]) > std::abs(S[0][1])) p = 0, q = 2;
        if (std::abs(S[1][2]) > std::abs(S[p][q])) p = 1, q = 2;
        if (!(std::abs(S[p][q]) >= 1e-15)) break;
        const double theta = 0.5 * std::atan2(2 * S[p][q], S[q][q] - S[p][p]);
        const double cs = std::cos(theta), sn = std::sin(theta);
        for (int k = 0; k < 3; ++k) {
            const double a = S[k][p], b = S[k][q];
            S[k][p] = cs * a - sn * b;
            S[k][q] = sn * a + cs * b;
        }
        for (int k = 0; k < 3; ++k) {
            const double a = S[p][k], b = S[q][k];
            S[p][k] = cs * a - sn * b;
            S[q][k] = sn * a + cs * b;
        }
        for (int k = 0; k < 3; ++k) {
            const double a = V[k][p], b = V[k][q];
            V[k][p] = cs * a - sn * b;
            V[k][q] = sn * a + cs * b;
        }
    }
    int m = 0;
    if (S[0][0] > S[1][1]) m = 1;
    if (S[m][m] > S[2][2]) m = 2;
    Vec3 normal(V[0][m], V[1][m], V[2][m]);
    const double length = std::sqrt(planeDot(normal, normal));
    if (!(length > 1e-12)) return std::nullopt;
    normal = planeOriented(Vec3(normal.x / length, normal.y / length, normal.z / length));

    FittedPlane plane;
    plane.normal = normal;
    plane.centroid = c;
    plane.d = -planeDot(normal, c);
    const double nc = planeDot(normal, c);
    double squares = 0;
    for (const Vec3& p : points) {
        const double e = planeDot(normal, p) - nc;
        squares += e * e;
    }
    plane.rms = std::sqrt(squares / static_cast<double>(n));
    return plane;
}

std::vector<Detected> detect(const std::vector<Vec3>& points, double tolerance, std::int64_t minInliers,
                             std::int64_t maxPlanes, std::int64_t iterations, std::uint64_t seed) {
    std::vector<Detected> result;
    std::vector<std::int64_t> remaining(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) remaining[i] = static_cast<std::int64_t>(i);
    PlaneDraws draws{seed};
    auto at = [&](std::int64_t i) -> const Vec3& { return points[static_cast<std::size_t>(i)]; };
    auto gather = [&](const std::vector<std::int64_t>& indices) {
        std::vector<Vec3> out;
        out.reserve(indices.size());
        for (std::int64_t i : indices) out.push_back(at(i));
        return out;
    };

    while (std::int64_t(result.size()) < maxPlanes) {
        if (std::int64_t(remaining.size()) < std::max<std::int64_t>(3, minInliers)) break;
        // Count first and keep only the best sample's plane; its inlier list
        // is made once at the end (the same test gives the same list).
        std::int64_t bestCount = 0;
        Vec3 bestNormal;
        double bestOffset = 0;
        const std::uint64_t k = remaining.size();
        for (std::int64_t it = 0; it < iterations; ++it) {
            const Vec3& a = at(remaining[draws.next() % k]);
            const Vec3& b = at(remaining[draws.next() % k]);
            const Vec3& c = at(remaining[draws.next() % k]);
            const Vec3 u = b - a, v = c - a;
            Vec3 normal(u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x);
            const double length = std::sqrt(planeDot(normal, normal));
            if (!(length > 1e-9)) continue;
            normal = Vec3(normal.x / length, normal.y / length, normal.z / length);
            const double offset = planeDot(normal, a);
            std::int64_t count = 0;
            for (std::int64_t r : remaining)
                if (std::abs(planeDot(normal, at(r)) - offset) <= tolerance) ++count;
            if (count > bestCount) {
                bestCount = count;
                bestNormal = normal;
                bestOffset = offset;
            }
        }
        if (bestCount == 0 || bestCount < minInliers) break;
        std::vector<std::int64_t> best;
        best.reserve(static_cast<std::size_t>(bestCount));
        for (std::int64_t r : remaining)
            if (std::abs(planeDot(bestNormal, at(r)) - bestOffset) <= tolerance) best.push_back(r);

        const auto first = fit(gather(best));
        if (!first) break;
        std::vector<std::int64_t> refined;
        for (std::int64_t r : remaining)
            if (std::abs(first->distance(at(r))) <= tolerance) refined.push_back(r);
        const auto final = fit(gather(refined));
        if (!final) break;
        std::vector<std::int64_t> rest;
        rest.reserve(remaining.size() - refined.size());
        std::size_t j = 0;
        for (std::int64_t r : remaining) {
            if (j < refined.size() && refined[j] == r)
                ++j;
            else
                rest.push_back(r);
        }
        remaining = std::move(rest);
        result.push_back(Detected{*final, std::move(refined)});
    }
    return result;
}

}  // namespace PlaneFit
}  // namespace zorva
