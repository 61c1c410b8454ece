#include "engine/BIM/MeshAcc.h"

#include "engine/BIM/Triangulator.h"
#include "engine/Geometry/GeometryOps.h"
#include "engine/Geometry/PointLists.h"

#include <algorithm>
#include <cmath>

namespace zorva {

namespace MeshLoops {

std::vector<Vec2> clean(const std::vector<Vec2>& loop) { return RG::dedupe(loop, true, 1e-9); }

bool usable(const std::vector<Vec2>& cleaned) {
    return cleaned.size() >= 3 && std::fabs(GeometryOps::signedArea(cleaned)) > 1e-12;
}

}  // namespace MeshLoops

namespace {

// cos 40°: side normals closer than this are averaged when smooth.
constexpr double kSmoothCosine = 0.766044443118978;

Vec3 at(Vec2 p, double z) { return {p.x, p.y, z}; }

}  // namespace

void MeshAcc::tri(Vec3 a, Vec3 b, Vec3 c, Vec3 na, Vec3 nb, Vec3 nc) {
    const Vec3 g = (b - a).cross(c - a);
    if (!(g.length() > 1e-14) || !Mesh::fits(mesh.positions.size(), 3)) return;
    const Vec3 s = na + nb + nc;
    if (g.dot(s) < 0) {
        std::swap(b, c);
        std::swap(nb, nc);
    }
    const Vec3 n = s.normalized();
    const auto [u, v] = Mesh::basis(n == Vec3::zero ? Vec3::unitZ : n);
    const auto base = std::uint32_t(mesh.positions.size());
    for (const auto& [p, normal] : {std::pair{a, na}, std::pair{b, nb}, std::pair{c, nc}}) {
        mesh.positions.push_back(p);
        mesh.normals.push_back(normal);
        mesh.uvs.push_back({p.dot(u) / 1000, p.dot(v) / 1000});
    }
    mesh.indices.insert(mesh.indices.end(), {base, base + 1, base + 2});
}

void MeshAcc::face(const std::vector<Vec3>& polygon, std::optional<Vec3> outward) {
    if (polygon.size() < 3) return;
    Vec3 n = Mesh::polygonNormal(polygon);
    if (!(n.length() > 0.5)) return;
    if (outward && n.dot(*outward) < 0) {
        std::vector<Vec3> reversed(polygon.rbegin(), polygon.rend());
        mesh.addPolygon(reversed, -n);
        return;
    }
    mesh.addPolygon(polygon, n);
}

void MeshAcc::cap(const std::vector<Vec2>& outline, const std::vector<std::vector<Vec2>>& holes, double z, bool up) {
    std::vector<Vec2> outer = MeshLoops::clean(outline);
    if (!MeshLoops::usable(outer)) return;
    if (GeometryOps::signedArea(outer) < 0) std::reverse(outer.begin(), outer.end());
    std::vector<std::vector<Vec2>> kept;
    for (const auto& hole : holes) {
        auto h = MeshLoops::clean(hole);
        if (MeshLoops::usable(h)) kept.push_back(std::move(h));
    }
    const auto result = Triangulator::triangulateWithPoints(outer, kept);
    if (!Mesh::fits(mesh.positions.size(), result.points.size())) return;
    const auto base = std::uint32_t(mesh.positions.size());
    const Vec3 normal{0, 0, up ? 1.0 : -1.0};
    for (Vec2 p : result.points) {
        mesh.positions.push_back(at(p, z));
        mesh.normals.push_back(normal);
        mesh.uvs.push_back({p.x / 1000, p.y / 1000});
    }
    const auto& pts = result.points;
    for (const auto& t : result.triangles) {
        const double s = (pts[std::size_t(t[1])] - pts[std::size_t(t[0])]).cross(pts[std::size_t(t[2])] - pts[std::size_t(t[0])]);
        const bool keep = up ? s >= 0 : s < 0;
        const std::uint32_t i = base + std::uint32_t(t[0]), j = base + std::uint32_t(t[1]), k = base + std::uint32_t(t[2]);
        if (keep) mesh.indices.insert(mesh.indices.end(), {i, j, k});
        else mesh.indices.insert(mesh.indices.end(), {i, k, j});
    }
}

void MeshAcc::sides(const std::vector<Vec2>& loop, double z0, double z1, bool smooth, bool featureEdges) {
    const std::size_t n = loop.size();
    if (n < 2) return;
    std::vector<Vec3> en(n);
    std::vector<double> lengths(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2 d = loop[(i + 1) % n] - loop[i];
        lengths[i] = d.length();
        en[i] = lengths[i] < 1e-9 ? Vec3::zero : Vec3{d.y / lengths[i], -d.x / lengths[i], 0};
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (!(lengths[i] > 1e-12)) continue;
        Vec3 nA = en[i], nB = en[i];
        if (smooth) {
            const Vec3& before = en[(i + n - 1) % n];
            const Vec3& after = en[(i + 1) % n];
            if (en[i].dot(before) > kSmoothCosine) nA = (en[i] + before).normalized();
            if (en[i].dot(after) > kSmoothCosine) nB = (en[i] + after).normalized();
        }
        const Vec2 p = loop[i], q = loop[(i + 1) % n];
        const Vec3 p0 = at(p, z0), p1 = at(q, z0), p2 = at(q, z1), p3 = at(p, z1);
        tri(p0, p1, p2, nA, nB, nB);
        tri(p0, p2, p3, nA, nB, nA);
    }
    if (!featureEdges) return;
    for (double z : {z0, z1}) {
        std::vector<Vec3> ring;
        ring.reserve(n + 1);
        for (Vec2 p : loop) ring.push_back(at(p, z));
        ring.push_back(at(loop[0], z));
        edges.push_back(std::move(ring));
    }
    for (std::size_t j = 0; j < n; ++j) {
        const double d = en[(j + n - 1) % n].dot(en[j]);
        if (smooth ? d <= kSmoothCosine : d < 0.9998) edges.push_back({at(loop[j], z0), at(loop[j], z1)});
    }
}

void MeshAcc::prism(const std::vector<Vec2>& outline, const std::vector<std::vector<Vec2>>& holes, double z0,
                    double z1, bool smooth, bool featureEdges) {
    std::vector<Vec2> outer = MeshLoops::clean(outline);
    if (!MeshLoops::usable(outer) || !(z1 - z0 > 1e-9)) return;
    if (GeometryOps::signedArea(outer) < 0) std::reverse(outer.begin(), outer.end());
    std::vector<std::vector<Vec2>> kept;
    for (const auto& hole : holes) {
        auto h = MeshLoops::clean(hole);
        if (!MeshLoops::usable(h)) continue;
        if (GeometryOps::signedArea(h) > 0) std::reverse(h.begin(), h.end());
        kept.push_back(std::move(h));
    }
    cap(outer, kept, z0, false);
    cap(outer, kept, z1, true);
    sides(outer, z0, z1, smooth, featureEdges);
    for (const auto& h : kept) sides(h, z0, z1, smooth, featureEdges);
}

void MeshAcc::verticalPlate(const std::vector<Vec2>& profile, Vec2 origin, Vec2 ax, Vec2 ay, double y0, double y1) {
    const std::size_t n = profile.size();
    if (n < 3) return;
    std::vector<Vec3> front, back;
    front.reserve(n);
    back.reserve(n);
    for (Vec2 p : profile) {
        front.push_back(at(origin + ax * p.x + ay * y0, p.y));
        back.push_back(at(origin + ax * p.x + ay * y1, p.y));
    }
    face(front, Vec3{-ay.x, -ay.y, 0});
    face(back, Vec3{ay.x, ay.y, 0});
    Vec3 centre;
    for (std::size_t i = 0; i < n; ++i) centre = centre + front[i] + back[i];
    centre = centre / double(2 * n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t j = (i + 1) % n;
        std::vector<Vec3> quad{front[i], front[j], back[j], back[i]};
        Vec3 normal = Mesh::polygonNormal(quad);
        if (!(normal.length() > 0.5)) continue;
        const Vec3 mid = (quad[0] + quad[1] + quad[2] + quad[3]) / 4;
        if (normal.dot(mid - centre) < 0) {
            std::reverse(quad.begin(), quad.end());
            normal = -normal;
        }
        mesh.addPolygon(quad, normal);
    }
    std::vector<Vec3> frontRing = front, backRing = back;
    frontRing.push_back(front[0]);
    backRing.push_back(back[0]);
    edges.push_back(std::move(frontRing));
    edges.push_back(std::move(backRing));
    for (std::size_t i = 0; i < n; ++i) edges.push_back({front[i], back[i]});
}

void MeshAcc::appendMapped(const MeshAcc& other, Vec3 origin, Vec3 X, Vec3 Y, Vec3 Z) {
    auto place = [&](const Vec3& p) { return origin + X * p.x + Y * p.y + Z * p.z; };
    if (!other.mesh.indices.empty()) {
        Mesh mapped;
        mapped.positions.reserve(other.mesh.positions.size());
        for (const Vec3& p : other.mesh.positions) mapped.positions.push_back(place(p));
        mapped.normals.reserve(other.mesh.normals.size());
        for (const Vec3& n : other.mesh.normals) mapped.normals.push_back((X * n.x + Y * n.y + Z * n.z).normalized());
        mapped.uvs = other.mesh.uvs;
        mapped.indices = other.mesh.indices;
        if (X.dot(Y.cross(Z)) < 0 && mapped.indices.size() >= 3)
            for (std::size_t i = 0; i + 2 < mapped.indices.size(); i += 3) std::swap(mapped.indices[i], mapped.indices[i + 1]);
        mesh.append(mapped);
    }
    for (const auto& line : other.edges) {
        std::vector<Vec3> out;
        out.reserve(line.size());
        for (const Vec3& p : line) out.push_back(place(p));
        edges.push_back(std::move(out));
    }
}

void MeshAcc::extrudeSection(const std::vector<Vec2>& section, const std::vector<std::vector<Vec2>>& holes, Vec3 origin,
                             Vec3 axis, Vec3 xAxis, double length, bool smooth) {
    if (!(length > 1e-9) || section.size() < 3) return;
    const Vec3 Z = axis.normalized();
    Vec3 x = xAxis - Z * xAxis.dot(Z);
    if (x.length() < 1e-9) x = (std::fabs(Z.z) >= 0.9 ? Vec3{1, 0, 0} : Vec3{0, 0, 1}).cross(Z);
    const Vec3 X = x.normalized();
    const Vec3 Y = Z.cross(X).normalized();
    MeshAcc local;
    local.prism(section, holes, 0, length, smooth, true);
    appendMapped(local, origin, X, Y, Z);
}

void MeshAcc::member(const std::vector<Vec2>& section, const std::vector<std::vector<Vec2>>& holes, Vec3 from, Vec3 to,
                     bool smooth) {
    const Vec3 D = to - from;
    const double length = D.length();
    if (!(length > 1e-9)) return;
    const Vec3 d = D / length;
    Vec3 c = Vec3::unitZ.cross(d);
    if (c.length() < 1e-9) c = {1, 0, 0};
    const Vec3 X = -(c / c.length());
    const Vec3 Y = d.cross(X).normalized();
    MeshAcc local;
    local.prism(section, holes, 0, length, smooth, true);
    appendMapped(local, from, X, Y, d);
}

namespace {

bool meshPointFinite(const Vec3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

bool closableMesh(const Mesh& mesh, const std::vector<std::vector<Vec3>>& edges) {
    if (mesh.indices.empty()) return false;
    if (!std::all_of(mesh.positions.begin(), mesh.positions.end(), meshPointFinite)) return false;
    if (!std::all_of(mesh.normals.begin(), mesh.normals.end(), meshPointFinite)) return false;
    for (const auto& edge : edges)
        if (!std::all_of(edge.begin(), edge.end(), meshPointFinite)) return false;
    return true;
}

}  // namespace

std::optional<MeshGroup> MeshAcc::group(std::optional<std::int64_t> id, const std::string& kind,
                                        const std::string& material) const& {
    if (!closableMesh(mesh, edges)) return std::nullopt;
    return MeshGroup(id, kind, material, mesh, edges);
}

std::optional<MeshGroup> MeshAcc::group(std::optional<std::int64_t> id, const std::string& kind,
                                        const std::string& material) && {
    if (!closableMesh(mesh, edges)) return std::nullopt;
    return MeshGroup(id, kind, material, std::move(mesh), std::move(edges));
}

}  // namespace zorva
