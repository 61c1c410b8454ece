// Region finding by planar arrangement.
//
// The curves are flattened into segments. Every pair of segments whose boxes
// overlap is intersected (a sweep over boxes sorted by their left edge keeps
// this near linear), each segment is split at its crossings, and the pieces
// become the edges of a graph whose vertices are merged on a grid of cells
// (a point joins a vertex within 1.5 cells). Edges that dangle (an overhang,
// a line stopping short) are pruned, so what remains lies on closed cycles.
//
// The face around the point p is found by casting a ray from p towards +x:
// the edges it crosses, nearest first, are walked as faces keeping the face
// on the left ("turn right at every vertex"). A counter-clockwise walk that
// holds p is the answer; a clockwise walk is the outside of an island lying
// between p and the boundary, which becomes a hole. Example: four lines drawn
// as a hash sign # with p in the middle give the inner square; the overhangs
// are pruned.
//
// Tolerances grow with the drawing: eps = size·1e-9 + 1e-9 for intersections,
// m = max(1e-6, size·1e-7) for merging vertices, size being the larger side
// of the box of all segment ends (at least 1).

#include "engine/Drafting/RegionFinding.h"

#include "engine/Drafting/ElementOutlines.h"
#include "engine/Geometry/CommandGeometry.h"
#include "engine/Geometry/GeometryOps.h"
#include "engine/Model/Document.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <set>
#include <unordered_map>
#include <utility>

namespace zorva::RegionFinder {

namespace {

constexpr std::size_t kMinSegments = 3;
constexpr std::size_t kMaxSegments = 59'999;
constexpr int kMaxWalkSteps = 200'000;

struct Segment {
    Vec2 a, b;
};

// Vertices merged by grid cells; each lookup inspects at most nine cells.
class VertexGrid {
public:
    explicit VertexGrid(double cell) : cell_(cell) {}

    std::size_t indexOf(Vec2 q) {
        const std::int64_t ix = cellOf(q.x), iy = cellOf(q.y);
        for (std::int64_t dx = -1; dx <= 1; ++dx)
            for (std::int64_t dy = -1; dy <= 1; ++dy) {
                auto it = cells_.find(key(ix + dx, iy + dy));
                if (it != cells_.end() && points[it->second].distance(q) <= 1.5 * cell_) return it->second;
            }
        points.push_back(q);
        cells_.emplace(key(ix, iy), points.size() - 1);
        return points.size() - 1;
    }

    std::vector<Vec2> points;

private:
    // Far from the origin the cell number is clamped; cells then share a
    // number, which only costs a distance test.
    std::int64_t cellOf(double v) const {
        const double c = std::round(v / cell_);
        return static_cast<std::int64_t>(std::clamp(c, -1e15, 1e15));
    }
    struct Key {
        std::int64_t x, y;
        friend bool operator==(const Key&, const Key&) = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const {
            return std::hash<std::int64_t>()(k.x) * 1'000'003u ^ std::hash<std::int64_t>()(k.y);
        }
    };
    static Key key(std::int64_t x, std::int64_t y) { return {x, y}; }

    double cell_;
    std::unordered_map<Key, std::size_t, KeyHash> cells_;
};

// Adds the crossings of every overlapping pair of segments to their split lists.
void splitAtCrossings(const std::vector<Segment>& segs, double eps, std::vector<std::vector<double>>& splits) {
    const double margin = 10 * eps;
    const double collinear = 10 * eps;
    std::vector<BBox2> boxes;
    boxes.reserve(segs.size());
    for (const Segment& s : segs) {
        BBox2 box;
        box.add(s.a);
        box.add(s.b);
        boxes.push_back(box.expanded(margin));
    }
    std::vector<std::size_t> order(segs.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](std::size_t l, std::size_t r) { return boxes[l].min.x < boxes[r].min.x; });
    for (std::size_t oi = 0; oi < order.size(); ++oi) {
        const std::size_t i = order[oi];
        for (std::size_t oj = oi + 1; oj < order.size(); ++oj) {
            const std::size_t j = order[oj];
            if (boxes[j].min.x > boxes[i].max.x) break;
            if (!boxes[i].intersects(boxes[j])) continue;
            const Vec2 d1 = segs[i].b - segs[i].a, d2 = segs[j].b - segs[j].a, w = segs[j].a - segs[i].a;
            const double den = d1.cross(d2);
            const double l1 = d1.length(), l2 = d2.length();
            if (std::fabs(den) > l1 * l2 * 1e-12) {
                const double t = w.cross(d2) / den, u = w.cross(d1) / den;
                const double tt = eps / std::max(1e-12, l1), tu = eps / std::max(1e-12, l2);
                if (t >= -tt && t <= 1 + tt && u >= -tu && u <= 1 + tu) {
                    splits[i].push_back(std::clamp(t, 0.0, 1.0));
                    splits[j].push_back(std::clamp(u, 0.0, 1.0));
                }
            } else if (l1 > 0 && l2 > 0 && std::fabs(w.cross(d1)) / l1 < collinear) {
                // Overlapping collinear pieces: each splits at the other's ends.
                const auto addInside = [](std::vector<double>& list, double t) {
                    if (t > 0 && t < 1) list.push_back(t);
                };
                addInside(splits[i], (segs[j].a - segs[i].a).dot(d1) / (l1 * l1));
                addInside(splits[i], (segs[j].b - segs[i].a).dot(d1) / (l1 * l1));
                addInside(splits[j], (segs[i].a - segs[j].a).dot(d2) / (l2 * l2));
                addInside(splits[j], (segs[i].b - segs[j].a).dot(d2) / (l2 * l2));
            }
        }
    }
}

// Removes dangling edges repeatedly until only edges on cycles remain.
void pruneDangling(std::vector<std::vector<std::size_t>>& adj) {
    std::vector<std::size_t> stack;
    for (std::size_t v = 0; v < adj.size(); ++v)
        if (adj[v].size() == 1) stack.push_back(v);
    while (!stack.empty()) {
        const std::size_t v = stack.back();
        stack.pop_back();
        if (adj[v].size() != 1) continue;
        const std::size_t n = adj[v].front();
        adj[v].clear();
        auto& list = adj[n];
        list.erase(std::find(list.begin(), list.end(), v));
        if (list.size() == 1) stack.push_back(n);
    }
}

std::vector<int> components(const std::vector<std::vector<std::size_t>>& adj) {
    std::vector<int> comp(adj.size(), -1);
    int next = 0;
    std::vector<std::size_t> stack;
    for (std::size_t s = 0; s < adj.size(); ++s) {
        if (adj[s].empty() || comp[s] >= 0) continue;
        comp[s] = next;
        stack.push_back(s);
        while (!stack.empty()) {
            const std::size_t v = stack.back();
            stack.pop_back();
            for (std::size_t n : adj[v])
                if (comp[n] < 0) {
                    comp[n] = next;
                    stack.push_back(n);
                }
        }
        ++next;
    }
    return comp;
}

// The face walked from u to v, or nothing on a dead end or a runaway walk.
std::optional<std::vector<std::size_t>> walkFace(std::size_t u, std::size_t v,
                                                 const std::vector<std::vector<std::size_t>>& adj) {
    std::vector<std::size_t> face{u};
    std::size_t prev = u, cur = v;
    for (int step = 0; step < kMaxWalkSteps; ++step) {
        const auto next = nextEdge(prev, cur, adj);
        if (!next) return std::nullopt;
        if (cur == u && *next == v) return face;
        face.push_back(cur);
        prev = cur;
        cur = *next;
    }
    return std::nullopt;
}

bool allFinite(const std::vector<std::vector<Vec2>>& runs) {
    for (const auto& run : runs)
        for (Vec2 p : run)
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    return true;
}

// The run of a closed vertex loop without its closing point.
std::vector<Vec2> closedRun(const std::vector<PolyVertex>& loop) {
    std::vector<Vec2> run = GeometryOps::polylinePoints(loop, true);
    if (run.size() > 1 && run.back().isClose(run.front(), 1e-9)) run.pop_back();
    return run;
}

double absArea(const std::vector<Vec2>& points) { return points.size() < 3 ? 0 : std::fabs(GeometryOps::signedArea(points)); }

std::vector<PolyVertex> straight(const std::vector<Vec2>& points) {
    std::vector<PolyVertex> out;
    out.reserve(points.size());
    for (Vec2 p : points) out.push_back({p, 0});
    return out;
}

bool skippedKind(const Geometry& g) {
    using K = Geometry::Kind;
    switch (g.kind()) {
    case K::point:
    case K::text:
    case K::dimension:
    case K::hatch:
    case K::insert:
    case K::image:
    case K::table:
    case K::solid: return true;
    default: return false;
    }
}

void addRuns(const Geometry& g, const ZorvaDocument* doc, std::vector<std::vector<Vec2>>& runs) {
    for (auto& run : GeometryOps::tessellate(g, doc, 0))
        if (run.size() > 1) runs.push_back(std::move(run));
}

bool everyPointInside(const std::vector<Vec2>& points, const std::vector<Vec2>& loop) {
    return std::all_of(points.begin(), points.end(), [&](Vec2 q) { return GeometryOps::pointInPolygon(q, loop); });
}

}  // namespace

std::vector<Vec2> Region::outerPoints() const { return CommandHelpers::loopPoints(outer); }

double Region::area() const {
    double total = std::fabs(GeometryOps::signedArea(outerPoints()));
    for (const auto& hole : holes) total -= absArea(closedRun(hole));
    return total;
}

std::optional<std::size_t> nextEdge(std::size_t prev, std::size_t cur,
                                    const std::vector<std::vector<std::size_t>>& adjacency) {
    if (cur >= adjacency.size()) return std::nullopt;
    const auto& list = adjacency[cur];
    const auto it = std::find(list.begin(), list.end(), prev);
    if (it == list.end()) return std::nullopt;
    const std::size_t i = static_cast<std::size_t>(it - list.begin());
    return list[(i + list.size() - 1) % list.size()];
}

std::optional<Face> planarFace(Vec2 p, const std::vector<std::vector<Vec2>>& polylines) {
    if (!allFinite(polylines) || !std::isfinite(p.x) || !std::isfinite(p.y)) return std::nullopt;

    // 1. Segments.
    std::vector<Segment> segs;
    BBox2 extent;
    for (const auto& run : polylines)
        for (std::size_t i = 1; i < run.size(); ++i) {
            if (run[i - 1].distance(run[i]) <= 1e-9) continue;
            segs.push_back({run[i - 1], run[i]});
            extent.add(run[i - 1]);
            extent.add(run[i]);
            if (segs.size() > kMaxSegments) return std::nullopt;
        }
    if (segs.size() < kMinSegments) return std::nullopt;
    const double size = std::max({extent.width(), extent.height(), 1.0});
    const double eps = size * 1e-9 + 1e-9;
    const double merge = std::max(1e-6, size * 1e-7);

    // 2-3. Crossings.
    std::vector<std::vector<double>> splits(segs.size(), std::vector<double>{0, 1});
    splitAtCrossings(segs, eps, splits);

    // 4-6. Vertices, edges, adjacency.
    VertexGrid grid(merge);
    std::set<std::pair<std::size_t, std::size_t>> edges;
    for (std::size_t i = 0; i < segs.size(); ++i) {
        auto& ts = splits[i];
        std::sort(ts.begin(), ts.end());
        ts.erase(std::unique(ts.begin(), ts.end()), ts.end());
        std::optional<std::size_t> last;
        for (double t : ts) {
            const std::size_t v = grid.indexOf(segs[i].a + (segs[i].b - segs[i].a) * t);
            if (last && *last != v) edges.insert({std::min(*last, v), std::max(*last, v)});
            last = v;
        }
    }
    const auto& pts = grid.points;
    std::vector<std::vector<std::size_t>> adj(pts.size());
    for (const auto& [u, v] : edges) {
        adj[u].push_back(v);
        adj[v].push_back(u);
    }

    // 7-9. Cycles only, in angular order, by component.
    pruneDangling(adj);
    for (std::size_t v = 0; v < adj.size(); ++v)
        std::sort(adj[v].begin(), adj[v].end(), [&](std::size_t l, std::size_t r) {
            return (pts[l] - pts[v]).angle() < (pts[r] - pts[v]).angle();
        });
    const std::vector<int> comp = components(adj);

    // 10. Crossings of the ray from p towards +x, nearest first.
    struct Crossing {
        double x;
        std::size_t lower, upper;
    };
    std::vector<Crossing> crossings;
    for (const auto& [a, b] : edges) {
        if (adj[a].empty() || adj[b].empty()) continue;  // pruned
        const Vec2 pa = pts[a], pb = pts[b];
        if ((pa.y > p.y) == (pb.y > p.y)) continue;
        const double x = pa.x + (pb.x - pa.x) * (p.y - pa.y) / (pb.y - pa.y);
        if (x <= p.x) continue;
        crossings.push_back(pa.y < pb.y ? Crossing{x, a, b} : Crossing{x, b, a});
    }
    std::stable_sort(crossings.begin(), crossings.end(), [](const Crossing& l, const Crossing& r) { return l.x < r.x; });

    // 11. Faces.
    std::vector<bool> marked(pts.size(), false);  // by component number
    Face result;
    for (const Crossing& c : crossings) {
        const int component = comp[c.lower];
        if (component < 0 || marked[static_cast<std::size_t>(component)]) continue;
        const auto walk = walkFace(c.lower, c.upper, adj);
        if (!walk) continue;
        std::vector<Vec2> face;
        face.reserve(walk->size());
        for (std::size_t v : *walk) face.push_back(pts[v]);
        const double area = GeometryOps::signedArea(face);
        if (area > 0) {
            if (!GeometryOps::pointInPolygon(p, face)) continue;
            result.outer = std::move(face);
            return result;
        }
        std::reverse(face.begin(), face.end());
        result.holes.push_back(std::move(face));
        marked[static_cast<std::size_t>(component)] = true;
    }
    return std::nullopt;
}

std::optional<Region> region(Vec2 p, const std::vector<Geometry>& curves, const ZorvaDocument* doc) {
    // 1. Closed curves and the runs of every curve.
    // A closed curve is measured on the same points the arrangement is built
    // from, so that the face of a lone circle and the circle itself compare
    // equal however finely each sampler works.
    std::vector<std::vector<PolyVertex>> closed;
    std::vector<std::vector<Vec2>> closedPoints;
    std::vector<std::vector<Vec2>> runs;
    for (const Geometry& g : curves) {
        if (skippedKind(g)) continue;
        auto tessellated = GeometryOps::tessellate(g, doc, 0);
        if (auto loop = CommandHelpers::closedLoop(g)) {
            std::vector<Vec2> pts;
            if (tessellated.size() == 1 && tessellated[0].size() > 3) {
                pts = tessellated[0];
                if (pts.back().isClose(pts.front(), 1e-9)) pts.pop_back();
            } else {
                pts = closedRun(*loop);
            }
            closed.push_back(std::move(*loop));
            closedPoints.push_back(std::move(pts));
        }
        for (auto& run : tessellated)
            if (run.size() > 1) runs.push_back(std::move(run));
    }

    // 2. The smallest closed curve around p.
    std::optional<std::size_t> best;
    double bestArea = kInfinity;
    for (std::size_t i = 0; i < closed.size(); ++i) {
        const auto& pts = closedPoints[i];
        if (pts.size() < 3 || !GeometryOps::pointInPolygon(p, pts)) continue;
        const double a = std::fabs(GeometryOps::signedArea(pts));
        if (std::isfinite(a) && a < bestArea) {
            bestArea = a;
            best = i;
        }
    }

    // 3. The face, or the closed curve when it is no larger.
    const auto face = planarFace(p, runs);
    Region out;
    std::vector<Vec2> outerPoints;
    if (!face) {
        if (!best) return std::nullopt;
        out.outer = closed[*best];
        outerPoints = CommandHelpers::loopPoints(out.outer);
    } else {
        const double faceArea = std::fabs(GeometryOps::signedArea(face->outer));
        const bool useFace = best ? faceArea < bestArea * 0.999999 : std::isfinite(faceArea);
        if (!best && !useFace) return std::nullopt;
        if (useFace) {
            outerPoints = CommandHelpers::simplify(face->outer, 1e-6);
            out.outer = straight(outerPoints);
        } else {
            out.outer = closed[*best];
            outerPoints = CommandHelpers::loopPoints(out.outer);
        }
    }

    // 4. Closed curves inside the outer loop become holes, largest first;
    // one inside an accepted island is part of that island.
    const double outerArea = std::fabs(GeometryOps::signedArea(outerPoints));
    std::vector<Vec2> outerRing = outerPoints;
    if (!outerRing.empty()) outerRing.push_back(outerRing.front());
    std::vector<std::size_t> candidates;
    for (std::size_t i = 0; i < closed.size(); ++i)
        if (closedPoints[i].size() > 2 && !GeometryOps::pointInPolygon(p, closedPoints[i])) candidates.push_back(i);
    std::stable_sort(candidates.begin(), candidates.end(),
                     [&](std::size_t l, std::size_t r) { return absArea(closedPoints[l]) > absArea(closedPoints[r]); });
    std::vector<std::vector<Vec2>> accepted;  // point runs of the holes so far
    for (std::size_t i : candidates) {
        const auto& pts = closedPoints[i];
        if (!(absArea(pts) < outerArea * 0.999999999)) continue;
        const bool within = std::all_of(pts.begin(), pts.end(), [&](Vec2 q) {
            return GeometryOps::pointInPolygon(q, outerPoints) || GeometryOps::distance(q, outerRing) <= 1e-6;
        });
        if (!within) continue;
        const bool nested = std::any_of(accepted.begin(), accepted.end(),
                                        [&](const std::vector<Vec2>& island) { return everyPointInside(pts, island); });
        if (nested) continue;
        out.holes.push_back(closed[i]);
        accepted.push_back(pts);
    }

    // 5. The face's own holes, unless they repeat an accepted one.
    if (face) {
        for (const auto& hole : face->holes) {
            const double a = absArea(hole);
            if (hole.size() <= 2 || !(a > 1e-9)) continue;
            const Vec2 c = GeometryOps::centroid(hole);
            const bool duplicate = std::any_of(accepted.begin(), accepted.end(), [&](const std::vector<Vec2>& other) {
                return other.size() >= 3 && std::fabs(absArea(other) - a) < a * 0.001 &&
                       GeometryOps::pointInPolygon(c, other);
            });
            if (duplicate) continue;
            auto simplified = CommandHelpers::simplify(hole, 1e-6);
            out.holes.push_back(straight(simplified));
            accepted.push_back(std::move(simplified));
        }
    }
    return out;
}

std::optional<std::vector<Vec2>> roomBoundary(Vec2 p, const ZorvaDocument& doc, std::int64_t level,
                                              const std::vector<Geometry>& extraCurves) {
    std::vector<std::vector<Vec2>> runs;
    for (const BIMElement& el : doc.elements) {
        const auto kind = el.geometry.kind();
        if (el.level != level || (kind != BIMGeometry::Case::wall && kind != BIMGeometry::Case::curtainWall)) continue;
        auto outline = CommandHelpers::footprint(el, doc);
        if (outline.size() < 3) continue;
        outline.push_back(outline.front());
        runs.push_back(std::move(outline));
    }
    for (const Geometry& g : extraCurves) addRuns(g, &doc, runs);
    const auto face = planarFace(p, runs);
    if (!face) return std::nullopt;
    auto outline = CommandHelpers::simplify(face->outer, 1e-6);
    if (outline.size() <= 2) return std::nullopt;
    return outline;
}

}  // namespace zorva::RegionFinder
