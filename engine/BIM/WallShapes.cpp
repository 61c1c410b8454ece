#include "engine/BIM/WallShapes.h"

#include "engine/BIM/BIMConstraints.h"
#include "engine/BIM/BIMContext.h"
#include "engine/BIM/Triangulator.h"
#include "engine/Geometry/CSG.h"
#include "engine/Geometry/GeometryOps.h"
#include "engine/Geometry/PointLists.h"

#include <algorithm>
#include <cmath>

namespace zorva {

double ThicknessMap::operator()(double a, double z) const {
    if (identity) return a;
    const double e = std::clamp(z - z0, 0.0, H);
    return a * (T0 + (T1 - T0) * e / H) / T0 + k * e;
}

namespace WallShapes {

namespace {

// One end of the wall: vertices within reach of P are joint vertices.
struct ShapedJointNeighbour {
    WallFrame frame;
    Vec2 dir;
    ThicknessMap map;
};

struct ShapedJointEnd {
    Vec2 P;
    double reach = 0;
    std::vector<ShapedJointNeighbour> nb;
};

struct ShapedJointMapper {
    WallFrame f;
    ThicknessMap m;
    double tol = 0;
    std::vector<ShapedJointEnd> ends;

    Vec2 operator()(Vec2 p, double z) const {
        const auto [s, t] = f.project(p);
        const double mt = m(t, z);
        if (!f.isCurved()) {
            const Vec2 dir = (f.ce - f.cs).normalized();
            std::optional<Vec2> found;
            double best = 0;
            for (const ShapedJointEnd& end : ends) {
                if (!(p.distance(end.P) <= end.reach)) continue;
                for (const ShapedJointNeighbour& n : end.nb) {
                    const Vec2 d = p - n.frame.cs;
                    const double s2 = d.dot(n.dir), t2 = n.dir.cross(d);
                    const double h = n.frame.h;
                    if (!(std::fabs(t2) <= h + tol && -8 * h - tol < s2 && s2 < n.frame.L + 8 * h + tol)) continue;
                    const double dist = std::fabs(std::fabs(t2) - h);
                    if (found && !(dist < best)) continue;
                    const double R = n.map(t2, z);
                    const Vec2 a0 = f.cs + dir.perp() * mt;
                    const Vec2 b0 = n.frame.cs + n.dir.perp() * R;
                    const double den = dir.cross(n.dir);
                    if (!(std::fabs(den) >= 1e-12)) continue;
                    const double u = (b0 - a0).cross(n.dir) / den;
                    found = a0 + dir * u;
                    best = dist;
                }
            }
            if (found) return *found;
        }
        return f.pos(s) + f.left(s) * mt;
    }
};

bool wallTouchesEnd(const WallFrame& F, Vec2 axisPoint, Vec2 geomPoint, double tol) {
    for (Vec2 q : {F.cs, F.ce, F.g.start, F.g.end})
        if (q.distance(axisPoint) <= 2 * tol || q.distance(geomPoint) <= 2 * tol) return true;
    const auto [s, t] = F.project(axisPoint);
    return -tol < s && s < F.L + tol && std::fabs(t) <= F.h + tol;
}

void appendFlatTriangle(Mesh& mesh, const Vec3& a, const Vec3& b, const Vec3& c) {
    const Vec3 n = (b - a).cross(c - a);
    const double len = n.length();
    if (!(len > 1e-14)) return;
    const Vec3 unit = len < 1e-9 ? Vec3{} : n / len;
    const auto [u, v] = Mesh::basis(unit);
    const auto base = static_cast<std::uint32_t>(mesh.positions.size());
    for (const Vec3* p : {&a, &b, &c}) {
        mesh.positions.push_back(*p);
        mesh.normals.push_back(unit);
        mesh.uvs.push_back(Vec2{p->dot(u), p->dot(v)} / 1000);
    }
    mesh.indices.insert(mesh.indices.end(), {base, base + 1, base + 2});
}

}  // namespace

bool isShaped(const WallGeom& g) {
    return (g.slant && std::fabs(*g.slant) > 1e-9) || (g.topThickness && std::fabs(*g.topThickness - g.thickness) > 1e-9);
}

ThicknessMap tMap(const BIMElement& el, const ZorvaDocument& doc) {
    const auto* g = std::get_if<WallGeom>(&el.geometry.value);
    if (!g || !isShaped(*g)) return {};
    const auto [z0, z1] = BIMConstraints::wallRange(el, doc);
    ThicknessMap m;
    m.identity = false;
    m.z0 = z0;
    m.H = std::max(1e-9, z1 - z0);
    m.T0 = std::max(1e-9, g->thickness);
    m.T1 = std::max(1e-6, g->topThickness.value_or(g->thickness));
    m.k = g->slant && std::fabs(*g->slant) > 1e-9 ? std::tan(*g->slant * kPi / 180) : 0;
    // A stored NaN or infinity leaves the wall as it is rather than moving
    // every vertex off to nowhere.
    if (!std::isfinite(m.z0) || !std::isfinite(m.H) || !std::isfinite(m.T0) || !std::isfinite(m.T1) || !std::isfinite(m.k))
        return {};
    return m;
}

std::optional<PlanMapping> jointMapper(const WallFrame& f, const BIMElement& el, const BIMContext& ctx) {
    if (!ctx.hasShapedWalls()) return std::nullopt;
    ShapedJointMapper mapper{f, tMap(el, ctx.doc()), ctx.tol(), {}};
    const bool selfShaped = isShaped(f.g);
    if (f.isCurved()) {
        if (!selfShaped) return std::nullopt;
        return PlanMapping(std::move(mapper));
    }
    bool anyShaped = selfShaped;
    const double tol = ctx.tol();
    for (const auto& [P, geomPoint] : {std::pair{f.cs, f.g.start}, std::pair{f.ce, f.g.end}}) {
        ShapedJointEnd end{P, 0, {}};
        double reachH = std::max(0.0, f.h);
        BBox2 near(std::vector<Vec2>{P, geomPoint});
        near.min -= Vec2{2 * tol, 2 * tol};
        near.max += Vec2{2 * tol, 2 * tol};
        // Candidates by ascending id, so ties between equally near faces
        // resolve alike on every run.
        for (const WallFrame* F : ctx.wallsNear(near)) {
            if (F->id == f.id || F->level != f.level || F->isCurved()) continue;
            if (!wallTouchesEnd(*F, P, geomPoint, tol)) continue;
            const BIMElement* other = ctx.element(F->id);
            if (!other) continue;
            if (isShaped(F->g)) anyShaped = true;
            end.nb.push_back({*F, (F->ce - F->cs).normalized(), tMap(*other, ctx.doc())});
            reachH = std::max(reachH, F->h);
        }
        end.reach = 8 * reachH + tol;
        mapper.ends.push_back(std::move(end));
    }
    if (!anyShaped) return std::nullopt;
    return PlanMapping(std::move(mapper));
}

void shape(MeshAcc& acc, const PlanMapping& map) {
    if (acc.mesh.indices.empty() && acc.edges.empty()) return;
    const Mesh& src = acc.mesh;
    Mesh out;
    auto moved = [&map](const Vec3& p) {
        const Vec2 q = map(p.xy(), p.z);
        return Vec3{q.x, q.y, p.z};
    };
    for (std::size_t i = 0; i + 2 < src.indices.size(); i += 3)
        appendFlatTriangle(out, moved(src.positions[src.indices[i]]), moved(src.positions[src.indices[i + 1]]),
                           moved(src.positions[src.indices[i + 2]]));
    for (auto& line : acc.edges)
        for (Vec3& p : line) p = moved(p);
    acc.mesh = std::move(out);
}

std::optional<MeshAcc> profileSolid(const WallGeom& g, const WallFrame& f, double zBase) {
    if (!g.profile || g.profile->size() < 3 || f.isCurved()) return std::nullopt;
    std::vector<Vec2> p = RG::dedupe(*g.profile, true, 1e-9);
    if (p.size() < 3) return std::nullopt;
    const double area = GeometryOps::signedArea(p);
    if (!(std::fabs(area) > 1e-9)) return std::nullopt;
    if (area < 0) std::reverse(p.begin(), p.end());
    const double extra = g.slant && *g.slant != 0 ? std::max(1.0, g.height) : 1.0;
    const double w = 5 * f.h + extra;
    const Vec2 dir2 = (f.ce - f.cs).normalized();
    const Vec3 dir{dir2.x, dir2.y, 0}, left{-dir2.y, dir2.x, 0};
    auto at = [&](Vec2 uv, double y) {
        const Vec2 q = f.cs + dir2 * uv.x + dir2.perp() * y;
        return Vec3{q.x, q.y, uv.y + zBase};
    };
    MeshAcc acc;
    const auto tri = Triangulator::triangulateWithPoints(p, {});
    for (const auto& t : tri.triangles) {
        const Vec2 a = tri.points[t[0]], b = tri.points[t[1]], c = tri.points[t[2]];
        acc.tri(at(a, -w), at(b, -w), at(c, -w), -left, -left, -left);
        acc.tri(at(a, w), at(b, w), at(c, w), left, left, left);
    }
    for (std::size_t i = 0; i < p.size(); ++i) {
        const Vec2 a = p[i], b = p[(i + 1) % p.size()];
        const Vec2 d = b - a;
        const double len = d.length();
        if (!(len > 1e-12)) continue;
        const Vec3 n = dir * (d.y / len) + Vec3::unitZ * (-d.x / len);
        acc.tri(at(a, -w), at(b, -w), at(b, w), n, n, n);
        acc.tri(at(a, -w), at(b, w), at(a, w), n, n, n);
    }
    return acc;
}

std::vector<std::vector<Vec3>> profileEdges(const WallGeom& g, const WallFrame& f, double zBase) {
    std::vector<std::vector<Vec3>> out;
    if (!g.profile || g.profile->size() <= 2) return out;
    auto at = [&](Vec2 uv, double y) {
        const double u = std::clamp(uv.x, 0.0, f.L);
        const Vec2 q = f.pos(u) + f.left(u) * y;
        return Vec3{q.x, q.y, uv.y + zBase};
    };
    for (double y : {f.h, -f.h}) {
        std::vector<Vec3> loop;
        for (Vec2 uv : *g.profile) loop.push_back(at(uv, y));
        loop.push_back(at(g.profile->front(), y));
        out.push_back(std::move(loop));
    }
    for (Vec2 uv : *g.profile) out.push_back({at(uv, f.h), at(uv, -f.h)});
    return out;
}

std::vector<std::array<Vec3, 3>> triangles(const Mesh& mesh) {
    std::vector<std::array<Vec3, 3>> out;
    out.reserve(mesh.indices.size() / 3);
    const std::size_t n = mesh.positions.size();
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        if (mesh.indices[i] >= n || mesh.indices[i + 1] >= n || mesh.indices[i + 2] >= n) continue;
        out.push_back({mesh.positions[mesh.indices[i]], mesh.positions[mesh.indices[i + 1]],
                       mesh.positions[mesh.indices[i + 2]]});
    }
    return out;
}

MeshAcc fromTriangles(const std::vector<std::array<Vec3, 3>>& tris) {
    MeshAcc acc;
    for (const auto& t : tris) appendFlatTriangle(acc.mesh, t[0], t[1], t[2]);
    return acc;
}

MeshAcc trim(const MeshAcc& acc, const MeshAcc& cutter) {
    if (acc.mesh.indices.empty()) return acc;
    return fromTriangles(CSG::apply(CSG::Operation::intersect, triangles(acc.mesh), triangles(cutter.mesh)));
}

}  // namespace WallShapes
}  // namespace zorva
