#include "engine/BIM/RoofShapes.h"

#include "engine/BIM/MeshHooks.h"
#include "engine/Geometry/GeometryOps.h"
#include "engine/Geometry/PointLists.h"
#include "engine/Model/RoofRecords.h"

#include <algorithm>
#include <cmath>

namespace zorva::RoofShapes {

namespace {

double roofSlope(double pitch) { return std::tan(rad(std::clamp(pitch, 0.0, 89.0))); }

std::size_t wrapIndex(std::int64_t e, std::size_t n) {
    const auto m = std::int64_t(n);
    return std::size_t(((e % m) + m) % m);
}

// Unit left normal of edge i (zero when shorter than 1e-9) and its start.
std::pair<Vec2, Vec2> inwardOf(const std::vector<Vec2>& b, std::size_t i) {
    const Vec2 p = b[i], q = b[(i + 1) % b.size()];
    return {(q - p).normalized().perp(), p};
}

RoofFace edgePlane(const std::vector<Vec2>& b, std::size_t i, double k) {
    const auto [n, p] = inwardOf(b, i);
    return {{}, n * k, -k * n.dot(p)};
}

std::vector<Vec2> counterClockwise(std::vector<Vec2> loop) {
    if (GeometryOps::signedArea(loop) < 0) std::reverse(loop.begin(), loop.end());
    return loop;
}

std::vector<Vec2> grow(const std::vector<Vec2>& b, double overhang) {
    return overhang > 0 ? RG::offsetPolygon(b, overhang) : b;
}

// The lower envelope of the planes over the footprint.
std::vector<RoofFace> clipPlanes(const std::vector<RoofFace>& planes, const std::vector<Vec2>& footprint) {
    std::vector<RoofFace> kept;
    for (std::size_t i = 0; i < planes.size(); ++i) {
        std::vector<Vec2> poly = footprint;
        bool dropped = false;
        for (std::size_t j = 0; j < planes.size() && !dropped; ++j) {
            if (j == i) continue;
            const Vec2 d = planes[i].grad - planes[j].grad;
            if (d.length() < 1e-12) {
                if (j < i) dropped = true;
                continue;
            }
            if (poly.size() < 3) {
                poly.clear();
                continue;
            }
            const double shift = planes[j].c - planes[i].c;
            std::vector<Vec2> out;
            for (std::size_t k = 0; k < poly.size(); ++k) {
                const Vec2 w = poly[k], y = poly[(k + 1) % poly.size()];
                const double s = d.dot(w) - shift, v = d.dot(y) - shift;
                if (s <= 1e-12) out.push_back(w);
                if ((s < -1e-12 && v > 1e-12) || (s > 1e-12 && v < -1e-12)) out.push_back(w + (y - w) * (s / (s - v)));
            }
            poly = RG::dedupe(out, true, 1e-9);
        }
        if (dropped || poly.size() < 3 || !(std::fabs(GeometryOps::signedArea(poly)) > 1e-6)) continue;
        kept.push_back({std::move(poly), planes[i].grad, planes[i].c});
    }
    return kept;
}

}  // namespace

std::optional<std::vector<RoofFace>> profileFaces([[maybe_unused]] const RoofGeom& roof, const RoofProfile& profile,
                                                  const std::vector<Vec2>& b, std::size_t eave, double k) {
    if (b.size() < 3) return std::nullopt;
    const double g = std::tan(rad(std::clamp(profile.upperPitch, 0.0, 89.0)));
    const double l = profile.breakDistance > 0 ? profile.breakDistance : 0;
    std::vector<RoofFace> planes;
    switch (profile.form) {
    case RoofProfile::Form::mansard:
        for (std::size_t i = 0; i < b.size(); ++i) {
            const auto [n, p] = inwardOf(b, i);
            planes.push_back({{}, n * k, -k * n.dot(p)});
            planes.push_back({{}, n * g, l * (k - g) - g * n.dot(p)});
        }
        return planes;
    case RoofProfile::Form::gambrel: {
        const auto [n, a] = inwardOf(b, eave % b.size());
        double m = -kInfinity;
        for (Vec2 p : b) m = std::max(m, n.dot(p - a));
        if (!(m > 1e-9)) return std::nullopt;
        planes.push_back({{}, n * -k, k * (n.dot(a) + m)});
        planes.push_back({{}, n * -g, g * (n.dot(a) + m) + l * (k - g)});
        planes.push_back({{}, n * k, -k * n.dot(a)});
        planes.push_back({{}, n * g, l * (k - g) - g * n.dot(a)});
        return planes;
    }
    case RoofProfile::Form::dome: {
        const Vec2 centre = GeometryOps::centroid(b);
        double u = 0;
        for (Vec2 p : b) u = std::max(u, p.distance(centre));
        if (!(u > 1e-9)) return std::nullopt;
        const double h = std::min(u, u * std::max(k, 0.001));
        const double radius = (u * u + h * h) / (2 * h);
        const double zc = h - radius;
        planes.push_back({{}, {0, 0}, h});
        for (int j = 1; j <= 8; ++j) {
            const double e = std::min(0.125 * j, 0.985) * u;
            const double f = std::sqrt(radius * radius - e * e);
            const double zr = f + zc;
            const double offset = j % 2 == 1 ? 0 : 0.5;
            for (int s = 0; s < 32; ++s) {
                const double theta = (s + offset) * kTwoPi / 32;
                const Vec2 m = centre + Vec2{std::cos(theta), std::sin(theta)} * e;
                const Vec2 grad = (m - centre) * (-1 / f);
                planes.push_back({{}, grad, zr - grad.dot(m)});
            }
        }
        return planes;
    }
    case RoofProfile::Form::barrel: {
        const auto [n, a] = inwardOf(b, eave % b.size());
        double lo = kInfinity, hi = -kInfinity;
        for (Vec2 p : b) {
            lo = std::min(lo, n.dot(p - a));
            hi = std::max(hi, n.dot(p - a));
        }
        const double w = (hi - lo) / 2;
        if (!(w > 1e-9)) return std::nullopt;
        const double h = std::min(w, w * std::max(k, 0.001));
        const double radius = (w * w + h * h) / (2 * h);
        const double zc = h - radius;
        const double axis = n.dot(a) + lo + w;
        for (int j = 0; j <= 24; ++j) {
            const double t = 2 * 0.985 * w * j / 24 - 0.985 * w;
            const double p = std::sqrt(radius * radius - t * t);
            const double q = -t / p;
            planes.push_back({{}, n * q, p + zc - (t + axis) * q});
        }
        return planes;
    }
    }
    return std::nullopt;
}

RoofShape faces(const RoofGeom& roof) {
    if (roof.extrusion)
        if (const auto& hook = MeshServices::hooks().extrusionFaces)
            if (auto made = hook(roof)) return *made;
    std::vector<Vec2> b = RG::dedupe(roof.boundary, true, 1e-9);
    const double storedArea = GeometryOps::signedArea(b);
    if (b.size() <= 2 || !(std::fabs(storedArea) > 1e-9)) return {b, b, {}};
    b = counterClockwise(std::move(b));
    const std::size_t n = b.size();
    std::int64_t eave = roof.eaveEdge;
    if (storedArea < 0) eave = std::int64_t(n) - eave - 2;
    std::size_t e = wrapIndex(eave, n);
    const double k = roofSlope(roof.pitch);
    std::vector<Vec2> footprint = grow(b, roof.overhang);

    bool hipRule = roof.kind == RoofKind::hip;
    if (roof.kind == RoofKind::hip && !roof.profile && !RG::isConvex(b)) {
        const std::vector<Vec2> cleaned = counterClockwise(RG::dedupe(footprint, true, 1e-9));
        std::vector<RoofFace> made;
        if (const auto& hook = MeshServices::hooks().straightSkeleton)
            for (const SkeletonFace& face : hook(cleaned)) {
                if (face.edge >= cleaned.size()) continue;
                const auto [nn, p] = inwardOf(cleaned, face.edge);
                made.push_back({face.poly, nn * k, -k * nn.dot(p) - k * std::max(roof.overhang, 0.0)});
            }
        if (!made.empty()) return {b, footprint, made};
        b = RG::convexHull(b);
        if (b.size() < 3) return {b, footprint, {}};
        e = e % b.size();
        footprint = grow(b, roof.overhang);
    } else if (roof.profile) {
        const std::vector<Vec2> convex = RG::isConvex(b) ? b : RG::convexHull(b);
        if (auto planes = profileFaces(roof, *roof.profile, convex, e, k)) return {b, footprint, clipPlanes(*planes, footprint)};
    }

    std::vector<RoofFace> planes;
    if (hipRule) {
        for (std::size_t i = 0; i < b.size(); ++i) planes.push_back(edgePlane(b, i, k));
    } else {
        switch (roof.kind) {
        case RoofKind::shed: planes.push_back(edgePlane(b, e, k)); break;
        case RoofKind::gable: {
            const RoofFace a = edgePlane(b, e, k);
            double m = b.empty() ? 0 : -kInfinity;
            for (Vec2 p : b) m = std::max(m, a.height(p));
            planes.push_back(a);
            planes.push_back({{}, a.grad * -1, m - a.c});
            break;
        }
        case RoofKind::flat:
            if (roof.shapePoints && !roof.shapePoints->empty())
                if (const auto& hook = MeshServices::hooks().tinFaces) {
                    auto tin = hook(footprint, *roof.shapePoints);
                    if (!tin.empty()) return {b, footprint, std::move(tin)};
                }
            return {b, footprint, {RoofFace{footprint, {0, 0}, 0}}};
        case RoofKind::hip: break;
        }
    }
    return {b, footprint, clipPlanes(planes, footprint)};
}

}  // namespace zorva::RoofShapes
