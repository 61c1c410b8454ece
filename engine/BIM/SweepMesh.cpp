#include "engine/BIM/SweepMesh.h"

#include "engine/Geometry/GeometryOps.h"
#include "engine/Geometry/PointLists.h"

#include <algorithm>
#include <cmath>

namespace zorva::SweepMesh {

namespace {

std::pair<Vec3, Vec3> sweepAxes(Vec3 t, Vec3 up) {
    Vec3 y = up - t * up.dot(t);
    if (y.length() < 1e-9) {
        const Vec3 a = std::fabs(t.x) < 0.9 ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
        y = a - t * a.dot(t);
    }
    y = y.normalized();
    return {y.cross(t).normalized(), y};
}

Vec3 sweepMitre(Vec3 a, Vec3 b) {
    const double c = a.dot(b) + 1;
    return c > 0.2 ? (a + b) / c : b;
}

}  // namespace

std::vector<SweepFrame> frames(const std::vector<Vec3>& path, Vec3 up, bool closed) {
    std::vector<SweepFrame> out;
    const std::size_t n = path.size();
    if (n < 2) return out;
    auto unit = [](Vec3 d) { return d.length() < 1e-9 ? Vec3{} : d / d.length(); };
    for (std::size_t i = 0; i < n; ++i) {
        const bool hasIn = closed || i > 0, hasOut = closed || i + 1 < n;
        const Vec3 tin = hasIn ? unit(path[i] - path[(i + n - 1) % n]) : Vec3{};
        const Vec3 tout = hasOut ? unit(path[(i + 1) % n] - path[i]) : Vec3{};
        SweepFrame f{path[i], {}, {}};
        if (hasIn && hasOut) {
            const auto [x1, y1] = sweepAxes(tin, up);
            const auto [x2, y2] = sweepAxes(tout, up);
            f.x = sweepMitre(x1, x2);
            f.y = sweepMitre(y1, y2);
        } else {
            std::tie(f.x, f.y) = sweepAxes(hasIn ? tin : tout, up);
        }
        out.push_back(f);
    }
    return out;
}

void loft(const std::vector<std::vector<Vec3>>& sections, bool closed, bool capped, MeshAcc& acc) {
    if (sections.size() < 2 || sections.front().size() < 3) return;
    const std::size_t n = sections.front().size(), m = sections.size();
    for (const auto& s : sections)
        if (s.size() != n) return;
    MeshAcc local;
    Mesh& mesh = local.mesh;
    auto flatTri = [&mesh](const Vec3& a, const Vec3& b, const Vec3& c) {
        const Vec3 cr = (b - a).cross(c - a);
        if (!(cr.length() > 1e-14)) return;
        const Vec3 nrm = cr.normalized();
        const auto [u, v] = Mesh::basis(nrm);
        const auto base = static_cast<std::uint32_t>(mesh.positions.size());
        for (const Vec3* p : {&a, &b, &c}) {
            mesh.positions.push_back(*p);
            mesh.normals.push_back(nrm);
            mesh.uvs.push_back(Vec2{p->dot(u), p->dot(v)} / 1000);
        }
        mesh.indices.insert(mesh.indices.end(), {base, base + 1, base + 2});
    };
    auto closedLine = [](std::vector<Vec3> s) {
        s.push_back(s.front());
        return s;
    };
    const std::size_t bands = closed ? m : m - 1;
    for (std::size_t k = 0; k < bands; ++k) {
        const auto& A = sections[k];
        const auto& B = sections[(k + 1) % m];
        for (std::size_t j = 0; j < n; ++j) {
            const std::size_t l = (j + 1) % n;
            flatTri(A[j], A[l], B[l]);
            flatTri(A[j], B[l], B[j]);
        }
        local.edges.push_back(closedLine(A));
    }
    if (!closed) local.edges.push_back(closedLine(sections.back()));
    if (capped) {
        const Vec3 n0 = Mesh::polygonNormal(sections.front());
        if (n0.length() > 0.5) mesh.addPolygon(std::vector<Vec3>(sections.front().rbegin(), sections.front().rend()), -n0);
        const Vec3 n1 = Mesh::polygonNormal(sections.back());
        if (n1.length() > 0.5) mesh.addPolygon(sections.back(), n1);
    }
    double volume = 0;
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3)
        volume += mesh.positions[mesh.indices[i]].dot(
                      mesh.positions[mesh.indices[i + 1]].cross(mesh.positions[mesh.indices[i + 2]])) / 6;
    if (volume < 0) {
        for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) std::swap(mesh.indices[i + 1], mesh.indices[i + 2]);
        for (Vec3& nrm : mesh.normals) nrm = -nrm;
    }
    acc.mesh.append(mesh);
    for (auto& e : local.edges) acc.edges.push_back(std::move(e));
}

void sweep(const std::vector<Vec2>& profile, const std::vector<Vec3>& path, Vec3 up, bool closedPath, MeshAcc& acc) {
    std::vector<Vec2> p = RG::dedupe(profile, true, 1e-9);
    std::vector<Vec3> q;
    for (const Vec3& pt : path)
        if (q.empty() || !(pt.distance(q.back()) < 1e-9)) q.push_back(pt);
    if (closedPath && q.size() > 2 && q.back().distance(q.front()) <= 1e-9) q.pop_back();
    if (p.size() <= 2 || q.size() <= 1) return;
    const double area = GeometryOps::signedArea(p);
    if (!(std::fabs(area) > 1e-12)) return;
    if (area < 0) std::reverse(p.begin(), p.end());
    std::vector<std::vector<Vec3>> sections;
    for (const SweepFrame& f : frames(q, up, closedPath)) {
        std::vector<Vec3> s;
        s.reserve(p.size());
        for (Vec2 pt : p) s.push_back(f.o + f.x * pt.x + f.y * pt.y);
        sections.push_back(std::move(s));
    }
    loft(sections, closedPath, !closedPath, acc);
}

std::vector<Vec2> resample(const std::vector<Vec2>& profile, std::size_t count) {
    std::vector<Vec2> p = RG::dedupe(profile, true, 1e-9);
    if (p.size() < 3 || count < 3) return p;
    if (GeometryOps::signedArea(p) < 0) std::reverse(p.begin(), p.end());
    const Vec2 corner = BBox2(p).min;
    std::size_t first = 0;
    for (std::size_t i = 1; i < p.size(); ++i)
        if (p[i].distance(corner) < p[first].distance(corner)) first = i;
    std::rotate(p.begin(), p.begin() + static_cast<std::ptrdiff_t>(first), p.end());
    std::vector<Vec2> ring = p;
    ring.push_back(p.front());
    std::vector<double> cum{0};
    for (std::size_t i = 1; i < ring.size(); ++i) cum.push_back(cum.back() + ring[i].distance(ring[i - 1]));
    const double P = cum.back();
    if (!(P > 1e-12)) return p;
    std::vector<Vec2> out;
    out.reserve(count);
    std::size_t seg = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const double s = double(i) * P / double(count);
        while (seg + 2 < ring.size() && cum[seg + 1] < s) ++seg;
        const double len = cum[seg + 1] - cum[seg];
        out.push_back(len < 1e-12 ? ring[seg] : ring[seg] + (ring[seg + 1] - ring[seg]) * ((s - cum[seg]) / len));
    }
    return out;
}

}  // namespace zorva::SweepMesh
