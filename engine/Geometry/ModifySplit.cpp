// Splitting curves at points, cutting gaps into them, clipping them by a
// polygon, converting them to polyline vertices and welding chains of them
// into polylines.
//
// All of it works on curve paths: a cut is a path parameter s (piece index
// plus piece parameter), and each piece handed back is the path's own
// sub-range as a geometry of the curve's kind, so a split arc gives arcs and
// a split spline gives fit-point splines. Gaps are measured in arc length,
// merged where they overlap, and what lies between them is kept. Clipping
// splits the curve where it crosses the polygon and keeps each piece by the
// side its middle lies on. Welding grows one chain at a time from the front
// of the list, appending or prepending (reversed where needed) every open
// curve whose end meets one of the chain's ends, until the chain closes or
// nothing more fits.
//
// Example: four lines forming a square, in any order and direction, weld
// into one closed polyline of four vertices; a lone line comes back as the
// same line.

#include "engine/Geometry/Construct.h"

#include "engine/Geometry/CurveMath.h"
#include "engine/Geometry/GeometryOps.h"
#include "engine/Geometry/Intersections.h"
#include "engine/Geometry/Modify.h"
#include "engine/Geometry/ModifySupport.h"
#include "engine/Model/Entity.h"

#include <algorithm>
#include <cmath>

namespace zorva::Construct {

namespace {

// Path parameters of the path's points nearest the given points; points (and
// answers) that are not finite are skipped, so nothing downstream sorts or
// indexes with a NaN.
std::vector<double> nearestParams(const CurvePath& path, const std::vector<Vec2>& points) {
    std::vector<double> out;
    for (Vec2 p : points) {
        if (!p.isFinite()) continue;
        const double s = path.closest(p).s;
        if (std::isfinite(s)) out.push_back(s);
    }
    return out;
}

void appendPiece(std::vector<Geometry>& out, const CurvePath& path, double sa, double sb) {
    if (auto g = path.geometry(sa, sb)) out.push_back(std::move(*g));
}

// The path of a cut-off piece: its own, or the single path it contributes.
std::optional<CurvePath> piecePath(const Geometry& g, const ZorvaDocument* doc) {
    if (auto path = CurvePath::make(g)) return path;
    auto all = CurvePath::all(g, doc, 0);
    if (all.size() == 1) return std::move(all.front());
    return std::nullopt;
}

// ---- sampling -------------------------------------------------------------------

constexpr int kMaxDeviationTests = 20'000;

double deviation(Vec2 m, Vec2 p0, Vec2 p1) {
    const Vec2 d = p1 - p0;
    const double len2 = d.lengthSquared();
    if (len2 < 1e-9) return m.distance(p0);
    const double t = std::clamp((m - p0).dot(d) / len2, 0.0, 1.0);
    return m.distance(p0 + d * t);
}

// Path parameters refined until no chord strays more than the tolerance from
// the middle of its stretch. Equivalent to inserting midpoints into a list
// and retesting the left half first; a stack of pending right ends keeps it
// linear.
std::vector<double> refinedParams(const CurvePath& path, double tolerance) {
    const double n = double(path.pieces.size());
    const double tol = tolerance > 1e-9 ? tolerance : 1e-9;
    std::vector<double> pending;  // right ends still to reach, nearest last
    for (int k = 16; k >= 1; --k) pending.push_back(k * n / 16);
    std::vector<double> out{0};
    int tests = 0;
    while (!pending.empty() && tests < kMaxDeviationTests) {
        ++tests;
        const double lo = out.back(), hi = pending.back();
        const double mid = (lo + hi) / 2;
        if (deviation(path.point(mid), path.point(lo), path.point(hi)) > tol && hi - lo > 1e-6) {
            pending.push_back(mid);
        } else {
            out.push_back(hi);
            pending.pop_back();
        }
    }
    out.insert(out.end(), pending.rbegin(), pending.rend());
    return out;
}

std::optional<PolylineVertices> sampled(const Geometry& g, double tolerance) {
    const auto path = CurvePath::make(g);
    if (!path || !(path->length() > 1e-12)) return std::nullopt;
    PolylineVertices out{{}, path->closed};
    for (double s : refinedParams(*path, tolerance)) out.vertices.push_back({path->point(s), 0});
    if (path->closed && out.vertices.size() > 1 && out.vertices.back().p.isClose(out.vertices.front().p, 1e-9))
        out.vertices.pop_back();
    return out;
}

PolylineVertices circleVertices(Vec2 c, double r) {
    return {{{c + Vec2{r, 0}, 1}, {c - Vec2{r, 0}, 1}}, true};
}

// ---- welding ----------------------------------------------------------------------

struct Chain {
    std::vector<PolyVertex> v;
    int src = 0;
};

// The same vertices walked the other way; each arc keeps its shape because
// its bulge moves to the segment's new start vertex with the sign flipped.
std::vector<PolyVertex> reversed(const std::vector<PolyVertex>& v) {
    const std::size_t n = v.size();
    std::vector<PolyVertex> out(n);
    for (std::size_t j = 0; j < n; ++j) {
        out[j].p = v[n - 1 - j].p;
        out[j].bulge = j + 1 < n ? -v[n - 2 - j].bulge : 0;
    }
    return out;
}

void appendAfter(std::vector<PolyVertex>& chain, const std::vector<PolyVertex>& next) {
    chain.back().bulge = next.front().bulge;
    chain.insert(chain.end(), next.begin() + 1, next.end());
}

void prependBefore(std::vector<PolyVertex>& chain, const std::vector<PolyVertex>& before) {
    chain.insert(chain.begin(), before.begin(), before.end() - 1);
}

}  // namespace

// ---- splitting --------------------------------------------------------------------

std::vector<Geometry> split(const Geometry& g, const std::vector<Vec2>& at) {
    const auto path = CurvePath::make(g);
    if (!path || at.empty()) return {g};
    const double n = double(path->pieces.size());
    const double tol = n > 0 ? 1e-9 * n : 1e-9;
    std::vector<double> cuts = CurveMath::dedupeSorted(nearestParams(*path, at), tol);

    std::vector<Geometry> out;
    if (path->closed) {
        // The seam is one point: a cut at its end is a cut at its start.
        for (double& s : cuts)
            if (s >= n - tol) s = 0;
        cuts = CurveMath::dedupeSorted(cuts, tol);
        if (cuts.empty()) return {g};
        if (cuts.size() == 1) {
            if (path->kind == CurvePath::Kind::circle || path->kind == CurvePath::Kind::ellipse) return {g};
            const Vec2 p = path->point(cuts.front());
            auto opened = Modify::breakAt(g, p, p);
            if (!opened || opened->empty()) return {g};
            return *opened;
        }
        for (std::size_t i = 0; i < cuts.size(); ++i) appendPiece(out, *path, cuts[i], cuts[(i + 1) % cuts.size()]);
    } else {
        std::vector<double> bounds{0};
        for (double s : cuts)
            if (tol < s && s < n - tol) bounds.push_back(s);
        if (bounds.size() == 1) return {g};
        bounds.push_back(n);
        for (std::size_t i = 0; i + 1 < bounds.size(); ++i)
            if (bounds[i + 1] - bounds[i] > tol) appendPiece(out, *path, bounds[i], bounds[i + 1]);
    }
    if (out.empty()) return {g};
    return out;
}

std::vector<Geometry> gaps(const Geometry& g, const std::vector<Vec2>& at, double width) {
    if (!(width > 0) || !std::isfinite(width) || at.empty()) return {g};
    const auto path = CurvePath::make(g);
    if (!path) return {g};
    const double total = path->length();
    if (!(total > 1e-12)) return {g};
    const std::vector<double> params = nearestParams(*path, at);
    if (params.empty()) return {g};

    struct Interval {
        double a, b;
    };
    const double half = width / 2;
    std::vector<Interval> gapsAlong;
    for (double s : params) {
        const double along = path->lengthAt(s);
        gapsAlong.push_back({along - half, along + half});
    }
    std::stable_sort(gapsAlong.begin(), gapsAlong.end(), [](const Interval& l, const Interval& r) { return l.a < r.a; });
    std::vector<Interval> merged;
    for (const Interval& i : gapsAlong) {
        if (!merged.empty() && i.a <= merged.back().b) merged.back().b = std::max(merged.back().b, i.b);
        else merged.push_back(i);
    }

    std::vector<Geometry> out;
    if (path->closed) {
        auto wrap = [total](double s) {
            const double r = std::fmod(s, total);
            return r < 0 ? r + total : r;
        };
        std::vector<Interval> stretches;
        for (std::size_t i = 1; i < merged.size(); ++i) stretches.push_back({merged[i - 1].b, merged[i].a});
        stretches.push_back({merged.back().b, merged.front().a + total});
        for (const Interval& s : stretches)
            if (s.b - s.a > 1e-9) appendPiece(out, *path, path->paramAtLength(wrap(s.a)), path->paramAtLength(wrap(s.b)));
        return out;
    }

    std::vector<Interval> stretches;
    double cursor = 0;
    for (const Interval& i : merged) {
        if (i.a > cursor + 1e-9) stretches.push_back({cursor, std::min(total, i.a)});
        cursor = std::max(cursor, i.b);
    }
    if (total - 1e-9 > cursor) stretches.push_back({cursor, total});
    for (const Interval& s : stretches)
        appendPiece(out, *path, path->paramAtLength(std::max(s.a, 0.0)), path->paramAtLength(std::min(s.b, total)));
    return out;
}

std::vector<Geometry> clip(const Geometry& g, const std::vector<Vec2>& polygon, bool keepInside,
                           const ZorvaDocument* doc) {
    if (polygon.size() < 3) return {g};
    const Geometry boundary(PolylineGeom::fromPoints(polygon, true));

    std::vector<Vec2> crossings;
    const auto boundaryPaths = CurvePath::all(boundary, doc, 0);
    for (const CurvePath& path : CurvePath::all(g, doc, 0))
        for (const CurvePath& edge : boundaryPaths)
            for (const PathHit& hit : CurveMath::intersect(path, edge, false, false)) crossings.push_back(hit.p);
    crossings = CurveMath::dedupe(crossings, 1e-7);

    std::vector<Geometry> out;
    for (Geometry& piece : split(g, crossings)) {
        const auto path = piecePath(piece, doc);
        if (!path) continue;
        const Vec2 middle = path->point(path->paramAtLength(path->length() / 2));
        if (GeometryOps::pointInPolygon(middle, polygon) == keepInside) out.push_back(std::move(piece));
    }
    return out;
}

// ---- polyline conversion and welding ----------------------------------------------

std::optional<PolylineVertices> polylineVertices(const Geometry& g, double tolerance, const ZorvaDocument*) {
    if (const auto* line = g.as<LineGeom>()) return PolylineVertices{{{line->a, 0}, {line->b, 0}}, false};
    if (const auto* circle = g.as<CircleGeom>()) return circleVertices(circle->center, circle->radius);
    if (const auto* arc = g.as<ArcGeom>()) {
        const double sweep = normAngle(arc->end - arc->start);
        if (sweep < 1e-9) return circleVertices(arc->center, arc->radius);
        return PolylineVertices{{{arc->startPoint(), std::tan(sweep / 4)}, {arc->endPoint(), 0}}, false};
    }
    if (const auto* poly = g.as<PolylineGeom>()) return PolylineVertices{poly->vertices, poly->closed};
    if (g.as<EllipseGeom>() || g.as<SplineGeom>()) return sampled(g, tolerance);
    return std::nullopt;
}

std::vector<Geometry> weld(const std::vector<Geometry>& geometries, double tol, double sampling,
                           const ZorvaDocument* doc) {
    return weld(geometries, tol, sampling, doc, nullptr);
}

std::vector<Geometry> weld(const std::vector<Geometry>& geometries, double tol, double sampling,
                           const ZorvaDocument* doc, std::vector<std::vector<std::size_t>>* sources) {
    std::vector<Chain> chains;
    std::vector<std::size_t> others;
    for (std::size_t i = 0; i < geometries.size(); ++i) {
        auto vertices = polylineVertices(geometries[i], sampling, doc);
        if (!vertices || vertices->vertices.size() < 2 || vertices->closed) others.push_back(i);
        else chains.push_back({std::move(vertices->vertices), int(i)});
    }

    auto match = [tol](Vec2 a, Vec2 b) { return a.isClose(b, tol); };
    auto closes = [&](const std::vector<PolyVertex>& v) { return v.size() > 2 && match(v.front().p, v.back().p); };

    // Waiting chains never change, so their ends are filed once; the grid
    // finds the first waiting chain that meets an end, as a scan would.
    BBox2 box;
    std::vector<std::pair<Vec2, Vec2>> ends;
    ends.reserve(chains.size());
    for (const Chain& c : chains) {
        ends.emplace_back(c.v.front().p, c.v.back().p);
        box.add(c.v.front().p);
        box.add(c.v.back().p);
    }
    ModifySupport::EndGrid grid(std::move(ends), box.isEmpty() ? Vec2::zero : box.min, tol);

    std::vector<Geometry> out;
    if (sources) sources->clear();
    for (std::size_t first = 0; first < chains.size(); ++first) {
        if (grid.taken(first)) continue;
        grid.take(first);
        std::vector<PolyVertex> v = chains[first].v;
        std::vector<std::size_t> taken{std::size_t(chains[first].src)};
        while (!closes(v)) {
            const auto next = grid.firstMeeting(v.front().p, v.back().p);
            if (!next) break;
            const auto& p = chains[*next].v;
            if (match(p.front().p, v.back().p)) appendAfter(v, p);
            else if (match(p.back().p, v.back().p)) appendAfter(v, reversed(p));
            else if (match(p.back().p, v.front().p)) prependBefore(v, p);
            else prependBefore(v, reversed(p));
            grid.take(*next);
            taken.push_back(std::size_t(chains[*next].src));
        }
        if (sources) sources->push_back(taken);
        if (taken.size() == 1) {
            out.push_back(geometries[taken.front()]);
            continue;
        }
        PolylineGeom poly{std::move(v), false, 0};
        if (poly.vertices.size() > 2 && match(poly.vertices.front().p, poly.vertices.back().p)) {
            poly.vertices.pop_back();
            poly.closed = true;
        }
        out.push_back(Geometry(std::move(poly)));
    }
    for (std::size_t i : others) {
        out.push_back(geometries[i]);
        if (sources) sources->push_back({i});
    }
    return out;
}

std::optional<SplineGeom> splineFromPolyline(const PolylineGeom& polyline) {
    if (polyline.vertices.size() < 2) return std::nullopt;
    SplineGeom out;
    out.degree = 3;
    for (const PolyVertex& v : polyline.vertices) out.fitPoints.push_back(v.p);
    out.closed = polyline.closed;
    return out;
}

}  // namespace zorva::Construct
