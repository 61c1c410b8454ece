// Curve paths from geometry. Lines, arcs, circles and polylines map to exact
// pieces; ellipses and splines to chords that carry their source parameter
// range, with an exact evaluator kept on the path; everything else that
// shows on a drawing to straight pieces through its outline or line work.

#include "engine/Geometry/AffineGeometry.h"
#include "engine/Geometry/CurveMath.h"
#include "engine/Geometry/GeometryOps.h"
#include "engine/Geometry/GeometryServices.h"
#include "engine/Model/Blocks.h"
#include "engine/Model/Document.h"
#include "engine/Model/Entity.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>

namespace zorva {

namespace {

constexpr int kMaxInsertDepth = 7;

// Work one top-level `all` call may do (a gathered piece or an expanded
// block reference costs one) before further inserts stop expanding: blocks
// that insert themselves many times, eight levels deep, would otherwise ask
// for billions.
constexpr std::size_t kPieceBudget = CurvePath::kExpansionBudget;

bool pathPointsCoincide(Vec2 a, Vec2 b) { return a.isClose(b, 1e-12); }

CurvePiece straight(Vec2 a, Vec2 b, int tag) {
    CurvePiece piece;
    piece.p0 = a;
    piece.p1 = b;
    piece.tag = tag;
    return piece;
}

CurvePiece circularPiece(Vec2 center, double radius, double start, double sweep) {
    CurvePiece piece;
    piece.isArc = true;
    piece.center = center;
    piece.radius = radius;
    piece.a0 = start;
    piece.sweep = sweep;
    piece.p0 = center + Vec2::polar(radius, start);
    piece.p1 = center + Vec2::polar(radius, start + sweep);
    return piece;
}

// The data a spline evaluator needs, shared by every copy of the path.
struct NurbsData {
    int degree = 1;
    std::vector<double> knots;
    std::vector<Vec2> ctrl;
    std::vector<double> weights;
    double u0 = 0;
    double u1 = 0;
    bool clampedEnd = false;
};

struct CatmullRomData {
    std::vector<Vec2> points;
    bool wrap = false;
    int segments = 0;
};

Vec2 catmullRomAt(const CatmullRomData& d, double x) {
    const int n = int(d.points.size());
    const int m = d.segments;
    if (std::isnan(x)) x = 0;
    x = std::clamp(x, 0.0, double(m));
    const int i = std::min(int(std::floor(x)), m - 1);
    const double u = x - i;
    const auto at = [&d](int k) { return d.points[std::size_t(k)]; };
    const Vec2 P0 = at(d.wrap ? (i - 1 + n) % n : std::max(i - 1, 0));
    const Vec2 P1 = at(i);
    const Vec2 P2 = at((i + 1) % n);
    const Vec2 P3 = at(d.wrap ? (i + 2) % n : std::min(i + 2, n - 1));
    return (P1 * 2 + (P2 - P0) * u + (P0 * 2 - P1 * 5 + P2 * 4 - P3) * (u * u) +
            (P1 * 3 - P0 - P2 * 3 + P3) * (u * u * u)) *
           0.5;
}

void gather(const Geometry& geometry, const ZorvaDocument* doc, int depth, std::size_t& budget,
            std::vector<CurvePath>& out);

void addPath(std::optional<CurvePath> path, std::size_t& budget, std::vector<CurvePath>& out) {
    if (!path) return;
    budget -= std::min(budget, path->pieces.size());
    out.push_back(std::move(*path));
}

void addRuns(const std::vector<PointRun>& runs, std::size_t& budget, std::vector<CurvePath>& out) {
    for (const PointRun& run : runs) addPath(CurvePath::fromPoints(run, false, CurvePath::Kind::other), budget, out);
}

void gatherInsert(const InsertGeom& insert, const ZorvaDocument* doc, int depth, std::size_t& budget,
                  std::vector<CurvePath>& out) {
    if (depth > kMaxInsertDepth || !doc || budget == 0) return;
    --budget;  // the expansion itself, so that blocks of nothing but inserts stop too
    const auto& blocks = *doc->blocks;
    const auto it = blocks.find(insert.block);
    if (it == blocks.end()) return;
    const Transform2D place = insert.transform() * Transform2D::translation(-it->second.basePoint);
    for (const Entity& entity : it->second.entities) {
        if (budget == 0) return;
        gather(GeometryTransform::apply(entity.geometry, place), doc, depth + 1, budget, out);
    }
}

void gather(const Geometry& geometry, const ZorvaDocument* doc, int depth, std::size_t& budget,
            std::vector<CurvePath>& out) {
    if (auto path = CurvePath::make(geometry)) return addPath(std::move(path), budget, out);
    using K = Geometry::Kind;
    switch (geometry.kind()) {
    case K::text:
        addPath(CurvePath::fromPoints(GeometryOps::textBoxCorners(*geometry.as<TextGeom>(), 1), true,
                                      CurvePath::Kind::other),
                budget, out);
        return;
    case K::dimension: {
        const auto& dim = *geometry.as<DimensionGeom>();
        const DimStyle& style = doc ? doc->dimStyle(dim.style) : GeometryServices::standardDimStyle();
        addRuns(GeometryServices::dimensionPrimitives(dim, style).lines, budget, out);
        return;
    }
    case K::hatch:
        for (const auto& loop : geometry.as<HatchGeom>()->loops) addPath(CurvePath::polylinePath(loop, true), budget, out);
        return;
    case K::insert: return gatherInsert(*geometry.as<InsertGeom>(), doc, depth, budget, out);
    case K::leader:
        addPath(CurvePath::fromPoints(geometry.as<LeaderGeom>()->points, false, CurvePath::Kind::other), budget, out);
        return;
    case K::image:
    case K::table:
    case K::solid: addRuns(GeometryOps::tessellate(geometry, doc, 0), budget, out); return;
    default: return;  // points and degenerate curves
    }
}

}  // namespace

std::optional<CurvePath> CurvePath::make(const Geometry& geometry) {
    using K = Geometry::Kind;
    switch (geometry.kind()) {
    case K::line: {
        const auto& line = *geometry.as<LineGeom>();
        if (pathPointsCoincide(line.a, line.b)) return std::nullopt;
        return CurvePath{.kind = Kind::line, .pieces = {straight(line.a, line.b, 0)}};
    }
    case K::circle: {
        const auto& circle = *geometry.as<CircleGeom>();
        if (!(circle.radius > 1e-9) || !std::isfinite(circle.radius)) return std::nullopt;
        return CurvePath{.kind = Kind::circle, .pieces = {circularPiece(circle.center, circle.radius, 0, kTwoPi)},
                         .closed = true};
    }
    case K::arc: {
        const auto& arc = *geometry.as<ArcGeom>();
        if (!(arc.radius > 1e-9) || !std::isfinite(arc.radius)) return std::nullopt;
        double sweep = normAngle(arc.end - arc.start);
        if (sweep < 1e-9) sweep = kTwoPi;
        return CurvePath{.kind = Kind::arc, .pieces = {circularPiece(arc.center, arc.radius, arc.start, sweep)}};
    }
    case K::ellipse: {
        const auto& e = *geometry.as<EllipseGeom>();
        const double d = e.end - e.start;
        const double m = normAngle(d);
        if (m < 1e-9 || std::fabs(d - kTwoPi) < 1e-9) return ellipsePath(e, e.start, kTwoPi, true);
        return ellipsePath(e, e.start, m, false);
    }
    case K::polyline: {
        const auto& poly = *geometry.as<PolylineGeom>();
        auto path = polylinePath(poly.vertices, poly.closed);
        if (path) path->polyWidth = poly.width;
        return path;
    }
    case K::spline: return splinePath(*geometry.as<SplineGeom>());
    default: return std::nullopt;
    }
}

std::vector<CurvePath> CurvePath::all(const Geometry& geometry, const ZorvaDocument* doc, int depth) {
    std::vector<CurvePath> out;
    std::size_t budget = kPieceBudget;
    gather(geometry, doc, depth, budget, out);
    return out;
}

namespace {

// The work of expanding geometries, each block counted once per depth: a
// block inserting itself k times costs about 8·k steps to count, not k^8.
class ExpansionCounter {
public:
    explicit ExpansionCounter(const ZorvaDocument* doc) : doc_(doc) {}

    double work(const Geometry& geometry, int depth) {
        const InsertGeom* insert = geometry.as<InsertGeom>();
        if (!insert) {
            std::size_t unlimited = std::numeric_limits<std::size_t>::max();
            std::vector<CurvePath> paths;
            gather(geometry, doc_, depth, unlimited, paths);
            double pieces = 0;
            for (const CurvePath& p : paths) pieces += double(p.pieces.size());
            return pieces;
        }
        if (depth > kMaxInsertDepth || !doc_) return 0;
        const auto key = std::make_pair(insert->block, depth);
        if (auto known = memo_.find(key); known != memo_.end()) return known->second;
        memo_[key] = 1;  // a block met again while it is being counted
        double total = 1;
        if (auto it = doc_->blocks->find(insert->block); it != doc_->blocks->end())
            for (const Entity& e : it->second.entities) total += work(e.geometry, depth + 1);
        memo_[key] = total;
        return total;
    }

private:
    const ZorvaDocument* doc_;
    std::map<std::pair<std::string, int>, double> memo_;
};

}  // namespace

bool CurvePath::withinBudget(const std::vector<Geometry>& geometries, const ZorvaDocument* doc) {
    ExpansionCounter counter(doc);
    for (const Geometry& g : geometries)
        if (g.as<InsertGeom>() && counter.work(g, 0) > double(kExpansionBudget)) return false;
    return true;
}

std::optional<CurvePath> CurvePath::polylinePath(const std::vector<PolyVertex>& vertices, bool closed) {
    const std::size_t n = vertices.size();
    if (n < 2) return std::nullopt;
    CurvePath path{.kind = Kind::polyline, .closed = closed};
    const std::size_t count = closed ? n : n - 1;
    path.pieces.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const PolyVertex& a = vertices[i];
        const PolyVertex& b = vertices[(i + 1) % n];
        if (pathPointsCoincide(a.p, b.p)) continue;
        CurvePiece piece = CurvePiece::bulge(a.p, b.p, a.bulge);
        piece.tag = int(std::min<std::size_t>(i, INT32_MAX));
        path.pieces.push_back(piece);
    }
    if (path.pieces.empty()) return std::nullopt;
    return path;
}

std::optional<CurvePath> CurvePath::ellipsePath(const EllipseGeom& ellipse, double from, double sweep, bool closed) {
    const double major = ellipse.majorAxis.length();
    if (!(major > 1e-9) || !(std::fabs(sweep) > 1e-12)) return std::nullopt;
    // Twice the arc rule's chords for a circle of the major radius, so the
    // chords hug the flatter parts of a slim ellipse too.
    const int n = std::min(std::max(2 * GeometryOps::segments(major, std::fabs(sweep)), 64), 2048);
    CurvePath path{.kind = Kind::ellipse, .closed = closed, .ellipse = ellipse};
    path.eval = [e = ellipse](double phi) { return e.point(phi); };
    path.pieces.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        const double phiA = from + i * sweep / n;
        const double phiB = from + (i + 1) * sweep / n;
        CurvePiece piece = straight(ellipse.point(phiA), ellipse.point(phiB), i);
        piece.approx = true;
        piece.u0 = phiA;
        piece.u1 = phiB;
        path.pieces.push_back(piece);
    }
    return path;
}

std::optional<SplineEvaluator> CurvePath::splineEvaluator(const SplineGeom& spline) {
    const std::size_t n = spline.controlPoints.size();
    if (n < 2) {
        const std::size_t fits = spline.fitPoints.size();
        if (fits < 2) return std::nullopt;
        auto data = std::make_shared<CatmullRomData>();
        data->points = spline.fitPoints;
        data->wrap = spline.closed && fits > 2;
        data->segments = int(std::min<std::size_t>(data->wrap ? fits : fits - 1, INT32_MAX / 16));
        const int m = data->segments;
        return SplineEvaluator{[data](double x) { return catmullRomAt(*data, x); }, 0, double(m), 16 * m};
    }
    auto data = std::make_shared<NurbsData>();
    const int count = int(std::min<std::size_t>(n, INT32_MAX / 32));
    data->degree = std::max(std::min(spline.degree, count - 1), 1);
    const int p = data->degree;
    data->ctrl = spline.controlPoints;
    if (spline.knots.size() == n + std::size_t(p) + 1) {
        data->knots = spline.knots;
    } else {
        data->knots.assign(std::size_t(p) + 1, 0.0);
        for (int j = 1; j <= count - p - 1; ++j) data->knots.push_back(double(j) / (count - p));
        data->knots.insert(data->knots.end(), std::size_t(p) + 1, 1.0);
    }
    if (spline.weights && spline.weights->size() == n)
        data->weights = *spline.weights;
    else
        data->weights.assign(n, 1.0);
    data->u0 = data->knots[std::size_t(p)];
    data->u1 = data->knots[n];
    if (!(data->u0 < data->u1)) return std::nullopt;
    data->clampedEnd = data->knots[n] == data->knots.back();
    auto f = [data](double t) {
        const NurbsData& d = *data;
        if (t >= d.u1 && d.clampedEnd) return d.ctrl.back();
        // deBoor reads the first span at exactly u1; stay just inside it.
        const double capped = std::min(std::max(t, d.u0), d.u1 - 1e-12 * std::max(std::fabs(d.u1), 1.0));
        return GeometryOps::deBoor(capped, d.degree, d.knots, d.ctrl, d.weights);
    };
    return SplineEvaluator{f, data->u0, data->u1, std::max(16 * (count - p), 32)};
}

std::optional<CurvePath> CurvePath::splinePath(const SplineGeom& spline) {
    auto evaluator = splineEvaluator(spline);
    if (!evaluator) return std::nullopt;
    const auto& f = evaluator->f;
    const double u0 = evaluator->u0;
    const double u1 = evaluator->u1;
    const int samples = evaluator->samples;
    CurvePath path{.kind = Kind::spline, .spline = spline};
    path.pieces.reserve(std::size_t(samples));
    Vec2 prev = f(u0);
    double tPrev = u0;
    for (int i = 1; i <= samples; ++i) {
        const double t = u0 + i * (u1 - u0) / samples;
        const Vec2 q = f(t);
        if (!((q - prev).length() < 1e-12)) {
            CurvePiece piece = straight(prev, q, i - 1);
            piece.approx = true;
            piece.u0 = tPrev;
            piece.u1 = t;
            path.pieces.push_back(piece);
        }
        prev = q;
        tPrev = t;
    }
    if (path.pieces.empty()) return std::nullopt;
    path.closed = spline.closed && path.pieces.front().p0.isClose(path.pieces.back().p1, 1e-6);
    path.eval = f;
    return path;
}

std::optional<CurvePath> CurvePath::fromPoints(const std::vector<Vec2>& points, bool closed, Kind kind) {
    const std::size_t n = points.size();
    if (n < 2) return std::nullopt;
    CurvePath path{.kind = kind, .closed = closed};
    path.pieces.reserve(n);
    const auto tagOf = [](std::size_t i) { return int(std::min<std::size_t>(i, INT32_MAX)); };
    for (std::size_t i = 0; i + 1 < n; ++i)
        if (!pathPointsCoincide(points[i], points[i + 1])) path.pieces.push_back(straight(points[i], points[i + 1], tagOf(i)));
    if (closed && !pathPointsCoincide(points[n - 1], points[0]))
        path.pieces.push_back(straight(points[n - 1], points[0], tagOf(n - 1)));
    if (path.pieces.empty()) return std::nullopt;
    return path;
}

}  // namespace zorva
