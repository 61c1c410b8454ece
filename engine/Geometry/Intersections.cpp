// Curve intersections.
//
// The piece solver intersects the carriers of two pieces (line or circle)
// in closed form and keeps the candidates that lie on both bounded pieces,
// within one hundred-millionth of a drawing unit (`paramEps`). The path
// solver runs it over the piece pairs whose boxes meet. Long paths are
// indexed by a box tree, and the candidate pieces of each query are visited
// in ascending order, so the hits come out exactly as a scan over all pairs
// would list them: by the first path's piece, then the second's.
//
// Chords of ellipses and splines give hits on the chord, off the true curve
// by up to the chord sag. When the other side is exact, the hit is moved onto
// the true curve: the signed distance of the source curve to the exact
// carrier changes sign across the chord's parameter range, and 60 halvings
// of that range pin the root to the last bit. Example: a horizontal line
// through an ellipse meets chord 12 at a point slightly inside the ellipse;
// bisection over the chord's ellipse parameters [φ12, φ13] moves it onto the
// ellipse where y equals the line's height.

#include "engine/Geometry/Intersections.h"

#include "engine/Geometry/BoxTree.h"
#include "engine/Model/Entity.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace zorva {

namespace {

// Below this many piece pairs a plain scan beats building a box tree.
constexpr std::size_t kIndexedPairs = 256;

// The candidates of a straight operand (start q, direction d) on a circle, in
// the line's direction.
void lineCircle(Vec2 q, Vec2 d, Vec2 c, double r, std::vector<Vec2>& out) {
    const double dd = d.lengthSquared();
    if (!(dd > 1e-24)) return;
    const double u = (c - q).dot(d) / dd;
    const Vec2 foot = q + d * u;
    const double h = (foot - c).length();
    const double o = std::max(r, 1.0) * 1e-9;
    if (h > r + o) return;
    if (std::fabs(h - r) <= o) {
        out.push_back(foot);
        return;
    }
    const double k = std::sqrt(r * r - h * h) / std::sqrt(dd);
    out.push_back(q + d * (u - k));
    out.push_back(q + d * (u + k));
}

void circleCircle(Vec2 ca, double ra, Vec2 cb, double rb, std::vector<Vec2>& out) {
    const double o = 1e-9 * std::max({1.0, ra, rb});
    const Vec2 d = cb - ca;
    const double dist = d.length();
    if (!(dist > 1e-12) || dist > ra + rb + o) return;
    const double a = (dist * dist + ra * ra - rb * rb) / (2 * dist);
    const Vec2 base = ca + d * (a / dist);
    const double h2 = ra * ra - a * a;
    if (dist < std::fabs(ra - rb) - o) return;
    if (h2 <= std::max(ra * ra, 1.0) * 1e-14) {
        out.push_back(base);
        return;
    }
    const Vec2 w = d.perp() * (std::sqrt(h2) / dist);
    out.push_back(base + w);
    out.push_back(base - w);
}

std::vector<Vec2> carrierCandidates(const CurvePiece& a, const CurvePiece& b) {
    std::vector<Vec2> out;
    if (!a.isArc && !b.isArc) {
        const Vec2 da = a.p1 - a.p0;
        const Vec2 db = b.p1 - b.p0;
        const double c = da.cross(db);
        if (std::fabs(c) < 1e-300 || std::fabs(c) <= da.length() * db.length() * 1e-12) return out;
        out.push_back(a.p0 + da * ((b.p0 - a.p0).cross(db) / c));
    } else if (!a.isArc) {
        lineCircle(a.p0, a.p1 - a.p0, b.center, b.radius, out);
    } else if (!b.isArc) {
        lineCircle(b.p0, b.p1 - b.p0, a.center, a.radius, out);
    } else {
        circleCircle(a.center, a.radius, b.center, b.radius, out);
    }
    return out;
}

// The signed distance of the source curve at u from the exact piece's carrier.
double carrierDistance(const CurvePiece& exact, Vec2 p) {
    if (exact.isArc) return (p - exact.center).length() - exact.radius;
    return (exact.p1 - exact.p0).normalized().cross(p - exact.p0);
}

// Moves a chord hit onto the source curve when the chord's ends straddle the
// exact piece's carrier. `chordIsA` tells which side the chord is on.
void refine(PieceHit& hit, const CurvePiece& chord, const CurvePiece& exact, bool chordIsA,
            const std::function<Vec2(double)>& f) {
    const double u0 = chord.u0;
    const double u1 = chord.u1;
    const auto g = [&](double u) { return carrierDistance(exact, f(u)); };
    double gLo = g(u0);
    if (!(gLo * g(u1) <= 0) || u1 == u0) return;
    double lo = u0;
    double hi = u1;
    for (int i = 0; i < 60; ++i) {
        const double mid = (lo + hi) / 2;
        const double gMid = g(mid);
        if ((gMid <= 0) == (gLo <= 0)) {
            lo = mid;
            gLo = gMid;
        } else {
            hi = mid;
        }
    }
    const double u = (lo + hi) / 2;
    hit.p = f(u);
    const double tChord = (u - u0) / (u1 - u0);
    const double tExact = exact.param(hit.p);
    hit.ta = chordIsA ? tChord : tExact;
    hit.tb = chordIsA ? tExact : tChord;
}

std::vector<BBox2> pieceBoxes(const CurvePath& path, double slack) {
    std::vector<BBox2> boxes;
    boxes.reserve(path.pieces.size());
    for (const CurvePiece& piece : path.pieces) boxes.push_back(piece.bounds().expanded(slack));
    return boxes;
}

void solvePair(const CurvePath& a, const CurvePath& b, std::size_t j, std::size_t k, bool extA, bool extB,
               std::vector<PathHit>& out) {
    const CurvePiece& pa = a.pieces[j];
    const CurvePiece& pb = b.pieces[k];
    for (PieceHit hit : CurveMath::intersect(pa, pb, extA, extB)) {
        if (pa.approx != pb.approx) {
            const bool chordIsA = pa.approx;
            const auto& f = chordIsA ? a.eval : b.eval;
            if (f) refine(hit, chordIsA ? pa : pb, chordIsA ? pb : pa, chordIsA, f);
        }
        out.push_back({hit.p, hit.ta + double(j), hit.tb + double(k)});
    }
}

// Grid key of a point for de-duplication: its cell, the cells of side tol.
struct CellKey {
    double x = 0;
    double y = 0;
    friend bool operator==(const CellKey&, const CellKey&) = default;
};

struct CellHash {
    std::size_t operator()(const CellKey& k) const {
        // -0 and 0 are one cell.
        const std::size_t hx = std::hash<double>()(k.x + 0.0);
        return hx ^ (std::hash<double>()(k.y + 0.0) + 0x9e3779b97f4a7c15ull + (hx << 6) + (hx >> 2));
    }
};

}  // namespace

namespace CurveMath {

std::vector<PieceHit> intersect(const CurvePiece& a, const CurvePiece& b, bool extA, bool extB) {
    std::vector<PieceHit> hits;
    const double epsA = a.paramEps();
    const double epsB = b.paramEps();
    for (Vec2 p : carrierCandidates(a, b)) {
        // Non-finite input makes non-finite candidates; they meet nothing.
        if (!p.isFinite()) continue;
        const double ta = a.param(p);
        const double tb = b.param(p);
        if (!extA && !(-epsA <= ta && ta <= 1 + epsA)) continue;
        if (!extB && !(-epsB <= tb && tb <= 1 + epsB)) continue;
        hits.push_back({p, ta, tb});
    }
    return hits;
}

std::vector<PathHit> intersect(const CurvePath& a, const CurvePath& b, bool extA, bool extB) {
    std::vector<PathHit> out;
    const std::size_t na = a.pieces.size();
    const std::size_t nb = b.pieces.size();
    if (extA || extB) {
        // An unbounded operand can reach any piece: no culling.
        for (std::size_t j = 0; j < na; ++j)
            for (std::size_t k = 0; k < nb; ++k) solvePair(a, b, j, k, extA, extB, out);
        return out;
    }
    const std::vector<BBox2> boxesA = pieceBoxes(a, 1e-7);
    std::vector<BBox2> boxesB = pieceBoxes(b, 1e-7);
    BBox2 unionB;
    for (const BBox2& box : boxesB) unionB.add(box);
    if (na * nb < kIndexedPairs) {
        for (std::size_t j = 0; j < na; ++j) {
            if (!boxesA[j].intersects(unionB)) continue;
            for (std::size_t k = 0; k < nb; ++k)
                if (boxesA[j].intersects(boxesB[k])) solvePair(a, b, j, k, false, false, out);
        }
        return out;
    }
    const BoxTree tree = BoxTree::build(std::move(boxesB));
    for (std::size_t j = 0; j < na; ++j) {
        if (!boxesA[j].intersects(unionB)) continue;
        for (std::uint32_t k : tree.sortedHits(boxesA[j])) solvePair(a, b, j, k, false, false, out);
    }
    return out;
}

std::vector<Vec2> dedupe(const std::vector<Vec2>& points, double tol) {
    std::vector<Vec2> kept;
    if (points.size() < 32 || !(tol > 0) || !std::isfinite(tol)) {
        for (Vec2 p : points)
            if (std::none_of(kept.begin(), kept.end(), [&](Vec2 q) { return q.isClose(p, tol); })) kept.push_back(p);
        return kept;
    }
    // Cells of side tol: every kept point within tol of p (in both
    // coordinates) sits in p's cell or one of its eight neighbours.
    std::unordered_map<CellKey, std::vector<std::size_t>, CellHash> grid;
    for (Vec2 p : points) {
        if (!p.isFinite()) {
            kept.push_back(p);  // differences with it are NaN: it matches nothing
            continue;
        }
        const double cx = std::floor(p.x / tol);
        const double cy = std::floor(p.y / tol);
        bool duplicate = false;
        for (int dx = -1; dx <= 1 && !duplicate; ++dx)
            for (int dy = -1; dy <= 1 && !duplicate; ++dy) {
                const auto it = grid.find({cx + dx, cy + dy});
                if (it == grid.end()) continue;
                for (std::size_t i : it->second)
                    if (kept[i].isClose(p, tol)) {
                        duplicate = true;
                        break;
                    }
            }
        if (duplicate) continue;
        grid[{cx, cy}].push_back(kept.size());
        kept.push_back(p);
    }
    return kept;
}

std::vector<double> dedupeSorted(std::vector<double> values, double tol) {
    // NaN has no place in an order; it is dropped.
    std::erase_if(values, [](double v) { return std::isnan(v); });
    std::sort(values.begin(), values.end());
    std::vector<double> kept;
    for (double v : values)
        if (kept.empty() || v > kept.back() + tol) kept.push_back(v);
    return kept;
}

}  // namespace CurveMath

namespace Intersections {

std::vector<CurvePath> paths(const Geometry& geometry, const ZorvaDocument* doc, bool extended) {
    if (const auto* e = geometry.as<EllipseGeom>(); e && extended) {
        const double d = e->end - e->start;
        if (!(normAngle(d) < 1e-9) && !(std::fabs(d - kTwoPi) < 1e-9)) {
            auto whole = CurvePath::ellipsePath(*e, e->start, kTwoPi, true);
            if (!whole) return {};
            return {std::move(*whole)};
        }
    }
    return CurvePath::all(geometry, doc, 0);
}

std::vector<Vec2> of(const Geometry& g1, const Geometry& g2, const ZorvaDocument* doc, bool extended) {
    const auto first = paths(g1, doc, extended);
    const auto second = paths(g2, doc, extended);
    const auto extends = [extended](const CurvePath& p) {
        return extended && (p.kind == CurvePath::Kind::line || p.kind == CurvePath::Kind::arc);
    };
    std::vector<Vec2> points;
    for (const CurvePath& a : first)
        for (const CurvePath& b : second)
            for (const PathHit& hit : CurveMath::intersect(a, b, extends(a), extends(b))) points.push_back(hit.p);
    return CurveMath::dedupe(points, 1e-7);
}

std::vector<Vec2> selfIntersections(const Geometry& geometry) {
    const auto path = CurvePath::make(geometry);
    if (!path || path->pieces.size() <= 2) return {};
    const auto& pieces = path->pieces;
    const std::size_t n = pieces.size();
    // A hit may lie up to paramEps beyond a piece's end: 1e-9 of the length
    // on long pieces. The boxes are widened by more than that, so culling
    // never loses a hit the pair would give. Width plus height bounds the
    // length (a full circle: 2πr against 4r) and, unlike the length, does
    // not overflow on huge coordinates.
    std::vector<BBox2> boxes;
    boxes.reserve(n);
    for (const CurvePiece& piece : pieces) {
        const BBox2 box = piece.bounds();
        boxes.push_back(box.expanded(std::max(1e-7, 1e-8 * (box.width() + box.height()))));
    }
    const BoxTree tree = BoxTree::build(boxes);
    std::vector<Vec2> points;
    for (std::size_t i = 0; i < n; ++i) {
        for (std::uint32_t j : tree.sortedHits(boxes[i])) {
            if (j < i + 2 || (path->closed && i == 0 && j == n - 1)) continue;
            for (const PieceHit& hit : CurveMath::intersect(pieces[i], pieces[j])) points.push_back(hit.p);
        }
    }
    return CurveMath::dedupe(points, 1e-7);
}

}  // namespace Intersections
}  // namespace zorva
