// Mesh repair: an imported, scanned or hand-built indexed mesh made fit to
// serve as a solid, in fixed steps (gather, weld, degenerate and duplicate
// faces, consistent orientation, outward orientation, holes), each counted
// in the report the repair command prints.
//
// Orientation spreads from face to face across shared edges in breadth-first
// order: a neighbour running a shared edge the same way as the face reached
// from is reversed. A piece whose signed volume comes out negative is then
// turned as a whole. Holes are walked backwards along boundary edges, which
// is the direction the closing faces need.

#include "engine/Modeling/MeshTools.h"

#include "engine/BIM/Triangulator.h"
#include "engine/Modeling/MeshKeys.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <deque>
#include <unordered_map>
#include <unordered_set>

namespace zorva {

std::string MeshRepairReport::description() const {
    std::string out = std::to_string(weldedVertices) + " vertices welded, " + std::to_string(degenerate) +
                      " degenerate and " + std::to_string(duplicates) + " duplicate faces removed, " +
                      std::to_string(flipped) + " faces re-oriented, " + std::to_string(holesFilled) + " hole(s) filled";
    if (openEdgesLeft > 0) out += ", " + std::to_string(openEdgesLeft) + " open edge(s) left";
    return out;
}

namespace MeshTools {

namespace {

using RepairFace = std::array<std::int64_t, 3>;

// Distinct input positions by exact equality (0 and −0 alike; a position
// with a NaN equals nothing, so each counts on its own).
std::size_t repairDistinctPositions(const std::vector<Vec3>& vertices) {
    std::unordered_set<MeshKeys::Cell, MeshKeys::CellHash> seen;
    seen.reserve(vertices.size());
    std::size_t unequal = 0;
    auto bits = [](double d) { return std::bit_cast<std::int64_t>(d + 0.0); };
    for (const Vec3& p : vertices) {
        if (std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z)) {
            ++unequal;
            continue;
        }
        seen.insert({bits(p.x), bits(p.y), bits(p.z)});
    }
    return seen.size() + unequal;
}

bool repairHasDirected(const RepairFace& g, std::int64_t x, std::int64_t y) {
    return (g[0] == x && g[1] == y) || (g[1] == x && g[2] == y) || (g[2] == x && g[0] == y);
}

void repairReverse(RepairFace& f) { std::swap(f[1], f[2]); }

// Orientation made consistent piece by piece, then outward per piece.
void repairOrient(std::vector<RepairFace>& faces, const std::vector<Vec3>& w, MeshRepairReport& report) {
    std::unordered_map<MeshKeys::Pair, std::vector<std::size_t>, MeshKeys::PairHash> edgeFaces;
    edgeFaces.reserve(faces.size() * 2);
    for (std::size_t i = 0; i < faces.size(); ++i)
        for (int k = 0; k < 3; ++k) edgeFaces[MeshKeys::undirected(faces[i][k], faces[i][(k + 1) % 3])].push_back(i);
    std::vector<char> visited(faces.size(), 0);
    std::deque<std::size_t> queue;
    std::vector<std::size_t> piece;
    for (std::size_t s = 0; s < faces.size(); ++s) {
        if (visited[s]) continue;
        piece.clear();
        piece.push_back(s);
        visited[s] = 1;
        queue.push_back(s);
        while (!queue.empty()) {
            const std::size_t f = queue.front();
            queue.pop_front();
            for (int k = 0; k < 3; ++k) {
                const std::int64_t x = faces[f][k], y = faces[f][(k + 1) % 3];
                for (std::size_t g : edgeFaces[MeshKeys::undirected(x, y)]) {
                    if (g == f || visited[g]) continue;
                    if (repairHasDirected(faces[g], x, y)) {
                        repairReverse(faces[g]);
                        ++report.flipped;
                    }
                    visited[g] = 1;
                    queue.push_back(g);
                    piece.push_back(g);
                }
            }
        }
        double volume = 0;
        for (std::size_t f : piece)
            volume += w[std::size_t(faces[f][0])].dot(w[std::size_t(faces[f][1])].cross(w[std::size_t(faces[f][2])])) / 6;
        if (volume < 0) {
            for (std::size_t f : piece) repairReverse(faces[f]);
            report.flipped += int(piece.size());
        }
    }
}

void repairFillHoles(std::vector<RepairFace>& faces, std::vector<Vec3>& vertices, MeshRepairReport& report) {
    std::unordered_set<MeshKeys::Pair, MeshKeys::PairHash> directed;
    directed.reserve(faces.size() * 3);
    for (const RepairFace& f : faces)
        for (int k = 0; k < 3; ++k) directed.insert({f[k], f[(k + 1) % 3]});
    // b → a for every boundary edge a → b; the first edge met at b stays.
    std::unordered_map<std::int64_t, std::int64_t> back;
    for (const RepairFace& f : faces)
        for (int k = 0; k < 3; ++k) {
            const std::int64_t a = f[k], b = f[(k + 1) % 3];
            if (!directed.count({b, a})) back.try_emplace(b, a);
        }
    std::vector<std::int64_t> starts;
    starts.reserve(back.size());
    for (const auto& [b, a] : back) starts.push_back(b);
    std::sort(starts.begin(), starts.end());
    std::unordered_set<std::int64_t> visited;
    for (std::int64_t s : starts) {
        if (visited.count(s)) continue;
        std::vector<std::int64_t> loop{s};
        visited.insert(s);
        bool closed = false;
        std::int64_t c = s;
        std::size_t appended = 0;
        while (true) {
            const auto it = back.find(c);
            if (it == back.end()) break;
            c = it->second;
            if (c == s) {
                closed = true;
                break;
            }
            if (visited.count(c)) break;
            loop.push_back(c);
            visited.insert(c);
            if (++appended >= back.size()) break;
        }
        if (!closed || loop.size() < 3) continue;
        std::vector<Vec3> points;
        points.reserve(loop.size());
        for (std::int64_t i : loop) points.push_back(vertices[std::size_t(i)]);
        const Vec3 n = Mesh::polygonNormal(points);
        if (!(n.length() > 0.5)) {
            Vec3 mean;
            for (const Vec3& p : points) mean = mean + p;
            mean = mean / double(points.size());
            const auto m = std::int64_t(vertices.size());
            vertices.push_back(mean);
            for (std::size_t i = 0; i < loop.size(); ++i) faces.push_back({m, loop[i], loop[(i + 1) % loop.size()]});
            ++report.holesFilled;
            continue;
        }
        const auto [u, v] = Mesh::basis(n);
        std::vector<Vec2> plan;
        plan.reserve(points.size());
        for (const Vec3& p : points) plan.push_back({p.dot(u), p.dot(v)});
        const auto tris = Triangulator::triangulateWithPoints(plan, {}).triangles;
        if (tris.empty()) continue;
        for (auto [i, j, k] : tris) {
            const Vec3 normal = (points[std::size_t(j)] - points[std::size_t(i)]).cross(points[std::size_t(k)] - points[std::size_t(i)]);
            if (normal.dot(n) < 0) std::swap(j, k);
            faces.push_back({loop[std::size_t(i)], loop[std::size_t(j)], loop[std::size_t(k)]});
        }
        ++report.holesFilled;
    }
}

int repairOpenEdges(const std::vector<RepairFace>& faces) {
    std::unordered_set<MeshKeys::Pair, MeshKeys::PairHash> directed;
    directed.reserve(faces.size() * 3);
    for (const RepairFace& f : faces)
        for (int k = 0; k < 3; ++k) directed.insert({f[k], f[(k + 1) % 3]});
    int open = 0;
    for (const MeshKeys::Pair& e : directed)
        if (!directed.count({e.b, e.a})) ++open;
    return open;
}

}  // namespace

MeshRepairResult repair(const std::vector<Vec3>& vertices, const std::vector<std::int64_t>& triangles, double tolerance,
                        bool fillHoles) {
    MeshRepairResult out;
    MeshRepairReport& report = out.report;
    // 1. Gather the triples that name vertices.
    TriangleSoup soup;
    soup.reserve(triangles.size() / 3);
    int bad = 0;
    const std::size_t n = vertices.size();
    auto named = [n](std::int64_t i) { return i >= 0 && std::uint64_t(i) < n; };
    for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
        const std::int64_t a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
        if (!named(a) || !named(b) || !named(c)) {
            ++bad;
            continue;
        }
        soup.push_back({vertices[std::size_t(a)], vertices[std::size_t(b)], vertices[std::size_t(c)]});
    }
    // 2.–4. Weld, and count what the weld dropped.
    IndexedMesh welded = weld(soup, tolerance);
    report.weldedVertices = int(std::max<std::int64_t>(0, std::int64_t(repairDistinctPositions(vertices)) - std::int64_t(welded.vertices.size())));
    report.degenerate = bad + int(soup.size() - welded.triangles.size() / 3);
    // 5. Degenerate and duplicate faces.
    const double threshold = 0.001 * tolerance * tolerance;
    std::vector<RepairFace> faces;
    faces.reserve(welded.triangles.size() / 3);
    std::unordered_set<MeshKeys::Cell, MeshKeys::CellHash> keys;
    keys.reserve(welded.triangles.size() / 3);
    const auto& w = welded.vertices;
    for (std::size_t i = 0; i + 2 < welded.triangles.size(); i += 3) {
        const RepairFace f{welded.triangles[i], welded.triangles[i + 1], welded.triangles[i + 2]};
        const Vec3& p0 = w[std::size_t(f[0])];
        if (!((w[std::size_t(f[1])] - p0).cross(w[std::size_t(f[2])] - p0).length() > threshold)) {
            ++report.degenerate;
            continue;
        }
        RepairFace sorted = f;
        std::sort(sorted.begin(), sorted.end());
        if (!keys.insert({sorted[0], sorted[1], sorted[2]}).second) {
            ++report.duplicates;
            continue;
        }
        faces.push_back(f);
    }
    // 6.–7. Consistent, then outward orientation.
    repairOrient(faces, w, report);
    out.vertices = std::move(welded.vertices);
    // 8. Holes.
    if (fillHoles) repairFillHoles(faces, out.vertices, report);
    // 9. What stays open.
    report.openEdgesLeft = repairOpenEdges(faces);
    out.triangles.reserve(faces.size() * 3);
    for (const RepairFace& f : faces) out.triangles.insert(out.triangles.end(), f.begin(), f.end());
    return out;
}

}  // namespace MeshTools
}  // namespace zorva
