// Terrain triangulation: incremental Delaunay insertion (Bowyer–Watson) into
// a super-triangle 40 plan extents wide, points taken in x order. Each point
// removes the triangles whose circumcircle holds it and fans the hole's rim
// to it. Triangles keep list order (creation order: removal is stable and new
// ones are appended), which decides the order of the output, and files built
// from it reproduce.
//
// The scan for those triangles skips the ones no later point can reach: a
// triangle whose circle lies wholly left of the smallest x still to come is
// final and moves to a done list (the sweep of Sloan's and Watson's papers),
// so only the front of the sweep is scanned, not the whole list. The test is
// exact in floating point (a later point's squared distance can only be
// larger, as rounding is monotone), so the triangles, and their order once
// the done ones are merged back by creation number, are those of the literal
// scan of every triangle, which `delaunayScan` keeps for comparison.
//
// The terrain solid closes the surface with walls along its boundary down to
// a flat base. Boundary edges are listed in order of first use, so the walls
// and the base outline come out the same on every run.

#include "engine/Modeling/Terrain.h"

#include "engine/BIM/Triangulator.h"
#include "engine/Geometry/PointLists.h"
#include "engine/Model/Solid.h"
#include "engine/Modeling/MeshKeys.h"
#include "engine/Modeling/MeshTools.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_map>

namespace zorva::Terrain {

namespace {

struct Tri {
    std::int64_t a = 0, b = 0, c = 0;
    Vec2 cc;
    double r2 = 0;
    std::uint64_t made = 0;  // creation number: the literal list order
};

bool terrainFinite(Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

std::optional<Tri> terrainMake(const std::vector<Vec2>& P, std::int64_t a, std::int64_t b, std::int64_t c, double m) {
    const Vec2 pa = P[std::size_t(a)];
    Vec2 ab = P[std::size_t(b)] - pa, ac = P[std::size_t(c)] - pa;
    const double d = ab.cross(ac);
    if (!(std::fabs(d) >= 1e-18 * m * m)) return std::nullopt;
    if (d < 0) {
        std::swap(b, c);
        std::swap(ab, ac);
    }
    const double D = 2 * ab.cross(ac);
    const double b2 = ab.lengthSquared(), c2 = ac.lengthSquared();
    const Vec2 u{(ac.y * b2 - ab.y * c2) / D, (ab.x * c2 - ac.x * b2) / D};
    return Tri{a, b, c, pa + u, u.lengthSquared()};
}

double planScale(const std::vector<Vec2>& points, Vec2* centre) {
    BBox2 box;
    for (Vec2 p : points)
        if (terrainFinite(p)) box.add(p);
    if (box.isEmpty()) {
        if (centre) *centre = {};
        return 1e-9;
    }
    if (centre) *centre = box.center();
    return std::max({1e-9, box.max.x - box.min.x, box.max.y - box.min.y});
}

}  // namespace

namespace {

// One insertion run; `sweep` retires triangles no later point can reach
// (see the top of this file), else every triangle is scanned for every point.
std::vector<std::array<std::int64_t, 3>> terrainTriangulate(const std::vector<Vec2>& points, bool sweep) {
    const std::size_t n = points.size();
    if (n < 3) return {};
    Vec2 c;
    const double m = planScale(points, &c);
    std::vector<Vec2> P = points;
    P.push_back({c.x - 20 * m, c.y - 10 * m});
    P.push_back({c.x + 20 * m, c.y - 10 * m});
    P.push_back({c.x, c.y + 20 * m});
    std::vector<Tri> tris, done;
    std::uint64_t made = 0;
    if (auto super = terrainMake(P, std::int64_t(n), std::int64_t(n + 1), std::int64_t(n + 2), m)) {
        tris.push_back(*super);
        tris.back().made = made++;
    }
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](std::size_t i, std::size_t j) { return points[i].x < points[j].x; });
    // The smallest finite x from each place in the order on: with NaN among
    // the points the order need not be sorted, and this bound still holds.
    std::vector<double> restMinX(n + 1, kInfinity);
    for (std::size_t k = n; k-- > 0;)
        restMinX[k] = terrainFinite(points[order[k]]) ? std::min(restMinX[k + 1], points[order[k]].x) : restMinX[k + 1];
    std::vector<std::size_t> inserted;
    const double duplicate = m * 1e-9;
    struct RimEdge {
        std::int64_t u, w;
    };
    std::vector<RimEdge> rim;
    std::unordered_map<MeshKeys::Pair, int, MeshKeys::PairHash> uses;
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t i = order[k];
        const Vec2 p = points[i];
        if (!terrainFinite(p)) continue;
        bool twin = false;
        for (std::size_t q = inserted.size() > 8 ? inserted.size() - 8 : 0; q < inserted.size(); ++q)
            if ((points[inserted[q]] - p).length() < duplicate) twin = true;
        if (twin) continue;
        inserted.push_back(i);
        rim.clear();
        uses.clear();
        const double laterX = restMinX[k + 1];
        std::size_t keep = 0;
        for (std::size_t t = 0; t < tris.size(); ++t) {
            const Tri& tri = tris[t];
            if ((p - tri.cc).lengthSquared() < tri.r2 * 1.000000000001) {
                for (auto [u, w] : {std::pair{tri.a, tri.b}, std::pair{tri.b, tri.c}, std::pair{tri.c, tri.a}}) {
                    rim.push_back({u, w});
                    ++uses[MeshKeys::undirected(u, w)];
                }
                continue;
            }
            const double dx = laterX - tri.cc.x;
            if (sweep && dx >= 0 && dx * dx >= tri.r2 * 1.000000000001) {
                done.push_back(tri);
                continue;
            }
            tris[keep++] = tri;
        }
        tris.resize(keep);
        for (const RimEdge& e : rim) {
            if (uses[MeshKeys::undirected(e.u, e.w)] != 1) continue;
            const Vec2 pu = P[std::size_t(e.u)];
            const double cross = (P[std::size_t(e.w)] - pu).cross(p - pu);
            if (!(std::fabs(cross) >= 1e-18 * m * m)) continue;
            const auto tri = cross > 0 ? terrainMake(P, e.u, e.w, std::int64_t(i), m) : terrainMake(P, e.u, std::int64_t(i), e.w, m);
            if (tri) {
                tris.push_back(*tri);
                tris.back().made = made++;
            }
        }
    }
    if (!done.empty()) {
        std::sort(done.begin(), done.end(), [](const Tri& x, const Tri& y) { return x.made < y.made; });
        const std::size_t front = done.size();
        done.insert(done.end(), tris.begin(), tris.end());
        std::inplace_merge(done.begin(), done.begin() + std::ptrdiff_t(front), done.end(),
                           [](const Tri& x, const Tri& y) { return x.made < y.made; });
        tris.swap(done);
    }
    std::vector<std::array<std::int64_t, 3>> out;
    const auto limit = std::int64_t(n);
    for (const Tri& t : tris)
        if (t.a < limit && t.b < limit && t.c < limit) out.push_back({t.a, t.b, t.c});
    return out;
}

}  // namespace

std::vector<std::array<std::int64_t, 3>> delaunay(const std::vector<Vec2>& points) { return terrainTriangulate(points, true); }

std::vector<std::array<std::int64_t, 3>> delaunayScan(const std::vector<Vec2>& points) {
    return terrainTriangulate(points, false);
}

IndexedMesh surface(const std::vector<Vec3>& points) {
    std::vector<Vec2> plan;
    plan.reserve(points.size());
    for (const Vec3& p : points) plan.push_back(p.xy());
    IndexedMesh out;
    out.vertices = points;
    for (const auto& t : delaunay(plan)) out.triangles.insert(out.triangles.end(), t.begin(), t.end());
    return out;
}

std::optional<SolidGeom> solid(const std::vector<Vec3>& points, std::optional<double> baseZ) {
    const IndexedMesh top = surface(points);
    if (top.triangles.empty()) return std::nullopt;
    double zmin = kInfinity, zmax = -kInfinity;
    for (const Vec3& p : points) {
        zmin = std::min(zmin, p.z);
        zmax = std::max(zmax, p.z);
    }
    const double base = baseZ ? *baseZ : zmin - std::max(1000.0, (zmax - zmin) * 0.2);
    const auto& v = top.vertices;
    TriangleSoup soup;
    // Edge uses in order of first use, each with its directed form.
    struct TopEdge {
        std::int64_t from, to;
        int count;
    };
    std::vector<TopEdge> edges;
    std::unordered_map<MeshKeys::Pair, std::size_t, MeshKeys::PairHash> edgeIndex;
    for (std::size_t i = 0; i + 2 < top.triangles.size(); i += 3) {
        const std::int64_t a = top.triangles[i], b = top.triangles[i + 1], c = top.triangles[i + 2];
        soup.push_back({v[std::size_t(a)], v[std::size_t(b)], v[std::size_t(c)]});
        for (auto [x, y] : {std::pair{a, b}, std::pair{b, c}, std::pair{c, a}}) {
            const auto [it, fresh] = edgeIndex.try_emplace(MeshKeys::undirected(x, y), edges.size());
            if (fresh) edges.push_back({x, y, 0});
            ++edges[it->second].count;
        }
    }
    std::vector<TopEdge> boundary;
    for (const TopEdge& e : edges)
        if (e.count == 1) boundary.push_back(e);
    auto low = [&](std::int64_t i) { return Vec3{v[std::size_t(i)].x, v[std::size_t(i)].y, base}; };
    for (const TopEdge& e : boundary) {
        const Vec3 a = v[std::size_t(e.from)], b = v[std::size_t(e.to)];
        soup.push_back({b, a, low(e.from)});
        soup.push_back({b, low(e.from), low(e.to)});
    }
    std::unordered_map<std::int64_t, std::int64_t> successor;
    for (const TopEdge& e : boundary) successor[e.from] = e.to;
    std::vector<Vec2> outline;
    if (!boundary.empty()) {
        const std::int64_t start = boundary.front().from;
        std::int64_t current = start;
        for (std::size_t moves = 0; moves <= boundary.size(); ++moves) {
            outline.push_back(v[std::size_t(current)].xy());
            const auto it = successor.find(current);
            if (it == successor.end()) {
                outline.clear();
                break;
            }
            current = it->second;
            if (current == start) break;
        }
    }
    if (outline.size() < 3 || outline.size() != boundary.size()) {
        std::vector<Vec2> plan;
        plan.reserve(v.size());
        for (const Vec3& p : v) plan.push_back(p.xy());
        outline = RG::convexHull(plan);
    }
    if (outline.size() >= 3) {
        const auto result = Triangulator::triangulateWithPoints(outline, {});
        auto at = [&](int k) { return Vec3{result.points[std::size_t(k)].x, result.points[std::size_t(k)].y, base}; };
        for (const auto& [i, j, k] : result.triangles) soup.push_back({at(i), at(k), at(j)});
    }
    BBox2 box;
    for (const Vec3& p : v) box.add(p.xy());
    SolidGeom out = MeshTools::solid(soup, std::max(1.0, box.max.x - box.min.x) * 1e-9);
    out.origin.z = base;
    return out;
}

std::optional<double> elevation(Vec2 P, const std::vector<Vec3>& v, const std::vector<std::int64_t>& t) {
    if (t.size() < 3) return std::nullopt;
    const std::size_t n = v.size();
    auto named = [n](std::int64_t i) { return i >= 0 && std::uint64_t(i) < n; };
    std::optional<double> best;
    for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
        if (!named(t[i]) || !named(t[i + 1]) || !named(t[i + 2])) continue;
        const Vec3 &a = v[std::size_t(t[i])], &b = v[std::size_t(t[i + 1])], &c = v[std::size_t(t[i + 2])];
        const Vec2 p0 = a.xy(), p1 = b.xy(), p2 = c.xy();
        const double o = (p1 - p0).cross(p2 - p0);
        if (!(std::fabs(o) > 1e-12) || !(o > 0)) continue;
        const double l0 = (p1 - P).cross(p2 - P) / o;
        const double l1 = (p2 - P).cross(p0 - P) / o;
        const double l2 = 1 - l0 - l1;
        if (!(l0 >= -1e-9 && l1 >= -1e-9 && l2 >= -1e-9)) continue;
        const double h = l0 * a.z + l1 * b.z + l2 * c.z;
        if (!best || h > *best) best = h;
    }
    return best;
}

std::vector<ContourLevel> contours(const std::vector<Vec3>& v, const std::vector<std::int64_t>& t, double interval,
                                   std::optional<double> minZ) {
    if (!(interval > 0) || v.empty()) return {};
    double lo = kInfinity, hi = -kInfinity;
    for (const Vec3& p : v) {
        lo = std::min(lo, p.z);
        hi = std::max(hi, p.z);
    }
    if (minZ && *minZ > lo) lo = *minZ;
    std::vector<double> heights;
    if (hi > lo) {
        const double g = std::ceil(lo / interval) * interval;
        double h = g > lo ? g : g + interval;
        while (h < hi && int(heights.size()) < kMaxContourLevels) {
            heights.push_back(h);
            const double next = h + interval;
            if (!(next > h)) break;  // an interval below the heights' resolution
            h = next;
        }
    }
    const std::size_t n = v.size();
    auto named = [n](std::int64_t i) { return i >= 0 && std::uint64_t(i) < n; };
    std::vector<ContourLevel> out;
    out.reserve(heights.size());
    for (double h : heights) {
        std::vector<Segment> segments;
        if (t.size() >= 3)
            for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
                if (!named(t[i]) || !named(t[i + 1]) || !named(t[i + 2])) continue;
                const Vec3 corners[3] = {v[std::size_t(t[i])], v[std::size_t(t[i + 1])], v[std::size_t(t[i + 2])]};
                const Vec3 N = (corners[1] - corners[0]).cross(corners[2] - corners[0]);
                if (!(N.z > 1e-12 * N.length())) continue;
                Vec2 found[3];
                int count = 0;
                for (int k = 0; k < 3; ++k) {
                    const Vec3& P = corners[k];
                    const Vec3& Q = corners[(k + 1) % 3];
                    const double dP = P.z - h, dQ = Q.z - h;
                    if ((dP < 0) == (dQ < 0)) continue;
                    found[count++] = (P + (Q - P) * (dP / (dP - dQ))).xy();
                }
                if (count == 2 && (found[1] - found[0]).length() > 1e-12) segments.push_back({found[0], found[1]});
            }
        out.push_back({h, chain(segments)});
    }
    return out;
}

std::vector<std::vector<Vec2>> chain(const std::vector<Segment>& segments) {
    if (segments.empty()) return {};
    BBox2 box;
    for (const auto& [a, b] : segments) {
        box.add(a);
        box.add(b);
    }
    const double q = std::max(1e-9, std::max(box.max.x - box.min.x, box.max.y - box.min.y)) * 1e-9;
    // Keys relative to the box's corner: far from the origin an absolute
    // x / q would not fit in 64 bits.
    auto key = [&](Vec2 p) {
        return MeshKeys::Pair{MeshKeys::gridCoordinate(std::round((p.x - box.min.x) / q)),
                              MeshKeys::gridCoordinate(std::round((p.y - box.min.y) / q))};
    };
    std::unordered_map<MeshKeys::Pair, std::vector<std::size_t>, MeshKeys::PairHash> ends;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        ends[key(segments[i].first)].push_back(i);
        ends[key(segments[i].second)].push_back(i);
    }
    std::vector<char> used(segments.size(), 0);
    // The next unused segment at a point, and its far end; none when there is none.
    auto next = [&](Vec2 at) -> std::optional<Vec2> {
        const MeshKeys::Pair k = key(at);
        const auto it = ends.find(k);
        if (it == ends.end()) return std::nullopt;
        for (std::size_t s : it->second) {
            if (used[s]) continue;
            used[s] = 1;
            return key(segments[s].first) == k ? segments[s].second : segments[s].first;
        }
        return std::nullopt;
    };
    std::vector<std::vector<Vec2>> out;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (used[i]) continue;
        used[i] = 1;
        std::vector<Vec2> forward{segments[i].first, segments[i].second};
        while (auto p = next(forward.back())) forward.push_back(*p);
        std::vector<Vec2> backward;
        while (auto p = next(backward.empty() ? forward.front() : backward.back())) backward.push_back(*p);
        std::vector<Vec2> line(backward.rbegin(), backward.rend());
        line.insert(line.end(), forward.begin(), forward.end());
        out.push_back(std::move(line));
    }
    return out;
}

}  // namespace zorva::Terrain
