// Tessellation of solids: the parametric kinds by their own rules, stored
// meshes triangle by triangle. Curved kinds follow the plane kernel's chord
// tolerance within fixed bounds (spheres 16 to 96 longitudes, cones at least
// 12 segments, revolutions at least 8 steps).

#include "engine/BIM/MeshBuilder.h"

#include "engine/BIM/MeshHooks.h"
#include "engine/Geometry/GeometryOps.h"
#include "engine/Geometry/PointLists.h"
#include "engine/Model/Solid.h"

#include <algorithm>
#include <cmath>

namespace zorva::MeshBuilder {

namespace {

// Rotation about the origin by the solid's rotation, then the move to its origin.
struct SolidPlacement {
    double ox, oy, c, s;
    Vec2 operator()(Vec2 p) const { return {ox + p.x * c - p.y * s, oy + p.x * s + p.y * c}; }
};

SolidPlacement placementOf(const SolidGeom& g) {
    return {g.origin.x, g.origin.y, std::cos(g.rotation), std::sin(g.rotation)};
}

void sphereMesh(const SolidGeom& g, MeshAcc& acc) {
    const double r = g.size.x;
    if (!(r > 0)) return;
    const int segments = GeometryOps::segments(r, kTwoPi);
    const int m = std::min(std::max(segments, 16), 96);
    const int k = segments < 96 ? std::max(segments, 16) / 2 : 48;
    auto dir = [](double phi, double theta) {
        return Vec3{std::cos(phi) * std::cos(theta), std::cos(phi) * std::sin(theta), std::sin(phi)};
    };
    for (int a = 0; a < k; ++a) {
        const double phi0 = a * kPi / k - kPi / 2, phi1 = (a + 1) * kPi / k - kPi / 2;
        for (int c = 0; c < m; ++c) {
            const double t0 = kTwoPi * c / m, t1 = kTwoPi * (c + 1) / m;
            const Vec3 n00 = dir(phi0, t0), n01 = dir(phi0, t1), n11 = dir(phi1, t1), n10 = dir(phi1, t0);
            const Vec3 p00 = g.origin + n00 * r, p01 = g.origin + n01 * r, p11 = g.origin + n11 * r, p10 = g.origin + n10 * r;
            if (a > 0) acc.tri(p00, p01, p11, n00, n01, n11);
            if (a < k - 1) acc.tri(p00, p11, p10, n00, n11, n10);
        }
    }
    const double phi = (k / 2) * kPi / k - kPi / 2;
    std::vector<Vec3> ring;
    for (int l = 0; l <= m; ++l) ring.push_back(g.origin + dir(phi, kTwoPi * l / m) * r);
    acc.edges.push_back(std::move(ring));
}

void coneMesh(const SolidGeom& g, MeshAcc& acc) {
    const double height = g.size.z;
    if (!(height > 0)) return;
    const double rb = g.size.x > 0 ? g.size.x : 0, rt = g.size.y > 0 ? g.size.y : 0;
    if (!(rb + rt > 0)) return;
    const int n = std::max(GeometryOps::segments(std::max(rb, rt), kTwoPi), 12);
    const double slope = (rb - rt) / height;
    const double norm = std::sqrt(1 + slope * slope);
    auto normal = [&](double t) { return Vec3{std::cos(t) / norm, std::sin(t) / norm, slope / norm}; };
    const Vec2 centre = g.origin.xy();
    const double z0 = g.origin.z, z1 = g.origin.z + height;
    for (int j = 0; j < n; ++j) {
        const double t0 = kTwoPi * j / n, t1 = kTwoPi * (j + 1) / n;
        const Vec2 b0 = centre + Vec2::polar(rb, t0), b1 = centre + Vec2::polar(rb, t1);
        const Vec2 u0 = centre + Vec2::polar(rt, t0), u1 = centre + Vec2::polar(rt, t1);
        const Vec3 B0{b0.x, b0.y, z0}, B1{b1.x, b1.y, z0}, T0{u0.x, u0.y, z1}, T1{u1.x, u1.y, z1};
        acc.tri(B0, B1, T1, normal(t0), normal(t1), normal(t1));
        if (rt > 1e-12) acc.tri(B0, T1, T0, normal(t0), normal(t1), normal(t0));
    }
    if (rb > 1e-12) acc.cap(RG::circle(centre, rb, n), {}, z0, false);
    if (rt > 1e-12) acc.cap(RG::circle(centre, rt, n), {}, z1, true);
    auto ring = [&](double radius, double z) {
        std::vector<Vec3> out;
        for (Vec2 p : RG::circle(centre, radius, n)) out.push_back({p.x, p.y, z});
        out.push_back(out.front());
        return out;
    };
    acc.edges.push_back(ring(std::max(1e-9, rb), z0));
    if (rt > 1e-12) acc.edges.push_back(ring(rt, z1));
}

void revolveMesh(const SolidGeom& g, MeshAcc& acc) {
    std::vector<Vec2> profile = RG::dedupe(g.profile, true, 1e-9);
    if (profile.size() < 2) return;
    if (profile.size() >= 3 && GeometryOps::signedArea(profile) < 0) std::reverse(profile.begin(), profile.end());
    const double sweep = std::fabs(g.height) < 1e-9 ? kTwoPi : std::min(kTwoPi, std::fabs(g.height));
    double reach = 1e-6;
    for (Vec2 p : profile) reach = std::max(reach, std::fabs(p.x));
    const int n = std::max(GeometryOps::segments(reach, sweep), 8);
    const SolidPlacement place = placementOf(g);
    const double rho = g.rotation;
    auto at = [&](Vec2 p, double theta) {
        const Vec2 plan = place({p.x * std::cos(theta), p.y});
        return Vec3{plan.x, plan.y, g.origin.z + p.x * std::sin(theta)};
    };
    const Vec2 xDir{std::cos(rho), std::sin(rho)}, yDir{-std::sin(rho), std::cos(rho)};
    const std::size_t edgeCount = profile.size() == 2 ? 1 : profile.size();
    for (std::size_t e = 0; e < edgeCount; ++e) {
        const Vec2 p = profile[e], q = profile[(e + 1) % profile.size()];
        const Vec2 d = q - p;
        const double len = d.length();
        const double nr = len < 1e-9 ? 0 : d.y / len, nz = len < 1e-9 ? 0 : -d.x / len;
        auto normal = [&](double theta) {
            const Vec2 plan = xDir * (nr * std::cos(theta)) + yDir * nz;
            return Vec3{plan.x, plan.y, nr * std::sin(theta)}.normalized();
        };
        for (int j = 0; j < n; ++j) {
            const double t0 = sweep * j / n, t1 = sweep * (j + 1) / n;
            acc.tri(at(p, t0), at(q, t0), at(q, t1), normal(t0), normal(t0), normal(t1));
            acc.tri(at(p, t0), at(q, t1), at(p, t1), normal(t0), normal(t1), normal(t1));
        }
    }
    // The end caps face away from the swept solid: the start cap against
    // the direction of the turn, the end cap along it.
    if (sweep < 6.283185306179586 && profile.size() >= 3) {
        const Vec2 far = *std::max_element(profile.begin(), profile.end(),
                                           [](Vec2 a, Vec2 b) { return std::fabs(a.x) < std::fabs(b.x); });
        for (double theta : {0.0, sweep}) {
            std::vector<Vec3> cap;
            for (Vec2 p : profile) cap.push_back(at(p, theta));
            Vec3 normal = Mesh::polygonNormal(cap);
            if (!(normal.length() > 0.5)) continue;
            const Vec2 turnPlan = xDir * (-far.x * std::sin(theta));
            const Vec3 turn{turnPlan.x, turnPlan.y, far.x * std::cos(theta)};
            if ((theta == 0 ? -1 : 1) * normal.dot(turn) < 0) {
                std::reverse(cap.begin(), cap.end());
                normal = -normal;
            }
            acc.mesh.addPolygon(cap, normal);
        }
    }
    for (Vec2 p : profile) {
        std::vector<Vec3> arc;
        for (int l = 0; l <= n; ++l) arc.push_back(at(p, sweep * l / n));
        acc.edges.push_back(std::move(arc));
    }
}

void storedMesh(const SolidGeom& g, MeshAcc& acc) {
    const auto& v = g.meshVertices;
    const auto& t = g.meshTriangles;
    auto named = [&](std::int64_t i) { return i >= 0 && std::uint64_t(i) < v.size(); };
    for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
        if (!named(t[i]) || !named(t[i + 1]) || !named(t[i + 2])) continue;
        const Vec3 a = v[std::size_t(t[i])], b = v[std::size_t(t[i + 1])], c = v[std::size_t(t[i + 2])];
        const Vec3 n = (b - a).cross(c - a).normalized();
        acc.tri(a, b, c, n, n, n);
    }
    if (t.size() <= 60000)
        if (const auto& hook = MeshServices::hooks().featureEdges) {
            auto lines = hook(v, t, 25);
            acc.edges.insert(acc.edges.end(), lines.begin(), lines.end());
        }
}

}  // namespace

void solid(const SolidGeom& g, MeshAcc& acc) {
    const SolidPlacement place = placementOf(g);
    const double z0 = g.origin.z;
    switch (g.kind) {
    case SolidGeom::Kind::box: {
        const std::vector<Vec2> rect{place({0, 0}), place({g.size.x, 0}), place({g.size.x, g.size.y}), place({0, g.size.y})};
        acc.prism(rect, {}, std::min(z0, z0 + g.size.z), std::max(z0, z0 + g.size.z), false, true);
        return;
    }
    case SolidGeom::Kind::cylinder:
        if (!(g.size.x > 0) || g.size.z == 0) return;
        acc.prism(RG::circle(g.origin.xy(), g.size.x, 0), {}, std::min(z0, z0 + g.size.z), std::max(z0, z0 + g.size.z),
                  true, true);
        return;
    case SolidGeom::Kind::sphere: sphereMesh(g, acc); return;
    case SolidGeom::Kind::cone: coneMesh(g, acc); return;
    case SolidGeom::Kind::extrusion: {
        if (g.profile.size() < 3 || g.height == 0) return;
        std::vector<Vec2> placed;
        placed.reserve(g.profile.size());
        for (Vec2 p : g.profile) placed.push_back(place(p));
        acc.prism(placed, {}, std::min(z0, z0 + g.height), std::max(z0, z0 + g.height), false, true);
        return;
    }
    case SolidGeom::Kind::revolve: revolveMesh(g, acc); return;
    case SolidGeom::Kind::mesh: storedMesh(g, acc); return;
    }
}

}  // namespace zorva::MeshBuilder
